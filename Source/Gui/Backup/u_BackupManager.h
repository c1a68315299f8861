#pragma once
// One database backup through the engine's backup service, and the names and order of backup files.
#include "Platform/Persistence/FbSilenceWatch.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

/// The code of a backup type in its file names: 1 "BT", 2 "BW", 3 "BM", any other "BE".
QString BackupTypeCode(int type);
/// Order of backup file names, newest first: negative when name1 comes first.
int CompareBackupFiles(const QString &name1, const QString &name2);
/// The backup files of a type in folder (names without folder), newest first.
QStringList ListBackupFiles(const QString &folder, int type);
/// Removes the unfinished backup files ("*.fdk.part") of folder last written before before.
void RemoveLeftoverBackupParts(const QString &folder, const QDateTime &before);

class TBackupManager
{
public:
    /// Kind 0 start, 1 one line of the service's report (index from 1), 2 end.
    using TProgressEvent
        = std::function<void(TBackupManager &sender, int kind, int index, const QString &text)>;

    /// responseTimeout: seconds the server may stay silent during the backup (TFbSilenceWatch).
    TBackupManager(const QString &databaseName, const QString &userName, const QString &password,
        int responseTimeout = DefaultResponseTimeout);

    const QString &DatabaseName() const { return FDatabaseName; }
    const QString &UserName() const { return FUserName; }
    TProgressEvent OnProgress;

    /// Runs one backup into fileName, off the main thread while the caller's windows stay alive:
    /// they repaint and take input meanwhile, so the caller disables what must wait for the end.
    /// A server that stays silent for the bound ends the backup with a German message.
    /// An invalid name or missing folder is reported in a message box and gives false. The file
    /// is written under a temporary name and gets its name only when the service ended without
    /// error and the file is not empty; every failure raises with a German message and leaves no
    /// file behind. Unfinished files of earlier, killed backups in the folder go at its end.
    /// True when the backup file was written.
    bool Backup(const QString &fileName, bool ignoreLimbo);

private:
    void progress(int kind, int index, const QString &text);

    QString FDatabaseName;
    QString FUserName;
    QString FPassword;
    int FResponseTimeout;
};
