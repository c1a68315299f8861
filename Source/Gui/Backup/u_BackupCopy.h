#pragma once
// The backup files of a type as the backup management lists them, and copies of backup files
// to another place, checked against the original.
#include <QList>
#include <QString>

/// One row of the backup list.
struct TBackupRow
{
    bool IsProtected = false;
    QString DateText; ///< "24.12.2020", or "24.12.2020 (1)" for a numbered backup of that day
    QString FileName; ///< without folder
    qint64 Size = -1; ///< bytes; -1 when it cannot be read
};

/// The date of a backup file name with German separators, its number after it in brackets.
QString BackupDateText(const QString &fileName);
/// The backups of a type in folder, newest first; the backups of the newest protectedDates
/// days with backups are protected.
QList<TBackupRow> LoadBackupRows(const QString &folder, int type, int protectedDates);
/// The newest backup of a type as full path; empty when there is none.
QString FindNewestBackup(const QString &folder, int type);
/// fileName when it is free, else the first free name with "_1", "_2", … before the extension.
QString FreeFileName(const QString &fileName);

/// Copies source to target: under a temporary name beside the target, compared by CRC-32 with
/// the source, then put in the target's place. A failure raises with the reason in German and
/// leaves the target as it was. The CRC-32 of the copy.
quint32 CopyBackupFile(const QString &source, const QString &target);
/// Stores the last external copy in the settings: today, the backup's file name, its CRC-32
/// and the folder it was copied to.
void RecordExternalStore(const QString &fileName, quint32 crc, const QString &folder);
/// True when target is the stored last external copy and still holds the same bytes.
bool IsLastExternalStore(const QString &target);
