/*
 * Gathers the values of one certificate in a flat record: learner, training period, theory
 * lessons, practical drive, issue and school. SchuelerName stands beside the separate first name
 * and surname as a field of its own, so setting those two through their fields has to be
 * accompanied by setting it too.
 */
#pragma once
// The participation certificate of the instruction course B197.
#include "Models/u_RDOField.h"

class TRDOTeilnahmebescheinigungFSB197 : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, SchuelerName)
    LZ_RDO_FIELD(QString, SchuelerVorname)
    LZ_RDO_FIELD(QString, SchuelerNachname)
    LZ_RDO_FIELD(TDateTime, SchuelerGeburtsdatum)
    LZ_RDO_FIELD(QString, SchuelerGeburtsort)
    LZ_RDO_FIELD(TDateTime, DatumAusbildungVon)
    LZ_RDO_FIELD(TDateTime, DatumAusbildungBis)
    LZ_RDO_FIELD(int, Theoriestunden)
    LZ_RDO_FIELD(TDateTime, DatumPraxisfahrt)
    LZ_RDO_FIELD(QString, Aushaendigungsort)
    LZ_RDO_FIELD(TDateTime, Aushaendigungsdatum)
    LZ_RDO_FIELD(QString, FahrschuleName)
    LZ_RDO_FIELD(QString, FahrschuleStrasse)
    LZ_RDO_FIELD(QString, FahrschulePLZ)
    LZ_RDO_FIELD(QString, FahrschuleOrt)
    LZ_RDO_FIELD(QString, FahrschuleTelefon)
    LZ_RDO_FIELD(QString, FahrschuleEMail)
public:
    Q_INVOKABLE explicit TRDOTeilnahmebescheinigungFSB197(QObject *owner = nullptr);
};
