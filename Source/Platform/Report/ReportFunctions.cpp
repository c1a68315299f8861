/*
 * Supplies the built-in functions of report expressions as lambdas in one shared registry, keyed
 * by lower-case name. The constructor fills the registry on first access; later Register calls add
 * to it or replace entries, and Find hands out a pointer to the stored entry. Each body reads its
 * arguments through the small helpers here, which turn null into 0 or empty text and raise
 * EReportError for an unusable kind, and then leaves the formatting to ReportFormat or the
 * currency type.
 */
#include "Platform/Report/ReportFunctions.h"

#include "Platform/Report/ReportError.h"
#include "Platform/Report/ReportFormat.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using Args = QList<TReportValue>;

// At least two characters are required, so a lone quote stays as it is. One pair goes per call:
// ''a'' becomes 'a'.
QString strTrimQuotes(const QString &text)
{
    if (text.size() >= 2 && text.front() == text.back() && (text.front() == u'\'' || text.front() == u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

// Null arrives here as 0 from IntegerArg and therefore raises the range error instead of naming a
// month.
int monthArg(const QString &function, const Args &args)
{
    const qint64 month = TReportFunctions::IntegerArg(function, args, 0);
    if (month < 1 || month > 12)
        throw EReportError(u"%1: Der Monat %2 liegt nicht zwischen 1 und 12."_s.arg(function).arg(month));
    return static_cast<int>(month);
}

// The argument when it is a number or a day number; nullptr for null. expected names the
// kind for the message ("eine Zahl").
const TReportValue *numericArg(const QString &function, const Args &args, int index, const QString &expected)
{
    // The result points into args, so it must not outlive the list. index counts from 0, while the
    // message counts from 1.
    const TReportValue &v = args.at(index);
    if (v.IsNull())
        return nullptr;
    if (!v.IsNumeric())
        throw EReportError(u"%1: Das %2. Argument muss %3 sein, nicht %4."_s.arg(function).arg(index + 1).arg(
            expected, TReportValue::KindName(v.GetKind())));
    return &v;
}

double numberArg(const QString &function, const Args &args, int index)
{
    const TReportValue *v = numericArg(function, args, index, u"eine Zahl"_s);
    return v ? v->AsFloat() : 0;
}

// v must be the first element of args, because the fallback reads args again at index 0. A
// currency value is formatted by its own type without passing through double; null ends up as the
// number 0.
QString formatMoney(const TReportValue &v, const QString &function, const Args &args)
{
    if (v.GetKind() == TReportValue::Kind::Currency)
        return v.AsCurrency().ToString(2) + u" €"_s;
    return ReportFormat::FormatNumber(numberArg(function, args, 0), 2) + u" €"_s;
}

} // namespace

TReportFunctions &TReportFunctions::Instance()
{
    // A function-local static is constructed on the first call, so registrations from other
    // start-up code find the built-in functions already present and can replace them.
    static TReportFunctions instance;
    return instance;
}

TReportFunctions::TReportFunctions()
{
    // The name is repeated inside each body because the argument helpers put it into their
    // messages; keep both spellings equal when renaming.
    Register({ u"IsNullDate"_s, 1, 1, [](const Args &a) {
                  return TReportValue::FromBoolean(
                      ReportFormat::IsNullDay(DayNumberArg(u"IsNullDate"_s, a, 0)));
              } });
    Register({ u"IsNullTime"_s, 1, 1, [](const Args &a) {
                  return TReportValue::FromBoolean(
                      ReportFormat::IsZeroDateTime(DayNumberArg(u"IsNullTime"_s, a, 0)));
              } });
    Register({ u"SaveDateToStr"_s, 1, 1, [](const Args &a) {
                  const TDateTime d = DayNumberArg(u"SaveDateToStr"_s, a, 0);
                  return TReportValue::FromText(
                      ReportFormat::IsNullDay(d) ? QString() : ReportFormat::ShortDate(d));
              } });
    Register({ u"SaveTimeToStr"_s, 1, 1, [](const Args &a) {
                  const TDateTime t = DayNumberArg(u"SaveTimeToStr"_s, a, 0);
                  return TReportValue::FromText(
                      ReportFormat::IsZeroDateTime(t) ? QString() : ReportFormat::LongTime(t));
              } });
    // The format comes first and the date second, hence index 1 for the day number.
    Register({ u"SaveFormatDate"_s, 2, 2, [](const Args &a) {
                  return TReportValue::FromText(
                      ReportFormat::FormatDateValue(TextArg(a, 0), DayNumberArg(u"SaveFormatDate"_s, a, 1)));
              } });
    Register({ u"SaveFormatTime"_s, 2, 2, [](const Args &a) {
                  return TReportValue::FromText(
                      ReportFormat::FormatTimeValue(TextArg(a, 0), DayNumberArg(u"SaveFormatTime"_s, a, 1)));
              } });
    Register({ u"MonthIndexToName"_s, 1, 1, [](const Args &a) {
                  return TReportValue::FromText(
                      ReportFormat::LongMonthName(monthArg(u"MonthIndexToName"_s, a)));
              } });
    Register({ u"MonthIndexToShortName"_s, 1, 1, [](const Args &a) {
                  return TReportValue::FromText(
                      ReportFormat::ShortMonthName(monthArg(u"MonthIndexToShortName"_s, a)));
              } });
    Register({ u"StrTrimQuotes"_s, 1, 1,
        [](const Args &a) { return TReportValue::FromText(strTrimQuotes(TextArg(a, 0))); } });
    Register({ u"RemoveCRLFFromEnd"_s, 1, 1, [](const Args &a) {
                  return TReportValue::FromText(ReportFormat::RemoveLineEndsAtEnd(TextArg(a, 0)));
              } });
    Register(
        { u"FormatNumber"_s, 2, 2, [](const Args &a) {
             const qint64 decimals = IntegerArg(u"FormatNumber"_s, a, 1);
             // Up to four decimals a currency value formats itself. With more, it takes the path
             // through double below, where 12 decimals are cut to 10.
             if (a.at(0).GetKind() == TReportValue::Kind::Currency && decimals <= 4)
                 return TReportValue::FromText(a.at(0).AsCurrency().ToString(static_cast<int>(decimals)));
             return TReportValue::FromText(ReportFormat::FormatNumber(
                 numberArg(u"FormatNumber"_s, a, 0), static_cast<int>(std::clamp<qint64>(decimals, 0, 10))));
         } });
    Register({ u"FormatMoney"_s, 1, 1,
        [](const Args &a) { return TReportValue::FromText(formatMoney(a.at(0), u"FormatMoney"_s, a)); } });
}

void TReportFunctions::Register(const TReportFunction &function)
{
    // The key is lower-cased while Name keeps its spelling. insert overwrites an existing entry
    // with the same key.
    FFunctions.insert(function.Name.toLower(), function);
}

const TReportFunction *TReportFunctions::Find(const QString &name) const
{
    const auto it = FFunctions.constFind(name.toLower());
    // The pointer refers to the entry inside the hash, and a later Register may move or overwrite
    // it, so don't keep it across registrations.
    return it == FFunctions.cend() ? nullptr : &it.value();
}

// Null becomes day 0, which is how the date functions above come to treat a null date as an empty
// one.
TDateTime TReportFunctions::DayNumberArg(const QString &function, const QList<TReportValue> &args, int index)
{
    const TReportValue *v = numericArg(function, args, index, u"ein Datum"_s);
    return v ? v->AsFloat() : 0;
}

qint64 TReportFunctions::IntegerArg(const QString &function, const QList<TReportValue> &args, int index)
{
    const TReportValue *v = numericArg(function, args, index, u"eine ganze Zahl"_s);
    return v ? v->AsInteger() : 0;
}

QString TReportFunctions::TextArg(const QList<TReportValue> &args, int index)
{
    return args.at(index).AsText();
}
