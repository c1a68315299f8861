// The backup manager: real backups of a real embedded database, restored with gbak.
#include "BackupTestSupport.h"
#include "QuestionDefaults.h"
#include "TcpProxy.h"

#include "Gui/Backup/u_BackupManager.h"
#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Types 0 to 3 have codes of their own; numbers outside that range, here 4 and -1, fall back to
// BE, the code of type 0.
TEST(BackupNames, TypeCodes)
{
    const struct
    {
        int type;
        const char *code;
    } cases[] = { { 0, "BE" }, { 1, "BT" }, { 2, "BW" }, { 3, "BM" }, { 4, "BE" }, { -1, "BE" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(BackupTypeCode(c.type), QString::fromLatin1(c.code));
    }
}

// The order follows the date, not the text: 31122020 is the greater string but the older day, so
// it comes last. Within a day the number counts as a number, so _10 stands before _2, and the name
// without a number is the oldest.
TEST(BackupNames, NewestFirstAndNumberedAfterTheirDay)
{
    QTemporaryDir dir;
    for (const auto *name : { "BE_31122020.fdk", "BE_01012021.fdk", "BE_01012021_1.fdk", "BE_01012021_10.fdk",
             "BE_01012021_2.fdk", "BT_05052025.fdk", "BE_02012021.fdk.part", "notes.txt" }) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Type 0 lists BE files alone. The unfinished .part file would be the newest of them if it
    // counted, and it is left out like the BT file and the notes.
    EXPECT_EQ(ListBackupFiles(dir.path(), 0),
        QStringList({ u"BE_01012021_10.fdk"_s, u"BE_01012021_2.fdk"_s, u"BE_01012021_1.fdk"_s,
            u"BE_01012021.fdk"_s, u"BE_31122020.fdk"_s }));
    EXPECT_EQ(ListBackupFiles(dir.path(), 1), QStringList({ u"BT_05052025.fdk"_s }));
    // A negative result puts the first name ahead, as the newer one. The folder in front of it has
    // no influence, so a full path may be compared with a bare name.
    EXPECT_LT(CompareBackupFiles(u"/x/BE_01012021_1.fdk"_s, u"BE_01012021.fdk"_s), 0);
    EXPECT_GT(CompareBackupFiles(u"BE_31122020.fdk"_s, u"BE_01012021.fdk"_s), 0);
    EXPECT_EQ(CompareBackupFiles(u"BE_01012021.fdk"_s, u"BE_01012021.fdk"_s), 0);
}

// The host part, with its port if there is one, goes in front of service_mgr, and the rest is the
// path as the server sees it. A drive letter is no host: C:\Daten\Daten.fdb stays local, while
// server:C:\Daten.fdb is split at its first colon only. Colons inside the brackets of an IPv6
// address do not split either.
TEST(BackupNames, ServiceTargets)
{
    const struct
    {
        const char *name, *manager, *database;
        bool remote;
    } cases[] = {
        { "/var/lib/Daten.fdb", "service_mgr", "/var/lib/Daten.fdb", false },
        { "C:\\Daten\\Daten.fdb", "service_mgr", "C:\\Daten\\Daten.fdb", false },
        { "server:/srv/Daten.fdb", "server:service_mgr", "/srv/Daten.fdb", true },
        { "127.0.0.1/3051:/srv/Daten.fdb", "127.0.0.1/3051:service_mgr", "/srv/Daten.fdb", true },
        { "server:C:\\Daten.fdb", "server:service_mgr", "C:\\Daten.fdb", true },
        { "[::1]:/srv/Daten.fdb", "[::1]:service_mgr", "/srv/Daten.fdb", true },
        { "[fd00::5]/3051:/srv/Daten.fdb", "[fd00::5]/3051:service_mgr", "/srv/Daten.fdb", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = FbServiceTarget(QString::fromLatin1(c.name));
        EXPECT_EQ(t.ServiceManager, QString::fromLatin1(c.manager));
        EXPECT_EQ(t.Database, QString::fromLatin1(c.database));
        EXPECT_EQ(t.Remote, c.remote);
    }
}

// Gives each test a manager on the fixture's database whose progress calls are recorded in
// FEvents. A test that needs to look at the folder during the backup replaces OnProgress and then
// records nothing here.
class BackupManagerRun : public BackupDatabaseFixture
{
protected:
    // One progress call: Kind 0 is the start, 1 a line of the service's report, 2 the successful
    // end. Index numbers the lines from 1.
    struct Event
    {
        int Kind, Index;
        QString Text;
    };

    TBackupManager Manager(const QString &database = {})
    {
        TBackupManager m(database.isEmpty() ? DatabaseName() : database, u"SYSDBA"_s, u"masterkey"_s);
        // The handler captures the fixture and not the local manager, so it stays valid when the
        // manager is returned; the fixture outlives it.
        m.OnProgress = [this](TBackupManager &, int kind, int index, const QString &text) {
            FEvents.push_back({ kind, index, text });
        };
        return m;
    }

    QString BackupFolder()
    {
        const QString folder = TempDir().filePath(u"Backup"_s);
        QDir().mkpath(folder);
        return folder;
    }

    // Returns a value, so it cannot use ASSERT, which needs a void function. A failed stat is
    // recorded as a failure and yields the zeroed struct.
    static struct stat Stat(const QString &path)
    {
        struct stat st
        {
        };
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st;
    }

    // Grows over all managers of a test; a test that runs several cases clears it before each.
    std::vector<Event> FEvents;
};

TEST_F(BackupManagerRun, BackupRestoresWithTheSameRows)
{
    FillTables(25);
    const QString file = QDir(BackupFolder()).filePath(u"BE_05032024.fdk"_s);
    auto manager = Manager();
    ASSERT_TRUE(manager.Backup(file, true));

    EXPECT_GT(QFileInfo(file).size(), 0);
    EXPECT_FALSE(QFile::exists(file + u".part"_s));
    // The least a backup reports is a start, one line and an end. The loop below leaves out the
    // first and last event: with five events it checks 1 to 3, whose Index must equal their
    // position.
    ASSERT_GE(FEvents.size(), 3u);
    EXPECT_EQ(FEvents.front().Kind, 0);
    EXPECT_EQ(FEvents.back().Kind, 2);
    for (std::size_t i = 1; i + 1 < FEvents.size(); ++i) {
        EXPECT_EQ(FEvents[i].Kind, 1);
        EXPECT_EQ(FEvents[i].Index, static_cast<int>(i));
    }
    EXPECT_TRUE(std::any_of(
        FEvents.begin(), FEvents.end(), [](const Event &e) { return e.Text.contains(u"MANDANT"_s); }));

    const QString restored = Restore(file);
    ASSERT_FALSE(restored.isEmpty());
    for (const QString &table : BackupTestTables) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(CountIn(restored, table), 25);
        // Compared with the source as well, so the backup must not have changed the rows it read.
        EXPECT_EQ(CountIn(restored, table), Count(table));
    }
}

// Under a umask that gives others read rights, every line of the service's report finds the
// backup's only file in the folder the owner's alone, the one file the engine writes into (the
// same inode from the first line to the finished backup).
TEST_F(BackupManagerRun, NoFileOfARunningBackupIsReadableByOthers)
{
    FillTables(25);
    // Under this umask a file created with the usual 0666 would end up as 0644. Finding 0600
    // therefore means the mode was set on purpose. The umask belongs to the whole process, hence
    // the guard that puts it back even when an ASSERT leaves the test early.
    const mode_t umaskBefore = ::umask(022);
    const auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });
    const QDir folder(BackupFolder());
    const QString file = folder.filePath(u"BE_05032024.fdk"_s);
    auto manager = Manager();
    int lines = 0;
    ino_t inode = 0;
    manager.OnProgress = [&](TBackupManager &, int kind, int, const QString &) {
        if (kind != 1)
            return;
        ++lines;
        // Hidden and system entries are listed too, so a second file under any name would break
        // the comparison.
        const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
        ASSERT_EQ(names, QStringList { u"BE_05032024.fdk.part"_s });
        const struct stat st = Stat(folder.filePath(names.front()));
        // The mask drops the file type and keeps the permission bits: a regular file's 0100600
        // becomes 0600.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        if (inode == 0)
            inode = st.st_ino;
        // A file deleted and made anew by the engine would show up as another inode, and its mode
        // would no longer be the one set beforehand.
        EXPECT_EQ(st.st_ino, inode);
    };
    ASSERT_TRUE(manager.Backup(file, true));
    // Without this the checks in the handler could pass by never having run.
    EXPECT_GT(lines, 10);
    const struct stat st = Stat(file);
    EXPECT_GT(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Holds because the finished file is the .part file under its new name; a copy would have an
    // inode of its own.
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_FALSE(Restore(file).isEmpty());
}

