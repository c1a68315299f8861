/*
 * Replaces a database file with one restored from a backup, so that a failure on the way leaves
 * the previous database in place. The backup is restored under a side name in the database's own
 * folder, checked there, compared with the owner of the present database, upgraded, and then
 * swapped in by renames while a file lock is held. Connections are opened and closed inside the
 * helpers, because the engine's own lock would otherwise stand in the way of that last step.
 * Failures travel as exceptions with German texts for the user, while details go to the log. The
 * remaining functions turn the result, or a database error, into such texts, returning an empty
 * one where there is nothing to tell.
 */
#include "Setup/u_Wiederherstellung.h"

#include "Database/u_Schema.h"
#include "Models/u_OrganisationKeys.h"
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
    // The holders are only an addition to the message: when none can be named, the sentence closes
    // without the "(von: ...)" part.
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
    // Opening for reading is enough for flock. O_CLOEXEC keeps the descriptor from programs
    // started meanwhile, which would otherwise share the lock and prolong it.
    explicit TDatabaseFileLock(const QString &database)
        : FDescriptor(::open(QFile::encodeName(database).constData(), O_RDONLY | O_CLOEXEC))
    {
        // LOCK_NB makes a refused lock return at once instead of waiting for the other holder. A
        // file that cannot be opened also ends as not held, so callers treat it like one in use.
        FHeld = FDescriptor >= 0 && ::flock(FDescriptor, LOCK_EX | LOCK_NB) == 0;
    }
    ~TDatabaseFileLock()
    {
        // Closing the descriptor is also what gives the lock back; there is no separate unlock.
        if (FDescriptor >= 0)
            ::close(FDescriptor);
    }
    // A copy would close the same descriptor a second time and drop the lock under the first
    // object.
    TDatabaseFileLock(const TDatabaseFileLock &) = delete;
    TDatabaseFileLock &operator=(const TDatabaseFileLock &) = delete;
    bool Held() const { return FHeld; }

private:
    int FDescriptor;
    bool FHeld = false;
};

/// The installation of a connected database; nothing when it has none. The columns an earlier
/// build's INSTALLATION lacks read as empty.
std::optional<TDatabaseOwner> readOwner(TFbDatabase &db)
{
    // The column list is read first because a select that names a missing column fails as a whole.
    const QStringList columns = FbFirstColumn(
        db, u"select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'INSTALLATION'"_s);
    // Gives the column's name when it exists, otherwise an SQL literal to select in its place. The
    // result keeps its seven positions either way, so the field indexes below hold for old and new
    // tables alike.
    const auto columnOr
        = [&](const QString &name, const QString &none) { return columns.contains(name) ? name : none; };
    TFbTransaction transaction(db);
    TFbQuery query(db, transaction);
    // OID, FAHRSCHULE_NAME and FAHRSCHULE_OID have no substitute and must exist. A missing FILIALE
    // reads as 'F', which makes the owner a Zentrale, and a missing ORGANISATION_STAND as 0. With
    // several rows, the one with the smallest OID counts.
    query.SetSQLText(u"select OID, FAHRSCHULE_NAME, FAHRSCHULE_OID, %1, coalesce(%2, 0), %3, %4 from "
                     "INSTALLATION order by OID"_s.arg(columnOr(u"MASTERPASSWORT"_s, u"''"_s),
                         columnOr(u"ORGANISATION_STAND"_s, u"0"_s), columnOr(u"FILIALE"_s, u"'F'"_s),
                         columnOr(u"ORGANISATION_VERLAUF"_s, u"''"_s)));
    query.Open();
    if (query.Eof())
        return std::nullopt;
    TDatabaseOwner owner;
    owner.HauptOID = query.FieldAsString(0).trimmed();
    owner.Fahrschule = query.FieldAsString(1).trimmed();
    owner.FilialOID = query.FieldAsString(2).trimmed();
    owner.MasterPasswortHash = query.FieldAsString(3).trimmed();
    owner.OrganisationStand = static_cast<int>(query.FieldAsInteger(4));
    owner.Filiale = query.FieldAsString(5).trimmed() == u"T"_s;
    owner.OrganisationVerlauf = query.FieldAsString(6).trimmed();
    return owner;
}

