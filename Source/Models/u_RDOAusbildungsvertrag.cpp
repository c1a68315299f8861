/*
 * Constructs an empty contract by passing the owner to the base.
 */
#include "Models/u_RDOAusbildungsvertrag.h"

TRDOAusbildungsvertrag::TRDOAusbildungsvertrag(QObject *owner)
    : TPerObjAbs(owner)
{
}
