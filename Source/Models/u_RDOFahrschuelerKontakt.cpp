/*
 * Constructs a contact row; its owner goes to the base class.
 */
#include "Models/u_RDOFahrschuelerKontakt.h"

TRDOFahrschuelerKontakt::TRDOFahrschuelerKontakt(QObject *owner)
    : TPerObjAbs(owner)
{
}
