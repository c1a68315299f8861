/*
 * Puts one buffer, used for either reading ahead or collecting writes, in front of another
 * QIODevice. FMode says which, and with it where the wrapped stream stands: at the end of the
 * buffered bytes when reading, at their start when writing, at the logical position when idle.
 * Reads and writes switch the mode themselves, first bringing the wrapped stream to the logical
 * position. Moves within the read-ahead only shift FCurrent; others empty the buffer.
 */
#include "Containers/BStream.h"

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

TBufferedStream::TBufferedStream(QIODevice *stream, int bufferSize)
    : FStream(stream)
    , FBuffer(static_cast<std::size_t>(std::max(bufferSize, 1)))
{
    const OpenMode mode = stream->isOpen() ? stream->openMode() & (ReadWrite | Append) : ReadWrite;
    // Unbuffered keeps QIODevice from adding a buffer of its own above this one.
    open(mode | Unbuffered);
    QIODevice::seek(stream->isOpen() ? stream->pos() : 0);
}

TBufferedStream::~TBufferedStream()
{
    // The wrapped stream is not owned and must still exist here if bytes are waiting.
    if (FMode == Mode::Writing)
        Flush();
}

void TBufferedStream::Error(const QString &message) const
{
    throw EBufferedStreamError(u"BufferedStream: "_s + message);
}

// End of data and a read error look the same to the caller: false, with the buffer empty and idle.
bool TBufferedStream::Fill()
{
    const qint64 got = FStream->read(FBuffer.data(), static_cast<qint64>(FBuffer.size()));
    FCurrent = 0;
    FEnd = std::max<qint64>(got, 0);
    FMode = FEnd > 0 ? Mode::Reading : Mode::Idle;
    return FEnd > 0;
}

bool TBufferedStream::Flush()
{
    const qint64 waiting = FMode == Mode::Writing ? FCurrent : 0;
    const qint64 written = waiting > 0 ? FStream->write(FBuffer.data(), waiting) : 0;
    FCurrent = 0;
    FEnd = 0;
    FMode = Mode::Idle;
    return written == waiting;
}

// After 10 bytes read from a 4096-byte buffer filled at 0, the wrapped stream is at 4096 and the
// result is 4096 - (4096 - 10) = 10. With 20 bytes waiting at 100 it is 120.
qint64 TBufferedStream::LogicalPosition() const
{
    switch (FMode) {
    case Mode::Reading:
        return FStream->pos() - (FEnd - FCurrent);
    case Mode::Writing:
        return FStream->pos() + FCurrent;
    default:
        return FStream->pos();
    }
}

qint64 TBufferedStream::size() const
{
    // Bytes waiting behind the wrapped stream's end belong to the size already.
    const qint64 wrapped = FStream->size();
    return FMode == Mode::Writing ? std::max(wrapped, FStream->pos() + FCurrent) : wrapped;
}

void TBufferedStream::MoveTo(qint64 target)
{
    if (target == LogicalPosition())
        return; // the buffer stays
    if (FMode == Mode::Reading) {
        // Within the read-ahead (a peek steps back this way) the buffer stays as well.
        const qint64 bufferStart = FStream->pos() - FEnd;
        // The end itself counts as inside: FCurrent then equals FEnd and the next read refills.
        if (target >= bufferStart && target <= FStream->pos()) {
            FCurrent = target - bufferStart;
            return;
        }
    }
    if (FMode == Mode::Writing && !Flush())
        Error(u"Serious problem with the buffered stream"_s);
    FStream->seek(target);
    FCurrent = 0;
    FEnd = 0;
    FMode = Mode::Idle;
}

bool TBufferedStream::seek(qint64 pos)
{
    MoveTo(pos);
    return QIODevice::seek(pos);
}

qint64 TBufferedStream::Seek(qint64 offset, int origin)
{
    qint64 target = 0;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = pos() + offset;
        break;
    case 2:
        // Counted back from the end: size 100 and offset 10 give 90.
        target = size() - offset;
        break;
    default:
        Error(u"Invalid stream offset"_s);
    }
    seek(target);
    return target;
}

qint64 TBufferedStream::readData(char *data, qint64 maxSize)
{
    if (FMode == Mode::Writing)
        Flush();
    qint64 done = 0;
    while (done < maxSize) {
        if (FMode != Mode::Reading || FCurrent == FEnd) {
            if (!Fill())
                break;
        }
        // With a 4096-byte buffer filled fully each time, 10,000 bytes arrive as 4096, 4096 and
        // 1808.
        const qint64 n = std::min(maxSize - done, FEnd - FCurrent);
        std::memcpy(data + done, FBuffer.data() + FCurrent, static_cast<std::size_t>(n));
        FCurrent += n;
        done += n;
    }
    return done;
}

qint64 TBufferedStream::writeData(const char *data, qint64 size)
{
    if (FMode == Mode::Reading) {
        // The wrapped stream is ahead by the unread bytes, so it goes back first; LogicalPosition
        // needs the mode and counters as they are before the reset.
        FStream->seek(LogicalPosition());
        FCurrent = 0;
        FEnd = 0;
        FMode = Mode::Idle;
    }
    const auto capacity = static_cast<qint64>(FBuffer.size());
    qint64 done = 0;
    while (done < size) {
        // A full buffer is written out only when more bytes follow.
        if (FCurrent == capacity) {
            FMode = Mode::Writing;
            if (!Flush())
                break;
        }
        const qint64 n = std::min(size - done, capacity - FCurrent);
        std::memcpy(FBuffer.data() + FCurrent, data + done, static_cast<std::size_t>(n));
        FCurrent += n;
        done += n;
        FMode = Mode::Writing;
    }
    if (FCurrent == 0)
        FMode = Mode::Idle;
    return done;
}
