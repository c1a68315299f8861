/*
 * Holds one entry of the training list as flat values: the learner's personal data, the training's
 * classes and kind, and the state of the required papers with the enrolment and completion dates.
 */
#pragma once
// One training of the training list.
#include "Models/u_RDOField.h"

// KlassenBeantragt is an int here, whereas the certificate classes carry it as a string.
class TRDOAusbildung : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, SchuelerAnrede)
    LZ_RDO_FIELD(QString, SchuelerCaption)
    LZ_RDO_FIELD(QString, SchuelerVorname)
    LZ_RDO_FIELD(QString, SchuelerNachname)
    LZ_RDO_FIELD(QString, SchuelerSpitzname)
    LZ_RDO_FIELD(TDateTime, SchuelerGeburtsdatum)
    LZ_RDO_FIELD(QString, SchuelerTelefon)
    LZ_RDO_FIELD(QString, SchuelerMobiltelefon)
    LZ_RDO_FIELD(int, KlassenBeantragt)
    LZ_RDO_FIELD(QString, Ausbildungsart)
    LZ_RDO_FIELD(bool, Sehtest)
    LZ_RDO_FIELD(bool, Lichtbild)
    LZ_RDO_FIELD(TDateTime, ErsteHilfe)
    LZ_RDO_FIELD(TDateTime, Sofortmassnahmen)
    LZ_RDO_FIELD(TDateTime, AugenarztZeugnis)
    LZ_RDO_FIELD(TDateTime, Anmeldedatum)
    LZ_RDO_FIELD(TDateTime, Abschlussdatum)
public:
    Q_INVOKABLE explicit TRDOAusbildung(QObject *owner = nullptr);
};
