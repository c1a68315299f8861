/*
 * Builds both address lines from the stored parts on each call through one helper, so no setter
 * has to keep a joined text up to date.
 */
#include "Models/u_RDOCustomABBescheinigung.h"

#include "Core/u_Utilities.h"

TRDOCustomABBescheinigung::TRDOCustomABBescheinigung(QObject *owner)
    : TPerObjAbs(owner)
{
}

QString TRDOCustomABBescheinigung::SchuelerAnschrift() const
{
    return FormatAnschrift(FSchuelerStrasse, FSchuelerStrasseZusatz, FSchuelerPLZ, FSchuelerOrt);
}

QString TRDOCustomABBescheinigung::SchuelerStrasseKomplett() const
{
    return FormatAnschrift(FSchuelerStrasse, FSchuelerStrasseZusatz, {}, {});
}
