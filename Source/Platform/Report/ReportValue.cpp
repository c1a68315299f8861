/*
 * Builds typed report values, converts them to one another and writes their German display text.
 * Each factory stores its value in a variant whose alternative index is the kind, so the order of
 * the alternatives and that of the Kind enumerators must match. AsInteger and AsCurrency compute
 * from the stored integers where they can and go through AsFloat for the other numbers. Numbers
 * too large for the target raise EReportError, while kinds without a number, such as text, count
 * as 0.
 */
#include "Platform/Report/ReportValue.h"

#include "Platform/Report/ReportError.h"
#include "Platform/Report/ReportFormat.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr auto TooLargeForCurrency = u"Der Wert ist für einen Währungsbetrag zu groß.";
} // namespace

TReportValue TReportValue::FromText(const QString &value)
{
    return Make(value);
}

TReportValue TReportValue::FromInteger(qint64 value)
{
    return Make(value);
}

TReportValue TReportValue::FromFloat(double value)
{
    return Make(value);
}

TReportValue TReportValue::FromCurrency(Currency value)
{
    return Make(value);
}

TReportValue TReportValue::FromDateTime(TDateTime value)
{
    // The wrapper selects the DateTime alternative; a bare TDateTime would be stored as Float and
    // print as a plain number.
    return Make(DayNumber { value });
}

TReportValue TReportValue::FromBoolean(bool value)
{
    return Make(value);
}

TReportValue TReportValue::FromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Currency is no built-in Qt type, so its id is no case constant. It has to be caught before
    // the switch, whose default would read it as text.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return FromCurrency(value.value<Currency>());
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return FromText(value.toString());
    case QMetaType::Bool:
        return FromBoolean(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return FromInteger(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return FromFloat(value.toDouble());
    case QMetaType::QChar:
        return FromText(QString(value.toChar()));
    case QMetaType::QDate:
        return FromDateTime(FromQDate(value.toDate()));
    case QMetaType::QDateTime:
        return FromDateTime(FromQDateTime(value.toDateTime()));
    default:
        return FromText(value.toString());
    }
}

bool TReportValue::IsNumeric() const
{
    // Booleans are left out, although AsInteger and AsFloat read them as 0 or 1.
    const Kind k = GetKind();
    return k == Kind::Integer || k == Kind::Float || k == Kind::Currency || k == Kind::DateTime;
}

QString TReportValue::AsText() const
{
    if (const auto *s = std::get_if<QString>(&FData))
        return *s;
    return DisplayText();
}

qint64 TReportValue::AsInteger() const
{
    switch (GetKind()) {
    case Kind::Integer:
        return std::get<qint64>(FData);
    case Kind::Boolean:
        return std::get<bool>(FData) ? 1 : 0;
    case Kind::Currency:
        // Integer division drops the decimals without a detour through double: 1.9999 gives 1 and
        // -1.9999 gives -1.
        return std::get<Currency>(FData).Raw() / Currency::Scale;
    case Kind::Float:
    case Kind::DateTime: {
        const double d = std::trunc(AsFloat());
        // NaN and the infinities count as 0 here, whereas AsCurrency raises for them.
        if (!std::isfinite(d))
            return 0;
        // 2^63 itself is out of range; a cast beyond the range is undefined.
        if (d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            throw EReportError(u"Der Wert ist für eine ganze Zahl zu groß."_s);
        return static_cast<qint64>(d);
    }
    default:
        return 0;
    }
}

double TReportValue::AsFloat() const
{
    switch (GetKind()) {
    case Kind::Integer:
        return static_cast<double>(std::get<qint64>(FData));
    case Kind::Float:
        return std::get<double>(FData);
    case Kind::Currency:
        return std::get<Currency>(FData).ToDouble();
    case Kind::DateTime:
        return std::get<DayNumber>(FData).Value;
    case Kind::Boolean:
        return std::get<bool>(FData) ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

Currency TReportValue::AsCurrency() const
{
    switch (GetKind()) {
    case Kind::Currency:
        return std::get<Currency>(FData);
    case Kind::Integer: {
        qint64 raw = 0;
        // Scaling in 64-bit integers stays exact where a double would lose digits beyond 2^53; a
        // product out of range raises instead of wrapping.
        if (__builtin_mul_overflow(std::get<qint64>(FData), qint64(Currency::Scale), &raw))
            throw EReportError(QString::fromUtf16(TooLargeForCurrency));
        return Currency::FromRaw(raw);
    }
    default: {
        // Null and text arrive here as 0. The limit, which as a double is 2^63, applies to the
        // scaled amount, because that is what the raw 64-bit value has to hold; FromDouble then
        // gets the unscaled number.
        const double d = AsFloat() * Currency::Scale;
        if (!std::isfinite(d) || std::fabs(d) >= 9223372036854775807.0)
            throw EReportError(QString::fromUtf16(TooLargeForCurrency));
        return Currency::FromDouble(AsFloat());
    }
    }
}

bool TReportValue::AsBoolean() const
{
    const auto *b = std::get_if<bool>(&FData);
    return b && *b;
}

QString TReportValue::DisplayText() const
{
    switch (GetKind()) {
    case Kind::Null:
        return {};
    case Kind::Text:
        return std::get<QString>(FData);
    case Kind::Integer:
        return QString::number(std::get<qint64>(FData));
    case Kind::Float: {
        const double d = std::get<double>(FData);
        // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 shows as 0,3. There is no
        // thousands separator, and from 1e15 on the text takes exponent form.
        QString s = QString::number(d, 'g', 15);
        s.replace(u'.', u',');
        return s;
    }
    case Kind::Currency:
        return std::get<Currency>(FData).ToString(2);
    case Kind::DateTime: {
        const TDateTime d = std::get<DayNumber>(FData).Value;
        // The whole part is the day and the fraction the time: 0.5 gives only the time 12:00:00,
        // 2.0 only a date, 2.5 both.
        const bool hasDay = std::trunc(d) != 0;
        const bool hasTime = !ReportFormat::IsZeroDateTime(d - std::trunc(d));
        if (hasDay && hasTime)
            return ReportFormat::ShortDate(d) + u' ' + ReportFormat::LongTime(d);
        if (hasDay)
            return ReportFormat::ShortDate(d);
        if (hasTime)
            return ReportFormat::LongTime(d);
        return {};
    }
    case Kind::Boolean:
        return std::get<bool>(FData) ? u"True"_s : u"False"_s;
    }
    // Reached only for a kind outside the enumeration, since the switch handles each enumerator.
    return {};
}

QString TReportValue::KindName(Kind kind)
{
    switch (kind) {
    case Kind::Null:
        return u"Null"_s;
    case Kind::Text:
        return u"Text"_s;
    case Kind::Integer:
        return u"Ganzzahl"_s;
    case Kind::Float:
        return u"Zahl"_s;
    case Kind::Currency:
        return u"Währung"_s;
    case Kind::DateTime:
        return u"Datum"_s;
    case Kind::Boolean:
        return u"Wahrheitswert"_s;
    }
    return {};
}

bool TReportValue::operator==(const TReportValue &other) const
{
    // The variant compares the alternatives before the values, so integer 1 differs from float
    // 1.0. A NaN equals nothing, not even another NaN.
    return FData == other.FData;
}
