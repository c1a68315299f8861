// A server or network that falls silent, or a server killed, in the middle of an exchange: the
// program reaches the server through a proxy that carries the server's first answers and then
// nothing more (or ends every connection). Every call ends with a German message within the
// bound of silence; a server that works on a long call and answers is waited for. These need a
// Firebird server (scripts/ci-firebird-server.sh): the embedded engine has no network.
#include "TcpProxy.h"
#include "Workstations.h"

#include "Models/u_MainBOM.h"
#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/FbServerSockets.h"
#include "Platform/Persistence/PerMgr.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The bound of silence in the sweeps below, short to keep them quick; the program's default is
// DefaultResponseTimeout.
constexpr int SweepSilence = 4;
// What a person is promised at most: the bound of silence of the default and what a loaded
// machine adds.
constexpr qint64 ToldWithinMs = 35000;

class NetworkSilence : public TwoWorkstationsFixture
{
protected:
    void SetUp() override
    {
        TwoWorkstationsFixture::SetUp();
        if (IsSkipped())
            return;
        const QString name = Params().DatabaseName;
        const qsizetype colon = name.indexOf(u':');
        FPath = name.mid(colon + 1);
        FServerPort = static_cast<std::uint16_t>(name.left(colon).section(u'/', 1).toUInt());
    }

    /// The database reached through proxy, with the bound of silence given.
    TFbConnectParams Through(const TTcpProxy &proxy, int silence = SweepSilence) const
    {
        TFbConnectParams params = Params();
        params.DatabaseName = u"127.0.0.1/%1:%2"_s.arg(proxy.Port()).arg(FPath);
        params.ResponseTimeout = silence;
        return params;
    }
    std::uint16_t ServerPort() const { return FServerPort; }

    /// A file in the server's data folder that the test removes again.
    QString ServerFile(const QString &suffix)
    {
        const QString file = QDir(qEnvironmentVariable("LENZORA_TEST_FB_SERVER_DATA"))
                                 .filePath(QUuid::createUuid().toString(QUuid::Id128) + suffix);
        FFiles << file;
        return file;
    }
    void TearDown() override
    {
        for (const QString &f : std::as_const(FFiles))
            QFile::remove(f);
        TwoWorkstationsFixture::TearDown();
    }

    /// Neither the engine's English text nor its bare error reaches the person at the screen.
    static void ExpectGerman(const QString &message)
    {
        SCOPED_TRACE(message.toStdString());
        EXPECT_FALSE(message.isEmpty());
        for (const char *engine :
            { "connection", "Error", "shutdown", "Datenbankfehler", "network", "request" })
            EXPECT_FALSE(message.contains(QLatin1String(engine), Qt::CaseInsensitive));
    }

private:
    QString FPath;
    std::uint16_t FServerPort = 0;
    QStringList FFiles;
};

// Connects and reads through the proxy until a call fails: the failed call's message, and how
// long it took.
struct TFirstFailure
{
    QString Message;
    qint64 TookMs = 0;
};

TFirstFailure connectAndReadUntilItFails(const TFbConnectParams &params)
{
    TFirstFailure failure;
    QElapsedTimer clock;
    const auto step = [&](const std::function<void()> &call) {
        clock.start();
        failure.Message = MessageOf(call);
        failure.TookMs = clock.elapsed();
        return failure.Message.isEmpty();
    };
    TFbDatabase db;
    if (!step([&] { db.Connect(params); }))
        return failure;
    // every round asks the server at least once, the proxy answers only a few times
    for (int round = 0; round < 20; ++round) {
        std::optional<TFbTransaction> tr;
        if (!step([&] { tr.emplace(db); }))
            return failure;
        if (!step([&] {
                TFbQuery q(db, *tr);
                q.SetSQLText(u"select count(*) from FAHRSCHUELER where NACHNAME <> :NAME"_s);
                q.ParamAsString(u"NAME"_s, u"Runde %1"_s.arg(round));
                q.Open();
            }))
            return failure;
        if (!step([&] { tr->Commit(); }))
            return failure;
    }
    failure.Message = u"20 rounds through a proxy that answers at most 8 times"_s;
    return failure;
}

