// The upgrade of a server's database and the shutdown that holds it alone: whatever ends an upgrade,
// the database is online afterwards; no workstation comes in between at any moment of it; what an
// administrator shut down stays so; a server named by its IPv6 address is a server. These need a
// Firebird server (scripts/ci-firebird-server.sh).
#include "EarlierBuild.h"
#include "ServerWorkstation.h"
#include "TcpProxy.h"
#include "TestFiles.h"
#include "Workstations.h"

#include "Database/u_Schema.h"
#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/FbDatabaseMode.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr auto NoServer
    = "no Firebird server was started: run the tests through scripts/ci-firebird-server.sh";

/// The port of the run's server (scripts/ci-firebird-server.sh); 0 without one.
std::uint16_t serverPort()
{
    return static_cast<std::uint16_t>(
        qEnvironmentVariable("LENZORA_TEST_FB_SERVER").section(u'/', 1).toUInt());
}

TFbShutdownMode modeOf(const TServerWorkstation &server)
{
    return FbHeaderShutdownMode(server.Params);
}

int versionOf(const TServerWorkstation &server)
{
    return server.Scalar(QString::fromLatin1(SchemaVersionQuery), true).toInt();
}

/// Runs gfix with the server's account (ISC_USER, ISC_PASSWORD); its output.
QString gfix(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"gfix"_s, arguments);
    if (!process.waitForFinished(60000))
        return u"timeout"_s;
    return QString::fromLocal8Bit(process.readAll());
}

/// lenzora-setup run beside the test, stopping at the moments of the upgrade that the test names
/// (LENZORA_TEST_UPGRADE_HALT) until the test lets it go on.
class THaltedSetup
{
public:
    THaltedSetup(const TDatenordner &workstation, const QStringList &arguments)
    {
        QProcessEnvironment env = workstation.Environment();
        env.insert(u"LENZORA_TEST_UPGRADE_HALT"_s, FHalts.path());
        FProcess.setProcessEnvironment(env);
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start(QStringLiteral(LENZORA_BINARY_DIR "/lenzora-setup"), arguments);
    }
    ~THaltedSetup()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }
    /// Waits until the set-up stops at moment, letting it go on at every other; false when it ended
    /// without stopping there.
    bool WaitFor(const QString &moment) { return !WaitForOne({ moment }).isEmpty(); }
    /// Waits until the set-up stops at one of moments, letting it go on at every other; that moment,
    /// empty when it ended without stopping at one.
    QString WaitForOne(const QStringList &moments)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 120000) {
            for (const QString &moment : moments)
                if (QFile::exists(FHalts.filePath(moment)))
                    return moment;
            goOnAtOthers(moments);
            if (FProcess.state() == QProcess::NotRunning)
                return {};
            FProcess.waitForFinished(20);
        }
        return {};
    }
    void Go(const QString &moment) { QFile::remove(FHalts.filePath(moment)); }
    /// Lets the set-up go on at every moment until it ends; its output.
    QString Finish()
    {
        QElapsedTimer clock;
        clock.start();
        while (FProcess.state() != QProcess::NotRunning && clock.elapsed() < 240000) {
            goOnAtOthers(QStringList());
            FProcess.waitForFinished(20);
        }
        ExitCode = FProcess.exitCode();
        return QString::fromLocal8Bit(FProcess.readAll());
    }
    int ExitCode = -1;

private:
    void goOnAtOthers(const QStringList &kept)
    {
        for (const QString &file : QDir(FHalts.path()).entryList(QDir::Files))
            if (!kept.contains(file))
                QFile::remove(FHalts.filePath(file));
    }
    QTemporaryDir FHalts;
    QProcess FProcess;
};

/// A database of an earlier build that the workstation's settings name through proxy, with a bound
/// of silence of 4 s and the further settings given.
void startEarlierBuildThrough(
    TServerWorkstation &server, const TTcpProxy &proxy, const QString &settings = {})
{
    ASSERT_TRUE(server.Start(u"127.0.0.1/%1"_s.arg(proxy.Port()), u"Antwortwartezeit=4\n"_s + settings));
    MakeEarlierBuild([&](const QString &sql) { server.Exec(sql); });
}

} // namespace

