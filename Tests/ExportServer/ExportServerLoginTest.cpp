// Logins of the export server, served in this process so that the key derivations and TLS
// handshakes it makes can be counted: refused logins wait and are then refused with 429
// before any derivation, a clean address of a busy network and confirmed credentials are
// served, and every request is derived at most once. The clients speak from threads beside
// the server's event loop, each from its own loopback address.
#include "ConnectionFlood.h"
#include "ExportServer/u_ExportServer.h"
#include "ExportServer/u_ExportServerListener.h"
#include "Platform/Rest/DBEProtocol.h"
#include "RawHttp.h"
#include "SchoolsServedHere.h"
#include "SelfSignedCertificate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString MainOID = u"A000000000000001"_s;
const QString Unknown = u"C000000000000001"_s;
const QString Branch = u"A00000000000000A"_s;
const QString Master = u"geheim"_s;

class ServedLogins : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FStore = std::make_unique<TExportServerStore>(FDir.path(), FKnownLoginTime);
        QString error;
        ASSERT_TRUE(FStore->RegisterSchool(MainOID, ComputeServerPasswordHash(MainOID, Master), error));
        FListener = std::make_unique<TExportServerListener>(*FStore, FLimits);
        ASSERT_TRUE(FListener->listen(QHostAddress::LocalHost, 0));
    }

    /// Runs the clients in a thread while the server serves here.
    static void Clients(const std::function<void()> &clients) { SchoolsServedHere::Clients(clients); }

    /// A GET of path with the school's login hash of master.
    static QByteArray GetRequest(const QByteArray &path, const QString &school, const QString &master)
    {
        const QByteArray credentials
            = (school + u':' + ComputeServerPasswordHash(school, master)).toUtf8().toBase64();
        return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " + credentials
            + "\r\n\r\n";
    }

    TRawAnswer Get(const char *from, const QByteArray &path, const QString &school = MainOID,
        const QString &master = Master) const
    {
        return RawExchange(from, FListener->serverPort(), GetRequest(path, school, master));
    }

    static TExportServerLimits Limits()
    {
        TExportServerLimits limits;
        limits.Logins.FreeAttempts = 2;
        limits.Logins.AddressLimit = 5;
        limits.Logins.NetworkLimit = 8;
        limits.Logins.FirstDelay = 50;
        limits.Logins.MaxDelay = 200;
        limits.Logins.LevelTime = 600000; // no level falls within a test
        // the levels hold the attempts back here; the shares of the budget have tests of their own
        limits.Logins.SchoolDerivationBurst = 50;
        return limits;
    }

    TExportServerLimits FLimits = Limits();
    qint64 FKnownLoginTime = qint64(5) * 60 * 1000;
    QTemporaryDir FDir;
    std::unique_ptr<TExportServerStore> FStore;
    std::unique_ptr<TExportServerListener> FListener;
};

// The same server over TLS with a throwaway certificate.
class ServedLoginsOverTls : public ServedLogins
{
protected:
    void SetUp() override
    {
        ServedLogins::SetUp();
        const QString certFile = FDir.filePath(u"server.pem"_s);
        const QString keyFile = FDir.filePath(u"server.key"_s);
        ASSERT_TRUE(MakeSelfSignedCertificate(certFile, keyFile));
        QFile cert(certFile);
        QFile key(keyFile);
        ASSERT_TRUE(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        QSslConfiguration tls;
        tls.setLocalCertificate(QSslCertificate(&cert));
        tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        FListener->SetSslConfiguration(tls);
    }

    /// The status of the answer to a GET over TLS from address; 0 when the connection ended
    /// without one.
    int TlsGet(const char *from, const QString &master = Master) const
    {
        QSslSocket socket;
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        if (!socket.bind(QHostAddress(QString::fromLatin1(from))))
            return -1;
        socket.connectToHostEncrypted(u"127.0.0.1"_s, FListener->serverPort());
        if (!socket.waitForEncrypted(5000))
            return 0;
        socket.write(GetRequest("/Admin/auth", MainOID, master));
        QByteArray answer;
        while (socket.waitForReadyRead(5000))
            answer += socket.readAll();
        answer += socket.readAll();
        return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
    }
};

} // namespace

