#pragma once
// Restoring a backup that the program made as the database of the embedded engine: the backup
// is restored beside the database and checked whole (the engine's report, the schema version,
// the installation, every table, the schema's metadata), brought to the current schema, and
// only then takes the database's place in one step; the database it replaces stays beside it
// under a dated name, the newest few of them.
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Rtl/Exception.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

/// How many of the databases that restores replaced stay beside the database.
inline constexpr int KeptDatabaseCount = 3;

/// The installation that a database belongs to.
struct TDatabaseOwner
{
    QString HauptOID; ///< the organisation's main OID
    QString Fahrschule; ///< the name of the installation's own school
    QString FilialOID; ///< the installation's own branch (FAHRSCHULE_OID)
    /// The database holds data of its own (EigeneDaten: a master password, an organisation
    /// joined, any row the school entered); only known of the database a restore replaces.
    bool HoldsData = true;
    /// The organisation's state of its master password there: the digest (never shown), its
    /// count, whether the installation is a branch, and the earlier states it knows
    /// (TOrganisationVerlauf); empty and 0 in a database of a build that had none.
    QString MasterPasswortHash;
    int OrganisationStand = 0;
    bool Filiale = false;
    QString OrganisationVerlauf;
};

/// Decides whether a backup of another installation than the database's is restored all the
/// same: of another organisation (another main OID), or of another branch of the same one
/// (the same main OID, another branch OID); the restored database brings its installation along.
using TOtherOrganisationQuestion
    = std::function<bool(const TDatabaseOwner &backup, const TDatabaseOwner &database)>;

/// A backup of another organisation that was not to be restored; the database is unchanged.
class EOtherOrganisation : public Exception
{
public:
    using Exception::Exception;
};

/// A backup of another branch of the organisation that was not to be restored; the database is
/// unchanged.
class EOtherBranch : public Exception
{
public:
    using Exception::Exception;
};

/// A branch or school ("Filiale", "Fahrschule", female kinds) as a restore names it: by its
/// name in quotes ("die Filiale \"Ulm\""), or as one without a name ("eine Filiale ohne Namen"),
/// for an installation whose name was never entered. dative: after "zu" ("zur Filiale ...").
QString NamedOwner(const QString &kind, const QString &name, bool dative);
/// The installation's part in its organisation: "Filiale" for a branch, else "Zentrale" (the
/// head office, as the program takes every installation that is no branch).
QString OwnerKind(const TDatabaseOwner &owner);
/// Where a backup of the same organisation belongs, after "gehört": "zu einer anderen Filiale" or
/// "zur Zentrale".
QString OtherPartOfOrganisation(const TDatabaseOwner &backup);
/// What a restore says of a backup of another organisation or branch, for the question or the
/// refusal.
QString OtherOwnerText(
    const QString &backupFile, const TDatabaseOwner &backup, const TDatabaseOwner &database);

struct TRestoreResult
{
    /// The name under which the replaced database is kept; empty when there was none.
    QString Kept;
    /// Its size in bytes.
    qint64 KeptSize = 0;
    /// The earlier kept databases removed, so that KeptDatabaseCount stay.
    QStringList Removed;
    /// The installation of the restored database, and of the one it replaced (if it had one).
    TDatabaseOwner Owner;
    std::optional<TDatabaseOwner> Replaced;
    /// The names of rows that were not there, cleared when the restored backup of an earlier
    /// build was brought to the current schema ("TABLE.COLUMN von OID: name").
    QStringList Cleared;
};

/// The name beside database under which a restore keeps the database it replaces, from the
/// moment of the restore ("Daten_vor_Wiederherstellung_16122026_215230.fdb"); "_1", "_2", ...
/// before the extension while that name exists.
QString KeptDatabaseName(const QString &database, const QDateTime &when);

/// Restores backupFile as database.DatabaseName, a file of the embedded engine. The database
/// may not be in use: the caller closes its own connections first. A backup of another
/// organisation or of another branch than the database's is restored only when
/// otherOrganisation (asked after the backup was read and checked) says so (EOtherBranch
/// otherwise), unless the database holds no data of its own: then it is replaced without a
/// question. A joined branch holds data of its own: the head office's backup is another
/// branch's there. A backup of the database's organisation takes over the earlier states of
/// the master password the database knew, and its state when the backup holds another
/// (TOrganisationVerlauf): a head office's next change then counts past every state it had, and
/// files of those states are named as earlier ones. Raises Exception with a German message when the backup
/// cannot be read, is cut short or damaged ("Das Backup ist unvollständig oder beschädigt ..."),
/// is no backup of this program or of a later version, belongs to another organisation
/// (EOtherOrganisation), the database is in use or cannot be replaced; the database is then as
/// it was and nothing of the restore is left behind. The engine's lines go to onLine and, on a
/// failure, to the log; onPhase hears each step in German as it begins.
TRestoreResult RestoreDatabase(const QString &backupFile, const TFbConnectParams &database,
    const TOtherOrganisationQuestion &otherOrganisation = {},
    const std::function<void(const QString &line)> &onLine = {},
    const std::function<void(const QString &phase)> &onPhase = {});

/// What a restore tells of the database it kept: its name and size, and the earlier copies
/// it removed.
QString KeptDatabaseText(const TRestoreResult &result);
/// What a restore tells of the installation it brought along when it is not the one before
/// (another branch or organisation); empty otherwise.
QString RestoredOwnerText(const TRestoreResult &result);
/// What a restore tells when the backup brought back an earlier master password of the
/// organisation than the database had (or another of the same count): the installation no
/// longer reads the files of the one it had, and what to do, at the head office and at a
/// branch; empty otherwise.
QString RestoredMasterPasswortText(const TRestoreResult &result);
/// The cleared names of a restore or an upgrade, one per line after the sentence, the rows it
/// removed as stored twice and the rows it left with a VAT rate outside 0 to 100 %
/// (ClearedNamesTable) each after a sentence of their own; empty without any.
QString ClearedNamesText(const QStringList &cleared);

/// True when an engine holds the database file open (this process's too).
bool DatabaseFileInUse(const QString &database);
/// The programs of this user that hold the file open, as "Programm NAME (Prozess PID)"; empty
/// when none is found (another user's processes cannot be seen).
QStringList DatabaseFileHolders(const QString &database);
/// Removes what a restore that was cut off left beside database (the file it was restoring);
/// nothing while an engine has it open.
void RemoveRestoreLeftover(const QString &database);

/// What the user is told of a database on a server, which the server's machine restores.
QString ServerRestoreText(const QString &databaseName);

/// A failure of the engine said in German: e's message goes to the log, the text names what
/// the engine's codes tell (the disk full, the file not writable, the database in use or shut
/// down), else that the database refused the step. Messages that are German already stay; a
/// lost connection is told by its cause alone, without what it means for input at a screen.
QString GermanDatabaseFailure(const Exception &e);