/// The installation of the database that the restore replaces; nothing when there is none or
/// it cannot be read (a damaged database is replaced all the same).
std::optional<TDatabaseOwner> currentOwner(const TFbConnectParams &params)
{
    // Without a file there is nothing to connect to, and a first restore should not log an error
    // for it.
    if (!QFileInfo::exists(params.DatabaseName))
        return std::nullopt;
    try {
        TFbDatabase db;
        db.Connect(params);
        std::optional<TDatabaseOwner> owner = readOwner(db);
        // HoldsData decides later whether a foreign backup needs consent, so it is filled here,
        // while the connection is still open.
        if (owner)
            owner->HoldsData = !EigeneDaten(db).isEmpty();
        db.Disconnect();
        return owner;
    } catch (const Exception &e) {
        LogError(
            u"Restore: the installation of %1 cannot be read: %2"_s.arg(params.DatabaseName, e.Message()));
        // To the caller an unreadable database looks like a missing one: no question about the
        // owner is asked and no password states are carried over.
        return std::nullopt;
    }
}

struct TRestoredDatabase
{
    TDatabaseOwner Owner;
    // The schema version with the mark of an unfinished upgrade already taken off.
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
    // Views have a RDB$VIEW_BLR and are left out, as are system tables; what remains are the
    // tables checked one by one below.
    const QStringList tables = FbFirstColumn(db,
        u"select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and "
        "RDB$VIEW_BLR is null order by RDB$RELATION_NAME"_s);
    // Either table is enough to recognise the program's database. This comes before the other
    // checks so that a foreign Firebird backup is called foreign and not damaged.
    if (!tables.contains(u"DBEXTRA"_s) && !tables.contains(u"INSTALLATION"_s))
        throw Exception(u"Die Datei \"%1\" ist keine Datensicherung von Lenzora."_s.arg(native(backupFile)));
    TRestoredDatabase restored;
    restored.Version = ReadSchemaVersion(db);
    // a backup made while an upgrade was cut off is completed as the upgrade would be
    const bool unfinished = SchemaUpgradeUnfinished(restored.Version);
    // An upgrade that was cut off leaves UpgradingVersionBase added to the version:
    // UpgradingVersionBase + 12 becomes 12 here. The flag is kept apart, since such a database may
    // lack parts even when the number equals SchemaVersion.
    if (unfinished)
        restored.Version -= UpgradingVersionBase;
    // Compared after the subtraction; with the base still added, an unfinished upgrade could pass
    // for a newer version.
    if (restored.Version > SchemaVersion)
        throw Exception(
            u"Das Backup \"%1\" stammt von einer neueren Version von Lenzora (Datenbankversion %2, "
            "diese Version kennt höchstens %3). Bitte aktualisieren Sie Lenzora."_s.arg(native(backupFile))
                .arg(restored.Version)
                .arg(SchemaVersion));
    if (restored.Version <= 0)
        throw damaged(u"Die Versionsangabe der Datenbank fehlt."_s);
    for (const QString &table : tables) {
        // The name goes into the statement below as text, since a table name cannot be a
        // parameter, so anything but a plain identifier ends the check first.
        if (!IsPlainSqlIdentifier(table))
            throw damaged(u"Die Tabelle \"%1\" ist keine der Datenbank von Lenzora."_s.arg(table));
        try {
            // Counting makes the engine go through the table's records. The number itself is
            // dropped; only whether the statement fails matters.
            FbFirstColumn(db, u"select count(*) from %1"_s.arg(table));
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
    // The full comparison with the schema fits only a finished database of the present version. An
    // older or half upgraded one rightly lacks newer parts, so there only the triggers are looked
    // at.
    if (restored.Version == SchemaVersion && !unfinished) {
        missing = SchemaMissing(db);
    } else {
        // every build gave each of its tables a trigger for its change counter
        const QStringList triggers = FbFirstColumn(
            db, u"select RDB$TRIGGER_NAME from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"_s);
        // A table X needs a trigger TV_X. The two tables named here are exempt from the rule.
        for (const QString &table : tables)
            if (table != QLatin1String(ChangeCounterTable) && table != QLatin1String(ClearedNamesTable)
                && !triggers.contains(u"TV_"_s + table))
                missing << u"TV_"_s + table;
    }
    if (!missing.isEmpty()) {
        LogError(u"Restore %1: missing %2"_s.arg(backupFile, missing.join(u", "_s)));
        constexpr qsizetype Named = 5;
        // At most five names go into the message and the log has them all: with seven missing, the
        // text lists five and ends in "und 2 weitere".
        throw damaged(u"Es fehlen Teile der Datenbank: %1%2."_s.arg(missing.mid(0, Named).join(u", "_s),
            missing.size() > Named ? u" und %1 weitere"_s.arg(missing.size() - Named) : QString()));
    }
    db.Disconnect();
    return restored;
}

/// The earlier states of the master password that the replaced database knew, its own when the
/// backup holds another, go to the restored database of the same organisation.
void carryOverStates(const TFbConnectParams &restored, TDatabaseOwner &backup, const TDatabaseOwner &replaced)
{
    // States of another organisation's password mean nothing to this one, so a backup from
    // elsewhere keeps its history untouched.
    if (backup.HauptOID != replaced.HauptOID)
        return;
    TOrganisationVerlauf verlauf = TOrganisationVerlauf::FromText(backup.OrganisationVerlauf);
    verlauf.Merge(TOrganisationVerlauf::FromText(replaced.OrganisationVerlauf));
    // The replaced database's current password becomes an earlier state once the backup's password
    // takes over. Only its mark is stored with its Stand, not the hash. With equal hashes nothing
    // has changed hands and no entry is added.
    if (!replaced.MasterPasswortHash.isEmpty() && replaced.MasterPasswortHash != backup.MasterPasswortHash)
        verlauf.Add(replaced.OrganisationStand,
            TOrganisationKeys::MarkOf(replaced.HauptOID, replaced.MasterPasswortHash));
    // Nothing new was learned, so the database need not be opened for writing.
    if (verlauf.ToText() == backup.OrganisationVerlauf)
        return;
    TFbDatabase db;
    db.Connect(restored);
    TFbTransaction transaction(db);
    TFbQuery query(db, transaction);
    // There is no where clause: each row of INSTALLATION gets the same history.
    query.SetSQLText(u"update INSTALLATION set ORGANISATION_VERLAUF = :VERLAUF"_s);
    query.ParamAsString(u"VERLAUF"_s, verlauf.ToText());
    query.ExecSQL();
    transaction.Commit();
    db.Disconnect();
    // Keeps the caller's copy equal to what was just committed.
    backup.OrganisationVerlauf = verlauf.ToText();
}

/// Writes the file's data and the folder's entries to the disk.
void syncToDisk(const QString &path)
{
    // A read-only descriptor serves files and folders alike, which is why one function does for
    // both. Failures are passed over: the sync adds protection against a loss of power, but the
    // exchange does not depend on its outcome.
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
    // The encoded names are kept in variables because the system calls below take pointers into
    // them.
    const QByteArray from = QFile::encodeName(restored);
    const QByteArray to = QFile::encodeName(target);
    const QByteArray keptName = QFile::encodeName(kept);
    const QString folder = QFileInfo(target).absolutePath();
    // Used only while the database still stands under its own name, as the message promises. The
    // error number is passed in, since later calls may overwrite errno.
    const auto unchanged = [&](int error) {
        return Exception(u"Die Datenbank \"%1\" kann nicht ersetzt werden: %2. Sie bleibt unverändert."_s.arg(
            native(target), SystemErrorText(error)));
    };
    // The contents go to disk before the renames; otherwise a loss of power could leave the
    // database's name on a file whose data was never written.
    syncToDisk(restored);
    // Runs on each way out, also when an exception is thrown, and so after whichever rename was
    // the last.
    const auto syncFolder = qScopeGuard([&] { syncToDisk(folder); });
    if (!QFileInfo::exists(target)) {
        // RENAME_NOREPLACE makes the call fail if a database has appeared under the name since the
        // test above, instead of overwriting it.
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
        // At this point the old database has two names, target and kept. The rename takes target
        // away from it and gives it to the restored file, leaving the old one as kept.
        if (::rename(from.constData(), to.constData()) != 0) {
            // Saved first because removing the extra name may itself change errno.
            const int error = errno;
            QFile::remove(kept);
            throw unchanged(error);
        }
        return kept;
    }
    // Only these codes are taken as "no hard links here". Others, such as EEXIST when kept is
    // already taken, end the exchange with the database untouched.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        throw unchanged(errno);
    // A file system without hard links: the two names are exchanged in one step instead.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0)
        throw unchanged(errno);
    // After the swap the old database lies under the side name and still has to move to kept. If
    // that fails, the new database is already in place, so the name where the old one now lies is
    // returned instead of throwing.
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
    // Must match what KeptDatabaseName builds: the first group is the time stamp, the second the
    // optional counter. In "data_vor_Wiederherstellung_<time>_2.fdb" the counter is 2.
    static const QRegularExpression when(u"_vor_Wiederherstellung_(\\d{8}_\\d{6})(?:_(\\d+))?\\.?[^.]*$"_s);
    struct TKept
    {
        QString Path;
        QDateTime When;
        // The counter among copies of the same second; 0 when the name has none.
        int Number;
    };
    QList<TKept> kept;
    for (const QString &name : info.dir().entryList(
             { info.completeBaseName() + u"_vor_Wiederherstellung_*"_s + suffix }, QDir::Files)) {
        const auto m = when.match(name);
        // The file filter also lets through names with other text after the prefix. Without a time
        // stamp they are skipped here, and so are not deleted as old copies.
        if (m.hasMatch())
            kept.append({ info.dir().filePath(name),
                QDateTime::fromString(m.captured(1), u"ddMMyyyy_HHmmss"_s), m.captured(2).toInt() });
    }
    std::sort(kept.begin(), kept.end(), [](const TKept &a, const TKept &b) {
        // The stamp starts with the day, so names do not sort by time: the first of a month would
        // come before the 31st of the month before. Hence the parsed times are compared, and the
        // counter decides within one second, where the higher one is newer.
        return a.When != b.When ? a.When > b.When : a.Number > b.Number;
    });
    QStringList paths;
    for (const TKept &k : std::as_const(kept))
        paths << k.Path;
    return paths;
}

QString megabytes(qint64 bytes)
{
    // Counts in units of 1024 * 1024 bytes with one decimal and a German comma: 1572864 bytes give
    // "1,5 MB".
    return u"%1 MB"_s.arg(
        QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 1).replace(u'.', u','));
}

} // namespace