TEST_F(ServedLogins, RefusedLoginsWaitLongerAndLongerThenGet429WithoutADerivation)
{
    struct TTry
    {
        int Status;
        qint64 Took;
        QByteArray RetryAfter;
    };
    std::vector<TTry> tries;
    Clients([&] {
        for (int i = 0; i < 12; ++i) {
            QElapsedTimer clock;
            clock.start();
            const TRawAnswer answer = Get("127.0.0.20", "/Admin/auth", MainOID, u"falsch"_s);
            tries.push_back({ answer.Status, clock.elapsed(), answer.Header("Retry-After") });
        }
    });
    ASSERT_EQ(tries.size(), 12u);
    for (std::size_t i = 0; i < tries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tries[i].Status, i < 5 ? 401 : 429);
        EXPECT_EQ(tries[i].RetryAfter.toInt() > 0, i >= 5);
    }
    // two free attempts, then 50, 100, 200 ms before the check
    EXPECT_GE(tries[2].Took, 50);
    EXPECT_GE(tries[3].Took, 100);
    EXPECT_GE(tries[4].Took, 200);
    EXPECT_EQ(FStore->DerivationCount(), 5);

    // The network is bounded too, but only for the addresses that sent refused logins: four
    // more addresses of it reach its limit of eight with one attempt each, after which one of
    // them is told to wait; a clean address of the network and another network are served.
    std::vector<int> statuses;
    Clients([&] {
        for (const char *from : { "127.0.0.21", "127.0.0.22", "127.0.0.23", "127.0.0.24", "127.0.0.21" })
            statuses.push_back(Get(from, "/Admin/auth", MainOID, u"falsch"_s).Status);
        statuses.push_back(Get("127.0.0.25", "/Admin/auth").Status);
        statuses.push_back(Get("127.0.0.25", "/Admin/timestamp").Status); // needs no login
        statuses.push_back(Get("127.0.1.25", "/Admin/auth").Status); // confirmed: no derivation
    });
    EXPECT_EQ(statuses, (std::vector<int> { 401, 401, 401, 401, 429, 200, 200, 200 }));
    EXPECT_EQ(FStore->DerivationCount(), 10);
}

// A school behind the attacker's own address: told to wait, the address still finishes its
// handshake and is served with credentials confirmed a while ago (here from another address).
TEST_F(ServedLoginsOverTls, AnAddressToldToWaitIsServedWithConfirmedCredentials)
{
    std::vector<int> statuses;
    Clients([&] {
        statuses.push_back(TlsGet("127.0.0.41"));
        for (int i = 0; i < 7; ++i)
            statuses.push_back(TlsGet("127.0.0.40", u"falsch"_s));
        statuses.push_back(TlsGet("127.0.0.40"));
    });
    EXPECT_EQ(statuses, (std::vector<int> { 200, 401, 401, 401, 401, 401, 429, 429, 200 }));
    EXPECT_EQ(FListener->HandshakeCount(), 9);
    EXPECT_EQ(FStore->DerivationCount(), 6);
}

// Refused logins are counted per school and address: another school asked from the same
// address is slowed by the address's level but not refused.
TEST_F(ServedLogins, RefusedLoginsForOneSchoolLeaveAnotherSchoolOfTheAddressServed)
{
    std::vector<int> statuses;
    Clients([&] {
        for (int i = 0; i < 6; ++i)
            statuses.push_back(Get("127.0.0.50", "/Admin/auth", Unknown, Master).Status);
        statuses.push_back(Get("127.0.0.50", "/Admin/auth").Status);
    });
    EXPECT_EQ(statuses, (std::vector<int> { 401, 401, 401, 401, 401, 429, 200 }));
    EXPECT_EQ(FStore->DerivationCount(), 6);
}

// Derivations keep to a budget: one a second here. A login that succeeds gives its share back,
// so that of four clean addresses of four networks sending refused logins at once only the
// first gets a derivation; the others are told to wait rather than queued. Confirmed
// credentials need none and are served.
class ServedLoginsOnABudget : public ServedLogins
{
protected:
    void SetUp() override
    {
        FLimits.Logins.DerivationsPerSecond = 1;
        FLimits.Logins.DerivationBurst = 1;
        ServedLogins::SetUp();
    }
};

