#pragma once
// The common part of the training certificates: the branch, the learner, date and place.
#include "Models/u_RDOField.h"

class TRDOCustomABBescheinigung : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, FahrschuleName)
    LZ_RDO_FIELD(QString, FahrschuleStrasse)
    LZ_RDO_FIELD(QString, FahrschulePLZ)
    LZ_RDO_FIELD(QString, FahrschuleOrt)
    LZ_RDO_FIELD(QString, FahrschuleTelefon)
    LZ_RDO_FIELD(QString, FahrschuleEMail)
    LZ_RDO_FIELD(QString, SchuelerVorname)
    LZ_RDO_FIELD(QString, SchuelerNachname)
    LZ_RDO_FIELD(QString, SchuelerStrasse)
    LZ_RDO_FIELD(QString, SchuelerStrasseZusatz)
    LZ_RDO_FIELD(QString, SchuelerPLZ)
    LZ_RDO_FIELD(QString, SchuelerOrt)
    LZ_RDO_FIELD(TDateTime, SchuelerGeburtsdatum)
    LZ_RDO_FIELD(TDateTime, VorlageDatum)
    LZ_RDO_FIELD(QString, VorlageOrt)
    Q_PROPERTY(QString SchuelerAnschrift READ SchuelerAnschrift)
    Q_PROPERTY(QString SchuelerStrasseKomplett READ SchuelerStrasseKomplett)
public:
    Q_INVOKABLE explicit TRDOCustomABBescheinigung(QObject *owner = nullptr);

    /// "Strasse (Zusatz), PLZ Ort" in one line.
    QString SchuelerAnschrift() const;
    /// "Strasse (Zusatz)".
    QString SchuelerStrasseKomplett() const;
};