// Builds a free name in the database's own folder, as the later rename and hard link need the same
// file system. keptDatabases finds the copies by this pattern, so the two must change together.
QString KeptDatabaseName(const QString &database, const QDateTime &when)
{
    const QFileInfo info(database);
    const QString stem
        = u"%1_vor_Wiederherstellung_%2"_s.arg(info.completeBaseName(), when.toString(u"ddMMyyyy_HHmmss"_s));
    const QString suffix = info.suffix().isEmpty() ? QString() : u"."_s + info.suffix();
    QString name = info.dir().filePath(stem + suffix);
    // A second copy within the same second gets a counter: "data_vor_Wiederherstellung_<time>.fdb"
    // is followed by the same name with "_1" before the suffix.
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = info.dir().filePath(u"%1_%2%3"_s.arg(stem).arg(n).arg(suffix));
    return name;
}

bool DatabaseFileInUse(const QString &database)
{
    // The temporary lock is gone when the expression ends, so the answer holds for that moment
    // only; RestoreDatabase takes a lock of its own for the exchange. A missing file is not in
    // use, but one that cannot be opened counts as in use.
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
        // File names suffice here, because the removed copies lay in the same folder as the
        // database.
        for (const QString &path : result.Removed)
            names << QFileInfo(path).fileName();
        text += u" Ältere Kopien sind gelöscht, damit höchstens %1 bleiben: %2."_s.arg(KeptDatabaseCount)
                    .arg(names.join(u", "_s));
    }
    return text;
}

