/*
 * Declares a flat record that holds learner, course and driving school as plain texts and dates,
 * with no links to the objects they come from.
 */
#pragma once
// The participation certificate of a course in life-saving immediate measures.
#include "Models/u_RDOField.h"

class TRDOTeilnahmebescheinigungLSM : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, SchuelerAnrede)
    LZ_RDO_FIELD(QString, SchuelerVorname)
    LZ_RDO_FIELD(QString, SchuelerNachname)
    LZ_RDO_FIELD(TDateTime, SchuelerGeburtsdatum)
    LZ_RDO_FIELD(QString, Ausbildungsleiter)
    LZ_RDO_FIELD(TDateTime, Lehrgangsdatum)
    LZ_RDO_FIELD(QString, Lehrgangsort)
    LZ_RDO_FIELD(QString, FahrschuleName)
    LZ_RDO_FIELD(QString, FahrschuleStrasse)
    LZ_RDO_FIELD(QString, FahrschulePLZ)
    LZ_RDO_FIELD(QString, FahrschuleOrt)
    LZ_RDO_FIELD(QString, FahrschuleTelefon)
    LZ_RDO_FIELD(QString, FahrschuleEMail)
public:
    // Q_INVOKABLE lets Qt's meta-object system create an instance without naming the class in
    // code.
    Q_INVOKABLE explicit TRDOTeilnahmebescheinigungLSM(QObject *owner = nullptr);
};
