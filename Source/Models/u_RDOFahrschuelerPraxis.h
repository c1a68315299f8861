#pragma once
// One practical lesson of a learner's lesson list.
#include "Models/u_RDOField.h"

class TRDOFahrschuelerPraxis : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(TDateTime, Datum)
    LZ_RDO_FIELD(TDateTime, Start)
    LZ_RDO_FIELD(QString, Dauer)
    LZ_RDO_FIELD(QString, Fahrlehrer)
    LZ_RDO_FIELD(QString, Fahrzeug)
    Q_PROPERTY(QString FahrtartName READ FahrtartName)
    Q_PROPERTY(QString FahrtartKurzname READ FahrtartKurzname)
    LZ_RDO_FIELD(QString, Klasse)
public:
    Q_INVOKABLE explicit TRDOFahrschuelerPraxis(QObject *owner = nullptr);

    /// The one-letter key of the kind of drive (not a report field).
    const QString &FahrtartKey() const { return FFahrtartKey; }
    void SetFahrtartKey(const QString &value) { FFahrtartKey = value; }
    /// Long and short name of the key; empty for a key that is not in the lookup.
    QString FahrtartName() const;
    QString FahrtartKurzname() const;

private:
    QString FFahrtartKey;
};