// Runs the whole restore and returns only once the new database is in place. Before the exchange,
// each failure is thrown and leaves the present database as it was. onPhase may be empty; an empty
// otherOrganisationQuestion counts as a refusal.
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
    // Opened just to find out whether it can be read, so that a lack of rights is reported by its
    // cause before the engine starts.
    if (QFile file(backupFile); !file.open(QIODevice::ReadOnly))
        throw Exception(u"Die Sicherungsdatei \"%1\" kann nicht gelesen werden: %2."_s.arg(
            native(backupFile), FileErrorText(file, errno)));
    // An early test that spares the user a long restore which could not be finished. It does not
    // replace the lock taken at the exchange.
    if (DatabaseFileInUse(target))
        throw Exception(inUseText(target));
    // Read now, because after the exchange the database under this name is already the restored
    // one.
    const std::optional<TDatabaseOwner> owner = currentOwner(database);

    // Restored beside the database, so that the last step is an exchange of names in one folder.
    const QString restored = target + u".wiederherstellung"_s;
    TFbConnectParams restoredParams = database;
    restoredParams.DatabaseName = restored;
    // Clears away what an earlier restore that was cut off may have left under this name.
    QFile::remove(restored);
    bool done = false;
    // Removes the side file on every exit by exception. It stands before the restore, so that a
    // half written file is covered too.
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
    // The file holds the master password's hash, so only its owner may read and write it. The
    // renames keep these rights, which thus become those of the database.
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
        // A branch is compared only within the same organisation, and only if the present database
        // knows its FilialOID. The two flags are therefore never both true.
        const bool otherBranch = !otherOrganisation && !owner->FilialOID.isEmpty()
            && checked.Owner.FilialOID != owner->FilialOID;
        if ((otherOrganisation || otherBranch)
            && !(otherOrganisationQuestion && otherOrganisationQuestion(checked.Owner, *owner))) {
            // Two exception types carry the same kind of text, so a caller can tell a foreign
            // organisation from a foreign branch.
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
        // Works on the side file, so a failed upgrade costs nothing but that file. It has to come
        // before the states are carried over: an older backup may lack the column
        // ORGANISATION_VERLAUF that these are written to.
        UpgradeSchemaDatabase(restoredParams, &result.Cleared);
        if (owner)
            carryOverStates(restoredParams, result.Owner, *owner);
    } catch (const Exception &e) {
        throw Exception(u"Die wiederhergestellte Datenbank konnte nicht ergänzt werden: %1"_s.arg(
            GermanDatabaseFailure(e)));
    }

    // The lock keeps an engine from opening the database between the check and the exchange.
    phase(u"Die Datenbank wird ersetzt ..."_s);
    {
        // Stays empty without a database, as there is no file to lock. The enclosing block ends
        // the lock right after the exchange; until then it belongs to the opened file, whatever
        // name that file gets.
        std::optional<TDatabaseFileLock> lock;
        if (QFileInfo::exists(target))
            lock.emplace(target);
        // Asked again because a program may have opened the database during the restore.
        if (lock && !lock->Held())
            throw Exception(inUseText(target));
        result.Kept = exchange(restored, target, KeptDatabaseName(target, QDateTime::currentDateTime()));
    }
    // From here on the side name is either gone or, when the last rename failed, holds the
    // previous database, which cleanUp must not delete.
    done = true;
    if (result.Kept.isEmpty())
        return result;
    result.KeptSize = QFileInfo(result.Kept).size();
    const QStringList kept = keptDatabases(target);
    // The list starts with the newest, so the first KeptDatabaseCount entries stay: with a count
    // of 3 and five copies, those at 3 and 4 go. A copy that cannot be deleted is not an error; it
    // is just not reported.
    for (qsizetype i = KeptDatabaseCount; i < kept.size(); ++i)
        if (QFile::remove(kept.at(i)))
            result.Removed << kept.at(i);
    return result;
}

