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

/// How many of the databases that restores replaced stay beside the database.
inline constexpr int KeptDatabaseCount = 3;

/// The installation that a database belongs to.
struct TDatabaseOwner
{
    QString HauptOID; ///< the organisation's main OID
    QString Fahrschule; ///< the name of the installation's own school
};

/// Decides whether a backup of another organisation than the database's is restored all the same.
using TOtherOrganisationQuestion
    = std::function<bool(const TDatabaseOwner &backup, const TDatabaseOwner &database)>;

/// A backup of another organisation that was not to be restored; the database is unchanged.
class EOtherOrganisation : public Exception
{
public:
    using Exception::Exception;
};

struct TRestoreResult
{
    /// The name under which the replaced database is kept; empty when there was none.
    QString Kept;
    /// Its size in bytes.
    qint64 KeptSize = 0;
    /// The earlier kept databases removed, so that KeptDatabaseCount stay.
    QStringList Removed;
};

/// The name beside database under which a restore keeps the database it replaces, from the
/// moment of the restore ("Daten_vor_Wiederherstellung_16122026_215230.fdb"); "_1", "_2", ...
/// before the extension while that name exists.
QString KeptDatabaseName(const QString &database, const QDateTime &when);

/// Restores backupFile as database.DatabaseName, a file of the embedded engine. The database
/// may not be in use: the caller closes its own connections first. A backup of another
/// organisation than the database's is restored only when otherOrganisation (asked after the
/// backup was read and checked) says so. Raises Exception with a German message when the backup
/// cannot be read, is cut short or damaged ("Das Backup ist unvollständig oder beschädigt ..."),
/// is no backup of this program or of a later version, belongs to another organisation
/// (EOtherOrganisation), the database is in use or cannot be replaced; the database is then as
/// it was and nothing of the restore is left behind. The engine's lines go to onLine and, on a
/// failure, to the log.
TRestoreResult RestoreDatabase(const QString &backupFile, const TFbConnectParams &database,
    const TOtherOrganisationQuestion &otherOrganisation = {},
    const std::function<void(const QString &line)> &onLine = {});

/// What a restore tells of the database it kept: its name and size, and the earlier copies
/// it removed.
QString KeptDatabaseText(const TRestoreResult &result);

/// True when an engine holds the database file open (this process's too).
bool DatabaseFileInUse(const QString &database);
