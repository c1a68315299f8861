#pragma once
// The Firebird services interface for one backup in the engine's own format (that of gbak):
// the embedded engine's service manager for a database file, the server's for "host:/path".
// A service's connection to a server is watched from its start: by the silence watch before its
// attach, by the kernel's bounds (FbBoundConnection) before its first request.
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Rtl/Exception.h"

#include <QString>
#include <functional>

namespace Firebird {
class IXpbBuilder;
class ThrowStatusWrapper;
} // namespace Firebird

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

/// What a restore says of a backup file that the engine could not read to its end.
inline constexpr char BackupIncompleteText[]
    = "Das Backup ist unvollständig oder beschädigt; es kann nicht wiederhergestellt werden.";

/// The service ended without its report of success, or reported an error or a warning: the
/// backup file was cut short, damaged, or could not be written whole. Its message says so in
/// German; the engine's lines are in the log.
class EBackupIncomplete : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

/// Splits a database name into its server part and its path; a drive letter ("C:\…") is a path.
TFbServiceTarget FbServiceTarget(const QString &databaseName);

/// Attaches the service manager of params' database, starts the action that fillStart puts into
/// the start buffer and hands each line of its output to onLine until the action ends; returns
/// the lines. A failure of the service raises FbException; a server that stays silent for
/// params.ResponseTimeout seconds raises EDatabaseError, its message led by failureTitle. It asks
/// even while the server's verdict of silence holds (TFbSilenceWatch::FoundSilent): it reads back
/// what a request whose answer was lost did.
QStringList FbRunService(const TFbConnectParams &params,
    const std::function<void(Firebird::IXpbBuilder &start, Firebird::ThrowStatusWrapper &status,
        const TFbServiceTarget &target)> &fillStart,
    const std::function<void(const QString &line)> &onLine, const QString &failureTitle);

/// Runs a backup of params.DatabaseName into backupFile (a path where the engine that does the
/// backup can write) with verbose output; each output line goes to onLine as it arrives. Blocks
/// until the service ends; a failure of the service raises EDatabaseError with a German reason
/// (the engine's text goes to the log), EBackupFileNotOpened when the engine could not open
/// backupFile, EBackupIncomplete when its report ends without success or names an error. A
/// connection to a server that broke or fell silent after the start says so: whether the server
/// wrote the file to its end is not sure, and it is no backup. The password is handed to the
/// service only.
void FbBackupDatabase(const TFbConnectParams &params, const QString &backupFile, bool ignoreLimbo,
    const std::function<void(const QString &line)> &onLine);

/// Restores backupFile (a backup in the engine's format) as the new database params.DatabaseName,
/// which must not exist yet; each line of the service's verbose report goes to onLine. Blocks
/// until the service ends. A failure raises EDatabaseError with a German reason (the engine's
/// lines go to the log only), EBackupIncomplete for a file that ends too early or whose report
/// names an error; either may leave a partly written database behind, which the caller removes.
/// A connection to a server that broke or fell silent after the start is never taken for a
/// damaged backup: the message says that it is not sure whether the server restored the database
/// whole, and asks to check it there before it is used or removed. The embedded engine asks at
/// the terminal for the rest of a file that ends too early: it reads nothing there and writes only
/// into the log.
void FbRestoreDatabase(const TFbConnectParams &params, const QString &backupFile,
    const std::function<void(const QString &line)> &onLine);
