/*
 * Builds variables and in-memory datasets from JSON text and hands them to a report. FromJson
 * checks the root and passes each variable to sampleValue and each dataset to sampleDataset, which
 * converts its cells with sampleValue too. What these checks refuse ends in an EReportError from
 * fail, so the caller gets no partial result. ApplyTo is a separate step and can serve several
 * reports.
 */
#include "Platform/Report/ReportSampleData.h"

#include "Platform/Report/Report.h"
#include "Platform/Report/ReportError.h"
#include "Platform/Report/ReportTemplate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw EReportError(u"Die Beispieldaten passen nicht: %1"_s.arg(message));
}

TReportValue sampleValue(const QJsonValue &json, const QString &where)
{
    switch (json.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: // a field this row does not bring
        return {};
    case QJsonValue::Bool:
        return TReportValue::FromBoolean(json.toBool());
    case QJsonValue::String:
        return TReportValue::FromText(json.toString());
    case QJsonValue::Double: {
        // 3 and 3.0 both become the integer 3, 2.5 a float. The limit is 2 to the power of 53,
        // from which on a double no longer holds each whole number.
        const double d = json.toDouble();
        // JSON has one number type: whole numbers within the exact range are integers.
        if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
            return TReportValue::FromInteger(static_cast<qint64>(d));
        return TReportValue::FromFloat(d);
    }
    case QJsonValue::Object: {
        const QJsonObject typed = json.toObject();
        // A typed value names its type as the only key and brings the value as text. The size is
        // tested first because begin() of an empty object must not be read.
        if (typed.size() != 1 || !ReportValueTypes().contains(typed.begin().key())
            || !typed.begin()->isString())
            fail(u"„%1“ braucht genau ein Element „%2“ mit dem Wert als Text."_s.arg(
                where, ReportValueTypes().join(u"“, „"_s)));
        const std::optional<TReportValue> value
            = ParseTypedReportValue(typed.begin().key(), typed.begin()->toString());
        if (!value)
            fail(u"„%1“ ist kein Wert vom Typ „%2“."_s.arg(where, typed.begin().key()));
        return *value;
    }
    default:
        fail(u"„%1“ hat keinen einfachen Wert."_s.arg(where));
    }
}

// Accepts a bare list of rows, or an object with "fields" and "rows". Listed fields come first,
// then further row keys as they turn up; QJsonObject returns the keys of a row sorted. With the
// fields ["b"] and the row {"a":1,"b":2} the order is b, a.
std::unique_ptr<TMemoryDataset> sampleDataset(const QString &name, const QJsonValue &json)
{
    QStringList fields;
    QJsonArray rows;
    if (json.isArray()) {
        rows = json.toArray();
    } else if (json.isObject()) {
        const QJsonObject o = json.toObject();
        for (const QJsonValue &f : o.value(u"fields"_s).toArray())
            if (f.isString() && !fields.contains(f.toString()))
                fields.append(f.toString());
        rows = o.value(u"rows"_s).toArray();
    } else {
        fail(u"Der Datensatz „%1“ braucht eine Liste von Zeilen."_s.arg(name));
    }
    // All rows are read for their keys before the dataset is created, because it takes its field
    // list at construction.
    for (const QJsonValue &row : rows) {
        if (!row.isObject())
            fail(u"Eine Zeile von „%1“ ist kein Objekt."_s.arg(name));
        for (const QString &key : row.toObject().keys())
            if (!fields.contains(key))
                fields.append(key);
    }
    auto dataset = std::make_unique<TMemoryDataset>(name, fields);
    for (const QJsonValue &row : rows) {
        const QJsonObject o = row.toObject();
        QList<TReportValue> values;
        values.reserve(fields.size());
        // One value per field in field order, since AppendRow gets values without names. A key the
        // row lacks reads as Undefined and gives an empty value.
        for (const QString &field : fields)
            values.append(sampleValue(o.value(field), name + u'.' + field));
        dataset->AppendRow(values);
    }
    return dataset;
}

} // namespace

TReportSampleData TReportSampleData::FromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        fail(u"kein gültiges JSON (Zeichen %1: %2)."_s.arg(error.offset).arg(error.errorString()));
    if (!doc.isObject())
        fail(u"Das JSON braucht ein Objekt mit „variables“ und „datasets“."_s);
    const QJsonObject root = doc.object();
    // An unknown key is refused, so a misspelt one gives a message instead of missing data.
    // Leaving out a known key is allowed and gives an empty list.
    for (const QString &key : root.keys())
        if (key != u"variables" && key != u"datasets")
            fail(u"Das Element „%1“ ist unbekannt."_s.arg(key));

    TReportSampleData data;
    const QJsonObject variables = root.value(u"variables"_s).toObject();
    for (auto it = variables.begin(); it != variables.end(); ++it)
        data.Variables.append({ it.key(), sampleValue(it.value(), it.key()) });
    const QJsonObject datasets = root.value(u"datasets"_s).toObject();
    for (auto it = datasets.begin(); it != datasets.end(); ++it)
        data.Datasets.push_back(sampleDataset(it.key(), it.value()));
    return data;
}

void TReportSampleData::ApplyTo(TReport &report) const
{
    // Ownership stays with Datasets, so this object must live as long as the report uses the bound
    // datasets.
    for (const auto &dataset : Datasets)
        report.BindDataset(dataset.get());
    for (const auto &[name, value] : Variables)
        report.SetVariable(name, value);
}