// The server stops answering after its first 1 to 8 answers: inside the attach (the exchange of
// the protocol, the login), in the first statements or their commit. Each ends with a German
// message within the bound.
TEST_P(NetworkSilence, AServerThatFallsSilentInsideTheAttachOrAStatementIsTold)
{
    for (int answers = 1; answers <= 8; ++answers) {
        SCOPED_TRACE(answers);
        TTcpProxy proxy(ServerPort());
        proxy.FreezeAfterAnswers(answers);
        const TFirstFailure failure = connectAndReadUntilItFails(Through(proxy));
        ExpectGerman(failure.Message);
        EXPECT_TRUE(failure.Message.startsWith(u"Der Datenbankserver antwortet nicht"_s)
            || failure.Message.startsWith(u"Die Verbindung zur Datenbank wurde"_s))
            << failure.Message.toStdString();
        EXPECT_LT(failure.TookMs, ToldWithinMs);
    }
}

// The bound of the program's settings: a connect whose server falls silent after its first answer
// is told within 35 s.
TEST_P(NetworkSilence, TheDefaultBoundTellsASilentAttachWithinHalfAMinute)
{
    TTcpProxy proxy(ServerPort());
    proxy.FreezeAfterAnswers(1);
    const TFirstFailure failure = connectAndReadUntilItFails(Through(proxy, DefaultResponseTimeout));
    EXPECT_EQ(failure.Message,
        u"Der Datenbankserver antwortet nicht: Er hat beim Verbinden 20 Sekunden lang nicht geantwortet "
        u"(Netzwerk unterbrochen oder Server angehalten). Bitte prüfen Sie das Netzwerk und versuchen Sie "
        u"es erneut."_s);
    EXPECT_LT(failure.TookMs, ToldWithinMs);
}

// A backup's and a restore's connection to the server carries the kernel's bounds from its start:
// at the report's first line, long before the watch finds a call waiting half its bound, so that a
// connection whose packets are lost from the start is ended within them.
TEST_P(NetworkSilence, AServiceConnectionIsBoundedFromItsStart)
{
    const QString backup = ServerFile(u".fdk"_s);
    FbBackupDatabase(Params(), backup, true, {});
    const struct
    {
        const char *name;
        std::function<void(const TFbConnectParams &, const std::function<void(const QString &)> &)> run;
    } cases[] = {
        { "backup",
            [&](const TFbConnectParams &params, const std::function<void(const QString &)> &onLine) {
                FbBackupDatabase(params, ServerFile(u".fdk"_s), true, onLine);
            } },
        { "restore",
            [&](const TFbConnectParams &params, const std::function<void(const QString &)> &onLine) {
                TFbConnectParams target = params;
                target.DatabaseName = params.DatabaseName.left(params.DatabaseName.indexOf(u':') + 1)
                    + ServerFile(u"-restored.fdb"_s);
                FbRestoreDatabase(target, backup, onLine);
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTcpProxy proxy(ServerPort());
        int connections = 0;
        int bounded = 0;
        bool first = true;
        EXPECT_EQ(MessageOf([&] {
            c.run(Through(proxy, DefaultResponseTimeout), [&](const QString &) {
                if (!std::exchange(first, false))
                    return;
                FbForEachConnection(FbResolve(u"127.0.0.1"_s, QString::number(proxy.Port())),
                    [&](int fd, const TFbEndpoint &, ino_t) {
                        ++connections;
                        int keepalive = 0;
                        unsigned limit = 0;
                        socklen_t length = sizeof keepalive;
                        ::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &keepalive, &length);
                        length = sizeof limit;
                        ::getsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &limit, &length);
                        if (keepalive == 1 && limit == FbUnacknowledgedLimitMs(DefaultResponseTimeout))
                            ++bounded;
                    });
            });
        }),
            QString());
        EXPECT_FALSE(first) << "no line of the report";
        EXPECT_EQ(connections, 1);
        EXPECT_EQ(bounded, 1);
    }
}

