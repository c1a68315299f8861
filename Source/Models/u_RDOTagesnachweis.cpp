/*
 * Defines the constructor, which only hands the owner to the base.
 */
#include "Models/u_RDOTagesnachweis.h"

TRDOTagesnachweis::TRDOTagesnachweis(QObject *owner)
    : TPerObjAbs(owner)
{
}
