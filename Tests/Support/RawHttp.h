#pragma once
// Plain HTTP spoken byte for byte over blocking POSIX sockets from a chosen loopback address
// (all of 127.0.0.0/8 is local on Linux), so that a test can play many clients from many
// addresses, also from threads beside a server that runs in the test's own event loop.
#include <QByteArray>

/// A connected socket from bindAddress (e.g. "127.0.0.9") to 127.0.0.1:port; -1 on failure.
int ConnectFrom(const char *bindAddress, int port, bool blocking = true);

struct TRawAnswer
{
    int Status = 0; ///< 0 when the connection ended without an answer
    QByteArray Head; ///< the status line and header lines
    QByteArray Body;
    /// The value of a header line, empty when there is none.
    QByteArray Header(const QByteArray &name) const;
};

/// Sends request, then bodySize filler bytes while no answer has come, and reads the answer
/// until the server closes the connection.
TRawAnswer RawExchange(const char *bindAddress, int port, const QByteArray &request, qint64 bodySize = 0);
