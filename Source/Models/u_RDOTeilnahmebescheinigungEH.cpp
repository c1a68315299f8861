/*
 * Defines the constructor, which only hands the owner to the base.
 */
#include "Models/u_RDOTeilnahmebescheinigungEH.h"

TRDOTeilnahmebescheinigungEH::TRDOTeilnahmebescheinigungEH(QObject *owner)
    : TPerObjAbs(owner)
{
}
