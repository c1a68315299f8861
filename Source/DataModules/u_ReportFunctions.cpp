/*
 * Adds two class catalogue lookups and a letterhead formatter to the report layer's registry, as
 * lambdas that read their arguments by position and return text.
 */
#include "DataModules/u_ReportFunctions.h"

#include "Models/u_KlassenManager.h"
#include "Platform/Report/ReportFunctions.h"

using namespace Qt::StringLiterals;

namespace {

// Drops blank parts along with their separator and keeps the others untrimmed; with none left the
// result is empty, so an enclosing call drops it too.
QString joinGiven(const QStringList &parts, const QString &separator)
{
    QStringList given;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            given << part;
    return given.join(separator);
}

} // namespace

void RegisterReportFunctions()
{
    using Args = QList<TReportValue>;
    TReportFunctions &functions = TReportFunctions::Instance();
    functions.Register({ u"KlasseToString"_s, 1, 1, [](const Args &a) {
                            // The range is checked on the 64-bit value before the cast, so an
                            // ordinal outside it gives empty text without a lookup.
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
    functions.Register(
        { u"Briefkopfanschrift"_s, 5, 5, [](const Args &a) {
             const auto text = [&a](int i) { return TReportFunctions::TextArg(a, i); };
             // Without this test the bare label would count as a given part and be printed alone.
             const QString telefon = text(3).trimmed().isEmpty() ? QString() : u"Telefon "_s + text(3);
             // For example, "A", "", "C", "", "E" give "A · C" and, below it, "E".
             return TReportValue::FromText(
                 joinGiven({ joinGiven({ text(0), joinGiven({ text(1), text(2) }, u" "_s) }, u" · "_s),
                               joinGiven({ telefon, text(4) }, u" · "_s) },
                     u"\n"_s));
         } });
}
