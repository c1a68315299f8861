/*
 * Constructs a confirmation whose values start empty until setters fill them.
 */
#include "Models/u_RDOBestaetigung.h"

TRDOBestaetigung::TRDOBestaetigung(QObject *owner)
    : TPerObjAbs(owner)
{
}
