#pragma once
// Counts a learner's trainings in the database, active or not, or the active ones but one.
#include "Models/u_CustomObjects.h"

#include <optional>

/// The learner's trainings stored as active (AKTIV = :AKTIV, bound to "T"), the training :OID
/// left out: what the learner's active state follows. Also run inside the save of a training.
inline constexpr auto SqlAndereAktiveAusbildungen
    = "select count(*) as COUNT_RESULT from AUSBILDUNG where (FAHRSCHUELER_OID = :FAHRSCHUELER_OID) "
      "and (AKTIV = :AKTIV) and (OID <> :OID)";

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
    /// The number of the learner's trainings stored as active, the training ausserOID left out
    /// (a null OID leaves none out); 0 for a learner's OID that is not valid. A count that fails
    /// raises.
    static int GetAnzahlAndereAktive(const QString &fahrschuelerOID, const QString &ausserOID);

    const QString &FahrschuelerOID() const { return FFahrschuelerOID; }
    int Anzahl() const { return FAnzahl; }
    void SetAnzahl(int value) { FAnzahl = value; }
    /// Set: only the active trainings but this one are counted.
    const std::optional<QString> &AusserOID() const { return FAusserOID; }

private:
    QString FFahrschuelerOID;
    int FAnzahl = 0;
    std::optional<QString> FAusserOID;
};

/// Registers "FahrschuelerAnzahlAusbildungen"; called once at start.
void RegisterHelperFahrschuelerAnzahlAusbildungenVisitors();
