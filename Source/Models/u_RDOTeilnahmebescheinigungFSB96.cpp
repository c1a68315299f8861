/*
 * Defines the constructor, which only hands the owner to the base.
 */
#include "Models/u_RDOTeilnahmebescheinigungFSB96.h"

TRDOTeilnahmebescheinigungFSB96::TRDOTeilnahmebescheinigungFSB96(QObject *owner)
    : TPerObjAbs(owner)
{
}
