#pragma once
// A memory buffer in front of another stream, so that many small reads or writes
// become few large ones. The maps load and save their files through one.
#include "Platform/Rtl/Exception.h"

#include <QIODevice>
#include <vector>

class EBufferedStreamError : public Exception
{
public:
    using Exception::Exception;
};

/// Buffers reads (read-ahead) or writes (write-behind) of a wrapped stream that stays
/// the caller's. Position and size are logical: they count the bytes still waiting in
/// the buffer. Seeking within the read-ahead keeps it; the destructor writes what waits.
class TBufferedStream : public QIODevice
{
public:
    TBufferedStream(QIODevice *stream, int bufferSize);
    ~TBufferedStream() override;

    /// Reads up to the buffer size from the wrapped stream; true when something came.
    virtual bool Fill();
    /// Writes the waiting bytes; true when the wrapped stream took all of them.
    virtual bool Flush();
    /// Origin 0 from the beginning, 1 from the position, 2 back from the end (a
    /// positive offset counts towards the start). Returns the new position.
    qint64 Seek(qint64 offset, int origin);

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    enum class Mode { Idle, Reading, Writing };

    qint64 LogicalPosition() const;
    void MoveTo(qint64 target);
    [[noreturn]] void Error(const QString &message) const;

    QIODevice *FStream;
    std::vector<char> FBuffer;
    qint64 FCurrent = 0; // next byte to read, or bytes waiting to be written
    qint64 FEnd = 0; // end of the read-ahead
    Mode FMode = Mode::Idle;
};