TEST_F(ServedLoginsOnABudget, DerivationsBeyondTheBudgetAreToldToWait)
{
    std::vector<int> statuses;
    std::vector<QByteArray> retryAfter;
    Clients([&] {
        statuses.push_back(Get("127.0.10.1", "/Admin/auth").Status);
        for (const char *from : { "127.0.11.1", "127.0.12.1", "127.0.13.1", "127.0.14.1" }) {
            const TRawAnswer answer = Get(from, "/Admin/auth", MainOID, u"falsch"_s);
            statuses.push_back(answer.Status);
            retryAfter.push_back(answer.Header("Retry-After"));
        }
        statuses.push_back(Get("127.0.15.1", "/Admin/auth").Status);
    });
    EXPECT_EQ(statuses, (std::vector<int> { 200, 401, 429, 429, 429, 200 }));
    EXPECT_EQ(retryAfter, (std::vector<QByteArray> { "", "1", "1", "1" }));
    EXPECT_EQ(FStore->DerivationCount(), 2);
}

namespace {

/// Serves until done holds, five seconds at most; whether it holds.
bool ServeUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

/// Takes what came on socket into received; whether the server has closed it.
bool Ended(int socket, QByteArray *received = nullptr)
{
    char buffer[4096];
    for (;;) {
        const ssize_t read = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (read <= 0)
            return read == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        if (received)
            received->append(buffer, read);
    }
}

/// The server stands still, as on a loaded machine, longer than the prompt time.
void StandStill(const TExportServerLimits &limits)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(limits.Connections.PromptTime * 3 / 2));
}

// Room for two connections, and a prompt time short enough to be waited out.
class HeldConnections : public ServedLogins
{
protected:
    void SetUp() override
    {
        FLimits.Connections.MaxConnections = 2;
        FLimits.Connections.PromptTime = 500;
        ServedLogins::SetUp();
    }
};

} // namespace

// The server stands still, as on a loaded machine, longer than the prompt time, while a held
// client sends its request and a newcomer arrives. What came meanwhile is the client's step: the
// connection that sent nothing makes way for the newcomer, and the client is answered.
TEST_F(HeldConnections, ARequestThatCameWhileTheServerStoodStillKeepsItsPlace)
{
    const int port = FListener->serverPort();
    const int client = ConnectFrom("127.0.1.20", port);
    const int silent = ConnectFrom("127.0.2.20", port);
    int newcomer = -1;
    const auto closeAll = qScopeGuard([&] {
        for (const int socket : { client, silent, newcomer })
            if (socket >= 0)
                ::close(socket);
    });
    ASSERT_GE(client, 0);
    ASSERT_GE(silent, 0);
    ASSERT_TRUE(ServeUntil([&] { return FListener->ConnectionCount() == 2; }));

    const QByteArray request = GetRequest("/Admin/auth", MainOID, Master);
    ASSERT_EQ(::send(client, request.constData(), request.size(), MSG_NOSIGNAL), request.size());
    newcomer = ConnectFrom("127.0.3.20", port);
    ASSERT_GE(newcomer, 0);
    const QByteArray halfHead = "GET /Admin/auth HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    ASSERT_EQ(::send(newcomer, halfHead.constData(), halfHead.size(), MSG_NOSIGNAL), halfHead.size());
    StandStill(FLimits);

    QByteArray answer;
    EXPECT_TRUE(ServeUntil([&] { return Ended(client, &answer); }));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 ")) << answer.left(40).toStdString();
    EXPECT_TRUE(ServeUntil([&] { return Ended(silent); })) << "the silent connection made way";
    EXPECT_FALSE(Ended(newcomer)) << "the newcomer is held";
}

namespace {

// Room for one connection.
class OneHeldConnection : public ServedLogins
{
protected:
    void SetUp() override
    {
        FLimits.Connections.MaxConnections = 1;
        FLimits.Connections.PromptTime = 500;
        ServedLogins::SetUp();
    }
};

} // namespace

// A newcomer takes the place of a connection that was answered while its answer waits for the
// loop's next turn: the answer goes out all the same.
TEST_F(OneHeldConnection, AnAnswerNotYetSentReachesItsClientWhenItsConnectionMakesWay)
{
    const int port = FListener->serverPort();
    const int client = ConnectFrom("127.0.1.20", port);
    int newcomer = -1;
    const auto closeAll = qScopeGuard([&] {
        for (const int socket : { client, newcomer })
            if (socket >= 0)
                ::close(socket);
    });
    ASSERT_GE(client, 0);
    ASSERT_TRUE(ServeUntil([&] { return FListener->ConnectionCount() == 1; }));
    StandStill(FLimits); // it has waited long: any newcomer may take its place once it is answered

    const QByteArray request = "GET /gibt-es-nicht HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(client, request.constData(), request.size(), MSG_NOSIGNAL), request.size());
    QCoreApplication::processEvents(); // one turn: the request is read and answered
    newcomer = ConnectFrom("127.0.3.20", port);
    ASSERT_GE(newcomer, 0);
    const QByteArray halfHead = "GET /Admin/auth HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    ASSERT_EQ(::send(newcomer, halfHead.constData(), halfHead.size(), MSG_NOSIGNAL), halfHead.size());

    QByteArray answer;
    EXPECT_TRUE(ServeUntil([&] { return Ended(client, &answer); }));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 4")) << answer.left(40).toStdString();
    EXPECT_FALSE(Ended(newcomer)) << "the newcomer is held";
}

