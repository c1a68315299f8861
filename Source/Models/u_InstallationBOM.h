#pragma once
// The installation identity: the main OID, the own branch's OID, name and caption, the
// start date of the year lists and the digest of the master password. Kept in the
// database (one row), so that every workstation of an installation shares it; created
// by the set-up companion and loaded into the settings before the main window shows.
#include "Models/u_CustomObjects.h"
#include "Models/u_DirtyField.h"
#include "Platform/Rtl/DateTime.h"

#include <QStringList>

class TInstallation : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString FahrschuleOID READ FahrschuleOID WRITE SetFahrschuleOID)
    Q_PROPERTY(QString FahrschuleName READ FahrschuleName WRITE SetFahrschuleName)
    Q_PROPERTY(QString FahrschuleCaption READ FahrschuleCaption WRITE SetFahrschuleCaption)
    Q_PROPERTY(TDateTime InstallationsDatum READ InstallationsDatum WRITE SetInstallationsDatum)
public:
    Q_INVOKABLE explicit TInstallation(QObject *owner = nullptr);

    /// The main OID is the object's OID.
    QString HauptOID() const { return OIDAsString(); }
    const QString &FahrschuleOID() const { return FFahrschuleOID; }
    void SetFahrschuleOID(const QString &value) { SetDirtyField(*this, FFahrschuleOID, value); }
    const QString &FahrschuleName() const { return FFahrschuleName; }
    void SetFahrschuleName(const QString &value) { SetDirtyField(*this, FFahrschuleName, value); }
    const QString &FahrschuleCaption() const { return FFahrschuleCaption; }
    void SetFahrschuleCaption(const QString &value) { SetDirtyField(*this, FFahrschuleCaption, value); }
    TDateTime InstallationsDatum() const { return FInstallationsDatum; }
    void SetInstallationsDatum(TDateTime value) { SetDirtyField(*this, FInstallationsDatum, value); }

    /// The salted digest of the master password; empty when none is set. Never published,
    /// so no exchange record or report carries it.
    const QString &MasterPasswortHash() const { return FMasterPasswortHash; }
    void SetMasterPasswortHash(const QString &value) { SetDirtyField(*this, FMasterPasswortHash, value); }
    /// Stores a new digest of password; an empty password removes the master login.
    void SetMasterPasswort(const QString &password);
    /// How often the head office has changed the organisation's master password; a branch holds
    /// the count of the organisation file it took over.
    int OrganisationStand() const { return FOrganisationStand; }
    void SetOrganisationStand(int value) { SetDirtyField(*this, FOrganisationStand, value); }
    /// True at a branch: it took its organisation over from the head office's file.
    bool Filiale() const { return FFiliale; }
    void SetFiliale(bool value) { SetDirtyField(*this, FFiliale, value); }
    /// The earlier states of the master password the installation knows
    /// (TOrganisationVerlauf::ToText).
    const QString &OrganisationVerlauf() const { return FOrganisationVerlauf; }
    void SetOrganisationVerlauf(const QString &value) { SetDirtyField(*this, FOrganisationVerlauf, value); }

    /// A new identity: main and branch OID drawn from the system's random source, each on its
    /// own; start date today, names and master password empty.
    void InitNew();

private:
    QString FFahrschuleOID;
    QString FFahrschuleName;
    QString FFahrschuleCaption;
    TDateTime FInstallationsDatum = 0;
    QString FMasterPasswortHash;
    int FOrganisationStand = 0;
    bool FFiliale = false;
    QString FOrganisationVerlauf;
};

/// Reads the identity; creates and saves a new one, with the row of its own branch, when the
/// database has none. True when it was created. Raises when the database cannot be read or written.
bool EnsureInstallation(TInstallation &installation);
/// The identity as the settings object holds it.
struct TInstallationIdentity
{
    QString HauptOID;
    QString FahrschuleOID;
    QString FahrschuleName;
    QString FahrschuleCaption;
    TDateTime InstallationsDatum = 0;
    QString MasterPasswortHash;
    int OrganisationStand = 0;
    bool Filiale = false;
    QString OrganisationVerlauf;
};
/// Reads the identity; touches nothing but the database, so the start may run it beside the
/// main thread. Raises Exception MsgNoInstallation when the database holds none, or the read
/// error.
TInstallationIdentity ReadInstallationIdentity();
/// Puts identity into the settings object (the settings hold the digest of the master
/// password, never the password).
void ApplyInstallationToOptions(const TInstallationIdentity &identity);
/// Reads the identity into the settings object; raises as ReadInstallationIdentity.
void LoadInstallationIntoOptions();
/// True when password matches the master password digest of the settings; never for
/// an empty digest or an empty password.
bool CheckMasterPasswort(const QString &password);

