/*
 * Constructs the practical certificate, handing the owner to the common base.
 */
#include "Models/u_RDOABBescheinigungPraxis.h"

TRDOABBescheinigungPraxis::TRDOABBescheinigungPraxis(QObject *owner)
    : TRDOCustomABBescheinigung(owner)
{
}
