#include "ConnectTestSupport.h"
#include "DatabaseFixture.h"

#include "Core/u_Options.h"
#include "Core/u_SingleInstance.h"
#include "DataModules/dm_DataBase.h"
#include "Database/u_Schema.h"
#include "Gui/u_ProgramStart.h"
#include "Platform/System/NamedMutex.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <csignal>
#include <future>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class ProgramStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QFile::setPermissions(
            runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("USER", ("lenzora-test-" + QByteArray::number(QCoreApplication::applicationPid())));
    }
    QTemporaryDir runtime;

    /// The environment of the real programs: offscreen, on a data folder of their own.
    QProcessEnvironment ProgramEnvironment(const QString &dataHome) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_s, dataHome);
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // The engine's shared lock files of its own: a program killed inside the engine leaves
        // its mutexes held there, not in those of every other embedded user on the machine.
        const QString engineLocks = runtime.path() + u"/firebird"_s;
        QDir().mkpath(engineLocks);
        env.insert(u"FIREBIRD_LOCK"_s, engineLocks);
        env.remove(u"USER"_s); // the hand-over needs no user name
        return env;
    }
    QString LockFile() const { return runtime.path() + u"/Lenzora_Main.lock"_s; }
    /// Runs the set-up on the data folder of env: a new folder and database.
    static void RunSetup(const QProcessEnvironment &env)
    {
        QProcess setup;
        setup.setProcessEnvironment(env);
        setup.start(QStringLiteral(LENZORA_BINARY_DIR) + u"/lenzora-setup"_s);
        ASSERT_TRUE(setup.waitForFinished(60000));
        ASSERT_EQ(setup.exitCode(), 0) << setup.readAll().toStdString();
    }
    /// Starts the program and waits until it holds its lock.
    void StartProgram(QProcess &program, const QProcessEnvironment &env) const
    {
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(LENZORA_BINARY_DIR) + u"/lenzora"_s);
        ASSERT_TRUE(program.waitForStarted());
        // a loaded machine may take many seconds to start it
        for (QDeadlineTimer started(60000); !QFile::exists(LockFile()) && !started.hasExpired();)
            QThread::msleep(25);
        ASSERT_TRUE(QFile::exists(LockFile()));
    }
};

TEST_F(ProgramStart, SwitchesIgnoreCaseAndNeedADash)
{
    const QStringList args { u"lenzora"_s, u"-LV"_s, u"/mdb"_s, u"l"_s };
    EXPECT_TRUE(HasSwitch(args, u"lv"_s));
    EXPECT_FALSE(HasSwitch(args, u"l"_s));
    EXPECT_FALSE(HasMdbSwitch(args));
    EXPECT_TRUE(HasMdbSwitch({ u"lenzora"_s, u"-Mdb"_s }));
    EXPECT_FALSE(HasSwitch({ u"-l"_s }, u"l"_s)); // the program's own name is no switch
}

TEST_F(ProgramStart, CompanionProgramsBlockTheStart)
{
    const QStringList plain { u"lenzora"_s };
    const QStringList mdb { u"lenzora"_s, u"-mdb"_s };
    EXPECT_FALSE(CompanionProgramBlocks(plain));
    const struct
    {
        const char *mutex;
        bool blocksPlain, blocksWithMdb;
    } cases[] = {
        { "Lenzora_Berichtmanager", true, false },
        { "Lenzora_Administrator", true, true },
        { "Lenzora_Datensicherung", true, true },
        { "Lenzora_ProgrammUpdater", true, true },
        { "Lenzora_DatenbankUpdater", true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mutex);
        TNamedMutex held(QString::fromLatin1(c.mutex));
        ASSERT_TRUE(held.Held());
        EXPECT_EQ(CompanionProgramBlocks(plain), c.blocksPlain);
        EXPECT_EQ(CompanionProgramBlocks(mdb), c.blocksWithMdb);
    }
    EXPECT_FALSE(CompanionProgramBlocks(plain)); // released again
}

