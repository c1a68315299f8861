/*
 * Holds one exam row; kind and result are texts, so their wording is settled before the row is
 * filled.
 */
#pragma once
// One exam of a learner's exam list.
#include "Models/u_RDOField.h"

class TRDOFahrschuelerPruefung : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(TDateTime, Datum)
    LZ_RDO_FIELD(QString, Klasse)
    LZ_RDO_FIELD(QString, Pruefart)
    LZ_RDO_FIELD(QString, Fahrpruefer)
    LZ_RDO_FIELD(QString, Ergebnis)
public:
    Q_INVOKABLE explicit TRDOFahrschuelerPruefung(QObject *owner = nullptr);
};
