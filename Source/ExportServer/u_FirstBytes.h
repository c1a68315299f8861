#pragma once
// Whether a new connection has begun its request: a byte of an HTTP head, or the whole first
// record of a TLS handshake. A client that stalls within that record has not begun, so a
// handshake is started only for a whole one.
#include <QByteArrayView>
#include <QtGlobal>

enum class TFirstBytes {
    None, ///< nothing has come yet
    Partial, ///< part of the first record of a TLS handshake
    Request, ///< bytes of a head, or the whole first record of a TLS handshake
    Closed ///< the client closed the connection, it failed, or it speaks no TLS to a TLS server
};

/// What the first bytes of a connection make; start holds up to the first five of them,
/// available counts all that have come.
TFirstBytes JudgeFirstBytes(QByteArrayView start, qint64 available, bool tls);

/// The same for a connection that no socket reads yet, as its bytes wait in the kernel. Costs
/// two system calls: for the connection at hand only, never for all that wait.
TFirstBytes PeekFirstBytes(qintptr descriptor, bool tls);
