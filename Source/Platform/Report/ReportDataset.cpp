/*
 * Supplies report rows from two sources: a list of QObjects, read through their properties or a
 * getter, and a table held in memory. Both keep a cursor in FRecNo that Next advances until Eof,
 * and FieldValue reads from the row under it. Field names are matched without regard to case when
 * properties or table columns are looked up, and unknown ones raise EReportError.
 */
#include "Platform/Report/ReportDataset.h"

#include "Platform/Report/ReportError.h"

#include <QMetaEnum>
#include <QMetaProperty>

using namespace Qt::StringLiterals;

namespace {

// Being noreturn lets TMemoryDataset::FieldValue end with this call and no return value.
[[noreturn]] void unknownField(const QString &dataset, const QString &field)
{
    throw EReportError(u"Das Feld „%1“ gibt es im Datensatz „%2“ nicht."_s.arg(field, dataset));
}

int findProperty(const QMetaObject &mo, const QString &name)
{
    // The exact spelling goes first, so properties that differ only in case can each still be
    // reached.
    const int exact = mo.indexOfProperty(name.toUtf8().constData());
    if (exact >= 0)
        return exact;
    for (int i = 0; i < mo.propertyCount(); ++i)
        if (QString::fromLatin1(mo.property(i).name()).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Limits which properties are listed as fields. PropertyValue does not ask it, so a property of
// another type can still be read by name.
bool isFieldType(const QMetaProperty &p)
{
    if (p.isEnumType())
        return true;
    // Currency is no built-in Qt type and has no constant id for the switch below, so its meta
    // type is compared directly.
    if (p.metaType() == QMetaType::fromType<Currency>())
        return true;
    switch (p.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

} // namespace

// --- TObjectListDataset --------------------------------------------------------------------

void TObjectListDataset::BindList(const QList<QObject *> &items, ValueGetter getter)
{
    // Copies the pointers, not the objects, which must stay alive while they are read. Names given
    // to SetFieldNames remain in force for the new list.
    FItems = items;
    FGetter = std::move(getter);
    FRecNo = 0;
}

void TObjectListDataset::BindObject(QObject *item, ValueGetter getter)
{
    // A null object becomes an empty list rather than a list with one null row.
    BindList(item ? QList<QObject *> { item } : QList<QObject *> {}, std::move(getter));
}

QObject *TObjectListDataset::CurrentItem() const
{
    return Eof() ? nullptr : FItems.at(FRecNo);
}

void TObjectListDataset::SetFieldNames(const QStringList &names)
{
    FFieldNames = names;
    // The flag tells a deliberately empty list of names from none having been set, in which case
    // FieldNames derives them.
    FHasFieldNames = true;
}

QStringList TObjectListDataset::FieldNames() const
{
    if (FHasFieldNames)
        return FFieldNames;
    // The first item stands for the whole list: in a mixed list, fields found only in later
    // classes are not named.
    if (FItems.isEmpty() || !FItems.first())
        return {};
    return PublishedFieldNames(*FItems.first()->metaObject());
}

void TObjectListDataset::Next()
{
    if (!Eof())
        ++FRecNo;
}

TReportValue TObjectListDataset::FieldValue(const QString &field) const
{
    // Checked before the getter, which is therefore called only while there is a current row.
    if (Eof())
        return {};
    // A getter replaces property access completely; fields it does not know are not looked up in
    // the object afterwards.
    if (FGetter)
        return FGetter(*this, field);
    return PropertyValue(CurrentItem(), field);
}

TReportValue TObjectListDataset::PropertyValue(const QObject *item, const QString &name)
{
    if (!item)
        return {};
    const QMetaObject &mo = *item->metaObject();
    const int index = findProperty(mo, name);
    if (index < 0)
        throw EReportError(u"Das Objekt der Klasse „%1“ hat kein Feld „%2“."_s.arg(
            QString::fromLatin1(mo.className()), name));
    const QMetaProperty p = mo.property(index);
    const QVariant value = p.read(item);
    // Enum values are turned into their key names, since the number alone would mean little in a
    // report.
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        const int raw = value.toInt();
        // Combined flags give their keys joined by "|".
        if (e.isFlag())
            return TReportValue::FromText(QString::fromLatin1(e.valueToKeys(raw)));
        const char *key = e.valueToKey(raw);
        // A value without a key has no name to show, so its number is used: 7 becomes "7".
        return TReportValue::FromText(key ? QString::fromLatin1(key) : QString::number(raw));
    }
    return TReportValue::FromVariant(value);
}

QStringList TObjectListDataset::PublishedFieldNames(const QMetaObject &metaObject, const QStringList &exclude)
{
    QStringList names;
    // Index 0 is QObject's objectName; the rest come in declaration order, base classes first.
    for (int i = QObject::staticMetaObject.propertyCount(); i < metaObject.propertyCount(); ++i) {
        const QMetaProperty p = metaObject.property(i);
        const QString name = QString::fromLatin1(p.name());
        // Excluded names must match in exact case, unlike the lookup of fields.
        if (p.isReadable() && isFieldType(p) && !exclude.contains(name, Qt::CaseSensitive))
            names.append(name);
    }
    return names;
}

// --- TMemoryDataset ------------------------------------------------------------------------

TMemoryDataset::TMemoryDataset(const QString &name, const QStringList &fieldNames)
    : TReportDataset(name)
    , FFieldNames(fieldNames)
{
}

void TMemoryDataset::AppendRow(const QList<TReportValue> &values)
{
    // FieldValue uses a field's index directly on the row, so a row of a different length would
    // misplace values or be read past its end.
    if (values.size() != FFieldNames.size())
        throw EReportError(u"Der Datensatz „%1“ hat %2 Felder, die Zeile aber %3 Werte."_s.arg(Name())
                               .arg(FFieldNames.size())
                               .arg(values.size()));
    FRows.append(values);
}

void TMemoryDataset::Clear()
{
    // The rows go and the cursor returns to the start, but the field names stay, so new rows must
    // have the same number of values.
    FRows.clear();
    FRecNo = 0;
}

void TMemoryDataset::Next()
{
    if (!Eof())
        ++FRecNo;
}

TReportValue TMemoryDataset::FieldValue(const QString &field) const
{
    for (qsizetype i = 0; i < FFieldNames.size(); ++i) {
        // The name is matched before Eof is considered, so a misspelled field raises an error even
        // without any rows. TObjectListDataset returns an empty value there instead.
        if (FFieldNames.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return Eof() ? TReportValue() : FRows.at(FRecNo).at(i);
    }
    unknownField(Name(), field);
}