// A step of the upgrade that fails after the database was shut down (a trigger refuses the last
// one): the set-up says so and exits with 1, and the database is online again, marked as being
// upgraded, which the next call completes.
TEST(SetupHoldFirebirdServer, AnUpgradeWhoseLastStepFailsLeavesTheDatabaseOnline)
{
    TServerWorkstation server;
    if (!server.Start())
        GTEST_SKIP() << NoServer;
    MakeEarlierBuild([&](const QString &sql) { server.Exec(sql); });
    server.Exec(u"create exception VERWEIGERT 'verweigert'"_s);
    server.Exec(u"create trigger VERWEIGERT_AKTUALISIERUNG for DBEXTRA before update as begin "
                "if (new.DB_TABELLEN_VERSION < 1000) then exception VERWEIGERT; end"_s);

    const QString failed = server.Workstation.Setup({ u"--datenbank-aktualisieren"_s });
    EXPECT_EQ(server.Workstation.ExitCode, 1) << failed.toStdString();
    EXPECT_TRUE(failed.contains(u"Die Datenbank konnte nicht ergänzt werden"_s)) << failed.toStdString();
    EXPECT_TRUE(failed.contains(u"Rufen Sie die Einrichtung noch einmal auf"_s)) << failed.toStdString();
    EXPECT_EQ(EnglishLines(failed), QStringList()) << failed.toStdString();
    EXPECT_EQ(modeOf(server), TFbShutdownMode::Online) << "online after the failure";
    EXPECT_EQ(versionOf(server), UpgradingVersionBase + SchemaVersion);

    server.Exec(u"drop trigger VERWEIGERT_AKTUALISIERUNG"_s);
    const QString completed = server.Workstation.Setup({ u"--datenbank-aktualisieren"_s });
    EXPECT_EQ(server.Workstation.ExitCode, 0) << completed.toStdString();
    EXPECT_EQ(versionOf(server), SchemaVersion);
    EXPECT_EQ(modeOf(server), TFbShutdownMode::Online);
}

