// Each school's share of what the export server holds, against the listener with the program's
// own bounds: schools that keep slow uploads going, refused logins naming several schools from
// ever new networks, one school's crowd of heads that never end from addresses it logged in
// from. Another school is served every time; what is counted is outcomes, not milliseconds.
#include "ConnectionFlood.h"
#include "Platform/Rest/DBEProtocol.h"
#include "RawHttp.h"
#include "SchoolsServedHere.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

/// The status line's code of what came on socket so far, 0 while none; -1 when the server
/// closed it without one.
int StatusSoFar(int socket)
{
    char line[16] = {};
    const ssize_t n = ::recv(socket, line, sizeof line, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
        return -1;
    return n >= 12 ? QByteArray(line + 9, 3).toInt() : 0;
}

/// Uploads that keep to about 12 KB a second, above the least rate, perSchool for each of the
/// schools, each from an address of its own. One that the server answers (or closes) is
/// opened again a moment later, as a client sends again.
class TSlowUploads
{
public:
    TSlowUploads(int port, const QStringList &schools, int perSchool = 2)
        : FPort(port)
    {
        for (int i = 0; i < perSchool * schools.size(); ++i) {
            const QString &school = schools.at(i / perSchool);
            FUploads.push_back({ SchoolsServedHere::UploadHead(school,
                                     SchoolsServedHere::BranchOf(school, 1 + i % perSchool),
                                     { SchoolsServedHere::BranchOf(school, 9) }, qint64(4) * 1024 * 1024,
                                     "Expect: 100-continue\r\n"),
                "127.0.7." + QByteArray::number(10 + i) });
        }
        FThread = std::thread([this] { Run(); });
    }
    ~TSlowUploads()
    {
        FStop = true;
        FThread.join();
        for (const TUpload &upload : FUploads)
            if (upload.Socket >= 0)
                ::close(upload.Socket);
    }
    TSlowUploads(const TSlowUploads &) = delete;
    TSlowUploads &operator=(const TSlowUploads &) = delete;

    /// Uploads the server has taken ("100 Continue") and not ended since.
    int Taken() const { return FTaken; }
    /// Uploads that were taken and then ended before their body came whole.
    int Ended() const { return FEnded; }

private:
    struct TUpload
    {
        QByteArray Head;
        QByteArray From;
        int Socket = -1;
        bool Taken = false;
        std::chrono::steady_clock::time_point Next {}; // of its next piece, or of its opening
    };

    void Run()
    {
        const QByteArray piece(1200, 'p'); // every 100 ms
        while (!FStop) {
            const auto now = std::chrono::steady_clock::now();
            int taken = 0;
            for (TUpload &upload : FUploads) {
                if (upload.Socket < 0) {
                    if (now < upload.Next)
                        continue;
                    upload.Socket = ConnectFrom(upload.From.constData(), FPort);
                    if (upload.Socket >= 0)
                        ::send(upload.Socket, upload.Head.constData(), upload.Head.size(), MSG_NOSIGNAL);
                    upload.Next = now;
                    continue;
                }
                const int status = StatusSoFar(upload.Socket);
                if (status == 100 && !upload.Taken) {
                    char skip[64];
                    ::recv(upload.Socket, skip, 25, MSG_DONTWAIT); // "HTTP/1.1 100 Continue\r\n\r\n"
                    upload.Taken = true;
                } else if (status != 0) {
                    FEnded += upload.Taken ? 1 : 0;
                    ::close(upload.Socket);
                    upload = { upload.Head, upload.From, -1, false, now + std::chrono::milliseconds(300) };
                    continue;
                }
                if (upload.Taken && now >= upload.Next) {
                    ::send(upload.Socket, piece.constData(), piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                    upload.Next = now + std::chrono::milliseconds(100);
                }
                taken += upload.Taken ? 1 : 0;
            }
            FTaken = taken;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    int FPort;
    std::vector<TUpload> FUploads;
    std::atomic<bool> FStop = false;
    std::atomic<int> FTaken = 0;
    std::atomic<int> FEnded = 0;
    std::thread FThread;
};

class FairShares : public SchoolsServedHere
{
protected:
    void SetUp() override
    {
        FSchools = { SchoolOf('A'), SchoolOf('B'), SchoolOf('C'), SchoolOf('D'), SchoolOf('E') };
        SchoolsServedHere::SetUp();
    }
};

/// What a school's six uploads of 64 KB, 400 ms apart, get from the server of port once the slow
/// uploads (perSchool for each of slowSchools) hold its eight upload places.
struct TBesideSlowUploads
{
    std::vector<int> Statuses;
    int HeldBefore = 0; ///< slow uploads taken before the first of the school's
    int Ended = 0; ///< slow uploads ended before their body came whole
};
TBesideSlowUploads UploadBesideSlowOnes(
    int port, const QStringList &slowSchools, int perSchool, const QString &school, const char *from)
{
    TBesideSlowUploads result;
    SchoolsServedHere::Clients([&] {
        const TSlowUploads slow(port, slowSchools, perSchool);
        QElapsedTimer clock;
        clock.start();
        while (slow.Taken() < 8 && clock.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        result.HeldBefore = slow.Taken();
        for (int i = 0; i < 6; ++i) {
            const QByteArray body(64 * 1024, static_cast<char>('a' + i));
            result.Statuses.push_back(RawExchange(from, port,
                SchoolsServedHere::UploadHead(school, SchoolsServedHere::BranchOf(school, 1 + i),
                    { SchoolsServedHere::BranchOf(school, 9) }, body.size())
                    + body)
                                          .Status);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        result.Ended = slow.Ended();
    });
    return result;
}

} // namespace

// Four schools keep two slow uploads each, the program's eight upload places. A fifth school's
// uploads are taken and stored each time: an upload of a school beyond its fair share (the
// places divided among the five) makes way, one for each of the fifth school's, no more.
TEST_F(FairShares, FourSchoolsSlowUploadsLeaveAFifthSchoolsUploadsTaken)
{
    ASSERT_EQ(FLimits.MaxBodies, 8);
    ASSERT_EQ(FLimits.MaxBodiesPerSchool, 2);
    const QString fifth = SchoolOf('E');
    const TBesideSlowUploads beside = UploadBesideSlowOnes(Port(), FSchools.first(4), 2, fifth, "127.0.8.10");
    EXPECT_EQ(beside.HeldBefore, 8);
    EXPECT_EQ(beside.Statuses, std::vector<int>(6, 200));
    EXPECT_LE(beside.Ended, 6); // one slow upload for each of the fifth school's at most
    EXPECT_EQ(FStore->WaitingFiles(fifth, BranchOf(fifth, 9)).size(), 6);
}

namespace {
/// Nine schools, so that eight spread the upload places among them.
class SpreadShares : public SchoolsServedHere
{
protected:
    void SetUp() override
    {
        FSchools.clear();
        for (const char c : { 'A', 'B', 'C', 'D', 'E', 'F', '1', '2', '9' })
            FSchools << SchoolOf(c);
        SchoolsServedHere::SetUp();
    }
};
} // namespace

// Eight schools keep one slow upload each, which spreads the program's eight upload places so
// that no school holds more than its share. A ninth school's uploads are taken and stored each
// time, and none of the eight makes way for them: a school that holds no upload gets a place of
// its own.
TEST_F(SpreadShares, EightSchoolsSlowUploadsLeaveANinthSchoolsUploadsTaken)
{
    ASSERT_EQ(FLimits.MaxBodies, 8);
    const QString ninth = FSchools.last();
    const TBesideSlowUploads beside = UploadBesideSlowOnes(Port(), FSchools.first(8), 1, ninth, "127.0.8.11");
    EXPECT_EQ(beside.HeldBefore, 8);
    EXPECT_EQ(beside.Statuses, std::vector<int>(6, 200));
    EXPECT_EQ(beside.Ended, 0);
    EXPECT_EQ(FStore->WaitingFiles(ninth, BranchOf(ninth, 9)).size(), 6);
}

namespace {
// Every login is checked anew, so that each one meets the throttle.
class LoginShares : public FairShares
{
protected:
    void SetUp() override
    {
        FKnownLoginTime = 0;
        FairShares::SetUp();
    }
};
} // namespace

// Refused logins naming six names in turn (the five registered schools and one that is not),
// each from a network never seen before, as fast as two clients get them answered: together
// they spend the derivations' budget. School A's login from the address it logged in from
// before is taken every time, and the attack gets no more derivations than the budget.
TEST_F(LoginShares, RefusedLoginsNamingSixNamesLeaveASchoolsLoginFromItsEarlierAddress)
{
    const QStringList names = FSchools + QStringList { SchoolOf('F') };
    const QByteArray home = "127.0.9.200";
    std::atomic<bool> attacking = true;
    std::atomic<int> attempts = 0;
    int before = 0;
    std::vector<int> logins;
    qint64 attackMs = 0;
    Clients([&] {
        before = RawExchange(home.constData(), Port(), GetRequest("/Admin/auth", SchoolOf('A'))).Status;
        QElapsedTimer clock;
        clock.start();
        std::vector<std::thread> attackers;
        for (int t = 0; t < 2; ++t)
            attackers.emplace_back([&, t] {
                for (int i = t; attacking; i += 2) {
                    const int n = 300 + i; // networks 127.1.44.0/24 on
                    const QByteArray from
                        = "127." + QByteArray::number(n / 256) + '.' + QByteArray::number(n % 256) + ".7";
                    RawExchange(from.constData(), Port(),
                        GetRequest("/Admin/auth", names.at(i % names.size()), u"falsch"_s));
                    ++attempts;
                    // about 190 a second together
                    std::this_thread::sleep_until(std::chrono::steady_clock::now()
                        + std::chrono::microseconds(
                            std::max<qint64>(0, qint64(10500) * (i / 2 + 1) - clock.nsecsElapsed() / 1000)));
                }
            });
        // the budget's burst spent
        while (attempts < 120 && clock.elapsed() < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int i = 0; i < 12; ++i) {
            logins.push_back(
                RawExchange(home.constData(), Port(), GetRequest("/Admin/auth", SchoolOf('A'))).Status);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        attacking = false;
        for (std::thread &attacker : attackers)
            attacker.join();
        attackMs = clock.elapsed();
    });
    EXPECT_EQ(before, 200);
    EXPECT_EQ(logins, std::vector<int>(12, 200));
    EXPECT_GE(attempts, 120);
    // the budget's burst and rate while the attack lasted, and the school's logins
    const TLoginThrottleLimits &limits = FLimits.Logins;
    EXPECT_LE(FStore->DerivationCount(),
        limits.DerivationBurst + limits.DerivationsPerSecond * (attackMs / 1000 + 2) + 1 + 12);
}

namespace {

/// One connection from each address that sends head and then, every 400 ms, one more byte of
/// a header line that never ends; each is closed and opened again 2 seconds after it was
/// opened (so that it always talks promptly), or a moment after the server closed it.
class TNeverEndingHeads
{
public:
    TNeverEndingHeads(int port, std::vector<QByteArray> addresses, QByteArray head)
        : FPort(port)
        , FHead(std::move(head))
    {
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < addresses.size(); ++i) // openings spread over the first round
            FHeads.push_back({ std::move(addresses[i]), -1,
                now + std::chrono::milliseconds(2000 * static_cast<qint64>(i) / qint64(addresses.size())),
                {} });
        FThread = std::thread([this] { Run(); });
    }
    ~TNeverEndingHeads()
    {
        FStop = true;
        FThread.join();
        for (const THead &head : FHeads)
            if (head.Socket >= 0)
                ::close(head.Socket);
    }
    TNeverEndingHeads(const TNeverEndingHeads &) = delete;
    TNeverEndingHeads &operator=(const TNeverEndingHeads &) = delete;
    /// Connections opened so far.
    int Opened() const { return FOpened; }

private:
    struct THead
    {
        QByteArray From;
        int Socket;
        std::chrono::steady_clock::time_point Due; // of its opening, then of its next byte
        std::chrono::steady_clock::time_point Renew; // of its closing and opening again
    };

    void Run()
    {
        using namespace std::chrono;
        while (!FStop) {
            const auto now = steady_clock::now();
            for (THead &head : FHeads) {
                if (head.Socket >= 0 && (now >= head.Renew || StatusSoFar(head.Socket) != 0)) {
                    const bool renewed = now >= head.Renew;
                    ::close(head.Socket);
                    head.Socket = -1;
                    head.Due = renewed ? now : now + milliseconds(100);
                }
                if (head.Socket < 0) {
                    if (now < head.Due)
                        continue;
                    head.Socket = ConnectFrom(head.From.constData(), FPort);
                    if (head.Socket >= 0)
                        ::send(head.Socket, FHead.constData(), FHead.size(), MSG_NOSIGNAL);
                    ++FOpened;
                    head.Due = now + milliseconds(400);
                    head.Renew = now + milliseconds(2000);
                } else if (now >= head.Due) {
                    ::send(head.Socket, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                    head.Due = now + milliseconds(400);
                }
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
    }

    int FPort;
    QByteArray FHead;
    std::vector<THead> FHeads;
    std::atomic<bool> FStop = false;
    std::atomic<int> FOpened = 0;
    std::thread FThread;
};

} // namespace

// School A logs in once from each of 400 networks, which makes each address trusted for A, and
// then keeps a connection from each one sending a head that never ends, opened again before it
// stops talking promptly: more than the program's 256 places. The heads name no school, or A
// with its credentials. Fresh clients of school B get in every time: only a connection that
// names the school its address logged in for is trusted, and those are bounded by A's share.
TEST_F(FairShares, OneSchoolsTrustedCrowdOfUnfinishedHeadsLeavesAnotherSchoolsFreshClients)
{
    ASSERT_EQ(FLimits.Connections.MaxConnections, 256);
    const std::vector<QByteArray> crowd = FloodAddresses(0, 400, 1);
    const QByteArray start = "GET /Admin/auth HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const struct
    {
        const char *name;
        QByteArray head;
    } cases[] = {
        { "heads that name no school", start + "X-Pad: " },
        { "heads that name school A", start + Credentials(SchoolA) + "X-Pad: " },
    };
    std::vector<int> loggedIn;
    Clients([&] {
        for (const QByteArray &from : crowd)
            loggedIn.push_back(
                RawExchange(from.constData(), Port(), GetRequest("/Admin/auth", SchoolA)).Status);
    });
    ASSERT_EQ(loggedIn, std::vector<int>(crowd.size(), 200));
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> fresh;
        int opened = 0;
        Clients([&] {
            const TNeverEndingHeads heads(Port(), crowd, c.head);
            // two rounds of the crowd: every place is taken, and the crowd's networks count as
            // busy as a crowd that keeps reconnecting is
            QElapsedTimer clock;
            clock.start();
            while (heads.Opened() < 2 * static_cast<int>(crowd.size()) && clock.elapsed() < 30000)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (int i = 0; i < 15; ++i) {
                const QByteArray from = "127.0.1." + QByteArray::number(10 + 20 * round + i);
                fresh.push_back(
                    RawExchange(from.constData(), Port(), GetRequest("/Admin/auth", SchoolB)).Status);
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
            opened = heads.Opened();
        });
        ++round;
        EXPECT_GE(opened, 2 * static_cast<int>(crowd.size()));
        EXPECT_EQ(fresh, std::vector<int>(15, 200));
    }
}
