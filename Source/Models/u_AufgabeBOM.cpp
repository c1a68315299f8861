#include "Models/u_AufgabeBOM.h"

TAufgabe::TAufgabe(QObject *owner)
    : TCustomDBObject(owner)
    , FErstelltAm(Now())
    , FGeaendertAm(FErstelltAm)
    , FFaelligkeitAm(FErstelltAm)
    , FBeginnVorlage(FErstelltAm)
{
}
