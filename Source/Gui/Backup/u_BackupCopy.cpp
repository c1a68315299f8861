/*
 * Lists the backups of a type for display and copies single backup files to another place with a
 * check of the result. Dates and order come from the file names, not from file times. A copy goes
 * through CopyBackupFile, whose CRC-32 RecordExternalStore puts into the settings;
 * IsLastExternalStore later compares a file with that record by path and content.
 */
#include "Gui/Backup/u_BackupCopy.h"

#include "Core/u_FileUtils.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Gui/Backup/u_BackupManager.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// Expects a two-letter type code and an underscore before the date: "BE_24122020_1.fdk" has
// "24122020" at position 3, the second underscore at 11 and the number from 12 on, which gives
// "24.12.2020 (1)".
QString BackupDateText(const QString &fileName)
{
    const QString base = QFileInfo(fileName).completeBaseName();
    const QString digits = base.mid(3, 8);
    QString text = digits.left(2) + u'.' + digits.mid(2, 2) + u'.' + digits.mid(4);
    if (base.size() > 11 && base.at(11) == u'_')
        text = u"%1 (%2)"_s.arg(text, base.mid(12));
    return text;
}

QList<TBackupRow> LoadBackupRows(const QString &folder, int type, int protectedDates)
{
    QList<TBackupRow> rows;
    const QDir dir(folder);
    int dates = 0;
    QString previousDate;
    for (const QString &name : ListBackupFiles(folder, type)) {
        TBackupRow row;
        row.FileName = name;
        const QFileInfo info(dir.filePath(name));
        row.Size = info.exists() ? info.size() : -1;
        row.DateText = BackupDateText(name);
        const QString date = QFileInfo(name).completeBaseName().mid(3, 8);
        // The list is sorted by date, so files of one day are neighbours and a comparison with the
        // previous row is enough. With protectedDates 2 and files of 24.12. (twice), 23.12. and
        // 20.12. the count runs 1, 1, 2, 3 and the first three are protected; with 0 none is.
        if (rows.isEmpty() || date != previousDate)
            ++dates;
        previousDate = date;
        row.IsProtected = dates <= protectedDates;
        rows << row;
    }
    return rows;
}

QString FindNewestBackup(const QString &folder, int type)
{
    const QStringList names = ListBackupFiles(folder, type);
    return names.isEmpty() ? QString() : QDir(folder).filePath(names.first());
}

// The number is added to the whole stem and an existing one is not counted on: if
// "BE_24122020_1.fdk" is taken, "BE_24122020_1_1.fdk" is tried next. The name is not reserved,
// only found free at this moment.
QString FreeFileName(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QString() : u"."_s + info.suffix();
    const QString stem = info.dir().filePath(info.completeBaseName());
    for (int i = 1;; ++i) {
        const QString candidate = u"%1_%2%3"_s.arg(stem).arg(i).arg(suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

quint32 CopyBackupFile(const QString &source, const QString &target)
{
    const QString partial = target + u".part"_s;
    // A part left by an interrupted copy would make the NewOnly open below fail.
    QFile::remove(partial);
    const auto fail = [&](const QString &reason) {
        QFile::remove(partial);
        throw Exception(reason);
    };
    {
        // The block closes both files before the copy is read back and renamed; Windows does not
        // rename a file that is still open in this way.
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            fail(u"Die Backup-Datei \"%1\" kann nicht gelesen werden: %2"_s.arg(
                QDir::toNativeSeparators(source), in.errorString()));
        // A copy of the school's data, the owner's alone from its first byte; a medium without
        // modes (FAT) takes it as it is.
        QFile out(partial);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            fail(u"Die Datei \"%1\" kann nicht angelegt werden: %2"_s.arg(
                QDir::toNativeSeparators(target), out.errorString()));
        QByteArray buffer;
        while (!(buffer = in.read(1 << 20)).isEmpty())
            if (out.write(buffer) != buffer.size())
                fail(u"Die Datei \"%1\" kann nicht geschrieben werden: %2"_s.arg(
                    QDir::toNativeSeparators(target), out.errorString()));
        // An empty read ends the loop at the end of the file and on an error alike; only this test
        // tells a complete copy from a broken one.
        if (in.error() != QFileDevice::NoError)
            fail(u"Die Backup-Datei \"%1\" kann nicht gelesen werden: %2"_s.arg(
                QDir::toNativeSeparators(source), in.errorString()));
        // Writes are buffered, so a full medium may show only here.
        if (!out.flush())
            fail(u"Die Datei \"%1\" kann nicht geschrieben werden: %2"_s.arg(
                QDir::toNativeSeparators(target), out.errorString()));
    }
    const quint32 crc = CalcFileCRC32(source);
    if (CalcFileCRC32(partial) != crc || QFileInfo(partial).size() != QFileInfo(source).size())
        fail(u"Die Kopie stimmt nicht mit der Backup-Datei überein (CRC-Prüfung)."_s);
    // QFile::rename does not replace an existing file, so the old target has to go first, and it
    // goes only once the copy has passed the check.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        fail(u"Die vorhandene Datei \"%1\" kann nicht ersetzt werden."_s.arg(
            QDir::toNativeSeparators(target)));
    if (!QFile::rename(partial, target))
        fail(u"Die Datei \"%1\" kann nicht angelegt werden."_s.arg(QDir::toNativeSeparators(target)));
    return crc;
}

// Only the name part of fileName is stored, next to folder. IsLastExternalStore joins the two
// again, so the name must be the one the copy has in that folder.
void RecordExternalStore(const QString &fileName, quint32 crc, const QString &folder)
{
    auto *backup = GetOptions().DatenBackup();
    backup->SetBackupLastExternalStoreDate(Today());
    backup->SetBackupLastExternalStoreFile(QFileInfo(fileName).fileName());
    backup->SetBackupLastExternalStoreFileCRC32(static_cast<qint64>(crc));
    backup->SetBackupLastExternalStoreDirectory(IncludeTrailingSeparator(QDir(folder).absolutePath()));
    GetOptions().SaveToFile(GetOptions().FileName().isEmpty() ? GetIniFileName() : GetOptions().FileName());
}

bool IsLastExternalStore(const QString &target)
{
    const auto *backup = GetOptions().DatenBackup();
    if (backup->BackupLastExternalStoreFile().isEmpty())
        return false;
    const QString stored = QDir(QDir::fromNativeSeparators(backup->BackupLastExternalStoreDirectory()))
                               .filePath(backup->BackupLastExternalStoreFile());
    // The path is compared first, so the file is read for its CRC-32 only when it is the recorded
    // one.
    if (QDir::cleanPath(stored).compare(
            QDir::cleanPath(QFileInfo(target).absoluteFilePath()), Qt::CaseInsensitive)
        != 0)
        return false;
    // The mask keeps the low 32 bits, so a checksum stored as a negative number matches as well:
    // -1 becomes 4294967295.
    return static_cast<qint64>(CalcFileCRC32(target))
        == (backup->BackupLastExternalStoreFileCRC32() & 0xFFFFFFFF);
}
