/*
 * Starts new appointments and lists at today's date and creates the empty list that a fresh read
 * for the same DatumVon fills.
 */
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

std::unique_ptr<TCustomDBObjectList> TTerminList::NewReadList() const
{
    auto list = std::make_unique<TTerminList>();
    list->DatumVon = DatumVon;
    return list;
}