/// The master password is the organisation's secret: the master administrator logs in with
/// it, and the keys of its exchange files and its login at the export server derive from its
/// digest. Fewest rounds of a digest that keys an organisation, so that each offline guess of
/// the password costs at least a PBKDF2-SHA256 of these.
inline constexpr int MinMasterPasswortRounds = 200000;
/// Shortest master password that is set.
inline constexpr int MinMasterPasswortLength = 8;
/// True when digest is a salted digest of at least MinMasterPasswortRounds rounds.
bool IsMasterPasswortDigest(const QString &digest);
/// The German problems of a new master password and its repetition; empty when it can be set.
QStringList MasterPasswortProbleme(const QString &password, const QString &wiederholung);
/// Refuses a change of the master password at a branch: only the head office changes it.
inline constexpr auto MsgMasterPasswortNurZentrale
    = u"Diese Installation ist eine Filiale: Sie hat das Master-Passwort mit der Organisationsdatei "
      u"ihrer Zentrale übernommen und ändert es nicht selbst.\r\nDas Master-Passwort der Organisation "
      u"ändert nur die Zentrale (Menü \"Extras\", \"Master-Passwort ändern...\" oder \"lenzora-setup "
      u"--master-passwort\"); jede Filiale übernimmt es danach mit der neuen Organisationsdatei der "
      u"Zentrale (\"lenzora-setup --organisation DATEI\").";
/// True when the installation in the settings is a branch (TInstallation::Filiale).
bool IsFilialeInstallation();
/// Stores a new digest of password as the installation's master password and puts it into the
/// settings; a change of an existing one counts the organisation's state up above every state
/// the installation knows (TOrganisationVerlauf::NextStand), and the state it replaces joins
/// them. Raises Exception
/// with the problems of the password, MsgMasterPasswortNurZentrale at a branch,
/// MsgNoInstallation, or the save's error (the stored digest and the settings are then
/// unchanged).
void SaveMasterPasswort(const QString &password);

/// Control characters, line and paragraph separators and format characters (bidirectional
/// controls, zero-width characters): they break a caption or a line, or reorder and hide what a
/// reader sees around them. No name or address of the school holds one.
bool IstSteuerzeichen(char32_t c);

/// What the installer enters of the school: the own branch's name and address and how it is
/// reached. Name and address are the read-only fields of the branch dialog; name and caption
/// also belong to the installation identity (the main window's title).
struct TFahrschulIdentitaet
{
    QString Name;
    QString Strasse;
    QString PLZ;
    QString Ort;
    QString Telefon;
    QString EMail;

    /// Each value without leading and trailing blanks.
    TFahrschulIdentitaet Trimmed() const;
    /// The German problems of the values; empty when they can be stored. The name is required;
    /// a postcode and an e-mail address, when given, must be valid.
    QStringList Probleme() const;
    /// The own branch's caption from these values, as TFahrschule builds it; without postcode
    /// and town the name alone.
    QString Caption() const;

    /// The longest values the database takes.
    static constexpr int MaxName = 60;
    static constexpr int MaxStrasse = 60;
    static constexpr int MaxPLZ = 5;
    static constexpr int MaxOrt = 40;
    static constexpr int MaxTelefon = 25;
    static constexpr int MaxEMail = 80;
};

/// The identity as stored: name from the installation, address and contact from the own
/// branch's row (empty without a row). Raises MsgNoInstallation when there is no installation.
TFahrschulIdentitaet ReadFahrschulIdentitaet();
/// Stores the values (trimmed) into the installation and the own branch's row (inserted when
/// it has none) in one transaction. Raises Exception with the German problems when they are
/// not valid, MsgNoInstallation without an installation, or the save's error.
void SaveFahrschulIdentitaet(const TFahrschulIdentitaet &identitaet);

inline constexpr auto MsgNoInstallation = u"Die Datenbank enthält keine Installationsdaten.\n"
                                          "Bitte richten Sie die Installation mit \"lenzora-setup\" ein.";
