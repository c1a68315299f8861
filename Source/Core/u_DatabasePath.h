#pragma once
// The database file, its account and the backup files.
#include "Platform/Persistence/FbDatabase.h"

#include <QString>
#include <functional>

/// The data folder joined with "Daten" and "Daten.fdb", unless the settings name
/// another database (a file or a server's "host:/path").
QString GetDatabaseFileName();
/// The database account; "SYSDBA" unless the settings say otherwise.
QString GetDatabaseUserName();
/// The account's password; a setting whose default is the built-in one. Never logged.
QString GetDatabasePassword();
/// Seconds a database server may take to answer the connect; a setting whose default is
/// DefaultConnectTimeout.
int GetDatabaseConnectTimeout();
/// Seconds a database server may stay silent during a call before the call is cut (it answers
/// neither the call nor a probe): a setting whose default is DefaultResponseTimeout, at most
/// MaxResponseTimeout.
int GetDatabaseResponseTimeout();
inline constexpr int MaxResponseTimeout = 600;
/// Every connection setting of the database as the settings give it (name, account, password, the
/// bounds of the connect and of a server's silence): what the program and the set-up connect with.
TFbConnectParams GetDatabaseConnectParams();
QString GetBackupFolder();
/// The folder of exchange files in the data folder.
QString GetExportFolder();
/// Gives the data folder and its database, backup and exchange folders mode 0700. Only the
/// user's own data folder (a common one is shared by design), and only while the embedded
/// engine opens the database: a database server writes backups into the Backup folder and
/// needs the way there.
void RestrictDataFolders();
/// A backup file name that no file has yet: Name_ddmmyyyy.fdk, else Name_ddmmyyyy_1.fdk, ...
/// Empty for an empty name or a folder that does not exist.
QString BuildBackupFileName(const QString &folder, const QString &name);
QString GetDefaultBackupFileName(const QString &name);

/// The configured database values; an empty value falls back to the default.
struct TDatabaseSettings
{
    QString DatabaseName;
    QString UserName;
    QString Password;
    int ConnectTimeout = 0; ///< seconds; 0 or less: the default
    int ResponseTimeout = 0; ///< seconds of a server's silence; 0 or less: the default
};
/// The settings store installs where the configured values come from; asked on first use.
void SetDatabaseSettingsProvider(std::function<TDatabaseSettings()> provider);
inline constexpr auto DefaultDatabaseUserName = "SYSDBA";
inline constexpr auto DefaultDatabasePassword = "pondraker";
