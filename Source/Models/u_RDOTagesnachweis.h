/*
 * A plain record for one printed line. The times are text, so durations come from the two integer
 * fields, not from ZeitVon and ZeitBis.
 */
#pragma once
// One line of an instructor's daily record.
#include "Models/u_RDOField.h"

class TRDOTagesnachweis : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, Fahrschueler)
    LZ_RDO_FIELD(QString, ZeitVon)
    LZ_RDO_FIELD(QString, ZeitBis)
    LZ_RDO_FIELD(QString, Taetigkeit)
    LZ_RDO_FIELD(QString, Klasse)
    LZ_RDO_FIELD(int, Dauer)
    LZ_RDO_FIELD(int, DauerSonstiges)
public:
    Q_INVOKABLE explicit TRDOTagesnachweis(QObject *owner = nullptr);
};
