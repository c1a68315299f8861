/*
 * Constructs a planning item with both kind flags still false.
 */
#include "Models/u_RDOPlanungItem.h"

TRDOPlanungItem::TRDOPlanungItem(QObject *owner)
    : TPerObjAbs(owner)
{
}
