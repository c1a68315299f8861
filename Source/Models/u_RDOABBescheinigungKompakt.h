#pragma once
// The compact certificate of one class with the exam dates.
#include "Models/u_RDOCustomABBescheinigung.h"

class TRDOABBescheinigungKompakt : public TRDOCustomABBescheinigung
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, Fahrerlaubnisklasse)
    LZ_RDO_FIELD(TDateTime, PruefungsdatumTheorie)
    LZ_RDO_FIELD(bool, AusreichendTheorie)
    LZ_RDO_FIELD(TDateTime, PruefungsdatumPraxis)
    LZ_RDO_FIELD(bool, AusreichendPraxis)
public:
    Q_INVOKABLE explicit TRDOABBescheinigungKompakt(QObject *owner = nullptr);
};
