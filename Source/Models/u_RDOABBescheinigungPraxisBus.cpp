/*
 * Constructs the bus certificate, handing the owner to the common base.
 */
#include "Models/u_RDOABBescheinigungPraxisBus.h"

TRDOABBescheinigungPraxisBus::TRDOABBescheinigungPraxisBus(QObject *owner)
    : TRDOCustomABBescheinigung(owner)
{
}
