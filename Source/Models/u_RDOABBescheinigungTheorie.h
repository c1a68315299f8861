#pragma once
// The certificate of theory training of one class.
#include "Models/u_RDOCustomABBescheinigung.h"

class TRDOABBescheinigungTheorie : public TRDOCustomABBescheinigung
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, KlassenBeantragt)
    LZ_RDO_FIELD(QString, KlassenVorhanden)
    LZ_RDO_FIELD(QString, Klasse)
public:
    Q_INVOKABLE explicit TRDOABBescheinigungTheorie(QObject *owner = nullptr);
};
