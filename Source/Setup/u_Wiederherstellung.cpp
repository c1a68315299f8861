#include "Setup/u_Wiederherstellung.h"

#include "Database/u_Schema.h"
#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/System/SystemError.h"
#include "Setup/u_SetupOrganisation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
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
    const QStringList holders = DatabaseFileHolders(database);
    return u"Die Datenbank \"%1\" wird gerade verwendet%2 und kann nicht ersetzt werden.\n"
           "Bitte beenden Sie Lenzora und jedes andere Programm, das auf die Datenbank zugreift, "
           "und versuchen Sie es dann noch einmal."_s.arg(
               native(database), holders.isEmpty() ? QString() : u" (von: %1)"_s.arg(holders.join(u", "_s)));
}

/// The backup cannot be taken: what was found, after the common sentence.
Exception damaged(const QString &finding)
{
    return Exception(QString::fromUtf8(BackupIncompleteText) + u" "_s + finding);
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

/// The first column of each row of a query without parameters, trimmed.
QStringList column(TFbDatabase &db, const QString &sql)
{
    TFbTransaction transaction(db);
    TFbQuery query(db, transaction);
    query.SetSQLText(sql);
    QStringList values;
    for (query.Open(); !query.Eof(); query.Next())
        values << query.FieldAsString(0).trimmed();
    return values;
}

/// The installation of a connected database; nothing when it has none.
std::optional<TDatabaseOwner> readOwner(TFbDatabase &db)
{
    TFbTransaction transaction(db);
    TFbQuery query(db, transaction);
    query.SetSQLText(u"select OID, FAHRSCHULE_NAME, FAHRSCHULE_OID from INSTALLATION order by OID"_s);
    query.Open();
    if (query.Eof())
        return std::nullopt;
    return TDatabaseOwner { query.FieldAsString(0).trimmed(), query.FieldAsString(1).trimmed(),
        query.FieldAsString(2).trimmed() };
}

/// Whether a row of the installation's own data is there; a table the database lacks holds none.
bool holdsData(TFbDatabase &db)
{
    const QStringList tables
        = column(db, u"select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"_s);
    for (const QString &table : EigeneDatenTabellen())
        if (tables.contains(table) && !column(db, u"select first 1 1 from %1"_s.arg(table)).isEmpty())
            return true;
    return false;
}

/// The installation of the database that the restore replaces; nothing when there is none or
/// it cannot be read (a damaged database is replaced all the same).
std::optional<TDatabaseOwner> currentOwner(const TFbConnectParams &params)
{
    if (!QFileInfo::exists(params.DatabaseName))
        return std::nullopt;
    try {
        TFbDatabase db;
        db.Connect(params);
        std::optional<TDatabaseOwner> owner = readOwner(db);
        if (owner)
            owner->HoldsData = holdsData(db);
        db.Disconnect();
        return owner;
    } catch (const Exception &e) {
        LogError(
            u"Restore: the installation of %1 cannot be read: %2"_s.arg(params.DatabaseName, e.Message()));
        return std::nullopt;
    }
}

struct TRestoredDatabase
{
    TDatabaseOwner Owner;
    int Version = 0;
};

/// Checks the restored database whole before it may replace anything: one of this program, of
/// this or an earlier version, its installation there, every table readable and the schema's
/// metadata present. An upgrade would add missing metadata again and so hide a restore that
/// ended early; the metadata is therefore looked at before.
TRestoredDatabase checkRestored(const TFbConnectParams &params, const QString &backupFile)
{
    TFbDatabase db;
    db.Connect(params);
    const QStringList tables = column(db,
        u"select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and "
        "RDB$VIEW_BLR is null order by RDB$RELATION_NAME"_s);
    if (!tables.contains(u"DBEXTRA"_s) && !tables.contains(u"INSTALLATION"_s))
        throw Exception(u"Die Datei \"%1\" ist keine Datensicherung von Lenzora."_s.arg(native(backupFile)));
    TRestoredDatabase restored;
    restored.Version = ReadSchemaVersion(db);
    // a backup made while an upgrade was cut off is completed as the upgrade would be
    const bool unfinished = SchemaUpgradeUnfinished(restored.Version);
    if (unfinished)
        restored.Version -= UpgradingVersionBase;
    if (restored.Version > SchemaVersion)
        throw Exception(
            u"Das Backup \"%1\" stammt von einer neueren Version von Lenzora (Datenbankversion %2, "
            "diese Version kennt höchstens %3). Bitte aktualisieren Sie Lenzora."_s.arg(native(backupFile))
                .arg(restored.Version)
                .arg(SchemaVersion));
    if (restored.Version <= 0)
        throw damaged(u"Die Versionsangabe der Datenbank fehlt."_s);
    for (const QString &table : tables) {
        if (!IsPlainSqlIdentifier(table))
            throw damaged(u"Die Tabelle \"%1\" ist keine der Datenbank von Lenzora."_s.arg(table));
        try {
            column(db, u"select count(*) from %1"_s.arg(table));
        } catch (const Exception &e) {
            LogError(u"Restore %1: %2"_s.arg(table, e.Message()));
            throw damaged(u"Die Tabelle \"%1\" kann nicht gelesen werden."_s.arg(table));
        }
    }
    if (const auto owner = readOwner(db))
        restored.Owner = *owner;
    else
        throw damaged(u"Die Installationsdaten fehlen."_s);
    // What an earlier build's set-up added (columns, triggers) is no damage: the upgrade removes it.
    QStringList missing;
    if (restored.Version == SchemaVersion && !unfinished) {
        missing = SchemaMissing(db);
    } else {
        // every build gave each of its tables a trigger for its change counter
        const QStringList triggers = column(
            db, u"select RDB$TRIGGER_NAME from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"_s);
        for (const QString &table : tables)
            if (table != QLatin1String(ChangeCounterTable) && table != QLatin1String(ClearedNamesTable)
                && !triggers.contains(u"TV_"_s + table))
                missing << u"TV_"_s + table;
    }
    if (!missing.isEmpty()) {
        LogError(u"Restore %1: missing %2"_s.arg(backupFile, missing.join(u", "_s)));
        constexpr qsizetype Named = 5;
        throw damaged(u"Es fehlen Teile der Datenbank: %1%2."_s.arg(missing.mid(0, Named).join(u", "_s),
            missing.size() > Named ? u" und %1 weitere"_s.arg(missing.size() - Named) : QString()));
    }
    db.Disconnect();
    return restored;
}

/// Writes the file's data and the folder's entries to the disk.
void syncToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

/// Puts restored in target's place in one step and keeps the database that was there as kept;
/// the name it is kept under (kept, or restored when a last rename failed), empty without a
/// database before. The folder is synced afterwards, so that a loss of power finds one of the
/// two databases as the database, never none.
QString exchange(const QString &restored, const QString &target, const QString &kept)
{
    const QByteArray from = QFile::encodeName(restored);
    const QByteArray to = QFile::encodeName(target);
    const QByteArray keptName = QFile::encodeName(kept);
    const QString folder = QFileInfo(target).absolutePath();
    const auto unchanged = [&](int error) {
        return Exception(u"Die Datenbank \"%1\" kann nicht ersetzt werden: %2. Sie bleibt unverändert."_s.arg(
            native(target), SystemErrorText(error)));
    };
    syncToDisk(restored);
    const auto syncFolder = qScopeGuard([&] { syncToDisk(folder); });
    if (!QFileInfo::exists(target)) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
            throw Exception(
                u"Die wiederhergestellte Datenbank kann nicht als \"%1\" gespeichert werden: %2."_s.arg(
                    native(target), SystemErrorText(errno)));
        return {};
    }
    // The database gets its second name first, then the restored one takes its place in one
    // rename: at every moment the database is the old or the new one, and the old one is never
    // left under a passing name only.
    if (::link(to.constData(), keptName.constData()) == 0) {
        if (::rename(from.constData(), to.constData()) != 0) {
            const int error = errno;
            QFile::remove(kept);
            throw unchanged(error);
        }
        return kept;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        throw unchanged(errno);
    // A file system without hard links: the two names are exchanged in one step instead.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0)
        throw unchanged(errno);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, keptName.constData(), RENAME_NOREPLACE) != 0) {
        LogError(u"Restore: %1 stays as %2: %3"_s.arg(target, restored, SystemErrorText(errno)));
        return restored;
    }
    return kept;
}