// Gives a phrase to fit into a sentence: dative "zur Filiale "X"", otherwise "die Filiale "X"",
// and without a name "zu einer" or "eine" with "ohne Namen". The articles are feminine, so kind
// must be a feminine noun.
QString NamedOwner(const QString &kind, const QString &name, bool dative)
{
    if (name.isEmpty())
        return u"%1 %2 ohne Namen"_s.arg(dative ? u"zu einer"_s : u"eine"_s, kind);
    return u"%1 %2 \"%3\""_s.arg(dative ? u"zur"_s : u"die"_s, kind, name);
}

QString OwnerKind(const TDatabaseOwner &owner)
{
    return owner.Filiale ? u"Filiale"_s : u"Zentrale"_s;
}

QString OtherPartOfOrganisation(const TDatabaseOwner &backup)
{
    return backup.Filiale ? u"zu einer anderen Filiale"_s : u"zur Zentrale"_s;
}

QString OtherOwnerText(
    const QString &backupFile, const TDatabaseOwner &backup, const TDatabaseOwner &database)
{
    // Within one organisation the HauptOID is the same on both sides, so the FilialOID is shown to
    // tell them apart; between organisations it is the HauptOID.
    if (backup.HauptOID == database.HauptOID)
        return u"Das Backup \"%1\" gehört %2 der Organisation: %3 (%4), diese Installation ist %5 (%6)."_s
            .arg(native(backupFile), OtherPartOfOrganisation(backup),
                NamedOwner(OwnerKind(backup), backup.Fahrschule, true), backup.FilialOID,
                NamedOwner(OwnerKind(database), database.Fahrschule, false), database.FilialOID);
    return u"Das Backup \"%1\" gehört zu einer anderen Organisation: %2 (%3), diese "
           "Installation %4 (%5)."_s.arg(native(backupFile),
               NamedOwner(u"Fahrschule"_s, backup.Fahrschule, true), backup.HauptOID,
               NamedOwner(u"Fahrschule"_s, database.Fahrschule, true), database.HauptOID);
}