TEST_F(ProgramStart, ACompanionLockLeftByADeadProcessBlocksNothing)
{
    const QString name = u"Lenzora_Administrator"_s;
    // a companion that died holding its mutex: its lock file stays behind
    const pid_t child = ::fork();
    if (child == 0) {
        TNamedMutex held(name);
        ::_exit(held.Held() ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(TNamedMutex::LockFileName(name)));

    EXPECT_FALSE(TNamedMutex::Exists(name));
    EXPECT_FALSE(CompanionProgramBlocks({ u"lenzora"_s }));
}

TEST_F(ProgramStart, NamedMutexIsHeldOnlyOnce)
{
    TNamedMutex first(u"Lenzora_Main"_s);
    EXPECT_TRUE(first.Held());
    EXPECT_TRUE(TNamedMutex::Exists(u"Lenzora_Main"_s));
    TNamedMutex second(u"Lenzora_Main"_s);
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(second.HeldElsewhere());
    EXPECT_TRUE(second.ErrorText().isEmpty());
    first.Release();
    EXPECT_FALSE(TNamedMutex::Exists(u"Lenzora_Main"_s));
}

TEST_F(ProgramStart, SecondStartBringsTheRunningWindowToTheFront)
{
    TInstanceServer server;
    ASSERT_TRUE(server.Listening());
    QWidget window;
    server.SetWindow(&window);
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    auto answered = std::async(std::launch::async, [] { return ActivateRunningInstance(); });
    for (int i = 0; i < 500 && answered.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;
         ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(answered.get());
    EXPECT_FALSE(window.isMinimized());
}

// A later start while the first still starts (it holds the lock, but listens only once its
// database is attached) waits for it instead of reporting it behind; with the lock given up it
// stops waiting.
TEST_F(ProgramStart, ASecondStartWaitsForAnInstanceThatIsStillStarting)
{
    std::atomic<bool> starting { true };
    auto answered = std::async(
        std::launch::async, [&] { return ActivateRunningInstance([&] { return starting.load(); }); });
    // longer than one try to connect and one wait for an answer
    for (QDeadlineTimer later(3000); !later.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_NE(answered.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    TInstanceServer server;
    ASSERT_TRUE(server.Listening());
    QWidget window;
    server.SetWindow(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    for (QDeadlineTimer bound(60000); !bound.hasExpired()
         && answered.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;)
        QCoreApplication::processEvents();
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(answered.get());

    starting = false;
    QFile::remove(InstanceServerName());
    EXPECT_FALSE(ActivateRunningInstance([&] { return starting.load(); }));
}

// Without a window that comes to the front the later start hears so, and says it.
TEST_F(ProgramStart, AWindowThatStaysBehindIsReported)
{
    TInstanceServer server;
    ASSERT_TRUE(server.Listening());
    auto answered = std::async(std::launch::async, [] { return ActivateRunningInstance(); });
    for (int i = 0; i < 500 && answered.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;
         ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_FALSE(answered.get());
}

TEST_F(ProgramStart, SocketLiesBesideTheLockWhateverTheUserVariable)
{
    const QString lock = TNamedMutex::LockFileName(u"Lenzora_Main"_s);
    EXPECT_EQ(QFileInfo(InstanceServerName()).absolutePath(), QFileInfo(lock).absolutePath());
    EXPECT_EQ(QFileInfo(lock).absolutePath(), QFileInfo(runtime.path()).canonicalFilePath());
    qunsetenv("USER");
    EXPECT_EQ(QFileInfo(InstanceServerName()).absolutePath(), QFileInfo(lock).absolutePath());
    TInstanceServer server;
    EXPECT_TRUE(server.Listening());
    EXPECT_TRUE(QFileInfo(InstanceServerName()).exists());
}

TEST_F(ProgramStart, StaleSocketIsReplacedButNoOtherFile)
{
    {
        TInstanceServer dead;
        ASSERT_TRUE(dead.Listening());
    }
    // a plain file in the socket's place is nothing a dead instance left
    QFile other(InstanceServerName());
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("keep");
    other.close();
    {
        TInstanceServer server;
        EXPECT_FALSE(server.Listening());
    }
    EXPECT_TRUE(QFile::exists(InstanceServerName()));
    QFile::remove(InstanceServerName());
}

TEST_F(ProgramStart, RuntimeFolderOfOthersIsNotUsed)
{
    QTemporaryDir temp;
    qputenv("TMPDIR", temp.path().toUtf8());
    const QString fallback = temp.path() + u"/lenzora-"_s + QString::number(::getuid());
    const struct
    {
        const char *name;
        QFileDevice::Permissions runtimeMode;
        bool fallbackIsFile;
        bool usable;
    } cases[] = {
        { "private runtime folder", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner,
            false, true },
        { "writable by all: own fallback", QFileDevice::Permissions(0x7777), false, true },
        { "writable by all, fallback blocked", QFileDevice::Permissions(0x7777), true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(fallback);
        QDir(fallback).removeRecursively();
        if (c.fallbackIsFile) {
            QFile blocker(fallback);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFile::setPermissions(runtime.path(), c.runtimeMode));
        TNamedMutex mutex(u"Lenzora_Main"_s);
        EXPECT_EQ(mutex.Held(), c.usable);
        EXPECT_FALSE(mutex.HeldElsewhere());
        if (c.usable) {
            EXPECT_TRUE(mutex.ErrorText().isEmpty());
            const bool own
                = c.runtimeMode == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            EXPECT_EQ(QFileInfo(TNamedMutex::LockFileName(u"Lenzora_Main"_s)).absolutePath(),
                own ? QFileInfo(runtime.path()).canonicalFilePath() : fallback);
        } else {
            EXPECT_TRUE(mutex.ErrorText().contains(fallback)) << mutex.ErrorText().toStdString();
            EXPECT_TRUE(InstanceServerName().isEmpty());
            EXPECT_TRUE(MainLockFailureMessage(mutex.ErrorText())
                            .startsWith(u"Lenzora kann nicht gestartet werden."_s));
        }
    }
    QFile::setPermissions(
        runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qunsetenv("TMPDIR");
}

TEST_F(ProgramStart, NoRunningInstanceAnswersNothing)
{
    EXPECT_FALSE(ActivateRunningInstance());
}

// The real programs: set-up creates folder and database, the program starts on them,
// and a second start hands over to the first and ends.
TEST_F(ProgramStart, SetupThenProgramThenSecondStart)
{
    QTemporaryDir data;
    const QProcessEnvironment env = ProgramEnvironment(data.path());
    const QString bin = QStringLiteral(LENZORA_BINARY_DIR);

    QProcess setup;
    setup.setProcessEnvironment(env);
    setup.start(bin + u"/lenzora-setup"_s);
    ASSERT_TRUE(setup.waitForFinished(60000));
    EXPECT_EQ(setup.exitCode(), 0) << setup.readAll().toStdString();
    EXPECT_TRUE(QFile::exists(data.path() + u"/Brevanto/Lenzora/1.0/Daten/Daten.fdb"_s));
    EXPECT_TRUE(QFileInfo(data.path() + u"/Brevanto/Lenzora/1.0/Backup"_s).isDir());

    QProcess first;
    StartProgram(first, env);
    if (HasFatalFailure())
        return;

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(bin + u"/lenzora"_s);
    // ends by itself once the first has taken over; a loaded machine may take its time
    EXPECT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

namespace {

// Whether the process catches SIGTERM (its handler is installed), from /proc.
bool catchesSigterm(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// Whether the process has loaded the window system's plugin (QApplication is being made).
bool windowSystemLoaded(qint64 pid)
{
    QFile maps(u"/proc/%1/maps"_s.arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libqoffscreen");
}

// Waits until the process has done its start and waits for the user: every thread of it sleeps
// and its processor time stands still for a second. A process that a loaded machine keeps
// waiting for a processor has a thread that is runnable, and is not taken for idle.
void waitUntilIdle(qint64 pid)
{
    const auto ticks = [pid] {
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return -1LL;
        // the fields after the command's closing parenthesis; utime and stime are 12 and 13
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        return fields.size() > 13 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1LL;
    };
    const auto asleep = [pid] {
        const QString tasks = u"/proc/%1/task"_s.arg(pid);
        const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &thread : threads) {
            QFile stat(tasks + u'/' + thread + u"/stat"_s);
            // the state is the first field after the command's closing parenthesis
            if (stat.open(QIODevice::ReadOnly) && !stat.readAll().split(')').last().trimmed().startsWith('S'))
                return false;
        }
        return !threads.isEmpty();
    };
    qint64 last = ticks();
    for (int still = 0, i = 0; still < 4 && i < 240; ++i) {
        QThread::msleep(250);
        const qint64 now = ticks();
        still = now - last <= 1 && asleep() ? still + 1 : 0;
        last = now;
    }
}

} // namespace

TEST_F(ProgramStart, TerminationSignalsEndTheProgramInOrder)
{
    QTemporaryDir data;
    const QProcessEnvironment env = ProgramEnvironment(data.path());
    ASSERT_NO_FATAL_FAILURE(RunSetup(env));
    const QString folder = data.path() + u"/Brevanto/Lenzora/1.0/"_s;
    const QString lock = LockFile();

    const struct
    {
        const char *name;
        int signal;
        bool windowUp; // the start is done; the window's state is among the settings to write
    } cases[] = {
        { "SIGTERM with the window up", SIGTERM, true },
        { "SIGINT with the window up", SIGINT, true },
        { "SIGHUP with the window up", SIGHUP, true },
        { "SIGTERM during the start", SIGTERM, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder + u"lenzora.ini"_s);
        QProcess program;
        StartProgram(program, env);
        if (HasFatalFailure())
            return;
        if (c.windowUp)
            waitUntilIdle(program.processId());
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), c.signal), 0);
        ASSERT_TRUE(program.waitForFinished(30000)) << "still running";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        if (c.windowUp) {
            EXPECT_TRUE(QFile::exists(folder + u"lenzora.ini"_s)) << "settings not written";
        }
        // The lock is given back after the data modules are gone, the database detached.
        EXPECT_FALSE(QFile::exists(lock));
    }
}

// The signal handlers are the first thing the program installs, before it opens the window
// system; from then on a signal at any moment of the start ends the program as closing
// does: exit code 0, the lock given back, and the settings file as the user left it (never
// replaced by settings that were not read yet).
TEST_F(ProgramStart, ASignalAtAnyMomentOfTheStartEndsTheProgramInOrder)
{
    QTemporaryDir data;
    const QProcessEnvironment env = ProgramEnvironment(data.path());
    ASSERT_NO_FATAL_FAILURE(RunSetup(env));
    const QString ini = data.path() + u"/Brevanto/Lenzora/1.0/lenzora.ini"_s;
    const int signals[] = { SIGTERM, SIGINT, SIGHUP };
    int run = 0;
    for (const int waitMs : { 0, 10, 40, 100, 200, 350, 600, 1000, 1600, 2500 }) {
        SCOPED_TRACE(waitMs);
        const int sig = signals[run++ % 3];
        {
            QFile settings(ini);
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
            settings.write("[Options.Fragen]\nAskBeforeFastTerminate=0\n");
        }
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(LENZORA_BINARY_DIR) + u"/lenzora"_s);
        ASSERT_TRUE(program.waitForStarted());
        const qint64 pid = program.processId();
        // Seen in the wrong order, the window system loaded while no handler is in place, is the
        // fault; a loaded machine may only let this poll see both at once, which proves nothing.
        bool windowFirst = false;
        for (QDeadlineTimer started(60000); !catchesSigterm(pid) && !started.hasExpired();) {
            windowFirst = windowFirst || (windowSystemLoaded(pid) && !catchesSigterm(pid));
            QThread::usleep(500);
        }
        ASSERT_TRUE(catchesSigterm(pid));
        EXPECT_FALSE(windowFirst) << "the handlers came after the window system";
        QThread::msleep(waitMs);
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), sig), 0);
        ASSERT_TRUE(program.waitForFinished(30000)) << "still running";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(LockFile()));
        QFile settings(ini);
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        EXPECT_TRUE(settings.readAll().contains("AskBeforeFastTerminate=0"));
    }
}

// A signal that comes while the database client library puts its own handlers in place, between
// its replacing the handler before and taking that one into its chain (made to come exactly then
// by a library preloaded into the program), ends the program in order as well.
TEST_F(ProgramStart, ASignalWhileTheClientLibraryTakesTheSignalsEndsTheProgramInOrder)
{
    QTemporaryDir data;
    QProcessEnvironment env = ProgramEnvironment(data.path());
    ASSERT_NO_FATAL_FAILURE(RunSetup(env));
    const QString mark = data.path() + u"/signal-raised"_s;
    env.insert(u"LD_PRELOAD"_s, QStringLiteral(LENZORA_SIGNAL_WINDOW));
    env.insert(u"LENZORA_SIGNAL_WINDOW_MARK"_s, mark);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(LENZORA_BINARY_DIR) + u"/lenzora"_s);
    ASSERT_TRUE(program.waitForStarted());
    const bool ended = program.waitForFinished(30000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(QFile::exists(mark)) << "the client library put no handler of SIGTERM in place";
    ASSERT_TRUE(ended) << "still running";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(LockFile()));
}

// A start whose database server takes up the connection and never answers still ends within a
// second of a signal, in order: the connect, which nothing interrupts, is not waited for.
TEST_F(ProgramStart, ASignalEndsAStartThatWaitsForASilentServer)
{
    QTemporaryDir data;
    const QProcessEnvironment env = ProgramEnvironment(data.path());
    const QString folder = data.path() + u"/Brevanto/Lenzora/1.0/"_s;
    ASSERT_TRUE(QDir().mkpath(folder)); // a database on a server needs no set-up here
    TSilentServer server;
    for (const int sig : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(sig);
        {
            QFile settings(folder + u"lenzora.ini"_s);
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
            settings.write(
                u"[Datenbank]\nDatenbankname=%1\nVerbindungswartezeit=120\n"_s.arg(server.DatabaseName())
                    .toUtf8());
        }
        QProcess program;
        StartProgram(program, env);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(server.WaitForConnection(60000));
        QThread::msleep(200); // the client waits for the answer
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), sig), 0);
        // ends now, not when the connect's 120 s are over
        ASSERT_TRUE(program.waitForFinished(30000)) << "still running";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(LockFile()));
        EXPECT_FALSE(QFile::exists(InstanceServerName()));
        QFile settings(folder + u"lenzora.ini"_s);
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        EXPECT_TRUE(settings.readAll().contains(server.DatabaseName().toUtf8())); // read, then written
    }
}

