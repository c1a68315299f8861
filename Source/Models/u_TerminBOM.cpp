#include "Models/u_TerminBOM.h"

TTermin::TTermin(QObject *owner)
    : TCustomDBObject(owner)
    , FBeginnDatum(Today())
    , FEndeDatum(FBeginnDatum)
{
}

TTerminList::TTerminList(QObject *owner)
    : TCustomDBObjectList(owner)
    , DatumVon(Today())
{
}
