/*
 * Passes the owner of an exam row on to TPerObjAbs.
 */
#include "Models/u_RDOPruefungstermin.h"

TRDOPruefungstermin::TRDOPruefungstermin(QObject *owner)
    : TPerObjAbs(owner)
{
}
