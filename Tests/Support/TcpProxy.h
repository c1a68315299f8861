#pragma once
// A loopback TCP proxy in front of a server, whose network a test can freeze: frozen, it takes
// up connections and data as a network would, but carries nothing on and answers nothing, like a
// network that dropped or a server that stopped. Thawed, new connections are carried again.
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

class TTcpProxy
{
public:
    /// Listens on 127.0.0.1 (ipv6: on ::1) on a free port and carries each connection to
    /// 127.0.0.1:targetPort. Raises std::runtime_error when it cannot listen (a machine without
    /// IPv6).
    explicit TTcpProxy(std::uint16_t targetPort, bool ipv6 = false);
    /// Takes the connections of listener, a listening socket of its own (of another network
    /// namespace, for one), which it closes at its end.
    TTcpProxy(std::uint16_t targetPort, int listener);
    ~TTcpProxy();
    TTcpProxy(const TTcpProxy &) = delete;
    TTcpProxy &operator=(const TTcpProxy &) = delete;

    std::uint16_t Port() const { return FPort; }
    /// Carries nothing more, on any connection, until Thaw.
    void Freeze() { FFrozen = true; }
    /// Carries everything again, on new connections; ends a limit of answers.
    void Thaw()
    {
        FAnswersLeft = -1;
        FSwallow = false;
        FFrozen = false;
    }
    /// Carries the server's next answers (what one read from the server gives), count of them
    /// over all connections, and then freezes: a server or network that stops in the middle of
    /// an exchange.
    void FreezeAfterAnswers(int count) { FAnswersLeft = count; }
    /// Carries the server's next answers, count of them over all connections, and then none, while
    /// the requests still reach the server: a network whose way back fell silent, so that the
    /// server acts on a request whose answer never comes.
    void SwallowAnswersAfter(int count)
    {
        FSwallow = true;
        FAnswersLeft = count;
    }
    /// Carries the server's next answers, count of them over all connections, and the first half
    /// of the one after; then closes every connection and each new one at once: a server that
    /// is killed in the middle of an answer.
    void EndAfterAnswers(int count)
    {
        FEndWhenOut = true;
        FAnswersLeft = count;
    }

private:
    void acceptLoop();
    void pump(int client);
    /// Whether an answer of the server may pass; the last one that may freezes the proxy.
    bool takeAnswer();

    std::uint16_t FTargetPort;
    std::uint16_t FPort = 0;
    int FListener = -1;
    std::atomic<bool> FFrozen { false };
    std::atomic<int> FAnswersLeft { -1 }; // -1: no limit
    std::atomic<bool> FEndWhenOut { false };
    std::atomic<bool> FSwallow { false };
    std::atomic<bool> FEnded { false };
    std::atomic<bool> FStop { false };
    std::thread FAcceptor;
    std::mutex FMutex;
    std::list<std::thread> FPumps;
};
