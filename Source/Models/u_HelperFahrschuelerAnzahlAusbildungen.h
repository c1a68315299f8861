#pragma once
// Counts a learner's trainings in the database, active or not.
#include "Models/u_CustomObjects.h"

class THelperFahrschuelerAnzahlAusbildungen : public TCustomDBObject
{
    Q_OBJECT
public:
    explicit THelperFahrschuelerAnzahlAusbildungen(const QString &fahrschuelerOID, QObject *owner = nullptr)
        : TCustomDBObject(owner)
        , FFahrschuelerOID(fahrschuelerOID)
    {
    }

    /// The number of trainings of the learner; 0 for an OID that is not valid. A count
    /// that fails raises: no caller may take an unanswered count for none.
    static int GetAnzahl(const QString &fahrschuelerOID);

    const QString &FahrschuelerOID() const { return FFahrschuelerOID; }
    int Anzahl() const { return FAnzahl; }
    void SetAnzahl(int value) { FAnzahl = value; }

private:
    QString FFahrschuelerOID;
    int FAnzahl = 0;
};

/// Registers "FahrschuelerAnzahlAusbildungen"; called once at start.
void RegisterHelperFahrschuelerAnzahlAusbildungenVisitors();
