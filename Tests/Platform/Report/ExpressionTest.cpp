/*
 * Checks the report expression language from source text to displayed result. The main tests run
 * tables of cases: a source is compiled and evaluated against a context of sample variables,
 * fields and page numbers, and the kind and German text of the result, or the error message, are
 * compared. Compiling takes no context, so names are looked up when the expression is evaluated.
 * Further tests cover aggregates, text with embedded expressions and the display of single values.
 */
#include "Platform/Report/ReportError.h"
#include "Platform/Report/ReportExpression.h"
#include "Platform/Report/ReportFunctions.h"
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Kind = TReportValue::Kind;

namespace {

// The keys are lower case although the expressions write names such as Posten.Betrag, so new keys
// should keep to that. zaehler is 0 for the division cases and leer is null. FromRaw counts
// ten-thousandths, so 1190000 is 119.00.
TFixedContext sampleContext()
{
    TFixedContext c;
    c.Variables.insert(u"name"_s, TReportValue::FromText(u"O'Brien"_s));
    c.Variables.insert(u"zaehler"_s, TReportValue::FromInteger(0));
    c.Variables.insert(u"leer"_s, TReportValue());
    c.Variables.insert(u"datum"_s, TReportValue::FromDateTime(EncodeDate(2024, 2, 29)));
    c.Variables.insert(u"fahrschüler"_s, TReportValue::FromText(u"Müller"_s));
    c.Fields.insert(u"posten.betrag"_s, TReportValue::FromCurrency(Currency::FromRaw(1190000)));
    c.Fields.insert(u"posten.mwstsatz"_s, TReportValue::FromFloat(19));
    c.Fields.insert(u"posten.sehtest"_s, TReportValue::FromBoolean(true));
    c.Fields.insert(u"buchhaltung mandant.caption"_s, TReportValue::FromText(u"Hauptkasse"_s));
    return c;
}

// Compiles and evaluates in one call, so the caller meets the errors of both steps in the same
// place.
TReportValue eval(const QString &source, const TReportEvalContext &context)
{
    return TReportExpression::Compile(source).Evaluate(context);
}

} // namespace

