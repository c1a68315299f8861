/*
 * Evaluates report expressions and date formats case by case and compares the resulting display
 * text with German output. The expression tests go the whole way: the source is compiled,
 * evaluated against the variables of a fixed context and turned into text. The last test calls the
 * formatter directly with a date value. Registered functions live in one shared instance, so an
 * entry added by one test stays there for later tests in the same process. Most tests run through
 * a table whose case name is attached to any failure.
 */
#include "Platform/Report/ReportError.h"
#include "Platform/Report/ReportExpression.h"
#include "Platform/Report/ReportFormat.h"
#include "Platform/Report/ReportFunctions.h"
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The source is compiled afresh for each call. The result is compared as text whatever its type,
// so a Boolean shows up as "True" or "False". A report error is not caught here and reaches the
// test.
QString call(const QString &source, const TFixedContext &context = {})
{
    return TReportExpression::Compile(source).Evaluate(context).DisplayText();
}

} // namespace

// Day 0 is 30.12.1899, so 45000 is 15.03.2023 and -1 is 29.12.1899. Day 0 and NoDate print as
// empty text, but other negative days are real dates. The positive days 1 and 109574 print as
// "--", while -109574 stays an ordinary date.
TEST(ReportFunctions, FormatDatesAndTimesNullSafe)
{
    TFixedContext context;
    // Has both a day and a time of day, so the cases can show which part a function drops.
    context.Variables.insert(u"d"_s, TReportValue::FromDateTime(EncodeDateTime(2023, 3, 15, 18, 7, 9)));
    context.Variables.insert(u"weihnachten"_s, TReportValue::FromDateTime(EncodeDate(2020, 12, 24)));
    context.Variables.insert(u"leer"_s, TReportValue::FromDateTime(NoDate)); // a date editor's empty value
    // Half a day away from NoDate: a plain comparison for equality with NoDate would miss this
    // value, yet it must still count as not entered.
    context.Variables.insert(u"leerzeit"_s, TReportValue::FromDateTime(NoDate - 0.5));
    // A null date looks at the day part alone, so 0.75 is null. A null time allows for rounding:
    // 0.000000001 days is about 0.09 milliseconds. In 'h:mm' the mm after an hour means minutes
    // and gives 07, not the month 03.
    const struct
    {
        const char *name;
        QString source;
        QString expected;
    } cases[] = {
        { "empty date", u"SaveDateToStr(0)"_s, u""_s },
        { "short date", u"SaveDateToStr(Weihnachten)"_s, u"24.12.2020"_s },
        { "short date of a plain day number", u"SaveDateToStr(45000)"_s, u"15.03.2023"_s },
        { "no date entered", u"SaveDateToStr(leer)"_s, u""_s },
        { "no date entered, with a time", u"SaveDateToStr(leerzeit)"_s, u""_s },
        { "day before day 0", u"SaveDateToStr(-1)"_s, u"29.12.1899"_s },
        { "format no date entered", u"SaveFormatDate('dd.mm.yyyy', leer)"_s, u""_s },
        { "format day before day 0", u"SaveFormatDate('dd.mm.yyyy', -1)"_s, u"29.12.1899"_s },
        { "format day before the upper bound", u"SaveFormatDate('dd.mm.yyyy', -109574)"_s, u"29.12.1599"_s },
        { "long time", u"SaveTimeToStr(d)"_s, u"18:07:09"_s },
        { "zero time", u"SaveTimeToStr(0)"_s, u""_s },
        { "marker day 1", u"SaveFormatDate('dd.mm.yyyy', 1)"_s, u"--"_s },
        { "marker day 109574", u"SaveFormatDate('dd.mm.yyyy', 109574)"_s, u"--"_s },
        { "format date drops the time", u"SaveFormatDate('dd.mm.yyyy hh:nn', d)"_s, u"15.03.2023 00:00"_s },
        { "slash is the date separator", u"SaveFormatDate('dd/mm/yyyy', d)"_s, u"15.03.2023"_s },
        { "German names", u"SaveFormatDate('dddd, d. mmmm yyyy', d)"_s, u"Mittwoch, 15. März 2023"_s },
        { "short names and quotes", u"SaveFormatDate('ddd \"den\" d. mmm yy', d)"_s, u"Mi den 15. Mrz 23"_s },
        { "minutes after hours", u"SaveFormatTime('h:mm', d)"_s, u"18:07"_s },
        { "format time", u"SaveFormatTime('hh:nn:ss', d)"_s, u"18:07:09"_s },
        { "format zero time", u"SaveFormatTime('hh:nn', 0)"_s, u""_s },
        { "null date", u"IsNullDate(0.75)"_s, u"True"_s },
        { "set date", u"IsNullDate(1)"_s, u"False"_s },
        { "no date entered is null", u"IsNullDate(leer)"_s, u"True"_s },
        { "negative date is set", u"IsNullDate(-1)"_s, u"False"_s },
        { "null time within a millisecond", u"IsNullTime(0.000000001)"_s, u"True"_s },
        { "set time", u"IsNullTime(0.5)"_s, u"False"_s },
        { "month name", u"MonthIndexToName(3)"_s, u"März"_s },
        { "short month name", u"MonthIndexToShortName(3)"_s, u"Mrz"_s },
        { "December", u"MonthIndexToName(12) + MonthIndexToShortName(12)"_s, u"DezemberDez"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Caught per case, so an expression that fails is reported under its own name and the
        // remaining cases still run.
        try {
            EXPECT_EQ(call(c.source, context), c.expected);
        } catch (const EReportError &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Quotes are removed only as a matching pair around the text.
TEST(ReportFunctions, TrimQuotesAndLineEnds)
{
    TFixedContext context;
    context.Variables.insert(u"mixed"_s, TReportValue::FromText(u"'abc\""_s));
    // One character is both the first and the last, so comparing the two ends is not enough; the
    // length matters as well.
    context.Variables.insert(u"quote"_s, TReportValue::FromText(u"'"_s));
    context.Variables.insert(u"single"_s, TReportValue::FromText(u"'abc'"_s));
    context.Variables.insert(u"double"_s, TReportValue::FromText(u"\"x y\""_s));
    // The tail mixes the order of the two characters, so it can't be stripped as CR LF pairs
    // alone. The pair between a and b must survive.
    context.Variables.insert(u"crlf"_s, TReportValue::FromText(u"a\r\nb\n\r\n\r"_s));
    const struct
    {
        const char *name;
        QString source;
        QString expected;
    } cases[] = {
        { "single quotes", u"StrTrimQuotes(single)"_s, u"abc"_s },
        { "double quotes", u"StrTrimQuotes(double)"_s, u"x y"_s },
        { "different quotes stay", u"StrTrimQuotes(mixed)"_s, u"'abc\""_s },
        { "one quote stays", u"StrTrimQuotes(quote)"_s, u"'"_s },
        { "line ends removed, inner kept", u"RemoveCRLFFromEnd(crlf)"_s, u"a\r\nb"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.source, context), c.expected);
    }
}

// Rounding can carry into a new digit group, as 999999.5 becomes 1.000.000, and a negative number
// that rounds to zero loses its sign.
TEST(ReportFunctions, FormatNumbersAndMoneyGerman)
{
    TFixedContext context;
    // Raw values count ten-thousandths: -12345675 is -1234.5675, printed as -1.234,57 with two
    // decimals and in full with four.
    context.Variables.insert(u"betrag"_s, TReportValue::FromCurrency(Currency::FromRaw(-12345675)));
    const struct
    {
        const char *name;
        QString source;
        QString expected;
    } cases[] = {
        { "rounds half away from zero", u"FormatNumber(1234.565, 2)"_s, u"1.234,57"_s },
        { "no decimals", u"FormatNumber(999999.5, 0)"_s, u"1.000.000"_s },
        { "tiny negative is zero", u"FormatNumber(-0.001, 2)"_s, u"0,00"_s },
        { "integer", u"FormatNumber(7, 1)"_s, u"7,0"_s },
        { "money value", u"FormatMoney(Betrag)"_s, u"-1.234,57 €"_s },
        { "money from a number", u"FormatMoney(19)"_s, u"19,00 €"_s },
        { "money with four decimals", u"FormatNumber(Betrag, 4)"_s, u"-1.234,5675"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.source, context), c.expected);
    }
}

// The function is registered in mixed case and called in lower case, so the lookup must ignore
// case.
TEST(ReportFunctions, ProgramRegistersItsOwnFunctions)
{
    TReportFunctions::Instance().Register({ u"KlasseToString"_s, 1, 1, [](const QList<TReportValue> &a) {
                                               const qint64 k
                                                   = TReportFunctions::IntegerArg(u"KlasseToString"_s, a, 0);
                                               // Only 5 has a text here; other numbers give an
                                               // empty one.
                                               return TReportValue::FromText(k == 5 ? u"B"_s : QString());
                                           } });
    EXPECT_EQ(call(u"klassetostring(5)"_s), u"B"_s);
}

TEST(ReportFormat, FormatsWithPascalSpecifiers)
{
    // Day aside, the parts have one digit, so padding becomes visible: h:n:s gives 9:5:3 and
    // ss.zzz gives 03.007.
    const TDateTime d = EncodeDateTime(2024, 2, 29, 9, 5, 3, 7);
    // Letters are specifiers in either case, so literal words need quotes: 'Tag' is copied, while
    // the d after it becomes 29.
    const struct
    {
        const char *name;
        QString format;
        QString expected;
    } cases[] = {
        { "short forms", u"d.m.yy h:n:s"_s, u"29.2.24 9:5:3"_s },
        { "milliseconds", u"ss.zzz"_s, u"03.007"_s },
        { "c", u"c"_s, u"29.02.2024 09:05:03"_s },
        { "t and tt", u"t tt"_s, u"09:05 09:05:03"_s },
        { "ddddd", u"ddddd"_s, u"29.02.2024"_s },
        { "dddddd", u"dddddd"_s, u"Donnerstag, 29. Februar 2024"_s },
        { "upper case", u"DD.MM.YYYY"_s, u"29.02.2024"_s },
        { "quoted letters", u"'Tag' d"_s, u"Tag 29"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReportFormat::FormatDateTime(c.format, d), c.expected);
    }
}
