#pragma once
// Guide points for the prints of a guide template and of a learner's guide progress.
#include "Models/u_RDOField.h"

/// A point of a guide template.
class TRDOLeitfadenVLItem : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, Gruppe)
    LZ_RDO_FIELD(QString, PunktName)
    LZ_RDO_FIELD(QString, Bemerkung)
public:
    Q_INVOKABLE explicit TRDOLeitfadenVLItem(QObject *owner = nullptr);
};

/// A point of a learner's guide with its done mark.
class TRDOLeitfadenFSItem : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, Gruppe)
    LZ_RDO_FIELD(QString, PunktName)
    LZ_RDO_FIELD(QString, Fahrlehrer)
    LZ_RDO_FIELD(bool, IsErledigt)
    LZ_RDO_FIELD(TDateTime, ErledigtDatum)
public:
    Q_INVOKABLE explicit TRDOLeitfadenFSItem(QObject *owner = nullptr);
};