namespace {

// Room for one connection over TLS.
class HeldTlsConnection : public ServedLoginsOverTls
{
protected:
    void SetUp() override
    {
        FLimits.Connections.MaxConnections = 1;
        FLimits.Connections.PromptTime = 500;
        ServedLoginsOverTls::SetUp();
    }
};

} // namespace

// The server stands still longer than the prompt time right after it took a client's
// ClientHello, before its answer went out, while a newcomer arrives. The client waited for the
// server, not the other way round: it keeps its place, completes its handshake and is answered.
TEST_F(HeldTlsConnection, AClientWaitingForTheHandshakesAnswerKeepsItsPlaceWhileTheServerStandsStill)
{
    const QByteArray hello = RecordedClientHello();
    ASSERT_GT(hello.size(), 100);
    std::atomic<int> status = -1;
    std::thread client([&] { status = TlsGet("127.0.1.20"); });
    const auto join = qScopeGuard([&] {
        ServeUntil([&] { return status != -1; });
        client.join();
    });
    // served a turn of the loop at a time: the answer to the hello waits for the next one
    for (const QDeadlineTimer deadline(5000); FListener->HandshakeCount() == 0 && !deadline.hasExpired();)
        QCoreApplication::processEvents();
    ASSERT_EQ(FListener->HandshakeCount(), 1);
    const int newcomer = ConnectFrom("127.0.3.20", FListener->serverPort());
    ASSERT_GE(newcomer, 0);
    const auto closeNewcomer = qScopeGuard([&] { ::close(newcomer); });
    ASSERT_EQ(::send(newcomer, hello.constData(), hello.size(), MSG_NOSIGNAL), hello.size());
    StandStill(FLimits);

    EXPECT_TRUE(ServeUntil([&] { return status != -1; }));
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(Ended(newcomer)) << "the newcomer finds no room";
}