QString RestoredOwnerText(const TRestoreResult &result)
{
    // Empty if no owner was known before or if organisation and branch are unchanged, as the
    // installation then kept its identity.
    if (!result.Replaced
        || (result.Replaced->HauptOID == result.Owner.HauptOID
            && result.Replaced->FilialOID == result.Owner.FilialOID))
        return {};
    return u"Die Installation ist jetzt %1 (Filial-Kennung %2, Organisation %3) des Backups; "
           "bisher war sie %4 (%5, Organisation %6)."_s.arg(
               NamedOwner(OwnerKind(result.Owner), result.Owner.Fahrschule, false), result.Owner.FilialOID,
               result.Owner.HauptOID,
               NamedOwner(OwnerKind(*result.Replaced), result.Replaced->Fahrschule, false),
               result.Replaced->FilialOID, result.Replaced->HauptOID);
}

QString RestoredMasterPasswortText(const TRestoreResult &result)
{
    // A changed password matters only within the same organisation, and only if the replaced
    // database had one at all.
    if (!result.Replaced || result.Replaced->HauptOID != result.Owner.HauptOID
        || result.Replaced->MasterPasswortHash.isEmpty()
        || result.Replaced->MasterPasswortHash == result.Owner.MasterPasswortHash)
        return {};
    const TDatabaseOwner &before = *result.Replaced;
    const TDatabaseOwner &now = result.Owner;
    // a later state than the database had is no step back
    const bool known = TOrganisationVerlauf::FromText(before.OrganisationVerlauf)
                           .StandOf(TOrganisationKeys::MarkOf(now.HauptOID, now.MasterPasswortHash))
                           .has_value();
    // Example with Stand 3 before: a backup with Stand 5 and an unknown mark is newer and gives no
    // warning. Stand 2 warns, and so does Stand 5 if its mark is already in the old history, since
    // that password had been left behind.
    if (now.OrganisationStand > before.OrganisationStand && !known)
        return {};
    const QString changed
        = u"Das Master-Passwort der Organisation ist jetzt wieder das des Backups (Stand %1), "
          "nicht mehr das bisherige (Stand %2)"_s.arg(now.OrganisationStand)
              .arg(before.OrganisationStand);
    // A branch only has to take over the Zentrale's current file again, whereas a Zentrale has to
    // set a new password and hand it to its branches.
    if (now.Filiale)
        return changed
            + u": Diese Filiale liest die Dateien der Zentrale und der anderen Filialen erst wieder, wenn "
              u"sie "
              "die aktuelle Organisationsdatei der Zentrale noch einmal übernommen hat (\"lenzora-setup "
              "--organisation DATEI\")."_s;
    return changed
        + u": Die Filialen, die die Organisationsdatei des bisherigen übernommen haben, und diese "
          "Zentrale lesen die Dateien der anderen nicht mehr, und der Master-Administrator meldet sich mit "
          "dem Master-Passwort des Backups an.\nBitte ändern Sie das Master-Passwort jetzt noch einmal "
          "(\"Master-Passwort ändern...\" oder \"lenzora-setup --master-passwort\"), speichern Sie die "
          "Organisation danach neu (\"lenzora-setup --organisation-speichern DATEI\") und geben Sie die "
          "Datei jeder Filiale; mit dem neuen Anmelde-Hash (\"lenzora-setup --dbe-anmeldung\") trägt der "
          "Betreiber des DBE-Servers die Fahrschule neu ein."_s;
}

