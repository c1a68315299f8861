/*
 * Constructs the moped certificate, handing the owner to the common base.
 */
#include "Models/u_RDOABBescheinigungMofa.h"

TRDOABBescheinigungMofa::TRDOABBescheinigungMofa(QObject *owner)
    : TRDOCustomABBescheinigung(owner)
{
}
