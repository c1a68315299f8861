/*
 * Supplies the caption of a plan row and finds an instructor's row by a linear search that returns
 * the first match.
 */
#include "Models/u_ViewPlanFahrlehrerBase.h"

using namespace Qt::StringLiterals;

QString TCustomViewPlanFahrlehrer::Caption() const
{
    return FFahrlehrer.Fahrlehrer() ? FFahrlehrer.Caption() : u"---"_s;
}

TCustomViewPlanFahrlehrer *TCustomViewPlanFahrlehrerList::FindByFahrlehrerOID(const QString &oid) const
{
    for (TPerObjAbs *item : ItemList()) {
        // The cast is unchecked and relies on the list holding rows of this class only.
        auto *row = static_cast<TCustomViewPlanFahrlehrer *>(item);
        if (row->FahrlehrerOID() == oid)
            return row;
    }
    return nullptr;
}
