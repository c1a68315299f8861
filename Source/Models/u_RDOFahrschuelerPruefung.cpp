/*
 * Constructs an exam row with date 0 and empty texts.
 */
#include "Models/u_RDOFahrschuelerPruefung.h"

TRDOFahrschuelerPruefung::TRDOFahrschuelerPruefung(QObject *owner)
    : TPerObjAbs(owner)
{
}
