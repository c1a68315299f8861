/*
 * Gives instructors their display names, index numbers, delete check and sort order; the two free
 * functions take a table name or plain numbers, so they are not tied to instructors.
 */
#include "Models/u_FahrlehrerBOM.h"

#include "Core/u_Utilities.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_MasterRowUses.h"

using namespace Qt::StringLiterals;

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
    return CanDeleteMaster(u"FAHRLEHRER"_s, OIDAsString(), showMessage);
}

int NextIdxNummer(const QString &table)
{
    THelperMaxResult helper(table, u"IDXNUMMER"_s);
    try {
        // A failed Execute ends in 0 just like an exception.
        return helper.Execute() ? helper.Maximum() + 1 : 0;
    } catch (const Exception &) {
        return 0; // no proposal; the user types a number
    }
}

int CompareIdxNummer(int a, int b)
{
    // Comparing 0 with 5 compares 1000000 with 5, so 5 comes first; real numbers must stay below
    // Last.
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
