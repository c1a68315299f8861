#include "Platform/Persistence/FbServerSockets.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

// The address as IPv6 (an IPv4 address in its mapped form) and the port, for comparing.
bool normalised(const TFbEndpoint &e, in6_addr &address, in_port_t &port, std::uint32_t &scope)
{
    scope = 0;
    if (e.Storage.ss_family == AF_INET6) {
        const auto &a = reinterpret_cast<const sockaddr_in6 &>(e.Storage);
        address = a.sin6_addr;
        port = a.sin6_port;
        scope = a.sin6_scope_id;
        return true;
    }
    if (e.Storage.ss_family == AF_INET) {
        const auto &a = reinterpret_cast<const sockaddr_in &>(e.Storage);
        std::memset(&address, 0, sizeof address);
        address.s6_addr[10] = 0xff;
        address.s6_addr[11] = 0xff;
        std::memcpy(&address.s6_addr[12], &a.sin_addr, sizeof a.sin_addr);
        port = a.sin_port;
        return true;
    }
    return false;
}

bool isTcpSocket(int fd)
{
    int domain = 0, type = 0, protocol = 0;
    socklen_t length = sizeof domain;
    if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0
        || (domain != AF_INET && domain != AF_INET6))
        return false;
    length = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return false;
    length = sizeof protocol;
    return ::getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &length) == 0 && protocol == IPPROTO_TCP;
}

// The addresses that the TCP sockets of the process's network still connecting (their first
// packet sent, no answer yet) connect to, by the sockets' inodes.
using TConnecting = std::unordered_map<ino_t, TFbEndpoint>;

// Adds the sockets still connecting of one of the kernel's tables (/proc/self/net/tcp, tcp6):
// "sl local_address rem_address st queues timer retransmits uid timeout inode ...", the addresses
// as the kernel holds them (32-bit words in hexadecimal), the ports in hexadecimal.
void readConnecting(const char *table, int family, TConnecting &connecting)
{
    std::FILE *file = std::fopen(table, "re");
    if (!file)
        return;
    char line[512];
    bool header = true;
    while (std::fgets(line, sizeof line, file)) {
        if (std::exchange(header, false))
            continue;
        char remote[33] = {};
        unsigned port = 0;
        unsigned state = 0;
        unsigned long inode = 0;
        if (std::sscanf(line, "%*d: %*[0-9A-Fa-f]:%*x %32[0-9A-Fa-f]:%x %x %*s %*s %*s %*s %*s %lu", remote,
                &port, &state, &inode)
                != 4
            || state != TCP_SYN_SENT || inode == 0)
            continue;
        TFbEndpoint peer;
        const std::size_t digits = std::strlen(remote);
        if (family == AF_INET && digits == 8) {
            auto &v4 = reinterpret_cast<sockaddr_in &>(peer.Storage);
            v4.sin_family = AF_INET;
            v4.sin_port = htons(static_cast<std::uint16_t>(port));
            v4.sin_addr.s_addr = static_cast<in_addr_t>(std::strtoul(remote, nullptr, 16));
            peer.Length = sizeof v4;
        } else if (family == AF_INET6 && digits == 32) {
            auto &v6 = reinterpret_cast<sockaddr_in6 &>(peer.Storage);
            v6.sin6_family = AF_INET6;
            v6.sin6_port = htons(static_cast<std::uint16_t>(port));
            for (std::size_t i = 0; i < 4; ++i) {
                char word[9] = {};
                std::memcpy(word, remote + 8 * i, 8);
                const auto value = static_cast<std::uint32_t>(std::strtoul(word, nullptr, 16));
                std::memcpy(&v6.sin6_addr.s6_addr[4 * i], &value, sizeof value);
            }
            peer.Length = sizeof v6;
        } else {
            continue;
        }
        connecting.emplace(static_cast<ino_t>(inode), peer);
    }
    std::fclose(file);
}

bool isConnecting(int fd)
{
    tcp_info info {};
    socklen_t length = sizeof info;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_state == TCP_SYN_SENT;
}

// The peer of the TCP socket on fd with inode when it is one of peers: the address it is connected
// to, or the one it is connecting to, which connecting() gives.
bool peerAmong(int fd, ino_t inode, const std::vector<TFbEndpoint> &peers,
    const std::function<const TConnecting &()> &connecting, TFbEndpoint &peer)
{
    if (!isTcpSocket(fd))
        return false;
    peer = {};
    peer.Length = sizeof peer.Storage;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer.Storage), &peer.Length) != 0) {
        if (errno != ENOTCONN || !isConnecting(fd))
            return false;
        const TConnecting &table = connecting();
        const auto found = table.find(inode);
        if (found == table.end())
            return false;
        peer = found->second;
    }
    return std::find(peers.begin(), peers.end(), peer) != peers.end();
}

