// The report functions of the licence-class catalogue.
#include "DataModules/u_ReportFunctions.h"
#include "Models/u_KlassenManager.h"
#include "Platform/Report/ReportError.h"
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString eval(const QString &source)
{
    RegisterReportFunctions();
    TFixedContext context;
    context.Variables.insert(u"klassen"_s, TReportValue::FromInteger(KlasseBit(fskBE) | KlasseBit(fskB)));
    return TReportExpression::Compile(source).Evaluate(context).DisplayText();
}

} // namespace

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
    ExpectReportError([] { eval(u"KlasseToString('B')"_s); }, u"KlasseToString"_s);
    ExpectReportError([] { eval(u"KlassenToString()"_s); }, u"KlassenToString"_s);
}
