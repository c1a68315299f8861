#pragma once
// The request head as the export server reads it before a body is taken: whether it has come
// whole, whether it is well formed, and the fields that decide about its body.
#include <QByteArray>
#include <QByteArrayView>

#include <optional>

struct TRequestHead
{
    qsizetype Length = 0; ///< bytes up to and with the empty line
    QByteArray Method;
    QByteArray Target;
    qint64 ContentLength = 0;
    bool HasTransferEncoding = false;
    bool HasUpgrade = false; ///< asks to switch protocols, which this server never does
    bool ExpectsContinue = false; ///< waits for "100 Continue" before it sends its body
    QByteArray Authorization;
};

/// The length of the head at the start of bytes, up to and with its empty line; 0 while it
/// is incomplete, -1 for a control character or a line end other than CR LF.
qsizetype RequestHeadLength(QByteArrayView bytes);

/// The fields of a whole head that decide whether its body is taken; nothing when the head
/// is malformed (also with two lengths, two credentials or two hosts, an HTTP/1.1 request
/// without a host, a version other than HTTP/1.0 or 1.1), so that no reader downstream can
/// understand it otherwise.
std::optional<TRequestHead> ParseRequestHead(QByteArrayView head);

/// The value of the Authorization line of a head still on its way, once that line has come
/// whole; empty before. Only a hint of who is coming: the whole head decides.
QByteArray AuthorizationOfPartialHead(QByteArrayView bytes);
