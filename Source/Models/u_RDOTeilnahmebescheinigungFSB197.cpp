/*
 * Defines the constructor, which only hands the owner to the base.
 */
#include "Models/u_RDOTeilnahmebescheinigungFSB197.h"

TRDOTeilnahmebescheinigungFSB197::TRDOTeilnahmebescheinigungFSB197(QObject *owner)
    : TPerObjAbs(owner)
{
}
