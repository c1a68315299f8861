/*
 * Carries TCP connections to a loopback port while flags set by other threads hold back, drop or
 * cut the traffic. One acceptor thread starts a pump thread for each connection; the pump copies
 * both directions and asks takeAnswer before passing on a block from the server. Flags and answer
 * counter are atomics shared by all pumps, so a limit counts over all connections together. The
 * loops wait in short steps in order to notice a changed flag or the stop.
 */
#include "TcpProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace {

constexpr int PollStepMs = 50;

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Writes all of data; false when the other end is gone.
bool sendAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        // send may take only part of the data, hence the loop. Without MSG_NOSIGNAL, writing to a
        // closed peer would raise SIGPIPE and could end the whole process.
        const ssize_t sent = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

namespace {
int loopbackListener(bool ipv6)
{
    const int listener = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    sockaddr_storage address {};
    socklen_t length = 0;
    if (ipv6) {
        auto &v6 = reinterpret_cast<sockaddr_in6 &>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        length = sizeof v6;
    } else {
        // Port 0 lets the system choose a free port; the constructor reads it back with
        // getsockname.
        reinterpret_cast<sockaddr_in &>(address) = loopback(0);
        length = sizeof(sockaddr_in);
    }
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(listener, 16) != 0) {
        if (listener >= 0)
            ::close(listener);
        throw std::runtime_error("TTcpProxy: cannot listen");
    }
    return listener;
}
} // namespace

TTcpProxy::TTcpProxy(std::uint16_t targetPort, bool ipv6)
    : TTcpProxy(targetPort, loopbackListener(ipv6))
{
}

TTcpProxy::TTcpProxy(std::uint16_t targetPort, int listener)
    : FTargetPort(targetPort)
    , FListener(listener)
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    ::getsockname(FListener, reinterpret_cast<sockaddr *>(&address), &length);
    FPort = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6 &>(address).sin6_port
                                                : reinterpret_cast<const sockaddr_in &>(address).sin_port);
    // Started last, when the listener and port are already set.
    FAcceptor = std::thread([this] { acceptLoop(); });
}

TTcpProxy::~TTcpProxy()
{
    // The acceptor is joined first: after that nobody adds to FPumps, so the list can be walked
    // without the mutex.
    FStop = true;
    FAcceptor.join();
    for (std::thread &t : FPumps)
        t.join();
    ::close(FListener);
}

void TTcpProxy::acceptLoop()
{
    while (!FStop) {
        pollfd p { FListener, POLLIN, 0 };
        // frozen or paused, connections wait in the listen queue: the connect itself succeeds
        if (FFrozen || FPaused || ::poll(&p, 1, PollStepMs) <= 0) {
            if (FFrozen || FPaused)
                std::this_thread::sleep_for(std::chrono::milliseconds(PollStepMs));
            continue;
        }
        const int client = ::accept(FListener, nullptr, nullptr);
        if (client < 0)
            continue;
        if (FEnded) {
            ::close(client); // nobody listens behind it any more
            continue;
        }
        const std::lock_guard lock(FMutex);
        FPumps.emplace_back([this, client] { pump(client); });
    }
}

// A negative counter means no limit. With a limit of 2, two answers lower it to 1 and 0 and pass;
// the third finds 0 and is refused, and that refusal sets the freeze. A failed exchange reloads
// left, so two pumps cannot both take the last place.
bool TTcpProxy::takeAnswer()
{
    for (int left = FAnswersLeft; left >= 0;) {
        if (left == 0) {
            if (!FEndWhenOut && !FSwallow)
                FFrozen = true;
            return false;
        }
        if (FAnswersLeft.compare_exchange_weak(left, left - 1)) {
            // this one still passes
            if (left == 1 && FPauseWhenOut.exchange(false)) {
                // Lifts the limit, so that answers after Resume are not counted. The current
                // answer still goes out, as the pump does not look at the pause again before
                // sending it.
                FAnswersLeft = -1;
                pause();
            }
            return true;
        }
    }
    return true;
}

// Owns client and closes it on every path. The target is reached over IPv4 even when the listener
// is IPv6.
void TTcpProxy::pump(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in target = loopback(FTargetPort);
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr *>(&target), sizeof target) != 0) {
        ::close(client);
        if (server >= 0)
            ::close(server);
        return;
    }
    std::array<char, 65536> buffer {};
    bool open = true;
    bool froze = false;
    bool serverClosed = false; // while answers are swallowed: its end, which tells as much, too
    bool paused = false; // met the pause: goes on only at Resume
    bool metPause = false;
    while (open && !FStop) {
        if (FEnded)
            break;
        if (FPaused && !paused) {
            paused = true;
            // Counts a connection once, however many pauses it meets.
            if (!std::exchange(metPause, true))
                ++FPausedOpen;
        }
        // Depends on FHoldPaused, not FPaused, so ResumeNewConnections leaves this connection
        // held.
        if (paused && FHoldPaused) {
            std::this_thread::sleep_for(std::chrono::milliseconds(PollStepMs));
            continue;
        }
        paused = false;
        // a connection that met the frozen network stays dead after it
        if (FFrozen || froze) {
            froze = true;
            // While frozen, the sockets stay open but unread; after Thaw this ends the loop and
            // closes both.
            open = FFrozen;
            std::this_thread::sleep_for(std::chrono::milliseconds(PollStepMs));
            continue;
        }
        std::array<pollfd, 2> p { pollfd { client, POLLIN, 0 }, pollfd { server, POLLIN, 0 } };
        // A flag may have changed during the wait. Nothing has been read yet, so the data stays in
        // the socket for later. A closed server is no longer polled, as it would report its end at
        // once each time.
        if (::poll(p.data(), serverClosed ? 1 : p.size(), PollStepMs) <= 0 || FFrozen || FPaused)
            continue;
        for (std::size_t i = 0; i < (serverClosed ? 1 : p.size()) && open; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::recv(p[i].fd, buffer.data(), buffer.size(), 0);
            // The client is not told of the server's end, since that too would be an answer.
            if (got <= 0 && i == 1 && FSwallow && FAnswersLeft == 0) {
                serverClosed = true;
                continue;
            }
            if (got > 0 && i == 1 && !takeAnswer()) {
                if (FSwallow)
                    continue; // the answer is lost, the connection stays
                if (FEndWhenOut) {
                    // Of 9 bytes the client gets 4; of a single byte, none.
                    if (got > 1)
                        sendAll(client, buffer.data(), got / 2);
                    FEnded = true;
                    open = false;
                } else {
                    // Remembered here, so that a quick Thaw cannot revive this connection.
                    froze = true;
                }
                break;
            }
            // The end of either side, or a failed send, ends both directions.
            open = got > 0 && sendAll(i == 0 ? server : client, buffer.data(), got);
        }
    }
    ::close(client);
    ::close(server);
    // Lowered only after both sockets are closed, so a count of zero means the held connections
    // are really gone.
    if (metPause)
        --FPausedOpen;
}
