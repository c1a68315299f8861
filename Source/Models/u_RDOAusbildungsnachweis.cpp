/*
 * Constructs the record head and its rows; the three row kinds go through the common row
 * constructor, so each starts out as a data row.
 */
#include "Models/u_RDOAusbildungsnachweis.h"

TRDOAusbildungsnachweis::TRDOAusbildungsnachweis(QObject *owner)
    : TPerObjAbs(owner)
{
}

TRDOABCustomNachweis::TRDOABCustomNachweis(QObject *owner)
    : TPerObjAbs(owner)
    , FIsDatensatz(true)
{
}

TRDOABNachweisTheorie::TRDOABNachweisTheorie(QObject *owner)
    : TRDOABCustomNachweis(owner)
{
}

TRDOABNachweisPraxis::TRDOABNachweisPraxis(QObject *owner)
    : TRDOABCustomNachweis(owner)
{
}

TRDOABNachweisFahrlehrer::TRDOABNachweisFahrlehrer(QObject *owner)
    : TRDOABCustomNachweis(owner)
{
}
