#pragma once
// The functions that report expressions may call. All are pure: they compute a
// value from their arguments and touch nothing else. The layer's own functions
// are present from the first use; the program adds the ones that need its
// catalogues (licence-class names) with Register at start-up.
//
// Own functions (names case-insensitive):
//   IsNullDate(date)              True when the whole-day part is 0 or the empty value -700000
//   IsNullTime(time)              True when the value is 0 within one millisecond
//   SaveDateToStr(date)           "" for day 0 and -700000, else "dd.mm.yyyy"
//   SaveTimeToStr(time)           "" for a zero time, else "hh:nn:ss"
//   SaveFormatDate(format, date)  "" for day 0 and -700000, "--" for days 1 and 109574, else formatted
//   SaveFormatTime(format, time)  "" for a zero time, else the time of day formatted
//   MonthIndexToName(index)       "Januar" .. "Dezember"; an error outside 1..12
//   MonthIndexToShortName(index)  "Jan" .. "Dez"; an error outside 1..12
//   StrTrimQuotes(text)           the text without one pair of equal surrounding quotes (' or ")
//   RemoveCRLFFromEnd(text)       the text without carriage returns and line feeds at its end
//   FormatNumber(number, decimals) German number: FormatNumber(1234.5, 2) = "1.234,50"
//   FormatMoney(number)           German money: "1.234,50 €"
// Formats are the Pascal date-time specifiers of ReportFormat::FormatDateTime.
#include "Platform/Report/ReportValue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

using TReportFunctionBody = std::function<TReportValue(const QList<TReportValue> &args)>;

struct TReportFunction
{
    QString Name;
    int MinArgs = 0;
    int MaxArgs = 0;
    /// Raises EReportError with a German message for arguments it cannot use.
    TReportFunctionBody Body;
};

class TReportFunctions
{
public:
    /// The one registry; the layer's own functions are registered on first use.
    static TReportFunctions &Instance();

    /// Adds or replaces (by name, case-insensitive) a function. Templates compiled
    /// earlier keep the function they were compiled with.
    void Register(const TReportFunction &function);
    /// nullptr for an unknown name.
    const TReportFunction *Find(const QString &name) const;

    // Argument helpers for function bodies; each raises EReportError naming the function.
    /// A day number: dates and numbers; null is 0.
    static TDateTime DayNumberArg(const QString &function, const QList<TReportValue> &args, int index);
    /// A whole number: integers, and other numbers truncated; null is 0.
    static qint64 IntegerArg(const QString &function, const QList<TReportValue> &args, int index);
    /// Any value's text; null is "".
    static QString TextArg(const QList<TReportValue> &args, int index);

private:
    TReportFunctions();
    QHash<QString, TReportFunction> FFunctions; // key: lower-case name
};