// The backup and the restore share the service manager's calls: a server that falls silent
// after 1 to 8 of its answers (the attach, the start, the report's lines) ends them with the
// German message within the bound, and no backup file is taken for whole.
TEST_P(NetworkSilence, ABackupOrRestoreWhoseServerFallsSilentIsTold)
{
    const QString backup = ServerFile(u".fdk"_s);
    FbBackupDatabase(Params(), backup, true, {});
    ASSERT_GT(QFileInfo(backup).size(), 0);
    const struct
    {
        const char *name;
        std::function<void(const TFbConnectParams &)> run;
        const char *told;
    } cases[] = {
        { "backup",
            [&](const TFbConnectParams &params) {
                FbBackupDatabase(params, ServerFile(u".fdk"_s), true, {});
            },
            "Die Datensicherung ist fehlgeschlagen: Der Datenbankserver hat 4 Sekunden lang nicht "
            "geantwortet" },
        { "restore",
            [&](const TFbConnectParams &params) {
                TFbConnectParams target = params;
                target.DatabaseName = params.DatabaseName.left(params.DatabaseName.indexOf(u':') + 1)
                    + ServerFile(u"-restored.fdb"_s);
                FbRestoreDatabase(target, backup, {});
            },
            "Die Wiederherstellung ist fehlgeschlagen: Der Datenbankserver hat 4 Sekunden lang nicht "
            "geantwortet" },
    };
    for (const auto &c : cases) {
        for (int answers = 1; answers <= 8; ++answers) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(answers);
            TTcpProxy proxy(ServerPort());
            proxy.FreezeAfterAnswers(answers);
            QElapsedTimer clock;
            clock.start();
            const QString message = MessageOf([&] { c.run(Through(proxy)); });
            EXPECT_LT(clock.elapsed(), ToldWithinMs);
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.told))) << message.toStdString();
            ExpectGerman(message);
        }
    }
}

// A server killed in the middle of an answer, after 1 to 12 of them: the program's save and
// read each end with a German message or succeed, a save told stored is stored once, and one
// refused is not stored.
TEST_P(NetworkSilence, ASaveOrReadWhoseServerIsKilledShowsNoEngineText)
{
    int refused = 0;
    for (int answers = 1; answers <= 12; ++answers) {
        SCOPED_TRACE(answers);
        TTcpProxy proxy(ServerPort());
        gTIPerMgr().ConnectDatabase(u"IBX"_s, Through(proxy));
        proxy.EndAfterAnswers(answers);
        const QString name = u"Getötet %1"_s.arg(answers);
        const QString saved = MessageOf([&] {
            TFahrschueler f;
            f.SetNachname(name);
            f.Save();
        });
        const QString read = MessageOf([] { TFahrschuelerList().Read(); });
        const int stored = Value(u"select count(*) from FAHRSCHUELER where NACHNAME = :OID"_s, name).toInt();
        if (saved.isEmpty()) {
            EXPECT_EQ(stored, 1);
        } else {
            ++refused;
            ExpectGerman(saved);
            // a commit whose answer was cut may have stored it, and says so
            if (!saved.contains(u"ist nicht sicher"_s)) {
                EXPECT_EQ(stored, 0) << saved.toStdString();
            }
            EXPECT_LE(stored, 1);
        }
        if (!read.isEmpty())
            ExpectGerman(read);
        gTIPerMgr().DisconnectDatabase();
    }
    EXPECT_GT(refused, 0) << "no save met the killed server";
}

// A connection found lost is made again while the pool's lock is free: a reconnect that waits
// for a silent server holds up no other thread's use of the pool, and ends with the German
// message within the bound.
TEST_P(NetworkSilence, AReconnectToASilentServerHoldsUpNoOtherThread)
{
    TTcpProxy proxy(ServerPort());
    const TFbConnectParams params = Through(proxy);
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
    const auto disconnect = qScopeGuard([] { gTIPerMgr().DisconnectDatabase(); });
    TFbDatabase *lost = gTIPerMgr().LockConnection(params.DatabaseName);
    lost->NoteLost();
    gTIPerMgr().UnlockConnection(lost);
    proxy.Freeze();

    const quint64 reconnects = gTIPerMgr().Reconnects();
    std::atomic<bool> done { false };
    QString message;
    qint64 tookMs = 0;
    std::thread reconnecting([&] {
        QElapsedTimer clock;
        clock.start();
        message = MessageOf([&] { gTIPerMgr().LockConnection(params.DatabaseName); });
        tookMs = clock.elapsed();
        done = true;
    });
    while (gTIPerMgr().Reconnects() == reconnects && !done)
        std::this_thread::yield();
    // the pool's lock, which the reconnect does not hold
    gTIPerMgr().FreePreparedStatements();
    EXPECT_FALSE(done) << "the pool waited for the reconnect";
    reconnecting.join();
    EXPECT_TRUE(message.startsWith(u"Der Datenbankserver antwortet nicht"_s)) << message.toStdString();
    ExpectGerman(message);
    EXPECT_LT(tookMs, ToldWithinMs);
}

