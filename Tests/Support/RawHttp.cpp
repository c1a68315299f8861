/*
 * Plays an HTTP client by hand: one function opens an IPv4 TCP socket bound to a given local
 * address, another sends a request over it and collects what the server returns. The exchange ends
 * at the server's close, an error or a silent wait, and only then are the received bytes cut into
 * status, head and body. Header lookups work on that head.
 */
#include "RawHttp.h"

#include <QList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

int ConnectFrom(const char *bindAddress, int port, bool blocking)
{
    // Without blocking, the connect below only starts: EINPROGRESS counts as success, and the
    // caller gets a socket that may still be connecting.
    const int socket = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (socket < 0)
        return -1;
    // The local port stays 0, so the kernel picks a free one at the bind.
    sockaddr_in local {};
    local.sin_family = AF_INET;
    sockaddr_in server {};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<quint16>(port));
    if (::inet_pton(AF_INET, bindAddress, &local.sin_addr) != 1
        || ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr) != 1
        || ::bind(socket, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0
        || (::connect(socket, reinterpret_cast<const sockaddr *>(&server), sizeof server) != 0
            && errno != EINPROGRESS)) {
        ::close(socket);
        return -1;
    }
    return socket;
}

QByteArray TRawAnswer::Header(const QByteArray &name) const
{
    // The status line has no colon before its text and is skipped; trimming also removes the '\r'
    // that splitting at '\n' leaves. The first matching line wins.
    for (const QByteArray &line : Head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

TRawAnswer RawExchange(const char *bindAddress, int port, const QByteArray &request, qint64 bodySize)
{
    TRawAnswer answer;
    const int socket = ConnectFrom(bindAddress, port);
    if (socket < 0)
        return answer;
    QByteArray pending = request;
    qint64 filler = bodySize;
    const QByteArray chunk(256 * 1024, 'x');
    QByteArray received;
    for (;;) {
        pollfd watch { socket, POLLIN, 0 };
        if (!pending.isEmpty() || filler > 0)
            watch.events |= POLLOUT;
        // The ten seconds apply to each wait, not to the whole exchange.
        if (::poll(&watch, 1, 10000) <= 0)
            break;
        // Reading goes before writing, so an early answer ends a long upload.
        if (watch.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            received.append(buffer, n);
            pending.clear(); // an answer has come: the rest of the request is not sent
            filler = 0;
        } else if (watch.revents & POLLOUT) {
            // For a bodySize of 600000 the chunks are 262144, 262144 and 75712 bytes.
            if (pending.isEmpty())
                pending = chunk.left(std::min<qint64>(chunk.size(), filler)), filler -= pending.size();
            // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE
            // that would end the process.
            const ssize_t n
                = ::send(socket, pending.constData(), static_cast<size_t>(pending.size()), MSG_NOSIGNAL);
            if (n < 0)
                break;
            pending.remove(0, n);
        }
    }
    ::close(socket);
    const qsizetype end = received.indexOf("\r\n\r\n");
    answer.Head = end < 0 ? received : received.left(end);
    answer.Body = end < 0 ? QByteArray() : received.mid(end + 4);
    // "HTTP/1.1 " takes nine characters, so the code of "HTTP/1.1 404" starts at index 9.
    if (received.startsWith("HTTP/1.1 ") && received.size() >= 12)
        answer.Status = received.mid(9, 3).toInt();
    return answer;
}
