#pragma once
// The keys of an organisation's exchange between its branches, derived from the digest of its
// master password and its main OID: the key of its exchange files, the mark that tells its
// files from another organisation's, and the secret of its login and transfers at the export
// server. Nothing a file, the export server or a record shows lets one compute them: the digest
// is known only to the installations of the organisation, and a guess of the password costs a
// PBKDF2 of its digest's rounds (at least MinMasterPasswortRounds).
#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

/// Refuses every exchange between branches without a master password.
inline constexpr auto MsgNoMasterPasswort
    = u"Für diese Installation ist kein Master-Passwort gesetzt; ohne es tauschen die Filialen keine "
      u"Daten aus.\r\nDie Zentrale setzt es bei der Ersteinrichtung oder mit \"lenzora-setup "
      u"--master-passwort\"; eine Filiale übernimmt es mit der Organisationsdatei ihrer Zentrale "
      u"(\"lenzora-setup --organisation DATEI\").";

class TOrganisationKeys
{
public:
    /// Raises Exception MsgNoMasterPasswort unless digest is a master password digest
    /// (IsMasterPasswortDigest).
    /// stand: the state of the master password (TInstallation::OrganisationStand).
    TOrganisationKeys(const QString &mainOID, const QString &digest, int stand = 0);
    /// The keys of the installation in the settings; raises as the constructor.
    static TOrganisationKeys Own();
    /// True when the installation in the settings has the keys.
    static bool OwnAvailable();
    ~TOrganisationKeys();
    TOrganisationKeys(TOrganisationKeys &&) = default;
    TOrganisationKeys(const TOrganisationKeys &) = delete;
    TOrganisationKeys &operator=(const TOrganisationKeys &) = delete;

    /// The AES-256 key of the exchange files (32 bytes).
    const QByteArray &FileKey() const { return FFileKey; }
    /// The organisation's mark in an exchange file (16 bytes): it names the organisation without
    /// giving its keys away.
    const QByteArray &Mark() const { return FMark; }
    /// What names the organisation whatever its master password (8 bytes, from the main OID
    /// alone): it tells a file sealed under another state of the master password from one of
    /// another organisation, and gives no key away.
    const QByteArray &OrganisationId() const { return FOrganisationId; }
    /// The state of the master password the keys belong to.
    int Stand() const { return FStand; }
    /// What the export server's login hash and transfer password take as the master password
    /// (64 lower-case hexadecimal digits).
    const QString &ServerSecret() const { return FServerSecret; }
    /// The login hash with which the export server registers the school.
    QString ServerLoginHash() const;

    /// HMAC-SHA256 keyed with the digest over the purpose, a zero byte and the main OID; how
    /// every key above is made. Public for the tests of what an outsider can compute.
    static QByteArray Derive(const QString &digest, const char *purpose, const QString &mainOID);
    /// The mark of the organisation under digest, of any digest (Mark).
    static QByteArray MarkOf(const QString &mainOID, const QString &digest);

private:
    QString FMainOID;
    QByteArray FFileKey;
    QByteArray FMark;
    QByteArray FOrganisationId;
    int FStand = 0;
    QString FServerSecret;
};

/// The earlier states of the organisation's master password that an installation knows: each its
/// count (TInstallation::OrganisationStand) and its mark (TOrganisationKeys::Mark of its digest).
/// A change of the master password adds the state it replaces, a branch the state a new
/// organisation file replaces, and a restore the states of the database it replaces (its own
/// included), so that the history survives a restore of an earlier backup. A state that a
/// branch left on purpose for an older one (an organisation file taken with
/// --aeltere-organisation) is marked as abandoned, so that it is not taken again unless on
/// purpose; a merge keeps the mark. Kept as the text "count:mark count:mark! ..." (each mark 32
/// hexadecimal digits, "!" behind an abandoned one; at most MaxEntries of about 45 characters
/// in the column's 2000).
///
/// What it assumes: a digest's salt is drawn anew at each change, so two states never share a
/// mark, even where their counts are equal (a head office that restored an earlier backup on a
/// new computer, without the history of the database it had, counts from the backup's count
/// again); the marks give no key away. At most MaxEntries states are kept, those of the highest
/// counts, so the highest count stays.
class TOrganisationVerlauf
{
public:
    static constexpr int MaxEntries = 40;

    /// Entries that cannot be read are left out.
    static TOrganisationVerlauf FromText(const QString &text);
    QString ToText() const;
    bool IsEmpty() const { return FEntries.empty(); }
    /// Adds a state; a mark held already keeps its count, and is abandoned when either is.
    void Add(int stand, const QByteArray &mark, bool abandoned = false);
    /// Keeps the abandoned marks of both.
    void Merge(const TOrganisationVerlauf &other);
    /// Marks every state held of stand or a higher count as abandoned, but the one of kept: an
    /// older state (stand, kept) was taken on purpose.
    void AbandonFrom(int stand, const QByteArray &kept);
    /// The state of mark is no longer abandoned: it was taken again on purpose.
    void Resume(const QByteArray &mark);
    /// Whether the state of mark is held and abandoned.
    bool IsAbandoned(const QByteArray &mark) const;
    /// The highest count held; -1 when empty.
    int HighestStand() const;
    /// The count of the state with mark, when it is held.
    std::optional<int> StandOf(const QByteArray &mark) const;
    /// The count of the next change of the master password of an installation at stand: above
    /// stand and every count held; stand itself when nothing is held (the first master password).
    int NextStand(int stand) const;

private:
    struct TEntry
    {
        int Stand;
        QByteArray Mark;
        bool Abandoned;
    };
    std::vector<TEntry> FEntries; // the highest counts first
};
