// The probe that tells a server that works from one that is silent, against listeners of the
// test's own on 127.0.0.1: one that answers the connect, one that closes it, one that takes up
// connections and never answers (a stopped server), and a port nobody listens on; and the watch
// on a workstation that has no descriptor or thread to spare.
#include "Platform/Persistence/FbSilenceWatch.h"
#include "Platform/Persistence/FbServerSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A listener on 127.0.0.1 whose accepted connections are answered as the case says.
class TListener
{
public:
    enum class TMode { Answers, Closes, NeverAccepts };
    explicit TListener(TMode mode)
        : FMode(mode)
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(FSocket, 4) != 0
            || ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("no listener");
        FPort = ntohs(address.sin_port);
        if (mode != TMode::NeverAccepts)
            FThread = std::thread([this] { serve(); });
    }
    ~TListener()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        ::close(FSocket);
    }
    QString Port() const { return QString::number(FPort); }

private:
    void serve()
    {
        while (!FStop) {
            pollfd p { FSocket, POLLIN, 0 };
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(FSocket, nullptr, nullptr);
            if (client < 0) {
                // no descriptor for it yet: the connection waits in the queue
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            if (FMode == TMode::Answers) {
                char request[64];
                if (::recv(client, request, sizeof request, 0) > 0) {
                    const unsigned char reject[] = { 0, 0, 0, 4 };
                    ::send(client, reject, sizeof reject, MSG_NOSIGNAL);
                }
            }
            ::close(client);
        }
    }
    TMode FMode;
    int FSocket = -1;
    std::uint16_t FPort = 0;
    std::atomic<bool> FStop { false };
    std::thread FThread;
};

TEST(FbSilenceProbe, AListenerThatAnswersOrClosesWorksOneThatTakesUpAndSaysNothingIsSilent)
{
    const struct
    {
        const char *name;
        TListener::TMode mode;
        bool answers;
    } cases[] = {
        { "answers the connect", TListener::TMode::Answers, true },
        { "closes the connection", TListener::TMode::Closes, true },
        { "takes up connections, never answers", TListener::TMode::NeverAccepts, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TListener listener(c.mode);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(
            FbServerAnswers(u"127.0.0.1"_s, listener.Port(), std::chrono::milliseconds(1500)), c.answers);
        // a silent one is given up when the time given is over, not before
        if (!c.answers) {
            EXPECT_GE(clock.elapsed(), 1400);
        }
        EXPECT_LT(clock.elapsed(), 30000);
    }
    // a port nobody listens on: no server there to work
    int port = 0;
    {
        TListener gone(TListener::TMode::NeverAccepts);
        port = gone.Port().toInt();
    }
    EXPECT_FALSE(FbServerAnswers(u"127.0.0.1"_s, QString::number(port), std::chrono::milliseconds(1500)));
}

// The process's descriptors used up by other code of it: no new socket, file or pipe can be
// opened until it lets them go.
class TDescriptorsUsedUp
{
public:
    TDescriptorsUsedUp()
    {
        ::getrlimit(RLIMIT_NOFILE, &FFormer);
        int highest = 0;
        for (const QString &fd : QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System))
            highest = std::max(highest, fd.toInt());
        rlimit fewer = FFormer;
        fewer.rlim_cur = static_cast<rlim_t>(highest) + 64;
        ::setrlimit(RLIMIT_NOFILE, &fewer);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            FHeld.push_back(fd);
        FUsedUp = errno == EMFILE;
    }
    ~TDescriptorsUsedUp()
    {
        for (const int fd : FHeld)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &FFormer);
    }
    TDescriptorsUsedUp(const TDescriptorsUsedUp &) = delete;
    TDescriptorsUsedUp &operator=(const TDescriptorsUsedUp &) = delete;
    bool UsedUp() const { return FUsedUp; }

private:
    rlimit FFormer {};
    std::vector<int> FHeld;
    bool FUsedUp = false;
};

// A call waits for a server that works while the workstation has no descriptor to spare, from
// before the probe at half the bound to past the bound: a probe that cannot open its socket says
// nothing of the server, and the call is not cut. Once descriptors are free, the server answers.
TEST(FbSilenceWatch, AProbeWithoutADescriptorLeavesAWorkingServerAlone)
{
    TListener listener(TListener::TMode::Answers);
    constexpr int Bound = 2;
    TFbWatchedCall call(u"127.0.0.1/%1:/srv/Daten.fdb"_s.arg(listener.Port()), Bound);
    {
        const TDescriptorsUsedUp usedUp;
        ASSERT_TRUE(usedUp.UsedUp());
        QThread::msleep(Bound * 1000 + 1500);
    }
    // a probe with descriptors: the server answers it
    QThread::msleep(Bound * 1000);
    EXPECT_FALSE(call.WasSilenced());
}

