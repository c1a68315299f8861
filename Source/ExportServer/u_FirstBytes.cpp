/*
 * Looks at up to five waiting bytes of a connection while leaving them in the kernel, so that
 * whoever reads it later, a TLS handshake included, still gets them all.
 */
#include "ExportServer/u_FirstBytes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {
constexpr qsizetype RecordHeader = 5; // type, version, length of a TLS record
constexpr char Handshake = 0x16;
} // namespace

TFirstBytes JudgeFirstBytes(QByteArrayView start, qint64 available, bool tls)
{
    if (available <= 0)
        return TFirstBytes::None;
    if (!tls)
        return TFirstBytes::Request;
    if (start.size() < RecordHeader)
        return TFirstBytes::Partial;
    if (start.at(0) != Handshake)
        return TFirstBytes::Closed;
    // The length comes high byte first: 0x02 0x00 gives 5 + 512 = 517, so 516 waiting bytes are
    // still Partial. quint8 keeps bytes from 0x80 up from counting as negative.
    const qint64 length = RecordHeader + (qint64(quint8(start.at(3))) << 8) + quint8(start.at(4));
    return available >= length ? TFirstBytes::Request : TFirstBytes::Partial;
}

TFirstBytes PeekFirstBytes(qintptr descriptor, bool tls)
{
    const int socket = static_cast<int>(descriptor);
    std::array<char, RecordHeader> start {};
    const ssize_t got = ::recv(socket, start.data(), start.size(), MSG_PEEK | MSG_DONTWAIT);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? TFirstBytes::None : TFirstBytes::Closed;
    if (got == 0)
        return TFirstBytes::Closed;
    int waiting = 0;
    // recv gives five bytes at most, so only this count tells whether the whole record waits.
    if (tls && got == RecordHeader && ::ioctl(socket, FIONREAD, &waiting) != 0)
        return TFirstBytes::Closed;
    return JudgeFirstBytes(QByteArrayView(start.data(), got), std::max<qint64>(waiting, got), tls);
}
