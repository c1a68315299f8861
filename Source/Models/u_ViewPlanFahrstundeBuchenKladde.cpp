/*
 * Starts a new list on today's date, with FahrlehrerOID left empty.
 */
#include "Models/u_ViewPlanFahrstundeBuchenKladde.h"

TViewPlanFahrstundeBuchenKladdeList::TViewPlanFahrstundeBuchenKladdeList(QObject *owner)
    : TPraxisfahrstundeList(owner)
    , Datum(Today())
{
}
