#pragma once
// The process's TCP connections to a database server and the kernel's bounds on them. The client
// library makes its sockets itself and has no option for their timeouts, so they are found among
// the process's descriptors (/proc/self/fd) by the address they are connected to.
//
// Assumes that a stream socket of the process whose peer is an address and port of the server is
// a connection to that server (the client library's, or one that a test carries on to it). A
// socket still connecting (its first packet sent, no answer yet) has no peer: the address it
// connects to is read from the kernel's table of the network's TCP sockets (/proc/self/net/tcp,
// tcp6) by its inode, so that the kernel's bounds and a cut reach a connect as well; the client
// library bounds neither (its connect waits for the kernel's retries, about two minutes). A
// descriptor found may be closed and its number reused by another thread at any moment: each
// socket is acted on through a duplicate of its descriptor, checked to be the same socket with the
// same peer; with no descriptor left for the duplicate, through the descriptor itself, checked as
// well.
#include <QString>
#include <functional>
#include <sys/socket.h>
#include <sys/types.h>
#include <vector>

/// An address and port of a server, as the resolver gives it or as a socket's peer is.
struct TFbEndpoint
{
    sockaddr_storage Storage {};
    socklen_t Length = 0;
    /// The same address and port; an IPv4 address equals its IPv6-mapped form.
    bool operator==(const TFbEndpoint &other) const;
    /// "192.0.2.1:3050", "[fd00::1]:3050": for the log.
    QString Text() const;
};

/// The addresses of host and port that the resolver gives now, in its order (the order in which
/// the client library tries them); none when it gives none.
std::vector<TFbEndpoint> FbResolve(const QString &host, const QString &port);

/// Calls f with a descriptor, the peer and the inode of each TCP socket of the process that is
/// connected, or connecting, to one of peers; the descriptor is valid during the call only. False
/// when the process's descriptors cannot be listed (no descriptor or memory left for it): none was
/// seen.
bool FbForEachConnection(const std::vector<TFbEndpoint> &peers,
    const std::function<void(int fd, const TFbEndpoint &peer, ino_t inode)> &f);

/// The milliseconds for which the kernel lets a connection with a bound of seconds go without an
/// acknowledgement of its data, or of its keepalive probes, before it ends it: the bound and a
/// margin, in which the probe of a server that is silent as a whole (TFbSilenceWatch) tells its
/// verdict first; whole seconds.
unsigned FbUnacknowledgedLimitMs(int seconds);

/// Has the kernel end the connection on fd when the server does not acknowledge its data for
/// FbUnacknowledgedLimitMs(seconds) (TCP_USER_TIMEOUT), and keep asking an idle connection
/// (keepalive from half the bound on, its last probe on that limit), so that a connection whose
/// packets are lost is ended in that time also while it waits for an answer; a connect whose
/// first packet is not answered ends in that time after it began. A server that works
/// acknowledges at once, also while it computes a long answer. False when the kernel refused one
/// of the options.
bool FbBoundConnection(int fd, int seconds);