// Thirty addresses of a network send refused logins at once, one of them the address of a school
// behind the same NAT address. The school there is served with its confirmed credentials, a
// school at a clean address of the network with its first login, each at once; the
// attack costs a derivation per address and the network's limit, no more.
TEST_F(ServedLogins, ALoginAttackFromANetworkLocksNoSchoolOut)
{
    const QString other = u"A000000000000002"_s;
    QString error;
    ASSERT_TRUE(FStore->RegisterSchool(other, ComputeServerPasswordHash(other, Master), error));
    std::vector<std::pair<int, qint64>> served; // status, ms
    const auto timed = [&](const char *from, const QString &school) {
        QElapsedTimer clock;
        clock.start();
        const int status = Get(from, "/Admin/auth", school).Status;
        served.emplace_back(status, clock.elapsed());
    };
    Clients([&] {
        timed("127.0.0.60", MainOID); // confirmed before the attack
        std::vector<std::thread> attackers;
        for (int a = 0; a < 30; ++a)
            attackers.emplace_back([this, a] {
                const QByteArray from = "127.0.0." + QByteArray::number(60 + a);
                for (int i = 0; i < 4; ++i)
                    Get(from.constData(), "/Admin/auth", MainOID, u"falsch"_s);
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int i = 0; i < 3; ++i) {
            timed("127.0.0.60", MainOID);
            timed("127.0.0.200", other);
        }
        for (std::thread &attacker : attackers)
            attacker.join();
    });
    ASSERT_EQ(served.size(), 7u);
    for (std::size_t i = 0; i < served.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(served[i].first, 200);
        EXPECT_LT(served[i].second, AnsweredUnderLoadMs);
    }
    EXPECT_LE(FStore->DerivationCount(), 2 + 30 + FLimits.Logins.NetworkLimit);
}

TEST_F(ServedLogins, EachRequestIsDerivedOnceAndAConfirmedLoginNotAgain)
{
    const QByteArray credentials
        = (MainOID + u':' + ComputeServerPasswordHash(MainOID, Master)).toUtf8().toBase64();
    const QByteArray upload = "PUT /Admin/DBExportUpload?accessToken="
        + BuildAccessToken(MainOID, Branch).toLatin1() + "&receiverList=" + ToBase64Url(Branch.toLatin1())
        + "&expirationDate=0 HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " + credentials
        + "\r\nContent-Length: 1000\r\n\r\n";
    std::vector<std::pair<int, qint64>> steps; // status, derivations so far
    const auto step
        = [&](const TRawAnswer &answer) { steps.emplace_back(answer.Status, FStore->DerivationCount()); };
    Clients([&] {
        step(RawExchange("127.0.0.30", FListener->serverPort(), upload, 1000));
        step(Get("127.0.0.31", "/Admin/auth"));
        step(Get("127.0.0.32",
            "/Admin/DBExport/GetAllFiles?pmcMainOID=" + MainOID.toLatin1()
                + "&pmcHomeOID=" + Branch.toLatin1()));
        // A wrong hash of a registered school and any hash of an unknown one cost the same.
        step(Get("127.0.0.33", "/Admin/auth", MainOID, u"falsch"_s));
        step(Get("127.0.0.34", "/Admin/auth", Unknown, Master));
        step(Get("127.0.0.35", "/Admin/auth", u"kein OID"_s, Master)); // malformed: no derivation
    });
    const std::vector<std::pair<int, qint64>> expected
        = { { 200, 1 }, { 200, 1 }, { 200, 1 }, { 401, 2 }, { 401, 3 }, { 401, 3 } };
    EXPECT_EQ(steps, expected);
}

namespace {
/// The upload of a body of length bytes from branch to itself, with the school's credentials.
QByteArray UploadRequest(qint64 length)
{
    const QByteArray credentials
        = (MainOID + u':' + ComputeServerPasswordHash(MainOID, Master)).toUtf8().toBase64();
    return "PUT /Admin/DBExportUpload?accessToken=" + BuildAccessToken(MainOID, Branch).toLatin1()
        + "&receiverList=" + ToBase64Url(Branch.toLatin1())
        + "&expirationDate=0 HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " + credentials
        + "\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}
} // namespace

// Credentials that name no school of the main OID's form are refused without a derivation and
// are not counted: after a dozen of them, with names of 12,000 characters among them, the
// address is still clean.
TEST_F(ServedLogins, CredentialsNamingNoSchoolAreNeitherCountedNorDerived)
{
    std::vector<int> statuses;
    Clients([&] {
        for (int i = 0; i < 12; ++i) {
            const QString name = i % 3 == 0 ? QString(12000, u'A')
                : i % 3 == 1                ? MainOID.toLower()
                                            : u"A00"_s;
            statuses.push_back(Get("127.0.0.70", "/Admin/auth", name, Master).Status);
        }
        statuses.push_back(Get("127.0.0.70", "/Admin/auth", Unknown, Master).Status);
    });
    EXPECT_EQ(statuses, std::vector<int>(13, 401));
    EXPECT_EQ(FStore->DerivationCount(), 1); // the well-formed one only, which no level held back
}

// Refused logins for one school come at 20 a second, each from an address never seen before,
// while fifteen other schools log in for the first time: the attack takes its school's share
// of the derivations, and the first logins are served at once.
class ServedLoginsUnderASpreadAttack : public ServedLogins
{
protected:
    void SetUp() override
    {
        FLimits.Logins = TLoginThrottleLimits();
        FLimits.Logins.DerivationBurst = 10; // spent within the first second of the attack
        ServedLogins::SetUp();
    }
};

TEST_F(ServedLoginsUnderASpreadAttack, FirstLoginsOfOtherSchoolsAreServed)
{
    QStringList schools;
    for (int i = 0; i < 15; ++i) {
        schools << u"B0000000000000%1"_s.arg(i + 16, 2, 16).toUpper();
        QString error;
        ASSERT_TRUE(
            FStore->RegisterSchool(schools.last(), ComputeServerPasswordHash(schools.last(), Master), error));
    }
    std::atomic<bool> attacking = true;
    std::vector<std::pair<int, qint64>> firstLogins; // status, ms
    std::atomic<int> attempts = 0;
    qint64 attackMs = 0;
    Clients([&] {
        std::thread attacker([&] {
            QElapsedTimer clock;
            clock.start();
            const auto ended = qScopeGuard([&] { attackMs = clock.elapsed(); });
            for (int i = 0; attacking; ++i) {
                const QByteArray from
                    = "127.0." + QByteArray::number(20 + i / 200) + '.' + QByteArray::number(2 + i % 200);
                Get(from.constData(), "/Admin/auth", MainOID, u"falsch"_s);
                ++attempts;
                std::this_thread::sleep_until(std::chrono::steady_clock::now()
                    + std::chrono::milliseconds(std::max<qint64>(0, qint64(50) * (i + 1) - clock.elapsed())));
            }
        });
        // a second of the attack at its pace, which a loaded machine may slow
        while (attempts < 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int i = 0; i < schools.size(); ++i) {
            const QByteArray from = "127.0.9." + QByteArray::number(10 + i);
            QElapsedTimer clock;
            clock.start();
            const int status = Get(from.constData(), "/Admin/auth", schools.at(i)).Status;
            firstLogins.emplace_back(status, clock.elapsed());
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        while (attempts < 60)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        attacking = false;
        attacker.join();
    });
    int served = 0;
    for (const auto &[status, took] : firstLogins)
        served += status == 200 && took < AnsweredUnderLoadMs ? 1 : 0;
    EXPECT_GE(served, 14);
    // the school's burst and its share of two a second while the attack lasted, the first
    // logins, no more
    EXPECT_LE(FStore->DerivationCount(), 10 + 2 * (attackMs / 1000 + 2) + 15);
}

// An upgrade to another protocol gets one answer, and nothing is logged for it.
TEST_F(ServedLogins, AnUpgradeIsRefusedOnceAndQuietly)
{
    const TLogCapture log;
    const QByteArray upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
    std::vector<TRawAnswer> answers;
    Clients([&] {
        answers.push_back(RawExchange("127.0.0.80", FListener->serverPort(),
            "GET /Admin/timestamp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + upgrade));
        answers.push_back(RawExchange("127.0.0.80", FListener->serverPort(),
            GetRequest("/Admin/auth", MainOID, Master).chopped(2) + upgrade));
    });
    for (const TRawAnswer &answer : answers) {
        EXPECT_EQ(answer.Status, 400);
        EXPECT_EQ((answer.Head + answer.Body).count("HTTP/1.1 "), 1);
    }
    EXPECT_TRUE(TLogCapture::Lines().isEmpty()) << TLogCapture::Lines().join(u'\n').toStdString();
}

// A disk that takes part of a write tells why at the next one: the upload is refused, its
// reason logged, and nothing is left. A file size limit plays the full disk.
TEST_F(ServedLogins, AnUploadThatMeetsAFullDiskIsRefusedWithItsReasonLogged)
{
    const TLogCapture log;
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    TRawAnswer answer;
    Clients(
        [&] { answer = RawExchange("127.0.0.81", FListener->serverPort(), UploadRequest(300000), 300000); });
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, ignored);
    EXPECT_EQ(answer.Status, 500);
    EXPECT_EQ(TLogCapture::Lines(), QStringList { u"Upload not stored: File too large"_s });
    QDirIterator files(FDir.filePath(u"files"_s), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
}

namespace {
/// The credentials of school spelled anew: the Base64 with character i dropped in favour of
/// characters a lenient decoder skips, or without its padding.
QByteArray Respelled(const QString &school, int i)
{
    const QByteArray canonical
        = (school + u':' + ComputeServerPasswordHash(school, Master)).toUtf8().toBase64();
    if (i % 4 == 3)
        return canonical.chopped(1); // "...=" without its last padding
    const qsizetype at = 8 + (i * 7) % 90;
    return canonical.left(at) + QByteArray("!*.~").mid(i % 4, 1) + canonical.mid(at);
}
} // namespace

// A school's own credentials spelled anew for each request: each is refused at once, with no
// derivation and nothing counted against its address, as fast as the one spelling is served
// from the confirmed logins.
TEST_F(ServedLogins, RespelledCredentialsCostNoDerivation)
{
    constexpr int Requests = 100;
    std::vector<int> same;
    std::vector<int> respelled;
    qint64 sameMs = 0;
    qint64 respelledMs = 0;
    Clients([&] {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < Requests; ++i)
            same.push_back(Get("127.0.0.90", "/Admin/auth").Status);
        sameMs = clock.restart();
        for (int i = 0; i < Requests; ++i)
            respelled.push_back(RawExchange("127.0.0.91", FListener->serverPort(),
                "GET /Admin/auth HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " + Respelled(MainOID, i)
                    + "\r\n\r\n")
                                    .Status);
        respelledMs = clock.elapsed();
        respelled.push_back(Get("127.0.0.91", "/Admin/auth").Status); // the address is clean
    });
    EXPECT_EQ(same, std::vector<int>(Requests, 200));
    EXPECT_EQ(respelled, [] {
        std::vector<int> expected(Requests, 401);
        expected.push_back(200);
        return expected;
    }());
    EXPECT_EQ(FStore->DerivationCount(), 1);
    // at least a quarter as fast; a derivation each would take several times as long
    EXPECT_LE(respelledMs, 4 * sameMs + 100) << "same spelling " << sameMs << " ms";
}

// Refused logins at 50 a second, each for a name under which no school is registered and from an
// address never seen before: they share one school's share of the derivations. Fifteen registered
// schools log in for the first time meanwhile, and three whose confirmed logins have lapsed log
// in again; each is served at once.
class ServedLoginsUnderASprayOverNames : public ServedLogins
{
protected:
    void SetUp() override
    {
        FLimits.Logins = TLoginThrottleLimits();
        FKnownLoginTime = 1000;
        ServedLogins::SetUp();
    }
};

TEST_F(ServedLoginsUnderASprayOverNames, RegisteredSchoolsAreServedPromptly)
{
    const auto registered = [this](const QString &prefix, int count) {
        QStringList schools;
        for (int i = 0; i < count; ++i) {
            schools << prefix + u"%1"_s.arg(i, 2, 16, QChar(u'0')).toUpper();
            QString error;
            EXPECT_TRUE(FStore->RegisterSchool(
                schools.last(), ComputeServerPasswordHash(schools.last(), Master), error));
        }
        return schools;
    };
    const QStringList first = registered(u"B0000000000000"_s, 15);
    const QStringList lapsed = registered(u"D0000000000000"_s, 3);
    std::atomic<bool> spraying = true;
    std::atomic<int> sprayed = 0;
    qint64 sprayMs = 0;
    std::vector<std::pair<int, qint64>> logins; // status, ms: the first ones, then the lapsed ones
    std::vector<int> lapsedBefore;
    Clients([&] {
        for (int i = 0; i < lapsed.size(); ++i)
            lapsedBefore.push_back(Get(
                QByteArray("127.0.8." + QByteArray::number(10 + i)).constData(), "/Admin/auth", lapsed.at(i))
                                       .Status);
        QElapsedTimer lapsing;
        lapsing.start();
        std::thread sprayer([&] {
            QElapsedTimer clock;
            clock.start();
            const auto ended = qScopeGuard([&] { sprayMs = clock.elapsed(); });
            for (int i = 0; spraying; ++i) {
                const QByteArray from
                    = "127.0." + QByteArray::number(20 + i / 200) + '.' + QByteArray::number(2 + i % 200);
                const QString name = u"C%1"_s.arg(i, 15, 16, QChar(u'0')).toUpper();
                Get(from.constData(), "/Admin/auth", name, Master);
                ++sprayed;
                std::this_thread::sleep_until(std::chrono::steady_clock::now()
                    + std::chrono::milliseconds(std::max<qint64>(0, qint64(20) * (i + 1) - clock.elapsed())));
            }
        });
        // a second of the spray at its pace, which a loaded machine may slow, and the lapse
        while (sprayed < 50 || lapsing.elapsed() < FKnownLoginTime + 100)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto timed = [&](const char *from, const QString &school) {
            QElapsedTimer clock;
            clock.start();
            const int status = Get(from, "/Admin/auth", school).Status;
            logins.emplace_back(status, clock.elapsed());
        };
        for (int i = 0; i < first.size(); ++i) {
            timed(QByteArray("127.0.9." + QByteArray::number(10 + i)).constData(), first.at(i));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (int i = 0; i < lapsed.size(); ++i)
            timed(QByteArray("127.0.8." + QByteArray::number(10 + i)).constData(), lapsed.at(i));
        spraying = false;
        sprayer.join();
    });
    EXPECT_EQ(lapsedBefore, std::vector<int>(3, 200));
    ASSERT_EQ(logins.size(), 18u);
    int served = 0;
    for (std::size_t i = 0; i < logins.size(); ++i) {
        const auto [status, took] = logins[i];
        if (status == 200 && took < AnsweredUnderLoadMs)
            ++served;
        else
            ADD_FAILURE() << (i < 15 ? "first login " : "lapsed login ") << i << ": " << status << " after "
                          << took << " ms";
    }
    // one miss is what a loaded machine may cost; a saturated budget cost most of them
    EXPECT_GE(served, 17);
    // The spray's share of the derivations while it lasted, and the logins: nothing more.
    const qint64 seconds = sprayMs / 1000 + 2;
    EXPECT_LE(FStore->DerivationCount(),
        FLimits.Logins.SchoolDerivationBurst + FLimits.Logins.SchoolDerivationsPerSecond * seconds + 3 + 18);
}

// Transfers keep to a least rate after a grace time, here 64 KiB a second after half a second,
// and one school has one upload place: an upload that trickles in, and a download that its
// client stops reading, are closed, and the place is the school's again.
class ServedTransfers : public ServedLogins
{
protected:
    void SetUp() override
    {
        FLimits.MaxBodiesPerSchool = 1;
        FLimits.MinTransferRate = 64 * 1024;
        FLimits.TransferGrace = 500;
        FLimits.IdleTimeout = 1000;
        ServedLogins::SetUp();
    }

    /// Serves until the listener holds a connection and then none; ms from the first to the last.
    qint64 UntilClosed(qint64 limit = 10000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (FListener->ConnectionCount() == 0 && clock.elapsed() < limit)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        clock.restart();
        while (FListener->ConnectionCount() > 0 && clock.elapsed() < limit)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return clock.elapsed();
    }
};

TEST_F(ServedTransfers, TransfersBehindTheLeastRateAreClosed)
{
    constexpr qint64 size = qint64(8) * 1024 * 1024; // more than the kernel's buffers take
    const int port = FListener->serverPort();
    std::vector<int> statuses;
    Clients([&] { statuses.push_back(RawExchange("127.0.0.110", port, UploadRequest(size), size).Status); });

    // a download that is not read, from a client that takes little at a time
    const int unread = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    ASSERT_EQ(::setsockopt(unread, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    sockaddr_in server {};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<quint16>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(unread, reinterpret_cast<const sockaddr *>(&server), sizeof server), 0);
    const QByteArray download
        = GetRequest("/Admin/DBExportDownload?accessToken=" + BuildAccessToken(Branch, Branch).toLatin1(),
            MainOID, Master);
    ASSERT_EQ(::send(unread, download.constData(), download.size(), MSG_NOSIGNAL), download.size());
    const qint64 stalled = UntilClosed();
    ::close(unread);
    // its grace time, since what the system holds for the client is not counted as taken; a
    // timer may fire that much early
    EXPECT_GE(stalled, FLimits.TransferGrace * 9 / 10);
    EXPECT_LT(stalled, 10000); // closed, not given up waiting

    // an upload that trickles: its school's place is taken while it lasts
    const int trickling = ConnectFrom("127.0.0.111", port);
    ASSERT_GE(trickling, 0);
    const QByteArray head = UploadRequest(1024 * 1024);
    ASSERT_EQ(::send(trickling, head.constData(), head.size(), MSG_NOSIGNAL), head.size());
    std::atomic<qint64> trickled = -1; // ms until the server closed it
    Clients([&] {
        std::thread trickle([&] {
            QElapsedTimer clock;
            clock.start();
            while (::send(trickling, "t", 1, MSG_NOSIGNAL) == 1 && clock.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            trickled = clock.elapsed();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        statuses.push_back(RawExchange("127.0.0.112", port, UploadRequest(1000), 1000).Status);
        trickle.join();
    });
    ::close(trickling);
    EXPECT_GE(trickled, FLimits.TransferGrace * 9 / 10);
    EXPECT_LT(trickled, 10000); // the server closed it before the trickle gave up
    Clients([&] { statuses.push_back(RawExchange("127.0.0.112", port, UploadRequest(1000), 1000).Status); });

    EXPECT_EQ(statuses, (std::vector<int> { 200, 503, 200 }));
    QDirIterator files(FDir.filePath(u"files"_s), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QList<qint64> stored;
    while (files.hasNext())
        stored << QFileInfo(files.next()).size();
    EXPECT_EQ(stored, QList<qint64> { 1000 }); // the trickle left nothing
}