/// The databases that restores kept beside database, newest first.
QStringList keptDatabases(const QString &database)
{
    const QFileInfo info(database);
    const QString suffix = info.suffix().isEmpty() ? QString() : u"."_s + info.suffix();
    static const QRegularExpression when(u"_vor_Wiederherstellung_(\\d{8}_\\d{6})(?:_(\\d+))?\\.?[^.]*$"_s);
    struct TKept
    {
        QString Path;
        QDateTime When;
        int Number;
    };
    QList<TKept> kept;
    for (const QString &name : info.dir().entryList(
             { info.completeBaseName() + u"_vor_Wiederherstellung_*"_s + suffix }, QDir::Files)) {
        const auto m = when.match(name);
        if (m.hasMatch())
            kept.append({ info.dir().filePath(name),
                QDateTime::fromString(m.captured(1), u"ddMMyyyy_HHmmss"_s), m.captured(2).toInt() });
    }
    std::sort(kept.begin(), kept.end(), [](const TKept &a, const TKept &b) {
        return a.When != b.When ? a.When > b.When : a.Number > b.Number;
    });
    QStringList paths;
    for (const TKept &k : std::as_const(kept))
        paths << k.Path;
    return paths;
}

QString megabytes(qint64 bytes)
{
    return u"%1 MB"_s.arg(
        QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 1).replace(u'.', u','));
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