// Names that cannot be used are told in a message window and by the result false, not by an
// exception, and before the start event. Failures of the backup itself are raised, as the next
// test shows.
TEST_F(BackupManagerRun, InvalidNamesAreReportedWithoutABackup)
{
    const struct
    {
        const char *name;
        QString file;
        QString message;
    } cases[] = {
        { "empty name", QString(), u"Kein gültiger Backup-Dateiname!"_s },
        { "folder only", BackupFolder() + u"/"_s, u"Kein gültiger Backup-Dateiname!"_s },
        { "missing folder", TempDir().filePath(u"fehlt/BE_05032024.fdk"_s),
            u"Kein existierendes Backup-Verzeichnis!"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that exactly one message is counted per call.
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        auto manager = Manager();
        FEvents.clear();
        EXPECT_FALSE(manager.Backup(c.file, true));
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(messages.Requests().front().Text, c.message);
        EXPECT_TRUE(FEvents.empty());
    }
}

// Both cases fail in the database and not in the file name: one file does not exist, the other
// holds 8192 bytes that are no database. Neither the target nor its .part file may remain, or a
// later listing or backup would meet a useless file.
TEST_F(BackupManagerRun, FailuresRaiseAndLeaveNoFile)
{
    const QString folder = BackupFolder();
    const struct
    {
        const char *name;
        QString database, password;
    } cases[] = {
        { "missing database", TempDir().filePath(u"fehlt.fdb"_s), u"masterkey"_s },
        { "not a database", TempDir().filePath(u"kaputt.fdb"_s), u"masterkey"_s },
    };
    {
        // The block closes the file, so its bytes are on disk before the first backup runs.
        QFile f(TempDir().filePath(u"kaputt.fdb"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QDir(folder).filePath(u"BE_06032024.fdk"_s);
        auto manager = Manager(c.database);
        FEvents.clear();
        try {
            manager.Backup(file, true);
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(u"Die Datensicherung ist fehlgeschlagen"_s))
                << e.Message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_FALSE(QFile::exists(file + u".part"_s));
        // The start may have been reported before the failure; the end, kind 2, must not be.
        EXPECT_TRUE(std::none_of(FEvents.begin(), FEvents.end(), [](const Event &e) { return e.Kind == 2; }));
    }
}

// Killed backups leave their unfinished files; the next backup removes those last written
// before it began, of any day and type, and leaves one still being written and other files.
TEST_F(BackupManagerRun, TheNextBackupRemovesLeftoverPartsOfKilledBackups)
{
    const QDir folder(BackupFolder());
    // Taken before the backup begins, so the times below lie clearly on either side of its start:
    // an hour and forty days before it, and two minutes after it. The last stands for a file that
    // is still growing.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct
    {
        const char *name;
        QDateTime written;
        bool stays;
    } files[] = {
        { "BE_01032024.fdk.part", now.addSecs(-3600), false },
        { "BT_02032024_1.fdk.part", now.addDays(-40), false },
        { "BE_07032024.fdk.part", now.addSecs(120), true }, // another workstation's, running
        { "Notizen.part", now.addDays(-2), true },
    };
    for (const auto &f : files) {
        QFile file(folder.filePath(QString::fromLatin1(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("halb");
        file.flush(); // before the time is set: a later write would set it again
        ASSERT_TRUE(file.setFileTime(f.written, QFileDevice::FileModificationTime));
    }
    auto manager = Manager();
    // A BE backup that also clears the BT leftover. The old Notizen.part shows that age and the
    // ending .part are not enough: the name has to be a backup's.
    ASSERT_TRUE(manager.Backup(folder.filePath(u"BE_05032024.fdk"_s), true));
    for (const auto &f : files)
        EXPECT_EQ(folder.exists(QString::fromLatin1(f.name)), f.stays) << f.name;
    EXPECT_TRUE(folder.exists(u"BE_05032024.fdk"_s));
}

// An existing target raises an exception even though its folder and name are valid. Reading the
// content back afterwards proves more than the file's existence, since opening it for writing
// would already have emptied it.
TEST_F(BackupManagerRun, AnExistingFileIsNeverOverwritten)
{
    const QString file = QDir(BackupFolder()).filePath(u"BE_05032024.fdk"_s);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    auto manager = Manager();
    try {
        manager.Backup(file, true);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Eine Backupdatei mit diesem Namen existiert bereits!"_s);
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("alt"));
}

} // namespace

namespace {

// A database on a Firebird server on 127.0.0.1 (scripts/ci-firebird-server.sh starts one and
// names it in LENZORA_TEST_FB_SERVER and LENZORA_TEST_FB_SERVER_DATA); its own user and
// password come from ISC_USER and ISC_PASSWORD.
TEST(BackupFirebirdServer, TheServerWritesABackupThatRestoresWithTheSameRows)
{
    const QString server = qEnvironmentVariable("LENZORA_TEST_FB_SERVER");
    const QString folder = qEnvironmentVariable("LENZORA_TEST_FB_SERVER_DATA");
    if (server.isEmpty() || folder.isEmpty())
        GTEST_SKIP() << "no Firebird server was started: run the tests through scripts/ci-firebird-server.sh";
    // A fresh id in every file name keeps runs that share the server's folder apart, and keeps the
    // backup from meeting an existing file.
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    const QString path = QDir(folder).filePath(id + u".fdb"_s);
    const QString backup = QDir(folder).filePath(u"BE_05032024_"_s + id + u".fdk"_s);
    const QString restored = QDir(folder).filePath(id + u"-restored.fdb"_s);
    // Set up before the files exist, so it also cleans up after an ASSERT that fails halfway;
    // removing a file that is not there does no harm.
    const auto cleanup = qScopeGuard([&] {
        for (const QString &f : { path, backup, restored })
            QFile::remove(f);
    });
    ASSERT_TRUE(QFile::copy(TemplateDatabase(), path));
    // Mode 0660: the server runs as another user and reaches the database through the group,
    // whatever mode the copied template brought along.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    const TFbConnectParams params { server + u':' + path, {}, {} };
    {
        TFbDatabase db;
        db.Connect(params);
        TFbTransaction tr(db);
        TFbQuery q(db, tr);
        q.SetSQLText(u"insert into MANDANT (OID, NAME) values (:OID, :NAME)"_s);
        for (int i = 0; i < 7; ++i) {
            // Three letters and 13 digits make a 16-character key, such as SRV0000000000003 for i
            // = 3. The prefix lets the count at the end pick out these rows.
            q.ParamAsString(u"OID"_s, u"SRV%1"_s.arg(i, 13, 10, QChar(u'0')));
            q.ParamAsString(u"NAME"_s, u"Fahrschule Ölmühle %1"_s.arg(i));
            q.ExecSQL();
        }
        // The backup reads through a connection of its own and sees committed rows only. The block
        // then closes this connection before the backup starts.
        tr.Commit();
    }

    // The server writes through the folder's group into the file made for it: no one else
    // reads it, while it is written or after, and it stays this user's.
    const auto othersMayRead = [](const QString &path) {
        // A file that cannot be examined counts as readable, so a missing .part file fails the
        // check and does not pass unnoticed. The mask 0007 covers reading, writing and executing
        // by others.
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) != 0 || (st.st_mode & 0007) != 0;
    };
    const mode_t umaskBefore = ::umask(022);
    const auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });
    {
        TBackupManager manager(params.DatabaseName, params.UserName, params.Password);
        int lines = 0;
        manager.OnProgress = [&](TBackupManager &, int kind, int, const QString &) {
            if (kind != 1)
                return;
            ++lines;
            EXPECT_FALSE(othersMayRead(backup + u".part"_s));
        };
        ASSERT_TRUE(manager.Backup(backup, true));
        EXPECT_GT(QFileInfo(backup).size(), 0);
        EXPECT_GT(lines, 10);
        // A file made by the server would belong to the server's user. Together with the mode this
        // shows that it wrote into the file prepared for it.
        EXPECT_EQ(QFileInfo(backup).ownerId(), ::getuid());
        EXPECT_FALSE(othersMayRead(backup));
    }

    // A folder open to all, whose group the server does not share: the server may not write
    // into the file made for it, and is never let make a file of its own there, which would
    // carry its mode. The backup is refused, says what to change and leaves no file.
    const QString offen = QDir(folder).filePath(id + u"-offen"_s);
    const auto removeOffen = qScopeGuard([&] { QDir(offen).removeRecursively(); });
    // this user's own group, not the server's, and no group inherited from the folder above
    ASSERT_TRUE(QDir().mkdir(offen));
    // The uid -1 leaves the owner as it is and changes the group alone.
    ASSERT_EQ(::chown(QFile::encodeName(offen).constData(), static_cast<uid_t>(-1), ::getgid()), 0);
    // Done by chmod because mkdir is subject to the umask set above, which would turn 0777 into
    // 0755 and close the folder to the server for another reason.
    ASSERT_EQ(::chmod(QFile::encodeName(offen).constData(), 0777), 0);
    {
        TBackupManager manager(params.DatabaseName, params.UserName, params.Password);
        try {
            manager.Backup(QDir(offen).filePath(u"BE_05032024.fdk"_s), true);
            ADD_FAILURE() << "the backup into a folder the server cannot share was made";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(u"Modus 0770"_s)) << e.Message().toStdString();
        }
        // Hidden files count as well: not even the empty file prepared for the server may stay
        // behind.
        EXPECT_EQ(QDir(offen).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    }

    // restored by the server's own service, which reads the file where it wrote it
    QProcess gbak;
    // Puts gbak's error output into what readAll returns, so that a failed restore explains
    // itself.
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.start(u"gbak"_s, { u"-se"_s, server + u":service_mgr"_s, u"-c"_s, backup, restored });
    // False as well when gbak could not be started, for instance because it is not on the path.
    ASSERT_TRUE(gbak.waitForFinished(120000));
    ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAll().toStdString();
    TFbDatabase db;
    db.Connect({ server + u':' + restored, {}, {} });
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(u"select count(*) from MANDANT where OID starting with 'SRV'"_s);
    q.Open();
    EXPECT_EQ(q.FieldAsInteger(0), 7);
}

// A backup whose server falls silent after a few answers waits off the window's thread: the
// window's timer ticks all the while, and the backup ends with the German message within the
// bound of silence, leaving no file.
TEST(BackupFirebirdServer, TheWindowsTimerTicksWhileABackupWaitsForASilentServer)
{
    const QString server = qEnvironmentVariable("LENZORA_TEST_FB_SERVER");
    const QString folder = qEnvironmentVariable("LENZORA_TEST_FB_SERVER_DATA");
    if (server.isEmpty() || folder.isEmpty())
        GTEST_SKIP() << "no Firebird server was started: run the tests through scripts/ci-firebird-server.sh";
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    const QString path = QDir(folder).filePath(id + u".fdb"_s);
    const QString backup = QDir(folder).filePath(u"BE_05032024_"_s + id + u".fdk"_s);
    const auto cleanup = qScopeGuard([&] {
        // The .part file is listed too, since this backup is meant to fail and might leave it.
        for (const QString &f : { path, backup, backup + u".part"_s })
            QFile::remove(f);
    });
    ASSERT_TRUE(QFile::copy(TemplateDatabase(), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    TTcpProxy proxy(static_cast<std::uint16_t>(server.section(u'/', 1).toUInt()));
    // Letting some answers through first makes the silence begin in a conversation under way and
    // not at the connect.
    proxy.FreezeAfterAnswers(6);

    QLineEdit window;
    window.show();
    window.activateWindow();
    int ticks = 0;
    QTimer clock;
    // The timer fires on this thread only when events are handled here. Backup is called on the
    // same thread, so ticks can grow during the call only if it keeps the event loop going while
    // it waits. Three seconds at 50 ms would give about 60.
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(50);
    // The address names the proxy's port in place of the server's. The last argument is the bound
    // of silence in seconds, the same 3 that the message below has to name.
    TBackupManager manager(u"127.0.0.1/%1:%2"_s.arg(proxy.Port()).arg(path), {}, {}, 3);
    QElapsedTimer took;
    took.start();
    QString message;
    try {
        manager.Backup(backup, true);
    } catch (const Exception &e) {
        // If nothing is thrown, the message stays empty and the check of its beginning fails, so
        // no separate failure is needed here.
        message = e.Message();
    }
    clock.stop();
    EXPECT_TRUE(message.startsWith(
        u"Die Datensicherung ist fehlgeschlagen: Der Datenbankserver hat 3 Sekunden lang nicht geantwortet"_s))
        << message.toStdString();
    // Far above the three seconds, to leave room for the answers before the silence, the ending of
    // the backup and a slow machine, yet low enough to catch a wait without end.
    EXPECT_LT(took.elapsed(), 35000);
    // the backup waited about 3 s, a tick every 50 ms; a loaded machine skips many
    EXPECT_GE(ticks, 10);
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_FALSE(QFileInfo::exists(backup + u".part"_s));
}

} // namespace