ino_t socketInode(int fd)
{
    struct stat info
    {
    };
    return ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode) ? info.st_ino : 0;
}

bool setInt(int fd, int level, int name, int value)
{
    return ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

} // namespace

bool TFbEndpoint::operator==(const TFbEndpoint &other) const
{
    in6_addr a {}, b {};
    in_port_t portA = 0, portB = 0;
    std::uint32_t scopeA = 0, scopeB = 0;
    if (!normalised(*this, a, portA, scopeA) || !normalised(other, b, portB, scopeB))
        return false;
    // a link-local address names an interface as well, when both say which
    return portA == portB && std::memcmp(&a, &b, sizeof a) == 0
        && (scopeA == 0 || scopeB == 0 || scopeA == scopeB);
}

QString TFbEndpoint::Text() const
{
    char host[NI_MAXHOST] = {};
    char port[NI_MAXSERV] = {};
    if (::getnameinfo(reinterpret_cast<const sockaddr *>(&Storage), Length, host, sizeof host, port,
            sizeof port, NI_NUMERICHOST | NI_NUMERICSERV)
        != 0)
        return QStringLiteral("?");
    const QString address = QString::fromLatin1(host);
    return (Storage.ss_family == AF_INET6 ? u'[' + address + u']' : address) + u':'
        + QString::fromLatin1(port);
}

std::vector<TFbEndpoint> FbResolve(const QString &host, const QString &port)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // as the client library asks: addresses of a family the machine has no address of are left out
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *found = nullptr;
    std::vector<TFbEndpoint> addresses;
    if (::getaddrinfo(host.toUtf8().constData(), port.toUtf8().constData(), &hints, &found) != 0)
        return addresses;
    for (const addrinfo *a = found; a; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        TFbEndpoint address;
        std::memcpy(&address.Storage, a->ai_addr, a->ai_addrlen);
        address.Length = a->ai_addrlen;
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

bool FbForEachConnection(const std::vector<TFbEndpoint> &peers,
    const std::function<void(int fd, const TFbEndpoint &peer, ino_t inode)> &f)
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return false;
    // read once, when a socket still connecting is met
    std::optional<TConnecting> connecting;
    const auto table = [&]() -> const TConnecting & {
        if (!connecting) {
            connecting.emplace();
            readConnecting("/proc/self/net/tcp", AF_INET, *connecting);
            readConnecting("/proc/self/net/tcp6", AF_INET6, *connecting);
        }
        return *connecting;
    };
    const int own = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || number == own || number < 0)
            continue;
        const int fd = static_cast<int>(number);
        const ino_t inode = socketInode(fd);
        TFbEndpoint peer;
        if (inode == 0 || !peerAmong(fd, inode, peers, table, peer))
            continue;
        // the same socket through a descriptor of our own: fd may be closed and reused meanwhile
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        const int use = copy >= 0 ? copy : fd;
        TFbEndpoint again;
        if (socketInode(use) == inode && peerAmong(use, inode, peers, table, again) && again == peer)
            f(use, peer, inode);
        if (copy >= 0)
            ::close(copy);
    }
    ::closedir(dir);
    return true;
}

unsigned FbUnacknowledgedLimitMs(int seconds)
{
    // whole seconds: the keepalive's last probe falls on it (FbBoundConnection)
    const unsigned bound = static_cast<unsigned>(std::max(1, seconds));
    return (bound + std::max(2u, bound / 10)) * 1000;
}

// the most the kernel takes (TCP_KEEPCNT)
constexpr int MaxKeepaliveProbes = 127;

bool FbBoundConnection(int fd, int seconds)
{
    const int bound = std::max(1, seconds);
    const int limit = static_cast<int>(FbUnacknowledgedLimitMs(bound) / 1000);
    // An idle connection is asked after half the bound, then at most every quarter, at steps that
    // end on the limit: the kernel ends it at the first probe that finds the limit passed without
    // an answer, which a step beyond the limit would put off by up to a step. The count of probes
    // ends it there as well on kernels without a user timeout.
    const int idle = (bound + 1) / 2;
    int interval = std::max(1, bound / 4);
    while ((limit - idle) % interval != 0)
        --interval;
    const int probes = std::min(MaxKeepaliveProbes, (limit - idle) / interval);
    bool set = setInt(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    set = setInt(fd, IPPROTO_TCP, TCP_KEEPIDLE, idle) && set;
    set = setInt(fd, IPPROTO_TCP, TCP_KEEPINTVL, interval) && set;
    set = setInt(fd, IPPROTO_TCP, TCP_KEEPCNT, probes) && set;
    return setInt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, static_cast<int>(FbUnacknowledgedLimitMs(bound))) && set;
}