QString KeptDatabaseText(const TRestoreResult &result)
{
    if (result.Kept.isEmpty())
        return {};
    QString text = u"Die bisherige Datenbank bleibt erhalten als \"%1\" (%2)."_s.arg(
        native(result.Kept), megabytes(result.KeptSize));
    if (!result.Removed.isEmpty()) {
        QStringList names;
        for (const QString &path : result.Removed)
            names << QFileInfo(path).fileName();
        text += u" Ältere Kopien sind gelöscht, damit höchstens %1 bleiben: %2."_s.arg(KeptDatabaseCount)
                    .arg(names.join(u", "_s));
    }
    return text;
}

TRestoreResult RestoreDatabase(const QString &backupFile, const TFbConnectParams &database,
    const TOtherOrganisationQuestion &otherOrganisationQuestion,
    const std::function<void(const QString &line)> &onLine,
    const std::function<void(const QString &phase)> &onPhase)
{
    const auto phase = [&](const QString &text) {
        if (onPhase)
            onPhase(text);
    };
    const QString target = database.DatabaseName;
    const QFileInfo backup(backupFile);
    if (!backup.isFile())
        throw Exception(u"Die Sicherungsdatei \"%1\" ist nicht vorhanden."_s.arg(native(backupFile)));
    if (QFile file(backupFile); !file.open(QIODevice::ReadOnly))
        throw Exception(u"Die Sicherungsdatei \"%1\" kann nicht gelesen werden: %2."_s.arg(
            native(backupFile), FileErrorText(file, errno)));
    if (DatabaseFileInUse(target))
        throw Exception(inUseText(target));
    const std::optional<TDatabaseOwner> owner = currentOwner(database);

    // Restored beside the database, so that the last step is an exchange of names in one folder.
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
        FbRestoreDatabase(restoredParams, backup.absoluteFilePath(), onLine);
    } catch (const Exception &e) {
        throw Exception(u"Die Sicherungsdatei \"%1\" konnte nicht wiederhergestellt werden.\n%2"_s.arg(
            native(backupFile), e.Message()));
    }
    QFile::setPermissions(restored, QFile::ReadOwner | QFile::WriteOwner);
    phase(u"Die wiederhergestellte Datenbank wird geprüft ..."_s);
    TRestoredDatabase checked;
    try {
        checked = checkRestored(restoredParams, backupFile);
    } catch (const Exception &e) {
        LogError(u"Restore %1: %2"_s.arg(backupFile, e.Message()));
        throw;
    }
    // A database without data of its own (a new installation) takes any backup; another
    // organisation's or branch's backup replaces one with data only when asked for.
    if (owner && owner->HoldsData && !owner->HauptOID.isEmpty()) {
        const bool otherOrganisation = checked.Owner.HauptOID != owner->HauptOID;
        const bool otherBranch = !otherOrganisation && !owner->FilialOID.isEmpty()
            && checked.Owner.FilialOID != owner->FilialOID;
        if ((otherOrganisation || otherBranch)
            && !(otherOrganisationQuestion && otherOrganisationQuestion(checked.Owner, *owner))) {
            const QString text = OtherOwnerText(backupFile, checked.Owner, *owner);
            if (otherOrganisation)
                throw EOtherOrganisation(text);
            throw EOtherBranch(text);
        }
    }
    TRestoreResult result;
    result.Owner = checked.Owner;
    result.Replaced = owner;
    // also a backup of this version: what an earlier build's set-up added goes
    phase(u"Die wiederhergestellte Datenbank wird auf den Stand dieser Version gebracht ..."_s);
    try {
        UpgradeSchemaDatabase(restoredParams, &result.Cleared);
    } catch (const Exception &e) {
        throw Exception(u"Die wiederhergestellte Datenbank konnte nicht ergänzt werden: %1"_s.arg(
            GermanDatabaseFailure(e)));
    }

    // The lock keeps an engine from opening the database between the check and the exchange.
    phase(u"Die Datenbank wird ersetzt ..."_s);
    {
        std::optional<TDatabaseFileLock> lock;
        if (QFileInfo::exists(target))
            lock.emplace(target);
        if (lock && !lock->Held())
            throw Exception(inUseText(target));
        result.Kept = exchange(restored, target, KeptDatabaseName(target, QDateTime::currentDateTime()));
    }
    done = true;
    if (result.Kept.isEmpty())
        return result;
    result.KeptSize = QFileInfo(result.Kept).size();
    const QStringList kept = keptDatabases(target);
    for (qsizetype i = KeptDatabaseCount; i < kept.size(); ++i)
        if (QFile::remove(kept.at(i)))
            result.Removed << kept.at(i);
    return result;
}

