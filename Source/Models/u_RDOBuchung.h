#pragma once
// One journal row of the journal print, with its running balance.
#include "Models/u_RDOField.h"

class TRDOBuchung : public TPerObjAbs
{
    Q_OBJECT
    // Declaration order is the order of the report fields.
    LZ_RDO_FIELD(QString, KasseBank)
    LZ_RDO_FIELD(TDateTime, Belegdatum)
    LZ_RDO_FIELD(QString, Belegnummer)
    LZ_RDO_FIELD(QString, Buchungstext)
    LZ_RDO_FIELD(QString, Gegenkonto)
    LZ_RDO_FIELD(double, MwStSatz)
    LZ_RDO_FIELD(Currency, MwStBetrag)
    LZ_RDO_FIELD(Currency, Nettobetrag)
    LZ_RDO_FIELD(Currency, Bruttobetrag)
    LZ_RDO_FIELD(Currency, Saldo)
public:
    Q_INVOKABLE explicit TRDOBuchung(QObject *owner = nullptr);
};
