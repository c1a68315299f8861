#pragma once
// The Firebird services interface for one backup in the engine's own format (that of gbak):
// the embedded engine's service manager for a database file, the server's for "host:/path".
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Rtl/Exception.h"

#include <QString>
#include <functional>

/// Where the service manager of a database lives and what it calls the database.
struct TFbServiceTarget
{
    QString ServiceManager; ///< "service_mgr" or "host:service_mgr", "host/port:service_mgr"
    QString Database; ///< the database as the service manager names it
    bool Remote = false; ///< the service manager is a server reached over the network
};

/// The engine could not open the backup file: its account may not write into it, or the path
/// does not exist where the engine runs.
class EBackupFileNotOpened : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

/// Splits a database name into its server part and its path; a drive letter ("C:\…") is a path.
TFbServiceTarget FbServiceTarget(const QString &databaseName);

/// Runs a backup of params.DatabaseName into backupFile (a path where the engine that does the
/// backup can write) with verbose output; each output line goes to onLine as it arrives. Blocks
/// until the service ends; a failure of the service raises EDatabaseError with the engine's text,
/// EBackupFileNotOpened when the engine could not open backupFile.
/// The password is handed to the service only.
void FbBackupDatabase(const TFbConnectParams &params, const QString &backupFile, bool ignoreLimbo,
    const std::function<void(const QString &line)> &onLine);

/// Restores backupFile (a backup in the engine's format) as the new database params.DatabaseName,
/// which must not exist yet; each line of the service's verbose report goes to onLine. Blocks
/// until the service ends; a failure raises EDatabaseError with the engine's text and may leave
/// a partly written database behind, which the caller removes.
void FbRestoreDatabase(const TFbConnectParams &params, const QString &backupFile,
    const std::function<void(const QString &line)> &onLine);