QString ClearedNamesText(const QStringList &cleared)
{
    QStringList names;
    QStringList twice;
    QStringList rates;
    // Sorts the upgrade's lines by their wording, so these phrases must stay the same as those the
    // lines are written with. A line with neither phrase counts as a cleared reference, and one
    // with both as a duplicate.
    for (const QString &line : cleared)
        (line.contains(u": doppelt zu "_s)                  ? twice
                : line.contains(u": Mehrwertsteuersatz "_s) ? rates
                                                            : names)
            << line;
    QStringList text;
    if (!names.isEmpty())
        text << u"Verweise auf Einträge, die es nicht gibt, wurden geleert (%1):\n  %2"_s.arg(names.size())
                    .arg(names.join(u"\n  "_s));
    if (!twice.isEmpty())
        text << u"Doppelt gespeicherte Einträge wurden zusammengeführt; es bleibt der mit der kleinsten "
                "OID (%1):\n  %2"_s.arg(twice.size())
                    .arg(twice.join(u"\n  "_s));
    if (!rates.isEmpty())
        text << u"Einträge mit einem Mehrwertsteuersatz außerhalb von 0 bis 100 % blieben unverändert; "
                "bitte korrigieren Sie den Satz (%1):\n  %2"_s.arg(rates.size())
                    .arg(rates.join(u"\n  "_s));
    return text.join(u'\n');
}

QStringList DatabaseFileHolders(const QString &database)
{
    const QFileInfo file(database);
    if (!file.exists())
        return {};
    // The links below /proc show resolved paths, so the database's path has to be resolved as well
    // before the two are compared.
    const QString target = file.canonicalFilePath();
    QStringList holders;
    const QDir proc(u"/proc"_s);
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        // Skips entries that are no process, and this program itself, which the user need not be
        // told to close.
        if (!number || id == QCoreApplication::applicationPid())
            continue;
        const QDir fds(proc.filePath(pid + u"/fd"_s));
        // The folder of another user's process is normally unreadable and then lists nothing. An
        // empty result therefore does not prove that the file is free; the lock decides that.
        const QStringList entries = fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        const bool holds = std::any_of(entries.cbegin(), entries.cend(),
            [&](const QString &fd) { return QFileInfo(fds.filePath(fd)).symLinkTarget() == target; });
        if (!holds)
            continue;
        QFile comm(proc.filePath(pid + u"/comm"_s));
        // The process may have ended meanwhile or its name be unreadable; the entry then shows "?"
        // with the process number.
        const QString name
            = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
        holders << u"Programm %1 (Prozess %2)"_s.arg(name.isEmpty() ? u"?"_s : name, pid);
    }
    return holders;
}

void RemoveRestoreLeftover(const QString &database)
{
    const QString leftover = database + u".wiederherstellung"_s;
    // A side file in use may belong to a restore that is still running, so only one that nobody
    // holds is removed. The name must be the one RestoreDatabase uses.
    if (!QFileInfo::exists(leftover) || DatabaseFileInUse(leftover))
        return;
    if (QFile::remove(leftover))
        Log(u"Restore: the leftover %1 of a restore that was cut off is removed"_s.arg(leftover));
}

QString ServerRestoreText(const QString &databaseName)
{
    // RestoreDatabase needs the database as a local file to lock and rename, so for one on a
    // server the text describes the steps by hand.
    return u"Die Datenbank liegt auf dem Datenbankserver (\"%1\"); ein Backup stellt dort der Server "
           "wieder her, nicht dieses Programm.\r\n\r\n"
           "Beenden Sie Lenzora an allen Arbeitsplätzen. Stellen Sie das Backup auf dem Rechner des "
           "Servers mit dem Firebird-Werkzeug gbak als neue Datenbankdatei her (gbak -c BACKUPDATEI "
           "NEUE_DATEI.fdb), geben Sie sie dem Benutzer \"firebird\" und setzen Sie sie an die Stelle der "
           "bisherigen Datei, die Sie unter einem anderen Namen aufbewahren."_s.arg(databaseName);
}

QString GermanDatabaseFailure(const Exception &e)
{
    // what broke; the caller says what it left
    if (const auto *lost = dynamic_cast<const EDatabaseConnectionLost *>(&e))
        return lost->Cause();
    const QString message = e.Message();
    // the engine's own words come after this prefix of the database layer
    if (!message.contains(u"Datenbankfehler"_s) && !message.contains(u"error"_s, Qt::CaseInsensitive))
        return message;
    // The original wording goes to the log, because the text returned below no longer contains it.
    LogError(u"Database failure: %1"_s.arg(message));
    // The first matching pattern wins, so the order counts: an "I/O error" that also says "No
    // space left on device" is reported as a full disk, not as a question of access rights.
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
    // For an engine message that no pattern knows, the user gets a general sentence and the log
    // keeps the details.
    return u"Die Datenbank hat einen Schritt mit einem Fehler abgelehnt."_s;
}
