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
    /// Carries the server's next answers, count of them over all connections, and then nothing,
    /// keeping what each connection was sent, and takes up no new connection: a server stopped
    /// (SIGSTOP) after an answer, whose machine still takes up connections and data.
    void PauseAfterAnswers(int count)
    {
        if (count <= 0) {
            pause();
            return;
        }
        FPauseWhenOut = true;
        FAnswersLeft = count;
    }
    /// New connections are carried again, while those open at the pause keep what they were sent
    /// until Resume: a server that went on, but carries out a request it held only later.
    void ResumeNewConnections() { FPaused = false; }
    /// Carries everything on again, the requests held since the pause first.
    void Resume()
    {
        FHoldPaused = false;
        FPaused = false;
    }
    /// The connections that met the pause and are still open: after Resume, none once the server
    /// has been handed all they held and their clients' end.
    int PausedConnections() const { return FPausedOpen; }

private:
    void acceptLoop();
    void pump(int client);
    /// Whether an answer of the server may pass; the last one that may freezes the proxy.
    bool takeAnswer();
    void pause()
    {
        FHoldPaused = true;
        FPaused = true;
    }

    std::uint16_t FTargetPort;
    std::uint16_t FPort = 0;
    int FListener = -1;
    std::atomic<bool> FFrozen { false };
    std::atomic<int> FAnswersLeft { -1 }; // -1: no limit
    std::atomic<bool> FEndWhenOut { false };
    std::atomic<bool> FSwallow { false };
    std::atomic<bool> FPauseWhenOut { false };
    std::atomic<bool> FPaused { false }; // no connection is carried, no new one taken up
    std::atomic<bool> FHoldPaused { false }; // the connections that met the pause stay paused
    std::atomic<int> FPausedOpen { 0 };
    std::atomic<bool> FEnded { false };
    std::atomic<bool> FStop { false };
    std::thread FAcceptor;
    std::mutex FMutex;
    std::list<std::thread> FPumps;
};
