#include "Setup/u_Wiederherstellung.h"

#include "Database/u_Schema.h"
#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString inUseText(const QString &database)
{
    return u"Die Datenbank \"%1\" wird gerade verwendet und kann nicht ersetzt werden.\n"
           "Bitte beenden Sie Lenzora und jedes andere Programm, das auf die Datenbank zugreift, "
           "und versuchen Sie es dann noch einmal."_s.arg(native(database));
}

/// An exclusive lock on the database file while it is held; an engine that has the file open
/// holds a lock of its own on it, so the lock is refused while the database is in use.
class TDatabaseFileLock
{
public:
    explicit TDatabaseFileLock(const QString &database)
        : FDescriptor(::open(QFile::encodeName(database).constData(), O_RDONLY | O_CLOEXEC))
    {
        FHeld = FDescriptor >= 0 && ::flock(FDescriptor, LOCK_EX | LOCK_NB) == 0;
    }
    ~TDatabaseFileLock()
    {
        if (FDescriptor >= 0)
            ::close(FDescriptor);
    }
    TDatabaseFileLock(const TDatabaseFileLock &) = delete;
    TDatabaseFileLock &operator=(const TDatabaseFileLock &) = delete;
    bool Held() const { return FHeld; }

private:
    int FDescriptor;
    bool FHeld = false;
};

/// Raises when the restored database holds no installation, which every database of this program
/// has: the file was a backup of another database.
void checkIsLenzoraDatabase(const TFbConnectParams &params, const QString &backupFile)
{
    TFbDatabase db;
    db.Connect(params);
    try {
        TFbTransaction transaction(db);
        TFbQuery query(db, transaction);
        query.SetSQLText(u"select count(*) from INSTALLATION"_s);
        query.Open();
        if (query.FieldAsInteger(0) > 0)
            return;
    } catch (const Exception &e) {
        LogError(u"Restore %1: %2"_s.arg(backupFile, e.Message()));
    }
    throw Exception(u"Die Datei \"%1\" ist keine Datensicherung von Lenzora."_s.arg(native(backupFile)));
}

} // namespace

QString KeptDatabaseName(const QString &database, const QDateTime &when)
{
    const QFileInfo info(database);
    const QString stem
        = u"%1_vor_Wiederherstellung_%2"_s.arg(info.completeBaseName(), when.toString(u"ddMMyyyy_HHmmss"_s));
    const QString suffix = info.suffix().isEmpty() ? QString() : u"."_s + info.suffix();
    QString name = info.dir().filePath(stem + suffix);
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = info.dir().filePath(u"%1_%2%3"_s.arg(stem).arg(n).arg(suffix));
    return name;
}

bool DatabaseFileInUse(const QString &database)
{
    return QFileInfo::exists(database) && !TDatabaseFileLock(database).Held();
}

QString RestoreDatabase(const QString &backupFile, const TFbConnectParams &database,
    const std::function<void(const QString &line)> &onLine)
{
    const QString target = database.DatabaseName;
    const QFileInfo backup(backupFile);
    if (!backup.isFile())
        throw Exception(u"Die Sicherungsdatei \"%1\" ist nicht vorhanden."_s.arg(native(backupFile)));
    if (QFile file(backupFile); !file.open(QIODevice::ReadOnly))
        throw Exception(u"Die Sicherungsdatei \"%1\" kann nicht gelesen werden: %2"_s.arg(
            native(backupFile), file.errorString()));
    if (DatabaseFileInUse(target))
        throw Exception(inUseText(target));

    // Restored beside the database, so that the last step is a rename within one folder.
    const QString restored = target + u".wiederherstellung"_s;
    TFbConnectParams restoredParams = database;
    restoredParams.DatabaseName = restored;
    QFile::remove(restored);
    bool done = false;
    const auto cleanUp = qScopeGuard([&] {
        if (!done)
            QFile::remove(restored);
    });
    try {
        FbRestoreDatabase(restoredParams, QFileInfo(backupFile).absoluteFilePath(), onLine);
    } catch (const Exception &e) {
        // the engine names a file that is no backup by its own words; say what it means here
        throw Exception(u"Die Sicherungsdatei \"%1\" konnte nicht wiederhergestellt werden.\n%2"_s.arg(
            native(backupFile), e.Message()));
    }
    QFile::setPermissions(restored, QFile::ReadOwner | QFile::WriteOwner);
    checkIsLenzoraDatabase(restoredParams, backupFile);
    try {
        UpgradeSchemaDatabase(restoredParams);
    } catch (const Exception &e) {
        throw Exception(
            u"Die wiederhergestellte Datenbank konnte nicht ergänzt werden: %1"_s.arg(e.Message()));
    }

    // The lock keeps an engine from opening the database between the check and the swap.
    QString kept;
    if (QFileInfo::exists(target)) {
        const TDatabaseFileLock lock(target);
        if (!lock.Held())
            throw Exception(inUseText(target));
        kept = KeptDatabaseName(target, QDateTime::currentDateTime());
        if (!QFile::rename(target, kept))
            throw Exception(
                u"Die Datenbank \"%1\" kann nicht umbenannt werden; sie bleibt unverändert."_s.arg(
                    native(target)));
        if (!QFile::rename(restored, target)) {
            QFile::rename(kept, target);
            throw Exception(u"Die wiederhergestellte Datenbank kann nicht an die Stelle von \"%1\" treten; "
                            "die Datenbank bleibt unverändert."_s.arg(native(target)));
        }
    } else if (!QFile::rename(restored, target)) {
        throw Exception(u"Die wiederhergestellte Datenbank kann nicht als \"%1\" gespeichert werden."_s.arg(
            native(target)));
    }
    done = true;
    return kept;
}