QString OtherOwnerText(
    const QString &backupFile, const TDatabaseOwner &backup, const TDatabaseOwner &database)
{
    if (backup.HauptOID == database.HauptOID)
        return u"Das Backup \"%1\" gehört zu einer anderen Filiale der Organisation: zur Filiale \"%2\" "
               u"(%3), "
               "diese Installation ist die Filiale \"%4\" (%5)."_s.arg(native(backupFile), backup.Fahrschule,
                   backup.FilialOID, database.Fahrschule, database.FilialOID);
    return u"Das Backup \"%1\" gehört zu einer anderen Organisation: zur Fahrschule \"%2\" (%3), diese "
           "Installation zur Fahrschule \"%4\" (%5)."_s.arg(native(backupFile), backup.Fahrschule,
               backup.HauptOID, database.Fahrschule, database.HauptOID);
}

QString RestoredOwnerText(const TRestoreResult &result)
{
    if (!result.Replaced
        || (result.Replaced->HauptOID == result.Owner.HauptOID
            && result.Replaced->FilialOID == result.Owner.FilialOID))
        return {};
    return u"Die Installation ist jetzt die Filiale \"%1\" (Filial-Kennung %2, Organisation %3) des Backups; "
           "bisher war sie die Filiale \"%4\" (%5, Organisation %6)."_s.arg(result.Owner.Fahrschule,
               result.Owner.FilialOID, result.Owner.HauptOID, result.Replaced->Fahrschule,
               result.Replaced->FilialOID, result.Replaced->HauptOID);
}

