#include "DataModules/u_ReportFunctions.h"

#include "Models/u_KlassenManager.h"
#include "Platform/Report/ReportFunctions.h"

using namespace Qt::StringLiterals;

void RegisterReportFunctions()
{
    using Args = QList<TReportValue>;
    TReportFunctions &functions = TReportFunctions::Instance();
    functions.Register({ u"KlasseToString"_s, 1, 1, [](const Args &a) {
                            const qint64 klasse = TReportFunctions::IntegerArg(u"KlasseToString"_s, a, 0);
                            if (klasse < 0 || klasse > MaxKlasseOrdinal)
                                return TReportValue::FromText({});
                            return TReportValue::FromText(
                                KlassenManager().GetKlasseName(static_cast<TFSKlasse>(klasse)));
                        } });
    functions.Register({ u"KlassenToString"_s, 1, 1, [](const Args &a) {
                            const qint64 klassen = TReportFunctions::IntegerArg(u"KlassenToString"_s, a, 0);
                            return TReportValue::FromText(
                                KlassenManager().GetKlassenText(static_cast<int>(klassen)));
                        } });
}
