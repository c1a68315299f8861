/*
 * Starts a new list on a range of one day, today.
 */
#include "Models/u_ViewPlanFahrstundeOffen.h"

// DatumBis copies DatumVon, which works because the class declares DatumVon first.
TViewPlanFahrstundeOffenDatumList::TViewPlanFahrstundeOffenDatumList(QObject *owner)
    : TCustomDBObjectList(owner)
    , DatumVon(Today())
    , DatumBis(DatumVon)
{
}
