/*
 * Holds one contact row as stored values. The birthday is text and is printed as the filler worded
 * it, while the registration date stays a TDateTime. SchuelerName is stored separately and does
 * not follow the first and last name.
 */
#pragma once
// One learner of the contact list with instructor assignments.
#include "Models/u_RDOField.h"

class TRDOFahrschuelerKontakt : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, SchuelerName)
    LZ_RDO_FIELD(QString, SchuelerVorname)
    LZ_RDO_FIELD(QString, SchuelerNachname)
    LZ_RDO_FIELD(QString, SchuelerAnschrift)
    LZ_RDO_FIELD(QString, SchuelerGeburtstag)
    LZ_RDO_FIELD(QString, SchuelerTelefon)
    LZ_RDO_FIELD(QString, SchuelerMobiltelefon)
    LZ_RDO_FIELD(QString, SchuelerKlassenBeantragt)
    LZ_RDO_FIELD(TDateTime, Anmeldedatum)
    LZ_RDO_FIELD(QString, Ausbildungsart)
public:
    Q_INVOKABLE explicit TRDOFahrschuelerKontakt(QObject *owner = nullptr);
};
