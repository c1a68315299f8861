/*
 * Gathers what one confirmation prints: the learner, the appointment and the issuing branch, each
 * stored by a plain setter. Day, start and end are three separate values, so changing one does not
 * move the others. The branch data is held here too, so the print needs no second object for the
 * letterhead.
 */
#pragma once
// The confirmation of an appointment for a learner, issued by the school's branch.
#include "Models/u_RDOField.h"

class TRDOBestaetigung : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, Anrede)
    LZ_RDO_FIELD(QString, Vorname)
    LZ_RDO_FIELD(QString, Nachname)
    LZ_RDO_FIELD(QString, Geburtsname)
    LZ_RDO_FIELD(QString, Strasse)
    LZ_RDO_FIELD(QString, StrasseZusatz)
    LZ_RDO_FIELD(QString, PLZ)
    LZ_RDO_FIELD(QString, Ort)
    LZ_RDO_FIELD(TDateTime, Geburtsdatum)
    LZ_RDO_FIELD(TDateTime, Datum)
    LZ_RDO_FIELD(TDateTime, ZeitVon)
    LZ_RDO_FIELD(TDateTime, ZeitBis)
    LZ_RDO_FIELD(int, Klassen)
    LZ_RDO_FIELD(QString, FahrschuleName)
    LZ_RDO_FIELD(QString, FahrschuleStrasse)
    LZ_RDO_FIELD(QString, FahrschulePLZ)
    LZ_RDO_FIELD(QString, FahrschuleOrt)
    LZ_RDO_FIELD(QString, FahrschuleTelefon)
    LZ_RDO_FIELD(QString, FahrschuleEMail)
public:
    Q_INVOKABLE explicit TRDOBestaetigung(QObject *owner = nullptr);
};
