// Connections to the server over a network of the test's own (TRoutedNetwork): a router between
// the workstation and the server's machine that drops one connection's packets while new ones
// pass (also an attach's first packets, a backup's and a restore's), a server's name whose first
// address hears nothing, and a name that comes to stand for another address. Each call is told
// within about its bound, and only then; a working connection is never cut. These need a Firebird server and
// root in a network of the run's own (scripts/ci-firebird-server.sh as root), and run one at a time: they
// change the run's settings of the kernel and its hosts file.
#include "RoutedNetwork.h"
#include "TestFiles.h"
#include "Workstations.h"

#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/FbServerSockets.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <sys/socket.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The bound of silence of the connections here.
constexpr int Bound = 5;
// How long a call may take to be told: far above the bound and what a loaded machine adds, far
// below the quarter of an hour for which the kernel sends lost data again by itself.
constexpr qint64 ToldWithinMs = 90000;

class NetworkPaths : public TwoWorkstationsFixture
{
protected:
    void SetUp() override
    {
        TwoWorkstationsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString name = Params().DatabaseName;
        const qsizetype colon = name.indexOf(u':');
        FPath = name.mid(colon + 1);
        FNetwork = std::make_unique<TRoutedNetwork>(
            static_cast<std::uint16_t>(name.left(colon).section(u'/', 1).toUInt()));
        if (!FNetwork->Why().isEmpty())
            GTEST_SKIP() << FNetwork->Why().toStdString();
    }
    void TearDown() override
    {
        FNetwork.reset();
        TwoWorkstationsFixture::TearDown();
    }

    TRoutedNetwork &Network() { return *FNetwork; }
    /// The database on the server's machine at host (an address or a name), with the bound given.
    TFbConnectParams At(const QString &host, int bound = Bound) const
    {
        TFbConnectParams params = Params();
        params.DatabaseName = (host.contains(u':') ? u'[' + host + u']' : host) + u'/'
            + QString::number(FNetwork->Port()) + u':' + FPath;
        params.ResponseTimeout = bound;
        return params;
    }

private:
    QString FPath;
    std::unique_ptr<TRoutedNetwork> FNetwork;
};

// A setting of the kernel for the run's network (/proc/sys/net/...), given back at the end.
class TKernelSetting
{
public:
    TKernelSetting(QString file, const QByteArray &value)
        : FFile(std::move(file))
    {
        QFile setting(FFile);
        if (setting.open(QIODevice::ReadOnly))
            FFormer = setting.readAll();
        FSet = write(value);
    }
    ~TKernelSetting()
    {
        if (FSet)
            write(FFormer);
    }
    bool Set() const { return FSet; }

private:
    bool write(const QByteArray &value) const
    {
        QFile setting(FFile);
        return setting.open(QIODevice::WriteOnly) && setting.write(value) == value.size();
    }
    QString FFile;
    QByteArray FFormer;
    bool FSet = false;
};

// A statement that the server computes for seconds by its own clock.
void computeFor(TFbDatabase &db, int seconds)
{
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(u"execute block returns (ROUNDS bigint) as "
                 u"declare ENDE timestamp; "
                 u"begin "
                 u"  ROUNDS = 0; "
                 u"  ENDE = dateadd(%1 second to cast('now' as timestamp)); "
                 u"  while (cast('now' as timestamp) < ENDE) do ROUNDS = ROUNDS + 1; "
                 u"  suspend; "
                 u"end"_s.arg(seconds));
    q.Open();
    if (q.Eof() || q.FieldAsInteger(0) <= 0)
        throw Exception(u"no rounds computed"_s);
    tr.Commit();
}

QString countLearners(TFbDatabase &db)
{
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(u"select count(*) from FAHRSCHUELER"_s);
    q.Open();
    return q.FieldAsString(0);
}

struct TTimedCall
{
    QString Message;
    qint64 TookMs = 0;
    bool Ended = true; // before ToldWithinMs
};