// The settings are written at the end when they were read; a file that cannot be written
// is shown to the user, or only entered in the bug report when nobody may be there.
TEST(SettingsAtTheEnd, AFileThatCannotBeWrittenIsReported)
{
    QTemporaryDir dir;
    QFile(dir.filePath(u"Datei"_s)).open(QIODevice::WriteOnly); // a file where a folder should be
    const QString ini = dir.filePath(u"Datei/lenzora.ini"_s);
    freeOptions();
    setOptionsFileName(ini);
    const auto reset = qScopeGuard([] { freeOptions(); });
    {
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        SaveSettingsAtEnd(true); // never read: nothing to write
        EXPECT_TRUE(messages.Requests().isEmpty());
    }
    GetOptions().Fragen()->SetAskBeforeFastTerminate(false);
    for (const bool tellUser : { true, false }) {
        SCOPED_TRACE(tellUser);
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        SaveSettingsAtEnd(tellUser);
        ASSERT_EQ(messages.Requests().size(), tellUser ? 1 : 0);
        if (!tellUser)
            continue;
        EXPECT_EQ(messages.Requests().first().Icon, mtError);
        EXPECT_EQ(messages.Requests().first().Text,
            u"Die Einstellungen konnten nicht gespeichert werden.\r\n\r\nIn %1 kann nicht geschrieben werden"_s
                .arg(QDir::toNativeSeparators(ini)));
    }
}

class DBVersionCheck : public DatabaseFixture
{
};

TEST_F(DBVersionCheck, OnlyTheSchemaVersionIsAccepted)
{
    TdmDataBase dm;
    EXPECT_TRUE(dm.DBVersionOk());
    for (int version : { SchemaVersion - 1, SchemaVersion + 1 }) {
        Exec(u"update DBEXTRA set DB_TABELLEN_VERSION = :V"_s, { version });
        EXPECT_EQ(dm.GetDBVersion(), version);
        EXPECT_FALSE(dm.DBVersionOk());
    }
    Exec(u"drop table DBEXTRA"_s);
    EXPECT_EQ(dm.GetDBVersion(), 0);
}
