/*
 * Gathers the values of one certificate in a flat record: learner, course and school. The school's
 * details are fields of their own, not a reference to a school object, so whoever creates the
 * record has to fill them in as well.
 */
#pragma once
// The participation certificate of a first-aid course.
#include "Models/u_RDOField.h"

class TRDOTeilnahmebescheinigungEH : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, SchuelerAnrede)
    LZ_RDO_FIELD(QString, SchuelerVorname)
    LZ_RDO_FIELD(QString, SchuelerNachname)
    LZ_RDO_FIELD(TDateTime, SchuelerGeburtsdatum)
    LZ_RDO_FIELD(QString, Ausbildungsleiter)
    LZ_RDO_FIELD(TDateTime, DatumVon)
    LZ_RDO_FIELD(TDateTime, DatumBis)
    LZ_RDO_FIELD(TDateTime, Lehrgangsdatum)
    LZ_RDO_FIELD(QString, Lehrgangsort)
    LZ_RDO_FIELD(QString, FahrschuleName)
    LZ_RDO_FIELD(QString, FahrschuleStrasse)
    LZ_RDO_FIELD(QString, FahrschulePLZ)
    LZ_RDO_FIELD(QString, FahrschuleOrt)
    LZ_RDO_FIELD(QString, FahrschuleTelefon)
    LZ_RDO_FIELD(QString, FahrschuleEMail)
public:
    Q_INVOKABLE explicit TRDOTeilnahmebescheinigungEH(QObject *owner = nullptr);
};
