/*
 * Constructs the theory certificate, handing the owner to the common base.
 */
#include "Models/u_RDOABBescheinigungTheorie.h"

TRDOABBescheinigungTheorie::TRDOABBescheinigungTheorie(QObject *owner)
    : TRDOCustomABBescheinigung(owner)
{
}
