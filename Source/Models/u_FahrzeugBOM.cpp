/*
 * Gives vehicles their caption, next index number, delete check and list order; the number and the
 * check pass the table name to shared helpers.
 */
#include "Models/u_FahrzeugBOM.h"

#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_MasterRowUses.h"

using namespace Qt::StringLiterals;

TFahrzeug::TFahrzeug(QObject *owner)
    : TCustomDBObject(owner)
    , FFahrzeugtyp(u"P"_s)
{
}

QString TFahrzeug::Caption() const
{
    // Both values go into one arg call, so a "%2" inside the designation is not replaced by the
    // plate.
    return FKennzeichen.isEmpty() ? FBezeichnung : u"%1 (%2)"_s.arg(FBezeichnung, FKennzeichen);
}

int TFahrzeug::GetNextIdxNummer()
{
    return NextIdxNummer(u"FAHRZEUG"_s);
}

bool TFahrzeug::CanDelete(bool showMessage) const
{
    return CanDeleteMaster(u"FAHRZEUG"_s, OIDAsString(), showMessage);
}

void TFahrzeugList::SortByIdxNummer()
{
    SortPerObjList<TFahrzeug>(*this, [](const TFahrzeug *a, const TFahrzeug *b) {
        // With equal numbers, "audi" comes before "BMW", because case is ignored.
        const int byNumber = CompareIdxNummer(a->IdxNummer(), b->IdxNummer());
        return byNumber != 0 ? byNumber
                             : QString::compare(a->Bezeichnung(), b->Bezeichnung(), Qt::CaseInsensitive);
    });
}