QString ClearedNamesText(const QStringList &cleared)
{
    if (cleared.isEmpty())
        return {};
    return u"Verweise auf Einträge, die es nicht gibt, wurden geleert (%1):\n  %2"_s.arg(cleared.size())
        .arg(cleared.join(u"\n  "_s));
}

QStringList DatabaseFileHolders(const QString &database)
{
    const QFileInfo file(database);
    if (!file.exists())
        return {};
    const QString target = file.canonicalFilePath();
    QStringList holders;
    const QDir proc(u"/proc"_s);
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        if (!number || id == QCoreApplication::applicationPid())
            continue;
        const QDir fds(proc.filePath(pid + u"/fd"_s));
        const QStringList entries = fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        const bool holds = std::any_of(entries.cbegin(), entries.cend(),
            [&](const QString &fd) { return QFileInfo(fds.filePath(fd)).symLinkTarget() == target; });
        if (!holds)
            continue;
        QFile comm(proc.filePath(pid + u"/comm"_s));
        const QString name
            = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
        holders << u"Programm %1 (Prozess %2)"_s.arg(name.isEmpty() ? u"?"_s : name, pid);
    }
    return holders;
}

void RemoveRestoreLeftover(const QString &database)
{
    const QString leftover = database + u".wiederherstellung"_s;
    if (!QFileInfo::exists(leftover) || DatabaseFileInUse(leftover))
        return;
    if (QFile::remove(leftover))
        Log(u"Restore: the leftover %1 of a restore that was cut off is removed"_s.arg(leftover));
}

QString ServerRestoreText(const QString &databaseName)
{
    return u"Die Datenbank liegt auf dem Datenbankserver (\"%1\"); ein Backup stellt dort der Server "
           "wieder her, nicht dieses Programm.\r\n\r\n"
           "Beenden Sie Lenzora an allen Arbeitsplätzen. Stellen Sie das Backup auf dem Rechner des "
           "Servers mit dem Firebird-Werkzeug gbak als neue Datenbankdatei her (gbak -c BACKUPDATEI "
           "NEUE_DATEI.fdb), geben Sie sie dem Benutzer \"firebird\" und setzen Sie sie an die Stelle der "
           "bisherigen Datei, die Sie unter einem anderen Namen aufbewahren."_s.arg(databaseName);
}

QString GermanDatabaseFailure(const Exception &e)
{
    const QString message = e.Message();
    // the engine's own words come after this prefix of the database layer
    if (!message.contains(u"Datenbankfehler"_s) && !message.contains(u"error"_s, Qt::CaseInsensitive))
        return message;
    LogError(u"Database failure: %1"_s.arg(message));
    static const struct
    {
        const char *Pattern;
        const char16_t *Text;
    } known[] = {
        { "No space left on device|disk full",
            u"Auf dem Datenträger der Datenbank ist kein Platz mehr frei." },
        { "I/O error|Permission denied|read-only",
            u"Die Datenbankdatei kann nicht geschrieben werden (Datenträger und Zugriffsrechte prüfen)." },
        { "shutdown", u"Die Datenbank ist gesperrt (heruntergefahren): Läuft gerade eine Aktualisierung?" },
        { "lock conflict|lock time-out|deadlock|in use",
            u"Die Datenbank wird gerade von einem anderen Arbeitsplatz oder Programm verwendet." },
        { "FOREIGN KEY", u"Einträge verweisen auf Einträge, die es nicht gibt." },
    };
    for (const auto &k : known)
        if (QRegularExpression(QString::fromLatin1(k.Pattern), QRegularExpression::CaseInsensitiveOption)
                .match(message)
                .hasMatch())
            return QString::fromUtf16(k.Text);
    return u"Die Datenbank hat einen Schritt mit einem Fehler abgelehnt."_s;
}
