// The probe that tells a server that works from one that is silent, against listeners of the
// test's own on 127.0.0.1: one that answers the connect, one that closes it, one that takes up
// connections and never answers (a stopped server), and a port nobody listens on.
#include "Platform/Persistence/FbSilenceWatch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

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
            if (client < 0)
                continue;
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