// Runs call on a thread and waits for it up to ToldWithinMs: its message and how long it took;
// meanwhile runs on this thread once the call has begun. A call still waiting then has its
// connections to address and port shut down, as the watch cuts them, so that the case fails at
// once instead of waiting for the kernel's quarter of an hour.
TTimedCall timed(const std::function<void()> &call, const QString &address, std::uint16_t port,
    const std::function<void()> &meanwhile = {})
{
    TTimedCall result;
    std::atomic<bool> done { false };
    QElapsedTimer clock;
    clock.start();
    std::thread running = TestThread([&] {
        const auto finish = qScopeGuard([&] { done = true; });
        result.Message = MessageOf(call);
        result.TookMs = clock.elapsed();
    });
    if (meanwhile)
        meanwhile();
    for (QDeadlineTimer waited(ToldWithinMs); !done && !waited.hasExpired();)
        QThread::msleep(20);
    if (!done) {
        result.Ended = false;
        FbForEachConnection(FbResolve(address, QString::number(port)),
            [](int fd, const TFbEndpoint &, ino_t) { ::shutdown(fd, SHUT_RDWR); });
    }
    running.join();
    return result;
}

// A connection whose packets a router drops both ways, as a firewall or NAT that forgot it does,
// while new connections pass and the server's listener answers every probe: the kernel ends it
// within about the bound, during a select and during a commit, over IPv4 and IPv6, and says
// nothing before the bound. A new connection through the same router then works.
TEST_P(NetworkPaths, AConnectionWhosePacketsTheRouterDropsIsToldWithinTheBoundWhileNewOnesPass)
{
    const struct
    {
        const char *name;
        const char *server;
        bool commit;
        QString told;
    } cases[] = {
        { "a select", TRoutedNetwork::ServerV4, false, EDatabaseConnectionLost::Text() },
        { "a commit", TRoutedNetwork::ServerV4, true, EDatabaseConnectionLost::DuringCommit().Message() },
        { "a select over IPv6", TRoutedNetwork::ServerV6, false, EDatabaseConnectionLost::Text() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString server = QString::fromLatin1(c.server);
        const QString name = u"Verworfen %1"_s.arg(QLatin1String(c.name));
        TFbDatabase db;
        db.Connect(At(server));
        std::optional<TFbTransaction> tr;
        tr.emplace(db);
        if (c.commit) {
            TFbQuery insert(db, *tr);
            insert.SetSQLText(u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) values (:OID, 'T', :NAME)"_s);
            insert.ParamAsString(u"OID"_s, u"F00000000000D001"_s);
            insert.ParamAsString(u"NAME"_s, name);
            insert.ExecSQL();
        }
        const std::uint16_t local = LocalPortOfConnectionTo(server, Network().Port());
        ASSERT_NE(local, 0);
        ASSERT_TRUE(Network().DropConnection(local)) << Network().Why().toStdString();

        const TTimedCall call = timed(
            [&] {
                if (c.commit) {
                    tr->Commit();
                } else {
                    TFbQuery q(db, *tr);
                    q.SetSQLText(u"select count(*) from FAHRSCHUELER"_s);
                    q.Open();
                }
            },
            server, Network().Port());
        EXPECT_TRUE(call.Ended) << "still waiting after " << ToldWithinMs << " ms";
        EXPECT_EQ(call.Message, c.told) << call.Message.toStdString();
        EXPECT_GE(call.TookMs, Bound * 1000) << "told before the bound";
        EXPECT_TRUE(db.Lost());
        tr.reset();
        EXPECT_EQ(Value(u"select count(*) from FAHRSCHUELER where NACHNAME = :OID"_s, name), u"0"_s);

        TFbDatabase fresh;
        EXPECT_EQ(MessageOf([&] {
            fresh.Connect(At(server));
            countLearners(fresh);
        }),
            QString());
    }
}

// The kernel's bounds cut no connection whose server works: a query that the server computes
// for three bounds through the router is answered.
TEST_P(NetworkPaths, AQueryOfThreeBoundsThroughTheRouterIsAnswered)
{
    TFbDatabase db;
    db.Connect(At(QString::fromLatin1(TRoutedNetwork::ServerV4)));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(MessageOf([&] { computeFor(db, 3 * Bound); }), QString());
    EXPECT_GE(clock.elapsed(), 3 * Bound * 1000 - 1000);
    EXPECT_FALSE(db.Lost());
}

// An attach whose first packets are lost: at an address that hears nothing (the server silent
// there), or its own packets alone while new connections pass. Neither waits for the kernel's
// retries of the connect (about two minutes): each is told within about the bound, and only then,
// and the address takes a new connection afterwards.
TEST_P(NetworkPaths, AnAttachWhoseFirstPacketsAreLostIsToldWithinTheBound)
{
    constexpr std::uint16_t FirstDropped = 40000;
    constexpr std::uint16_t LastDropped = 40009;
    const struct
    {
        const char *name;
        const char *server;
        bool ownOnly;
        QString told;
    } cases[] = {
        { "an address that hears nothing", TRoutedNetwork::SecondServerV4, false,
            u"Der Datenbankserver antwortet nicht: Er hat beim Verbinden 5 Sekunden lang nicht geantwortet"_s },
        { "its own packets alone", TRoutedNetwork::ServerV4, true, u"Der Datenbankserver antwortet nicht"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString server = QString::fromLatin1(c.server);
        std::optional<TKernelSetting> ports;
        if (c.ownOnly) {
            // the attach takes a port that the router drops, the probes after it others
            ASSERT_TRUE(Network().DropConnection(FirstDropped, LastDropped)) << Network().Why().toStdString();
            ports.emplace(u"/proc/sys/net/ipv4/ip_local_port_range"_s,
                QByteArray::number(FirstDropped) + ' ' + QByteArray::number(LastDropped));
            ASSERT_TRUE(ports->Set());
        } else {
            ASSERT_TRUE(Network().Silence(server)) << Network().Why().toStdString();
        }
        TFbDatabase db;
        const TTimedCall call = timed([&] { db.Connect(At(server)); }, server, Network().Port(),
            [&] {
                for (QDeadlineTimer connecting(10000); ports
                     && LocalPortOfConnectionTo(server, Network().Port()) == 0 && !connecting.hasExpired();)
                    QThread::msleep(5);
                ports.reset();
            });
        EXPECT_TRUE(call.Ended) << "still waiting after " << ToldWithinMs << " ms";
        EXPECT_TRUE(call.Message.startsWith(c.told)) << call.Message.toStdString();
        EXPECT_GE(call.TookMs, Bound * 1000 - 500) << "told before the bound";
        EXPECT_FALSE(db.Connected());
    }
    TFbDatabase fresh;
    EXPECT_EQ(MessageOf([&] {
        fresh.Connect(At(QString::fromLatin1(TRoutedNetwork::ServerV4)));
        countLearners(fresh);
    }),
        QString());
}

// A backup or a restore whose connection the router drops after the service began, while new
// connections pass: the server may finish it, so it is told as a lost connection that leaves it
// not sure, in German, never as a damaged backup; the same backup then restores whole.
TEST_P(NetworkPaths, ABackupOrRestoreWhoseConnectionIsDroppedIsToldAsALostConnection)
{
    const QString server = QString::fromLatin1(TRoutedNetwork::ServerV4);
    const QString stem = QDir(qEnvironmentVariable("LENZORA_TEST_FB_SERVER_DATA"))
                             .filePath(QUuid::createUuid().toString(QUuid::Id128));
    const auto removeFiles = qScopeGuard([&] {
        for (const char *suffix : { ".fdk", "-sicherung.fdk", "-abgebrochen.fdb", "-neu.fdb" })
            QFile::remove(stem + QLatin1String(suffix));
    });
    const QString backup = stem + u".fdk"_s;
    FbBackupDatabase(Params(), backup, true, {});
    // the database at the server's machine under another name
    const auto there = [&](const QString &suffix) {
        TFbConnectParams params = At(server);
        params.DatabaseName = params.DatabaseName.left(params.DatabaseName.indexOf(u':') + 1) + stem + suffix;
        return params;
    };
    const struct
    {
        const char *name;
        std::function<void(const std::function<void(const QString &)> &)> run;
        QString told;
    } cases[] = {
        { "backup",
            [&](const std::function<void(const QString &)> &onLine) {
                FbBackupDatabase(At(server), stem + u"-sicherung.fdk"_s, true, onLine);
            },
            u"Die Datensicherung ist fehlgeschlagen: Die Verbindung zum Datenbankserver wurde während der "
            "Sicherung unterbrochen"_s },
        { "restore",
            [&](const std::function<void(const QString &)> &onLine) {
                FbRestoreDatabase(there(u"-abgebrochen.fdb"_s), backup, onLine);
            },
            u"Die Wiederherstellung ist fehlgeschlagen: Die Verbindung zum Datenbankserver wurde während der "
            "Wiederherstellung unterbrochen"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool dropped = false;
        const TTimedCall call = timed(
            [&] {
                // at the service's first line of its report
                c.run([&](const QString &) {
                    if (!std::exchange(dropped, true))
                        dropped = Network().DropConnection(LocalPortOfConnectionTo(server, Network().Port()));
                });
            },
            server, Network().Port());
        EXPECT_TRUE(dropped) << Network().Why().toStdString();
        EXPECT_TRUE(call.Ended) << "still waiting after " << ToldWithinMs << " ms";
        EXPECT_TRUE(call.Message.startsWith(c.told)) << call.Message.toStdString();
        EXPECT_TRUE(call.Message.contains(u"nicht sicher"_s)) << call.Message.toStdString();
        EXPECT_FALSE(call.Message.contains(QString::fromUtf8(BackupIncompleteText)))
            << call.Message.toStdString();
        EXPECT_EQ(EnglishLines(call.Message), QStringList()) << call.Message.toStdString();
        EXPECT_GE(call.TookMs, Bound * 1000) << "told before the bound";
    }
    EXPECT_EQ(MessageOf([&] { FbRestoreDatabase(there(u"-neu.fdb"_s), backup, {}); }), QString());
    TFbDatabase restored;
    EXPECT_EQ(MessageOf([&] {
        restored.Connect(there(u"-neu.fdb"_s));
        countLearners(restored);
    }),
        QString());
}

// A server's name whose first address hears nothing (a firewall that drops its connects) and
// whose second works: the connect reaches the second within about the bound (the connect to the
// first is given up as the watch finds that address silent, not when the kernel gives it up), and
// a query longer than the bound on it is answered, three times over. The watch asks both addresses
// at once, each within its own time.
TEST_P(NetworkPaths, ANameWhoseFirstAddressHearsNothingKeepsItsConnectionToTheSecond)
{
    TTestHostName host(u"lzfb-zwei-%1"_s.arg(QCoreApplication::applicationPid()));
    if (!host.Why().isEmpty())
        GTEST_SKIP() << host.Why().toStdString();
    const QString silent = QString::fromLatin1(TRoutedNetwork::SecondServerV6);
    ASSERT_TRUE(Network().Silence(silent)) << Network().Why().toStdString();
    ASSERT_TRUE(host.Set({ silent, QString::fromLatin1(TRoutedNetwork::ServerV4) }));
    const std::vector<TFbEndpoint> order = FbResolve(host.Name(), QString::number(Network().Port()));
    ASSERT_EQ(order.size(), 2u);
    ASSERT_EQ(order.front().Storage.ss_family, AF_INET6) << "the silent address comes second";
    constexpr int Short = 4;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        TFbDatabase db;
        const TTimedCall connect
            = timed([&] { db.Connect(At(host.Name(), Short)); }, silent, Network().Port());
        ASSERT_TRUE(connect.Ended) << "still connecting after " << ToldWithinMs << " ms";
        ASSERT_EQ(connect.Message, QString());
        EXPECT_EQ(MessageOf([&] { computeFor(db, Short + 2); }), QString());
        EXPECT_FALSE(db.Lost());
        EXPECT_EQ(MessageOf([&] { countLearners(db); }), QString());
    }
}

// The name comes to stand for another address, and the former one hears nothing from then on: a
// connection made after the move is asked at the new address, and its query longer than the
// bound is answered; the connection to the former address, whose own peer hears nothing, is told.
TEST_P(NetworkPaths, ANameThatMovedToAnotherAddressIsAskedThere)
{
    TTestHostName host(u"lzfb-umzug-%1"_s.arg(QCoreApplication::applicationPid()));
    if (!host.Why().isEmpty())
        GTEST_SKIP() << host.Why().toStdString();
    constexpr int Short = 4;
    ASSERT_TRUE(host.Set({ QString::fromLatin1(TRoutedNetwork::ServerV4) }));
    TFbDatabase before;
    before.Connect(At(host.Name(), Short));
    ASSERT_EQ(MessageOf([&] { countLearners(before); }), QString());

    ASSERT_TRUE(host.Set({ QString::fromLatin1(TRoutedNetwork::SecondServerV4) }));
    ASSERT_TRUE(Network().Silence(QString::fromLatin1(TRoutedNetwork::ServerV4)));
    TFbDatabase after;
    ASSERT_EQ(MessageOf([&] { after.Connect(At(host.Name(), Short)); }), QString());
    EXPECT_EQ(MessageOf([&] { computeFor(after, Short + 2); }), QString());
    EXPECT_FALSE(after.Lost());
    EXPECT_EQ(MessageOf([&] { countLearners(after); }), QString());

    const TTimedCall formerly = timed(
        [&] { countLearners(before); }, QString::fromLatin1(TRoutedNetwork::ServerV4), Network().Port());
    EXPECT_TRUE(formerly.Ended);
    EXPECT_FALSE(formerly.Message.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(, NetworkPaths, ::testing::Values(TEngine::FirebirdServer), EngineName);

} // namespace
