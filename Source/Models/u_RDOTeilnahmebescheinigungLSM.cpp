/*
 * Hands the owner to the base class; the fields need no setup here.
 */
#include "Models/u_RDOTeilnahmebescheinigungLSM.h"

TRDOTeilnahmebescheinigungLSM::TRDOTeilnahmebescheinigungLSM(QObject *owner)
    : TPerObjAbs(owner)
{
}
