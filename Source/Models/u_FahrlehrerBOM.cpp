#include "Models/u_FahrlehrerBOM.h"

#include "Core/u_Utilities.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_DeleteGuard.h"

using namespace Qt::StringLiterals;

namespace {
// The ticked-off guide points are the rows of the guide marks: a row exists only for a
// point that an instructor has covered.
const QString GuideMarksTable = u"LEITFADENPUNKT"_s;
} // namespace

TFahrlehrer::TFahrlehrer(QObject *owner)
    : TCustomDBObject(owner)
    , FAnrede(u"Herr"_s)
    , FFamilienstand(u"L"_s)
{
}

QString TFahrlehrer::Name() const
{
    return FormatNameCaption(FVorname, FNachname, QString());
}

QString TFahrlehrer::Caption() const
{
    return FormatNameCaption(FVorname, FNachname, FSpitzname);
}

int TFahrlehrer::GetNextIdxNummer()
{
    return NextIdxNummer(u"FAHRLEHRER"_s);
}

bool TFahrlehrer::CanDelete(bool showMessage) const
{
    const QString heading = u"Der Fahrlehrer kann nicht gelöscht werden!"_s;
    for (const QString &table : { u"PRAXISFAHRSTUNDE"_s, u"THEORIEUNTERRICHT"_s, GuideMarksTable }) {
        const int count = GuardCount(table, u"FAHRLEHRER_OID"_s, OIDAsString(), showMessage, heading);
        if (count < 0)
            return false;
        if (count > 0)
            return RefuseDelete(showMessage,
                { heading, u"Es wurden die Fahrstunden, der Theorieunterricht und Punkte im"_s,
                    u"Leitfaden überprüft. Für den Fahrlehrer wurden Einträge gefunden!"_s });
    }
    // planned lessons of a deleted instructor would stay in no planner
    return CanDeleteUnlessNamed(u"PLANUNG"_s, u"FAHRLEHRER_OID"_s, OIDAsString(), showMessage, heading,
        u"In der Planung gibt es %d Einträge für diesen Fahrlehrer."_s);
}

int NextIdxNummer(const QString &table)
{
    THelperMaxResult helper(table, u"IDXNUMMER"_s);
    try {
        return helper.Execute() ? helper.Maximum() + 1 : 0;
    } catch (const Exception &) {
        return 0; // no proposal; the user types a number
    }
}

int CompareIdxNummer(int a, int b)
{
    constexpr int Last = 1000000;
    return CompareIntValues(a == 0 ? Last : a, b == 0 ? Last : b);
}

void TFahrlehrerList::SortByIdxNummer()
{
    SortPerObjList<TFahrlehrer>(*this, [](const TFahrlehrer *a, const TFahrlehrer *b) {
        const int byNumber = CompareIdxNummer(a->IdxNummer(), b->IdxNummer());
        return byNumber != 0 ? byNumber : QString::compare(a->Caption(), b->Caption(), Qt::CaseInsensitive);
    });
}
