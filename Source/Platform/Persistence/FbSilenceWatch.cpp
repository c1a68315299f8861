#include "Platform/Persistence/FbSilenceWatch.h"

#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/Log.h"

#include <arpa/inet.h>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QHash>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

// A server's address as the resolver gives it (a type of the watch's state, so not in the
// anonymous namespace).
struct TFbServerSocketAddress
{
    sockaddr_storage Storage {};
    socklen_t Length = 0;
};

namespace {

using Clock = std::chrono::steady_clock;
using TAddress = TFbServerSocketAddress;

std::vector<TAddress> resolve(const QString &host, const QString &port)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    std::vector<TAddress> addresses;
    if (::getaddrinfo(host.toUtf8().constData(), port.toUtf8().constData(), &hints, &found) != 0)
        return addresses;
    for (const addrinfo *a = found; a; a = a->ai_next) {
        TAddress address;
        std::memcpy(&address.Storage, a->ai_addr, a->ai_addrlen);
        address.Length = a->ai_addrlen;
        addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

bool sameAddress(const sockaddr_storage &a, const TAddress &b)
{
    if (a.ss_family != b.Storage.ss_family)
        return false;
    if (a.ss_family == AF_INET) {
        const auto &x = reinterpret_cast<const sockaddr_in &>(a);
        const auto &y = reinterpret_cast<const sockaddr_in &>(b.Storage);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        const auto &x = reinterpret_cast<const sockaddr_in6 &>(a);
        const auto &y = reinterpret_cast<const sockaddr_in6 &>(b.Storage);
        return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    return false;
}

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}

// Waits for events on fd until the deadline; the events that came, 0 when none.
short waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p { fd, events, 0 };
        const int n = ::poll(&p, 1, remainingMs(deadline));
        if (n > 0)
            return p.revents;
        if (n == 0 || errno != EINTR)
            return 0;
    }
}

void putInt(std::vector<unsigned char> &packet, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        packet.push_back(static_cast<unsigned char>(value >> shift));
}

// The protocol's first packet, the connect (external data representation: 32-bit numbers, big
// endian): the server's listener answers it with an accept or a reject.
std::vector<unsigned char> connectPacket()
{
    constexpr std::uint32_t opConnect = 1, opAttach = 19, connectVersion3 = 3, archGeneric = 1;
    constexpr std::uint32_t protocolVersion10 = 10, ptypeRpc = 2, ptypeLazySend = 5, weight = 2;
    std::vector<unsigned char> packet;
    for (const std::uint32_t v : { opConnect, opAttach, connectVersion3, archGeneric })
        putInt(packet, v);
    putInt(packet, 0); // the database's name: none
    putInt(packet, 1); // one protocol offered
    putInt(packet, 0); // no user identification
    for (const std::uint32_t v : { protocolVersion10, archGeneric, ptypeRpc, ptypeLazySend, weight })
        putInt(packet, v);
    return packet;
}

// Whether the server at address answers a connect before the deadline: any answer counts, the
// listener's accept or reject, or a connection it closes.
bool answersAt(const TAddress &address, Clock::time_point deadline)
{
    const int fd = ::socket(address.Storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const auto close = [fd] { ::close(fd); };
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address.Storage), address.Length) != 0) {
        if (errno != EINPROGRESS || !(waitFor(fd, POLLOUT, deadline) & POLLOUT)) {
            close();
            return false;
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            close();
            return false;
        }
    }
    // the other end closing the connection (at once or on the packet) answers as well
    const auto closedByPeer = [] { return errno == EPIPE || errno == ECONNRESET; };
    const std::vector<unsigned char> packet = connectPacket();
    if (::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(packet.size())) {
        const bool answered = closedByPeer();
        close();
        return answered;
    }
    bool answered = false;
    if (waitFor(fd, POLLIN, deadline) & (POLLIN | POLLHUP | POLLERR)) {
        std::array<char, 64> buffer {};
        answered = ::recv(fd, buffer.data(), buffer.size(), 0) >= 0 || closedByPeer();
    }
    close();
    return answered;
}

// Shuts down every stream socket of the process whose other end is one of addresses: calls
// waiting on them, the client library's included, return at once with an error, and the library
// closes them itself.
int shutDownSocketsTo(const std::vector<TAddress> &addresses)
{
    int count = 0;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return count;
    const int own = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        struct stat info
        {
        };
        if (::fstat(static_cast<int>(fd), &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        int type = 0;
        socklen_t length = sizeof type;
        if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &length) != 0
            || type != SOCK_STREAM)
            continue;
        sockaddr_storage peer {};
        socklen_t peerLength = sizeof peer;
        if (::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
            continue;
        if (std::any_of(
                addresses.begin(), addresses.end(), [&](const TAddress &a) { return sameAddress(peer, a); })
            && ::shutdown(static_cast<int>(fd), SHUT_RDWR) == 0)
            ++count;
    }
    ::closedir(dir);
    return count;
}

} // namespace

bool FbServerAddress(const QString &databaseName, QString &host, QString &port)
{
    const TFbServiceTarget target = FbServiceTarget(databaseName);
    if (!target.Remote)
        return false;
    QString server = target.ServiceManager.chopped(static_cast<qsizetype>(std::strlen(":service_mgr")));
    port = QStringLiteral("3050");
    if (server.startsWith(u'[')) {
        const qsizetype close = server.indexOf(u']');
        if (close < 0)
            return false;
        host = server.mid(1, close - 1);
        if (server.mid(close + 1).startsWith(u'/'))
            port = server.mid(close + 2);
        return true;
    }
    const qsizetype slash = server.indexOf(u'/');
    host = slash < 0 ? server : server.left(slash);
    if (slash >= 0 && slash + 1 < server.size())
        port = server.mid(slash + 1);
    return !host.isEmpty();
}