// The kind of a result follows from its operands: a slash turns integers into a float, money stays
// money when added to or scaled, and money divided by money is a plain float. By precedence 7 div
// 2 * 10 + 7 mod 2 is 3 * 10 + 1 = 31. Null spreads through arithmetic, but is empty in text and
// false as a condition.
TEST(ReportExpression, EvaluatesTypedValues)
{
    const TFixedContext context = sampleContext();
    // Money is a 64-bit number with four decimals, so it ends at 922337203685477.5807. The integer
    // 922337203685478 lies just above that: comparing it with money works, while adding the two is
    // an error in the next test.
    const struct
    {
        const char *name;
        QString source;
        Kind kind;
        // Floats are rounded for display: 0.1 + 0.2 is not exactly 0.3 in binary, yet shows as
        // 0,3.
        QString display;
    } cases[] = {
        { "integer precedence", u"1 + 2 * 3"_s, Kind::Integer, u"7"_s },
        { "parentheses", u"(1 + 2) * 3"_s, Kind::Integer, u"9"_s },
        { "slash gives a float", u"7 / 2"_s, Kind::Float, u"3,5"_s },
        { "div and mod", u"7 div 2 * 10 + 7 mod 2"_s, Kind::Integer, u"31"_s },
        { "float literal", u"0.1 + 0.2"_s, Kind::Float, u"0,3"_s },
        { "money stays money", u"Posten.Betrag + 1"_s, Kind::Currency, u"120,00"_s },
        { "money times rate", u"Posten.Betrag * Posten.MwStSatz / 119"_s, Kind::Currency, u"19,00"_s },
        { "negated money", u"-Posten.Betrag"_s, Kind::Currency, u"-119,00"_s },
        { "money ratio is a float", u"Posten.Betrag / Posten.Betrag"_s, Kind::Float, u"1"_s },
        { "apostrophe in a variable", u"'Herr ' + Name"_s, Kind::Text, u"Herr O'Brien"_s },
        { "doubled quote in a literal", u"'O''Brien'"_s, Kind::Text, u"O'Brien"_s },
        { "text and number", u"'Summe: ' + Posten.Betrag"_s, Kind::Text, u"Summe: 119,00"_s },
        { "null in text is empty", u"'[' + Leer + ']'"_s, Kind::Text, u"[]"_s },
        { "null in arithmetic is null", u"Leer + 1"_s, Kind::Null, u""_s },
        { "umlaut variable", u"Fahrschüler"_s, Kind::Text, u"Müller"_s },
        { "quoted dataset name", u"\"Buchhaltung Mandant\".Caption"_s, Kind::Text, u"Hauptkasse"_s },
        { "case-insensitive keywords", u"TRUE AND NOT false"_s, Kind::Boolean, u"True"_s },
        { "comparison before and", u"2 > 1 and 'a' < 'b'"_s, Kind::Boolean, u"True"_s },
        { "null equals null", u"Leer = null"_s, Kind::Boolean, u"True"_s },
        { "ordering with null is false", u"Leer < 1"_s, Kind::Boolean, u"False"_s },
        { "money equals integer", u"Posten.Betrag = 119"_s, Kind::Boolean, u"True"_s },
        { "integer beyond the currency range compares with money", u"922337203685478 > Posten.Betrag"_s,
            Kind::Boolean, u"True"_s },
        { "Boolean field", u"Posten.Sehtest"_s, Kind::Boolean, u"True"_s },
        { "IIF skips the other branch", u"IIF(Zaehler = 0, 0, 10 div Zaehler)"_s, Kind::Integer, u"0"_s },
        { "null condition is false", u"IIF(Leer, 'ja', 'nein')"_s, Kind::Text, u"nein"_s },
        { "date plus days", u"Datum + 1"_s, Kind::DateTime, u"01.03.2024"_s },
        { "date minus date", u"(Datum + 10) - Datum"_s, Kind::Float, u"10"_s },
        { "page numbers", u"PAGE() + TotalPages()"_s, Kind::Integer, u"5"_s },
        { "function of the program", u"SaveFormatDate('dd.mm.yy', Datum)"_s, Kind::Text, u"29.02.24"_s },
        { "empty expression", u"  "_s, Kind::Null, u""_s },
    };
    // Page 2 of 3, so that PAGE() + TotalPages() gives 5.
    TFixedContext pages = context;
    pages.PageNo = 2;
    pages.Pages = 3;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without the catch, the first error would end the test and the remaining cases would not
        // run.
        try {
            const TReportValue v = eval(c.source, pages);
            EXPECT_EQ(v.GetKind(), c.kind);
            EXPECT_EQ(v.DisplayText(), c.display);
        } catch (const EReportError &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Faults in the syntax and faults in the values are mixed here. The 300 nested parentheses and the
// chain of 5000 additions are well formed and are refused for their depth and length alone.
TEST(ReportExpression, RejectsFaultyExpressionsWithGermanMessages)
{
    // Several numbers sit right at a limit: 9223372036854775807 is the largest signed 64-bit
    // integer, so adding 1 overflows. 922337203685477 still fits into a money value, but its
    // product with 119.00 does not.
    const TFixedContext context = sampleContext();
    const struct
    {
        const char *name;
        QString source;
        // Some entries are a whole sentence, others just a piece of one, so they are to be looked
        // for within the message.
        QString message;
    } cases[] = {
        { "ends early", u"1 +"_s, u"endet zu früh"_s },
        { "unknown function", u"Foo(1)"_s, u"Die Funktion „Foo“ gibt es nicht"_s },
        { "wrong argument count", u"IIF(true, 1)"_s, u"IIF erwartet 3 Argument(e), nicht 2"_s },
        { "open text", u"'abc"_s, u"schließende Hochkomma"_s },
        { "trailing text", u"1 2"_s, u"Nach dem Ausdruck steht noch"_s },
        { "stray character", u"1 ; 2"_s, u"Das Zeichen „;“ ist hier nicht erlaubt"_s },
        { "nested sums", u"SUM(SUM(Posten.Betrag))"_s, u"nicht ineinander verschachteln"_s },
        { "band name not a text", u"SUM(Posten.Betrag, Posten)"_s, u"muss als Text in Hochkommas stehen"_s },
        { "deep nesting", QString(300, u'(') + u"1"_s + QString(300, u')'), u"zu tief verschachtelt"_s },
        { "long chain", u"1"_s + QString(u"+1"_s).repeated(5000), u"zu lang"_s },
        { "division by zero", u"1 / Zaehler"_s, u"Division durch Null"_s },
        { "div by zero", u"1 div Zaehler"_s, u"Division durch Null"_s },
        { "integer overflow", u"9223372036854775807 + 1"_s, u"zu groß"_s },
        { "integer beyond the currency range with money", u"922337203685478 + Posten.Betrag"_s,
            u"Der Wert ist für einen Währungsbetrag zu groß."_s },
        { "money less a huge integer", u"Posten.Betrag - 9223372036854775807"_s,
            u"Währungsbetrag zu groß"_s },
        { "money times a huge integer", u"Posten.Betrag * 922337203685477"_s, u"zu groß"_s },
        { "date far beyond the calendar", u"Datum + 1E300"_s, u"Das Datum liegt außerhalb des Kalenders."_s },
        { "date far before the calendar", u"Datum - 1E300"_s, u"außerhalb des Kalenders"_s },
        { "text compared with number", u"'a' < 1"_s, u"Text und Ganzzahl lassen sich nicht vergleichen"_s },
        { "Boolean arithmetic", u"true + 1"_s, u"lässt sich nicht rechnen"_s },
        { "unknown variable", u"Unbekannt + 1"_s, u"Die Variable „Unbekannt“ gibt es nicht"_s },
        { "unknown field", u"Posten.Preis"_s, u"Das Feld „Preis“ gibt es im Datensatz „Posten“ nicht"_s },
        { "number as condition", u"IIF(1, 2, 3)"_s, u"keinen Wahrheitswert"_s },
        { "month out of range", u"MonthIndexToName(13)"_s, u"Der Monat 13 liegt nicht zwischen 1 und 12"_s },
        { "date function on text", u"SaveDateToStr('heute')"_s, u"muss ein Datum sein"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReportError([&] { eval(c.source, context); }, c.message);
    }
}

// SUM names its band, COUNT does not. The two fields are Posten.Betrag, found inside SUM, and
// Kunde.Name. The sample data has no Kunde, and none is needed because nothing is evaluated.
TEST(ReportExpression, ListsFieldsAggregatesAndTotalPages)
{
    const auto e = TReportExpression::Compile(u"SUM(Posten.Betrag, 'Posten') + COUNT() + Kunde.Name"_s);
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(e.Aggregates().size(), 2);
    EXPECT_EQ(e.Aggregates().at(0)->GetFunction(), TReportAggregate::Function::Sum);
    EXPECT_EQ(e.Aggregates().at(0)->Band(), u"Posten"_s);
    EXPECT_EQ(e.Aggregates().at(1)->GetFunction(), TReportAggregate::Function::Count);
    EXPECT_EQ(e.Fields().size(), 2);
    EXPECT_FALSE(e.UsesTotalPages());
    EXPECT_TRUE(TReportExpression::Compile(u"'von ' + TOTALPAGES()"_s).UsesTotalPages());
}

// A sum over no values gives the integer 0, but an average gives null, as there is nothing to
// divide by.
TEST(ReportExpression, AccumulatesAggregates)
{
    using F = TReportAggregate::Function;
    // 100.05, null and 25.00. The sum is 125.05, and the count is 3 because it takes in the null
    // row. The average divides by the two values present: 125.05 / 2 = 62.525, shown as 62,53;
    // rounding half to even would show 62,52.
    const QList<TReportValue> money { TReportValue::FromCurrency(Currency::FromRaw(1000500)), TReportValue(),
        TReportValue::FromCurrency(Currency::FromRaw(250000)) };
    const struct
    {
        const char *name;
        F function;
        QList<TReportValue> values;
        Kind kind;
        QString display;
    } cases[] = {
        { "sum of money skips null", F::Sum, money, Kind::Currency, u"125,05"_s },
        { "count counts rows", F::Count, money, Kind::Integer, u"3"_s },
        { "average of money", F::Avg, money, Kind::Currency, u"62,53"_s },
        { "average of integers", F::Avg, { TReportValue::FromInteger(1), TReportValue::FromInteger(2) },
            Kind::Float, u"1,5"_s },
        { "minimum date", F::Min,
            { TReportValue::FromDateTime(EncodeDate(2024, 3, 1)),
                TReportValue::FromDateTime(EncodeDate(2023, 12, 31)) },
            Kind::DateTime, u"31.12.2023"_s },
        { "maximum text", F::Max, { TReportValue::FromText(u"Bauer"_s), TReportValue::FromText(u"Zahn"_s) },
            Kind::Text, u"Zahn"_s },
        { "sum of nothing is 0", F::Sum, {}, Kind::Integer, u"0"_s },
        { "average of nothing is null", F::Avg, {}, Kind::Null, u""_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new accumulator, since it carries state from Add to Result. Both calls
        // name the same function.
        TAggregateAccumulator a;
        for (const auto &v : c.values)
            a.Add(c.function, v);
        const TReportValue r = a.Result(c.function);
        EXPECT_EQ(r.GetKind(), c.kind);
        EXPECT_EQ(r.DisplayText(), c.display);
    }
    TAggregateAccumulator texts;
    // Text is refused as soon as it is added, not when the result is fetched.
    EXPECT_THROW(texts.Add(F::Sum, TReportValue::FromText(u"x"_s)), EReportError);
}

// A doubled bracket stands for one plain bracket, and a closing one without an opener is kept as
// it is. Within an expression, a bracket inside a text literal does not end it: ['a]b'] gives a]b.
TEST(ReportText, EmbedsExpressionsAndEscapesBrackets)
{
    TFixedContext context = sampleContext();
    context.PageNo = 2;
    context.Pages = 7;
    const struct
    {
        const char *name;
        QString source;
        QString expected;
    } cases[] = {
        { "page of pages", u"Seite [PAGE()] von [TOTALPAGES()]"_s, u"Seite 2 von 7"_s },
        { "doubled brackets", u"[[Hinweis]] [Name]"_s, u"[Hinweis] O'Brien"_s },
        { "bracket inside a text literal", u"['a]b']"_s, u"a]b"_s },
        { "lone closing bracket", u"a ] b"_s, u"a ] b"_s },
        { "no expression", u"Rechnung"_s, u"Rechnung"_s },
        { "line breaks kept", u"Zeile 1\nZeile [1 + 1]"_s, u"Zeile 1\nZeile 2"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TReportText::Compile(c.source).Evaluate(context), c.expected);
    }
    // The missing closing bracket is found while compiling, before a context comes into play.
    EXPECT_THROW(TReportText::Compile(u"Seite [PAGE()"_s), EReportError);
}

// A date without a time of day shows the date alone, and a time without a date shows the time
// alone. Day 0 without a time therefore shows nothing, not 00:00:00. The money case is 12345600
// ten-thousandths, or 1234.56, shown with a point between the thousands.
TEST(ReportValue, DisplaysGermanForms)
{
    const struct
    {
        const char *name;
        TReportValue value;
        QString display;
    } cases[] = {
        { "null", TReportValue(), u""_s },
        { "money with thousands", TReportValue::FromCurrency(Currency::FromRaw(12345600)), u"1.234,56"_s },
        { "date only", TReportValue::FromDateTime(EncodeDate(2020, 12, 24)), u"24.12.2020"_s },
        { "date and time", TReportValue::FromDateTime(EncodeDateTime(2020, 12, 24, 13, 5)),
            u"24.12.2020 13:05:00"_s },
        { "time only", TReportValue::FromDateTime(EncodeTime(7, 30)), u"07:30:00"_s },
        { "day number 0 is empty", TReportValue::FromDateTime(0), u""_s },
        { "float", TReportValue::FromFloat(-7.25), u"-7,25"_s },
        { "Boolean", TReportValue::FromBoolean(false), u"False"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.DisplayText(), c.display);
    }
}
