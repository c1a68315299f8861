/*
 * Passes the owner to the base and sets nothing else.
 */
#include "Models/u_RDOLandratsamtsantrag.h"

TRDOLandratsamtsantrag::TRDOLandratsamtsantrag(QObject *owner)
    : TPerObjAbs(owner)
{
}
