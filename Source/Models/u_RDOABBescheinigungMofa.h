#pragma once
// The certificate of moped training: the common part only.
#include "Models/u_RDOCustomABBescheinigung.h"

class TRDOABBescheinigungMofa : public TRDOCustomABBescheinigung
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOABBescheinigungMofa(QObject *owner = nullptr);
};
