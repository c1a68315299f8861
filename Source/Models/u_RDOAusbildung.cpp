/*
 * Constructs one training list entry, handing the owner to TPerObjAbs.
 */
#include "Models/u_RDOAusbildung.h"

TRDOAusbildung::TRDOAusbildung(QObject *owner)
    : TPerObjAbs(owner)
{
}
