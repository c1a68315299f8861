/*
 * Gives a new task one clock reading for all four dates, and a read list its source's StartDatum.
 */
#include "Models/u_AufgabeBOM.h"

TAufgabe::TAufgabe(QObject *owner)
    : TCustomDBObject(owner)
    , FErstelltAm(Now())
    , FGeaendertAm(FErstelltAm)
    , FFaelligkeitAm(FErstelltAm)
    , FBeginnVorlage(FErstelltAm)
{
}

std::unique_ptr<TCustomDBObjectList> TAufgabeList::NewReadList() const
{
    auto list = std::make_unique<TAufgabeList>();
    list->StartDatum = StartDatum;
    return list;
}
