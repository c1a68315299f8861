/*
 * Defines the constructor, which only hands the owner to the base.
 */
#include "Models/u_RDOTeilnahmebescheinigungFSB196.h"

TRDOTeilnahmebescheinigungFSB196::TRDOTeilnahmebescheinigungFSB196(QObject *owner)
    : TPerObjAbs(owner)
{
}