// One action of several calls meets a server that falls silent: a list read (its look at the
// change counters, whose failure it leaves unsaid, then its rows), a save and another read. The
// first call finds the server silent: on the connection it has, within the bound, or connecting
// again, within the connect's time. The others are told so at once, without connecting to the
// server again: the action is told once, in the message of silence, within about the bound; a
// backup started next as well.
TEST_P(NetworkSilence, AnActionOfSeveralCallsMeetingASilentServerIsToldOnceWithinTheBound)
{
    constexpr int ConnectSeconds = 2;
    const struct
    {
        const char *name;
        bool connectsAgain; // the connection was lost before: the first call connects again
        int told; // the seconds the message names
    } cases[] = {
        { "on the connection it has", false, SweepSilence },
        { "connecting again", true, ConnectSeconds },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTcpProxy proxy(ServerPort());
        TFbConnectParams params = Through(proxy);
        params.ConnectTimeout = ConnectSeconds;
        gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
        const auto disconnect = qScopeGuard([] { gTIPerMgr().DisconnectDatabase(); });
        TFahrschuelerList().Read();
        if (c.connectsAgain) {
            TFbDatabase *connection = gTIPerMgr().LockConnection(params.DatabaseName);
            connection->NoteLost();
            gTIPerMgr().UnlockConnection(connection);
        }
        proxy.Freeze();

        const quint64 reconnects = gTIPerMgr().Reconnects();
        QElapsedTimer clock;
        clock.start();
        const QString message = MessageOf([] {
            TFahrschuelerList().Read();
            TFahrschueler f;
            f.SetNachname(u"Stumm"_s);
            f.Save();
            TFahrschuelerList().Read();
        });
        const qint64 took = clock.elapsed();
        EXPECT_EQ(message, EDatabaseConnectionLost::NoAnswer(c.told).Message()) << message.toStdString();
        EXPECT_EQ(gTIPerMgr().Reconnects(), reconnects + (c.connectsAgain ? 1 : 0))
            << "connected again to the server found silent";
        EXPECT_GE(took, c.told * 1000 - 500);
        EXPECT_LT(took, ToldWithinMs);

        // a backup started next is told the same at once, before its watch could find anything
        clock.restart();
        const QString backup = MessageOf([&] { FbBackupDatabase(params, ServerFile(u".fdk"_s), true, {}); });
        EXPECT_TRUE(backup.startsWith(
            u"Die Datensicherung ist fehlgeschlagen: Der Datenbankserver hat %1 Sekunden lang"_s.arg(c.told)))
            << backup.toStdString();
        EXPECT_LT(clock.elapsed(), SweepSilence * 1000 / 2);
    }
}

// A healthy server that computes one query for 45 s answers it: the bound measures silence,
// not the length of a call. The server answers the probes meanwhile.
TEST_P(NetworkSilence, AFortyFiveSecondQueryOfAHealthyServerIsAnswered)
{
    TTcpProxy proxy(ServerPort()); // carries everything, as a network does
    TFbDatabase db;
    db.Connect(Through(proxy, DefaultResponseTimeout));
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    // the server's own clock: the loop ends 45 s after the statement began
    q.SetSQLText(u"execute block returns (ROUNDS bigint) as "
                 u"declare ENDE timestamp; "
                 u"begin "
                 u"  ROUNDS = 0; "
                 u"  ENDE = dateadd(45 second to cast('now' as timestamp)); "
                 u"  while (cast('now' as timestamp) < ENDE) do ROUNDS = ROUNDS + 1; "
                 u"  suspend; "
                 u"end"_s);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(MessageOf([&] { q.Open(); }), QString());
    EXPECT_GE(clock.elapsed(), 44000);
    ASSERT_FALSE(q.Eof());
    EXPECT_GT(q.FieldAsInteger(0), 0);
    EXPECT_FALSE(db.Lost());
}

INSTANTIATE_TEST_SUITE_P(, NetworkSilence, ::testing::Values(TEngine::FirebirdServer), EngineName);

} // namespace
