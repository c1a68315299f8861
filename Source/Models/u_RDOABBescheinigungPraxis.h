#pragma once
// The certificate of practical training (classes other than the bus classes).
#include "Models/u_RDOCustomABBescheinigung.h"

class TRDOABBescheinigungPraxis : public TRDOCustomABBescheinigung
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, KlassenBeantragt)
    LZ_RDO_FIELD(QString, KlassenVorhanden)
    LZ_RDO_FIELD(QString, Klasse)
public:
    Q_INVOKABLE explicit TRDOABBescheinigungPraxis(QObject *owner = nullptr);
};