// A database of this version found shut down: for a single user it is the upgrade's (one killed
// between its last step and its online switch), and the set-up brings it online and says so, also
// while a workstation that met it has its message open; what an administrator shut down for
// administrators only or wholly stays so, and the set-up says why it does nothing.
TEST(SetupHoldFirebirdServer, ADatabaseFoundShutDownIsBroughtOnlineOnlyWhenTheUpgradeLeftIt)
{
    const struct
    {
        const char *name;
        const char *shutdown;
        QStringList arguments;
        int exitCode;
        TFbShutdownMode after;
        QString told;
    } cases[] = {
        { "single user, --datenbank-aktualisieren", "single", { u"--datenbank-aktualisieren"_s }, 0,
            TFbShutdownMode::Online, u"sie ist wieder für alle freigegeben"_s },
        { "single user, plain run", "single", {}, 0, TFbShutdownMode::Online,
            u"sie ist wieder für alle freigegeben"_s },
        { "administrators only", "multi", { u"--datenbank-aktualisieren"_s }, 2, TFbShutdownMode::Multi,
            u"ist vom Administrator des Datenbankservers heruntergefahren (nur für Administratoren geöffnet) "
            "und bleibt so"_s },
        { "wholly, plain run", "full", {}, 2, TFbShutdownMode::Full,
            u"ist vom Administrator des Datenbankservers heruntergefahren (ganz, für jeden) und bleibt so"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TServerWorkstation server;
        if (!server.Start())
            GTEST_SKIP() << NoServer;
        const QString shut = gfix({ u"-shut"_s, QString::fromLatin1(c.shutdown), u"-attach"_s, u"0"_s,
            server.Params.DatabaseName });
        ASSERT_EQ(modeOf(server),
            c.shutdown == std::string("single")      ? TFbShutdownMode::Single
                : c.shutdown == std::string("multi") ? TFbShutdownMode::Multi
                                                     : TFbShutdownMode::Full)
            << shut.toStdString();

        // a workstation that meets it lets go at once, before it shows why
        TFbDatabase workstation;
        const QString refused = MessageOf([&] { workstation.Connect(server.Params); });
        EXPECT_FALSE(workstation.Connected());
        EXPECT_TRUE(refused.startsWith(c.after == TFbShutdownMode::Online
                ? u"Die Datenbank ist für andere Arbeitsplätze gesperrt"_s
                : u"Die Datenbank ist vom Administrator des Datenbankservers heruntergefahren"_s))
            << refused.toStdString();

        const QString output = server.Workstation.Setup(c.arguments);
        EXPECT_EQ(server.Workstation.ExitCode, c.exitCode) << output.toStdString();
        EXPECT_TRUE(output.contains(c.told)) << output.toStdString();
        EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();
        EXPECT_EQ(modeOf(server), c.after);
        if (c.after != TFbShutdownMode::Online)
            gfix({ u"-online"_s, server.Params.DatabaseName });
        EXPECT_EQ(versionOf(server), SchemaVersion);
    }
}

// A workstation that attaches at each moment of an upgrade: before the shutdown it is named and
// the upgrade refused; while the upgrade holds the database it is refused; between the upgrade's
// last step and the online switch it lets go at once, and another program that holds the single
// user's place a while is waited for. The database is online afterwards each time.
TEST(SetupHoldFirebirdServer, AWorkstationAtEachMomentOfTheUpgradeComesNotInBetween)
{
    const struct
    {
        const char *name;
        QString moment;
        int exitCode;
        int version;
    } cases[] = {
        { "before the shutdown", u"vor-dem-herunterfahren"_s, 2, 6 },
        { "while the upgrade holds it", u"gehalten"_s, 0, SchemaVersion },
        { "before the online switch", u"vor-der-freigabe"_s, 0, SchemaVersion },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TServerWorkstation server;
        if (!server.Start())
            GTEST_SKIP() << NoServer;
        MakeEarlierBuild([&](const QString &sql) { server.Exec(sql); });

        THaltedSetup setup(server.Workstation, { u"--datenbank-aktualisieren"_s });
        ASSERT_TRUE(setup.WaitFor(c.moment)) << setup.Finish().toStdString();
        TFbDatabase workstation;
        const QString refused = MessageOf([&] { workstation.Connect(server.Params); });
        TFbDatabase other;
        if (c.moment == u"vor-dem-herunterfahren"_s) {
            EXPECT_EQ(refused, QString());
        } else {
            EXPECT_FALSE(workstation.Connected());
            EXPECT_TRUE(refused.startsWith(u"Die Datenbank ist für andere Arbeitsplätze gesperrt"_s))
                << refused.toStdString();
        }
        std::thread holder;
        if (c.moment == u"vor-der-freigabe"_s) {
            // a program that takes the single user's place as it finds it and keeps it for 2 s
            TFbConnectParams params = server.Params;
            params.AttachMode = TFbAttachMode::Maintenance;
            other.Connect(params);
            holder = TestThread([&other] {
                QThread::msleep(2000);
                other.Disconnect();
            });
        }
        setup.Go(c.moment);
        const QString output = setup.Finish();
        if (holder.joinable())
            holder.join();
        workstation.Disconnect();
        EXPECT_EQ(setup.ExitCode, c.exitCode) << output.toStdString();
        if (c.exitCode == 2) {
            EXPECT_TRUE(output.contains(u"wird aber noch verwendet"_s)) << output.toStdString();
        }
        EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();
        EXPECT_EQ(versionOf(server), c.version);
        EXPECT_EQ(modeOf(server), TFbShutdownMode::Online);
    }
}

// The network's way back falls silent while the upgrade shuts the database down, after 0 to 5 of
// the server's answers, while the server still acts on the requests: a shutdown that took place is
// read back once the server can be asked again, and undone; a header that shows the database
// online proves nothing (the request may still come), so the set-up then says that it is not sure,
// as while the server cannot be asked, and its next call settles it. The set-up's bound of silence
// is the settings' Antwortwartezeit.
TEST(SetupHoldFirebirdServer, AShutdownWhoseAnswerWasLostIsReadBackNotAssumed)
{
    const std::uint16_t port = serverPort();
    if (port == 0)
        GTEST_SKIP() << NoServer;
    for (int answers = 0; answers <= 6; ++answers) {
        // the last round: the server stays out of reach until the set-up has ended
        const bool staysSilent = answers == 6;
        SCOPED_TRACE(staysSilent ? std::string("silent to the end") : std::to_string(answers));
        TTcpProxy proxy(port);
        TServerWorkstation server;
        ASSERT_NO_FATAL_FAILURE(startEarlierBuildThrough(server, proxy));

        THaltedSetup setup(server.Workstation, { u"--datenbank-aktualisieren"_s });
        ASSERT_TRUE(setup.WaitFor(u"vor-dem-herunterfahren"_s)) << setup.Finish().toStdString();
        proxy.SwallowAnswersAfter(staysSilent ? 2 : answers);
        setup.Go(u"vor-dem-herunterfahren"_s);
        // the shutdown's answer was lost, or a later one while the upgrade held the database
        const QString moment = setup.WaitForOne({ u"nach-verlorener-antwort"_s, u"vor-der-freigabe"_s });
        if (!staysSilent)
            proxy.Thaw();
        setup.Go(moment);
        const QString output = setup.Finish();
        proxy.Thaw();
        std::cout << "answers " << answers << ": " << moment.toStdString() << ", exit code " << setup.ExitCode
                  << '\n';
        EXPECT_EQ(setup.ExitCode, 1) << output.toStdString();
        EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();
        // the bound of the settings, not the default
        EXPECT_TRUE(output.contains(u"4 Sekunden lang nicht geantwortet"_s)) << output.toStdString();
        if (staysSilent || !output.contains(u"Sie ist für alle Arbeitsplätze freigegeben."_s)) {
            EXPECT_TRUE(output.contains(u"nicht sicher"_s)) << output.toStdString();
        } else {
            EXPECT_FALSE(output.contains(u"gesperrt"_s)) << output.toStdString();
            EXPECT_EQ(modeOf(server), TFbShutdownMode::Online);
        }
        const QString rerun = server.Workstation.Setup({});
        EXPECT_EQ(server.Workstation.ExitCode, 0) << rerun.toStdString();
        EXPECT_EQ(modeOf(server), TFbShutdownMode::Online);
        EXPECT_EQ(versionOf(server), SchemaVersion);
    }
}

// The server stops just as the upgrade asked it to shut the database down, or after 1 to 5 of its
// answers, and goes on once the set-up gave the request up, carrying out what it held only later:
// the set-up never says that the database is open for every workstation while a shutdown can still
// follow, and its next call opens it whichever way it went.
TEST(SetupHoldFirebirdServer, AShutdownTheServerCarriesOutLateNeverFollowsTheWordThatAllMayWork)
{
    const std::uint16_t port = serverPort();
    if (port == 0)
        GTEST_SKIP() << NoServer;
    bool heldLate = false;
    for (int answers = 0; answers <= 5; ++answers) {
        SCOPED_TRACE(answers);
        TTcpProxy proxy(port);
        TServerWorkstation server;
        ASSERT_NO_FATAL_FAILURE(startEarlierBuildThrough(server, proxy));

        THaltedSetup setup(server.Workstation, { u"--datenbank-aktualisieren"_s });
        ASSERT_TRUE(setup.WaitFor(u"vor-dem-herunterfahren"_s)) << setup.Finish().toStdString();
        proxy.PauseAfterAnswers(answers);
        setup.Go(u"vor-dem-herunterfahren"_s);
        const QString moment = setup.WaitForOne({ u"nach-verlorener-antwort"_s, u"vor-der-freigabe"_s });
        proxy.ResumeNewConnections();
        setup.Go(moment);
        const QString output = setup.Finish();
        // what the server held reaches it now: a shutdown among it shows within moments
        proxy.Resume();
        QElapsedTimer clock;
        clock.start();
        while (proxy.PausedConnections() > 0 && clock.elapsed() < 30000)
            QThread::msleep(20);
        TFbShutdownMode after = modeOf(server);
        for (clock.restart(); after == TFbShutdownMode::Online && clock.elapsed() < 2000;
             after = modeOf(server))
            QThread::msleep(100);
        heldLate = heldLate || after == TFbShutdownMode::Single;
        std::cout << "answers " << answers << ": " << moment.toStdString() << ", exit code " << setup.ExitCode
                  << ", mode afterwards " << static_cast<int>(after) << '\n';
        EXPECT_EQ(setup.ExitCode, 1) << output.toStdString();
        EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();
        if (output.contains(u"Sie ist für alle Arbeitsplätze freigegeben."_s)
            || output.contains(u"sie ist wieder für alle freigegeben"_s)) {
            EXPECT_EQ(after, TFbShutdownMode::Online) << "told open, and shut down afterwards\n"
                                                      << output.toStdString();
        }
        const QString rerun = server.Workstation.Setup({});
        EXPECT_EQ(server.Workstation.ExitCode, 0) << rerun.toStdString();
        EXPECT_EQ(modeOf(server), TFbShutdownMode::Online);
        EXPECT_EQ(versionOf(server), SchemaVersion);
    }
    EXPECT_TRUE(heldLate) << "no round held the shutdown until the set-up had ended";
}

// An account that may not shut the database down (neither SYSDBA nor its owner), upgrading an
// earlier build's database: the server's refusal is told as a refusal that names the right it
// lacks, never as an answer that did not come, and the database stays online and unchanged.
TEST(SetupHoldFirebirdServer, AnAccountWithoutTheRightToShutDownIsToldTheRefusal)
{
    TServerWorkstation server;
    if (!server.Start())
        GTEST_SKIP() << NoServer;
    MakeEarlierBuild([&](const QString &sql) { server.Exec(sql); });
    const QString user = u"LZ_OHNE_SHUTDOWN_%1"_s.arg(QCoreApplication::applicationPid());
    const QString password = u"Kein-Recht-1"_s;
    server.Exec(u"create user %1 password '%2'"_s.arg(user, password));
    const auto dropUser = qScopeGuard([&] { MessageOf([&] { server.Exec(u"drop user %1"_s.arg(user)); }); });
    server.Exec(u"grant select on DBEXTRA to user %1"_s.arg(user));
    WriteBytes(QFileInfo(server.Workstation.Folder()).path() + u"/lenzora.ini"_s,
        u"[Datenbank]\nDatenbankname=%1\nBenutzer=%2\nPasswort=\"%3\"\nAntwortwartezeit=4\n"_s
            .arg(server.Params.DatabaseName, user, password)
            .toUtf8());

    const QString output = server.Workstation.Setup({ u"--datenbank-aktualisieren"_s });
    EXPECT_EQ(server.Workstation.ExitCode, 2) << output.toStdString();
    EXPECT_TRUE(
        output.contains(u"Der Datenbankserver hat das abgewiesen: Dem Datenbankkonto \"%1\" fehlt das "
                        "Recht, die Datenbank herunterzufahren"_s.arg(user)))
        << output.toStdString();
    EXPECT_TRUE(output.contains(u"die Datenbank bleibt unverändert"_s)) << output.toStdString();
    EXPECT_FALSE(output.contains(u"nicht sicher"_s)) << output.toStdString();
    EXPECT_FALSE(output.contains(u"nicht beantwortet"_s)) << output.toStdString();
    EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();
    EXPECT_EQ(modeOf(server), TFbShutdownMode::Online);
    EXPECT_EQ(versionOf(server), 6);
}

// The server stops just as the upgrade asks it to bring the database online again and goes on
// after the set-up gave the request up: the set-up says that it is not sure whether the database
// is open, never that it stays locked (the server may still carry the request out), and its next
// call opens it.
TEST(SetupHoldFirebirdServer, AnOnlineSwitchWhoseAnswerWasLostIsToldAsNotSure)
{
    const std::uint16_t port = serverPort();
    if (port == 0)
        GTEST_SKIP() << NoServer;
    TTcpProxy proxy(port);
    TServerWorkstation server;
    ASSERT_NO_FATAL_FAILURE(startEarlierBuildThrough(server, proxy));

    THaltedSetup setup(server.Workstation, { u"--datenbank-aktualisieren"_s });
    ASSERT_TRUE(setup.WaitFor(u"vor-der-freigabe"_s)) << setup.Finish().toStdString();
    proxy.PauseAfterAnswers(0);
    setup.Go(u"vor-der-freigabe"_s);
    const QString output = setup.Finish();
    proxy.Resume();
    EXPECT_EQ(setup.ExitCode, 1) << output.toStdString();
    EXPECT_TRUE(output.contains(u"Ob die Datenbank wieder für alle Arbeitsplätze freigegeben ist, ist nicht "
                                "sicher"_s))
        << output.toStdString();
    EXPECT_TRUE(output.contains(u"4 Sekunden lang nicht geantwortet"_s)) << output.toStdString();
    EXPECT_FALSE(output.contains(u"bleibt für andere Arbeitsplätze gesperrt"_s)) << output.toStdString();
    EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();

    QElapsedTimer clock;
    clock.start();
    while (proxy.PausedConnections() > 0 && clock.elapsed() < 30000)
        QThread::msleep(20);
    const QString rerun = server.Workstation.Setup({});
    EXPECT_EQ(server.Workstation.ExitCode, 0) << rerun.toStdString();
    EXPECT_EQ(modeOf(server), TFbShutdownMode::Online);
    EXPECT_EQ(versionOf(server), SchemaVersion);
}

// The server falls silent in the middle of the upgrade, after it added columns: the set-up says
// that the database is partly upgraded and that its next call completes it, never that nothing was
// stored, and it says so within about the bound, connecting to the silent server no more (the
// connect would wait Verbindungswartezeit). The next call completes the upgrade and opens the
// database.
TEST(SetupHoldFirebirdServer, AServerFallingSilentInTheMiddleOfTheUpgradeIsToldAsPartlyUpgraded)
{
    const std::uint16_t port = serverPort();
    if (port == 0)
        GTEST_SKIP() << NoServer;
    TTcpProxy proxy(port);
    TServerWorkstation server;
    ASSERT_NO_FATAL_FAILURE(startEarlierBuildThrough(server, proxy, u"Verbindungswartezeit=30\n"_s));
    const QString log = QFileInfo(server.Workstation.Folder()).path() + u"/lenzora-setup.log"_s;

    THaltedSetup setup(server.Workstation, { u"--datenbank-aktualisieren"_s });
    ASSERT_TRUE(setup.WaitFor(u"mitten-in-der-ergaenzung"_s)) << setup.Finish().toStdString();
    const qint64 logged = QFileInfo(log).size();
    proxy.Freeze();
    QElapsedTimer clock;
    clock.start();
    setup.Go(u"mitten-in-der-ergaenzung"_s);
    const QString output = setup.Finish();
    const qint64 took = clock.elapsed();
    proxy.Thaw();
    EXPECT_EQ(setup.ExitCode, 1) << output.toStdString();
    EXPECT_TRUE(output.contains(u"4 Sekunden lang nicht geantwortet"_s)) << output.toStdString();
    EXPECT_TRUE(output.contains(u"Die Datenbank ist erst zum Teil ergänzt"_s)) << output.toStdString();
    EXPECT_FALSE(output.contains(u"nichts gespeichert"_s)) << output.toStdString();
    EXPECT_FALSE(output.contains(u"unverändert"_s)) << output.toStdString();
    EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();
    QFile lines(log);
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    lines.seek(logged);
    const QString since = QString::fromUtf8(lines.readAll());
    EXPECT_FALSE(since.contains(u" Connect "_s)) << "connected to the silent server again:\n"
                                                 << since.toStdString();
    EXPECT_LT(took, 20000);
    // the proxy carries new connections again: the partly upgraded database as the set-up left it,
    // once the server has let go of the set-up's connection
    int version = 0;
    for (clock.restart(); version == 0 && clock.elapsed() < 20000; QThread::msleep(200))
        MessageOf([&] { version = versionOf(server); });
    EXPECT_EQ(version, UpgradingVersionBase + SchemaVersion);

    const QString rerun = server.Workstation.Setup({ u"--datenbank-aktualisieren"_s });
    EXPECT_EQ(server.Workstation.ExitCode, 0) << rerun.toStdString();
    EXPECT_EQ(versionOf(server), SchemaVersion);
    EXPECT_EQ(modeOf(server), TFbShutdownMode::Online);
}

// A server named by its IPv6 address ("[::1]/port:/path") is a server: the upgrade holds its
// database alone, a backup and a restore go through its service manager, and its silence is told
// within the bound. The server listens on 127.0.0.1; a proxy carries ::1 there.
TEST(SetupHoldFirebirdServer, AServerNamedByItsIPv6AddressIsHeldBackedUpAndRestored)
{
    const std::uint16_t port = serverPort();
    if (port == 0)
        GTEST_SKIP() << NoServer;
    std::optional<TTcpProxy> proxy;
    try {
        proxy.emplace(port, true);
    } catch (const std::runtime_error &) {
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    }
    TServerWorkstation server;
    ASSERT_TRUE(server.Start(u"[::1]/%1"_s.arg(proxy->Port())));
    ASSERT_TRUE(FbServiceTarget(server.Params.DatabaseName).Remote);
    MakeEarlierBuild([&](const QString &sql) { server.Exec(sql); });

    THaltedSetup setup(server.Workstation, { u"--datenbank-aktualisieren"_s });
    ASSERT_TRUE(setup.WaitFor(u"gehalten"_s)) << setup.Finish().toStdString();
    EXPECT_EQ(modeOf(server), TFbShutdownMode::Single) << "held alone";
    const QString output = setup.Finish();
    EXPECT_EQ(setup.ExitCode, 0) << output.toStdString();
    EXPECT_EQ(versionOf(server), SchemaVersion);
    EXPECT_EQ(modeOf(server), TFbShutdownMode::Online);

    const QString data = qEnvironmentVariable("LENZORA_TEST_FB_SERVER_DATA");
    const QString stem = QDir(data).filePath(QUuid::createUuid().toString(QUuid::Id128));
    const auto removeFiles = qScopeGuard([&] {
        QFile::remove(stem + u".fdk"_s);
        QFile::remove(stem + u".fdb"_s);
    });
    FbBackupDatabase(server.Params, stem + u".fdk"_s, false, {});
    ASSERT_GT(QFileInfo(stem + u".fdk"_s).size(), 0);
    TFbConnectParams restored = server.Params;
    restored.DatabaseName = u"[::1]/%1:%2.fdb"_s.arg(proxy->Port()).arg(stem);
    EXPECT_EQ(MessageOf([&] { FbRestoreDatabase(restored, stem + u".fdk"_s, {}); }), QString());
    {
        TFbDatabase db;
        db.Connect(restored);
        EXPECT_EQ(ReadSchemaVersion(db), SchemaVersion);
    }

    TFbConnectParams silent = server.Params;
    silent.ResponseTimeout = 4;
    {
        TFbDatabase db;
        db.Connect(silent);
        proxy->Freeze();
        const QString told = MessageOf([&] { ReadSchemaVersion(db); });
        EXPECT_TRUE(told.startsWith(u"Die Verbindung zur Datenbank wurde unterbrochen"_s))
            << told.toStdString();
        EXPECT_TRUE(told.contains(u"4 Sekunden"_s)) << told.toStdString();
    }
    // a restore asked of the silent server began nothing there: it names no database it may have
    // left on the server
    TFbConnectParams cut = restored;
    cut.DatabaseName = u"[::1]/%1:%2-abgebrochen.fdb"_s.arg(proxy->Port()).arg(stem);
    cut.ResponseTimeout = 4;
    const QString told = MessageOf([&] { FbRestoreDatabase(cut, stem + u".fdk"_s, {}); });
    EXPECT_TRUE(
        told.startsWith(u"Die Wiederherstellung ist fehlgeschlagen: Der Datenbankserver hat 4 Sekunden"_s))
        << told.toStdString();
    EXPECT_FALSE(told.contains(u"-abgebrochen.fdb"_s)) << told.toStdString();
    EXPECT_FALSE(QFile::exists(stem + u"-abgebrochen.fdb"_s));
    proxy->Thaw();
    QFile::remove(stem + u"-abgebrochen.fdb"_s);
}
