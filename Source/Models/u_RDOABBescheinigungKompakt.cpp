/*
 * Constructs the compact certificate, handing the owner to the common base.
 */
#include "Models/u_RDOABBescheinigungKompakt.h"

TRDOABBescheinigungKompakt::TRDOABBescheinigungKompakt(QObject *owner)
    : TRDOCustomABBescheinigung(owner)
{
}
