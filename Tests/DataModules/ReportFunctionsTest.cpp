// The report functions of the licence-class catalogue.
#include "DataModules/u_ReportFunctions.h"
#include "Models/u_KlassenManager.h"
#include "Platform/Report/ReportError.h"
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Compiles and evaluates one expression and returns its display text. The functions are registered
// on each call, so every test can run alone. The variable klassen holds the set of B and BE;
// expressions may write it as Klassen.
QString eval(const QString &source)
{
    RegisterReportFunctions();
    TFixedContext context;
    context.Variables.insert(u"klassen"_s, TReportValue::FromInteger(KlasseBit(fskBE) | KlasseBit(fskB)));
    return TReportExpression::Compile(source).Evaluate(context).DisplayText();
}

} // namespace

// Numbers outside the catalogue, 0 and null give an empty text, not an error. A set is a sum of
// bits: 4 + 16 has bits 2 and 4 set and gives "A1, A".
TEST(ReportFunctionsKlassen, NamesOfClassesAndClassSets)
{
    const struct
    {
        const char *source;
        const char *result;
    } cases[] = {
        { "KlasseToString(5)", "B" }, { "klassetostring(1)", "AM" }, { "KlasseToString(18)", "Mofa" },
        { "KlasseToString(0)", "" }, { "KlasseToString(17)", "" }, // S has no name of its own
        { "KlasseToString(19)", "" }, { "KlasseToString(-1)", "" }, { "KlasseToString(null)", "" },
        { "KlassenToString(Klassen)", "B, BE" }, { "KlassenToString(0)", "" },
        { "KlassenToString(null)", "" }, { "KlassenToString(4 + 16)", "A1, A" }, // bits 2 and 4
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(eval(QString::fromLatin1(c.source)), QString::fromLatin1(c.result));
    }
}

TEST(ReportFunctionsKlassen, WrongArgumentsAreReported)
{
    // Compilation and evaluation both run inside the lambda, so the error may come from either
    // step; it has to name the function concerned.
    ExpectReportError([] { eval(u"KlasseToString('B')"_s); }, u"KlasseToString"_s);
    ExpectReportError([] { eval(u"KlassenToString()"_s); }, u"KlassenToString"_s);
}

// Every letterhead prints the school's address the same way: street, postcode and town on one
// line, telephone and e-mail on the next, each part only when given.
TEST(ReportFunctionsBriefkopf, TheAddressOfEveryLetterhead)
{
    const struct
    {
        const char *name;
        const char16_t *source;
        // Separators appear only between parts that are there. With a town and a telephone number
        // alone the result is "Ulm", a line break and "Telefon 0731 1". A town of one blank counts
        // as not given, so "street only" has no trailing separator.
        const char16_t *result;
    } cases[] = {
        { "everything",
            u"Briefkopfanschrift('Hauptstraße 12', '89073', 'Ulm', '0731 55 66 77', 'info@süd.de')",
            u"Hauptstraße 12 · 89073 Ulm\nTelefon 0731 55 66 77 · info@süd.de" },
        { "no street", u"Briefkopfanschrift('', '89073', 'Ulm', '', 'info@süd.de')",
            u"89073 Ulm\ninfo@süd.de" },
        { "town only, telephone only", u"Briefkopfanschrift('', '', 'Ulm', '0731 1', '')",
            u"Ulm\nTelefon 0731 1" },
        { "street only", u"Briefkopfanschrift('Hauptstraße 12', '', ' ', '', '')", u"Hauptstraße 12" },
        { "nothing, also null", u"Briefkopfanschrift(null, null, '', '', null)", u"" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eval(QString::fromUtf16(c.source)), QString::fromUtf16(c.result));
    }
}
