/*
 * Constructs a blank journal row; the balance is stored, not computed.
 */
#include "Models/u_RDOBuchung.h"

TRDOBuchung::TRDOBuchung(QObject *owner)
    : TPerObjAbs(owner)
{
}
