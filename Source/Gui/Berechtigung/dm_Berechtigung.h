#pragma once
// The data of the user and rights administration: the users and the rights profiles,
// read once when the dialog opens; the profile list ends with the built-in administrator
// profile, which is never stored. The profile combos of the user dialogs are filled here.
#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_BVBenutzerrechtBOM.h"

#include <QObject>

class TcxComboBox;

class TdmBerechtigung : public QObject
{
    Q_OBJECT
public:
    /// Reads both lists when not yet read and appends the administrator profile; the
    /// instance becomes dmBerechtigung.
    explicit TdmBerechtigung(QObject *owner = nullptr);
    ~TdmBerechtigung() override;

    TBenutzerList *Benutzer;
    TBenutzerrechtList *Benutzerrechte;

    /// The profile of oid in the list; nullptr for a null OID or when there is none.
    TBenutzerrecht *FindBenutzerrecht(const QString &oid) const;
    /// The overview's text of a user's profile: "<Keine Rechte zugewiesen>", the
    /// profile's name, or "---" when the profile is gone.
    QString BenutzerrechtText(const TBenutzer *benutzer) const;
    /// Some user of the list refers to the profile.
    bool IsInUse(const TBenutzerrecht *recht) const;

    /// "-- Keine Rechte --", then the profiles sorted by name, each with its OID.
    void FillBenutzerrechtCombo(TcxComboBox *combo) const;
    /// Selects the item of the profile oid (item 0 for a null OID), without change event.
    void SelectBenutzerrecht(TcxComboBox *combo, const QString &oid) const;

private:
    void appendAdministrator();
};

/// The data module of the open rights administration; nullptr while it is closed.
extern TdmBerechtigung *dmBerechtigung;

/// The profile OID of the chosen combo item; empty for "-- Keine Rechte --" or no item.
QString ChosenBenutzerrechtOID(const TcxComboBox *combo);

/// The logged-in user and his rights profile (the user manager's).
QString AngemeldeterBenutzerOID();
QString AngemeldetesBenutzerrechtOID();