namespace {
bool answersAtAny(const std::vector<TAddress> &addresses, std::chrono::milliseconds within)
{
    const Clock::time_point deadline = Clock::now() + within;
    return std::any_of(addresses.begin(), addresses.end(),
        [&](const TAddress &address) { return answersAt(address, deadline); });
}
} // namespace

bool FbServerAnswers(const QString &host, const QString &port, std::chrono::milliseconds within)
{
    return answersAtAny(resolve(host, port), within);
}

struct TFbSilenceWatch::TState
{
    using TAddress = TFbServerSocketAddress;
    struct TServer
    {
        QString Host, Port;
        // resolved when a connection to it was made: a probe of a network that is gone finds
        // no name server either, and a working server is not cut for that
        std::vector<TAddress> Addresses;
        std::int64_t AnsweredAt = 0; // the last probe answered
        bool Probing = false;
    };
    struct TEntry
    {
        TFbWaiter *Waiter;
        QString Server;
        std::int64_t Bound; // nanoseconds
    };
    static constexpr std::chrono::milliseconds Step { 200 };

    std::mutex Mutex;
    std::condition_variable Wake;
    std::vector<TEntry> Entries;
    QHash<QString, TServer> Servers;
    bool Started = false;

    void run()
    {
        std::unique_lock lock(Mutex);
        for (;;) {
            Wake.wait_for(lock, Step);
            const std::int64_t now = TFbSilenceWatch::Now();
            for (const TEntry &e : Entries) {
                const std::int64_t since = e.Waiter->WaitingSince();
                TServer &server = Servers[e.Server];
                if (since == 0 || server.Probing || now - std::max(since, server.AnsweredAt) < e.Bound / 2)
                    continue;
                server.Probing = true;
                const auto within = std::chrono::nanoseconds(e.Bound - e.Bound / 2);
                std::thread([this, key = e.Server, host = server.Host, port = server.Port,
                                addresses = server.Addresses, within, now] {
                    probe(key, host, port, addresses,
                        std::chrono::duration_cast<std::chrono::milliseconds>(within), now);
                }).detach();
            }
        }
    }

    // Asks the server once; a silent one has the calls that waited since before the probe began
    // told, and every connection to it cut.
    void probe(const QString &key, const QString &host, const QString &port, std::vector<TAddress> addresses,
        std::chrono::milliseconds within, std::int64_t begun)
    {
        // outside the lock, which the connections' own threads take
        if (addresses.empty())
            addresses = resolve(host, port);
        const bool answered = answersAtAny(addresses, within);
        const std::lock_guard lock(Mutex);
        TServer &server = Servers[key];
        server.Probing = false;
        if (answered) {
            server.AnsweredAt = TFbSilenceWatch::Now();
            return;
        }
        bool waited = false;
        for (const TEntry &e : Entries) {
            const std::int64_t since = e.Waiter->WaitingSince();
            if (e.Server == key && since != 0 && since <= begun) {
                e.Waiter->Silenced();
                waited = true;
            }
        }
        if (!waited)
            return;
        const int cut = shutDownSocketsTo(addresses);
        LogError(QStringLiteral("The database server %1/%2 is silent: no answer on a connection of its "
                                "own within %3 ms; %4 connections to it are cut")
                     .arg(host, port)
                     .arg(within.count())
                     .arg(cut));
    }
};

TFbSilenceWatch &TFbSilenceWatch::Instance()
{
    static auto *const watch = new TFbSilenceWatch; // waits idle at the process's end
    return *watch;
}

TFbSilenceWatch::TState &TFbSilenceWatch::state()
{
    static auto *const s = new TState;
    return *s;
}

void TFbSilenceWatch::Add(TFbWaiter *waiter, const QString &databaseName, int seconds)
{
    QString host, port;
    if (!FbServerAddress(databaseName, host, port))
        return;
    TState &s = state();
    const QString key = host + u'/' + port;
    bool known = false;
    {
        const std::lock_guard lock(s.Mutex);
        const auto found = s.Servers.constFind(key);
        known = found != s.Servers.cend() && !found->Addresses.empty();
    }
    std::vector<TAddress> addresses;
    if (!known)
        addresses = resolve(host, port);
    const std::lock_guard lock(s.Mutex);
    TState::TServer &server = s.Servers[key];
    server.Host = host;
    server.Port = port;
    if (!addresses.empty())
        server.Addresses = std::move(addresses);
    s.Entries.push_back({ waiter, key, std::int64_t { std::max(1, seconds) } * 1000000000 });
    if (!s.Started) {
        s.Started = true;
        std::thread([&s] { s.run(); }).detach();
    }
}

void TFbSilenceWatch::Remove(TFbWaiter *waiter)
{
    TState &s = state();
    const std::lock_guard lock(s.Mutex);
    std::erase_if(s.Entries, [&](const TState::TEntry &e) { return e.Waiter == waiter; });
}

TFbWatchedCall::TFbWatchedCall(const QString &databaseName, int seconds)
    : FSeconds(std::max(1, seconds))
    , FSince(TFbSilenceWatch::Now())
{
    TFbSilenceWatch::Instance().Add(this, databaseName, FSeconds);
}

TFbWatchedCall::~TFbWatchedCall()
{
    TFbSilenceWatch::Instance().Remove(this);
}
