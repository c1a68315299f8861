// Logins of the export server, served in this process so that the key derivations and TLS
// handshakes it makes can be counted: refused logins wait and are then refused with 429
// before any derivation, a clean address of a busy network and confirmed credentials are
// served, and every request is derived at most once. The clients speak from threads beside
// the server's event loop, each from its own loopback address.
#include "ExportServer/u_ExportServer.h"
#include "ExportServer/u_ExportServerListener.h"
#include "Platform/Rest/DBEProtocol.h"
#include "RawHttp.h"
#include "SelfSignedCertificate.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/resource.h>
#include <thread>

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
        FStore = std::make_unique<TExportServerStore>(FDir.path());
        QString error;
        ASSERT_TRUE(FStore->RegisterSchool(MainOID, ComputeServerPasswordHash(MainOID, Master), error));
        RegisterExportServerRoutes(FHttp, *FStore);
        FListener = new TExportServerListener(*FStore, FLimits, &FHttp);
        ASSERT_TRUE(FListener->listen(QHostAddress::LocalHost, 0));
        FHttp.bind(FListener);
    }

    /// Runs the clients in a thread while the server serves here.
    static void Clients(const std::function<void()> &clients)
    {
        std::atomic<bool> done = false;
        std::thread thread([&] {
            clients();
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        thread.join();
    }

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
        return limits;
    }

    TExportServerLimits FLimits = Limits();
    QTemporaryDir FDir;
    std::unique_ptr<TExportServerStore> FStore;
    QHttpServer FHttp;
    TExportServerListener *FListener = nullptr;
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

// Thirty addresses of a network send refused logins at once, one of them the address of a school
// behind the same NAT address. The school there is served with its confirmed credentials, a
// school at a clean address of the network with its first login, each within a second; the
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
        EXPECT_LT(served[i].second, 1000);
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
/// Collects what the code under test logs while it lives.
class TLogCapture
{
public:
    TLogCapture() { FPrevious = qInstallMessageHandler(&TLogCapture::Collect); }
    ~TLogCapture() { qInstallMessageHandler(FPrevious); }
    TLogCapture(const TLogCapture &) = delete;
    TLogCapture &operator=(const TLogCapture &) = delete;
    static QStringList Lines()
    {
        const std::lock_guard lock(FMutex);
        return FLines;
    }

private:
    static void Collect(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        const std::lock_guard lock(FMutex);
        FLines << message;
    }
    static inline std::mutex FMutex;
    static inline QStringList FLines;
    QtMessageHandler FPrevious = nullptr;
};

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
// of the derivations, and the first logins are served within a second.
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
        served += status == 200 && took < 1000 ? 1 : 0;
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
