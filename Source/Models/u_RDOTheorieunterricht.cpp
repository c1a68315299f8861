/*
 * Hands the owner to the base class and does nothing else.
 */
#include "Models/u_RDOTheorieunterricht.h"

TRDOTheorieunterricht::TRDOTheorieunterricht(QObject *owner)
    : TPerObjAbs(owner)
{
}