// Ends the process: 0 when a call was watched while no thread could be started (no memory left
// for a thread's stack), 2 when a thread could be started all the same.
[[noreturn]] void watchWithoutAThread(const QString &database)
{
    // room for the program's small allocations, none for a thread's stack
    QFile status(u"/proc/self/status"_s);
    long long size = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                size = line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    rlimit room {};
    room.rlim_cur = static_cast<rlim_t>(size + 2 * 1024 * 1024);
    room.rlim_max = RLIM_INFINITY;
    ::setrlimit(RLIMIT_AS, &room);
    bool started = true;
    try {
        std::thread([] {}).join();
    } catch (const std::system_error &) {
        started = false;
    }
    {
        const TFbWatchedCall call(database, 2);
    }
    std::_Exit(started ? 2 : 0);
}

// The watch's thread cannot be started: the call goes unwatched, bounded by the kernel alone, and
// the program goes on. Runs in a process of its own, which has not started the watch yet.
TEST(FbSilenceWatch, AWatchWithoutAThreadEndsNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TListener listener(TListener::TMode::Answers);
    EXPECT_EXIT(watchWithoutAThread(u"127.0.0.1/%1:/srv/Daten.fdb"_s.arg(listener.Port())),
        ::testing::ExitedWithCode(0), "");
}

// The kernel ends a connection at the first keepalive probe that finds the limit passed without an
// answer: the probes of an idle connection begin at half the bound and fall on the limit, so that a
// lost connection is ended at the limit, not up to a step after it. The limit is the bound and a
// margin, in whole seconds.
TEST(FbBoundConnection, TheKeepaliveProbesOfAnIdleConnectionEndOnTheLimit)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const auto option = [fd](int level, int name) {
        int value = -1;
        socklen_t length = sizeof value;
        EXPECT_EQ(::getsockopt(fd, level, name, &value, &length), 0);
        return value;
    };
    const struct
    {
        int bound;
        unsigned limitMs;
    } cases[] = { { 1, 3000 }, { 4, 6000 }, { 5, 7000 }, { 20, 22000 }, { 25, 27000 }, { 30, 33000 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bound);
        EXPECT_EQ(FbUnacknowledgedLimitMs(c.bound), c.limitMs);
        ASSERT_TRUE(FbBoundConnection(fd, c.bound));
        EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
        EXPECT_EQ(option(IPPROTO_TCP, TCP_USER_TIMEOUT), static_cast<int>(c.limitMs));
        const int idle = option(IPPROTO_TCP, TCP_KEEPIDLE);
        const int interval = option(IPPROTO_TCP, TCP_KEEPINTVL);
        EXPECT_EQ(idle, (c.bound + 1) / 2);
        EXPECT_LE(interval, std::max(1, c.bound / 4));
        EXPECT_EQ(idle + option(IPPROTO_TCP, TCP_KEEPCNT) * interval, static_cast<int>(c.limitMs / 1000));
    }
    ::close(fd);
}

TEST(FbSilenceProbe, TheServerOfADatabaseName)
{
    const struct
    {
        const char *name;
        bool remote;
        const char *host;
        const char *port;
    } cases[] = {
        { "server:/var/lib/firebird/Daten.fdb", true, "server", "3050" },
        { "127.0.0.1/3051:/srv/Daten.fdb", true, "127.0.0.1", "3051" },
        { "server/gds_db:/srv/Daten.fdb", true, "server", "gds_db" },
        { "server:C:\\Daten\\Daten.fdb", true, "server", "3050" },
        { "[::1]:/srv/Daten.fdb", true, "::1", "3050" },
        { "[fd00::5]/3051:/srv/Daten.fdb", true, "fd00::5", "3051" },
        { "/var/lib/Daten.fdb", false, "", "" },
        { "C:\\Daten\\Daten.fdb", false, "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString host, port;
        EXPECT_EQ(FbServerAddress(QString::fromLatin1(c.name), host, port), c.remote);
        if (c.remote) {
            EXPECT_EQ(host, QString::fromLatin1(c.host));
            EXPECT_EQ(port, QString::fromLatin1(c.port));
        }
    }
}

} // namespace
