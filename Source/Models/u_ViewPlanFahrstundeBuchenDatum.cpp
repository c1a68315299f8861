/*
 * Starts a range list with both ends on the same day.
 */
#include "Models/u_ViewPlanFahrstundeBuchenDatum.h"

// DatumBis copies DatumVon, so DatumVon must stay declared before it.
TViewPlanFahrstundeBuchenDatumList::TViewPlanFahrstundeBuchenDatumList(QObject *owner)
    : TCustomDBObjectList(owner)
    , DatumVon(Today())
    , DatumBis(DatumVon)
{
}
