/*
 * Checks the buffering of a stream laid over another device. The tests wrap a CountingBuffer, act
 * on the buffered stream, and compare the bytes and calls that reached the device. After a read
 * the device may be ahead of the logical position, after a write behind it, and the cases cover
 * the switches between both. Where destruction has to write pending bytes, the stream lives in an
 * inner block so that the device can be inspected afterwards.
 */
#include "Containers/BStream.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// A memory stream that counts the calls that reach it.
class CountingBuffer : public QBuffer
{
public:
    int Reads = 0;
    int Writes = 0;

protected:
    // QIODevice calls readData and writeData for the actual transfers, so counting here counts the
    // device accesses.
    qint64 readData(char *data, qint64 size) override
    {
        ++Reads;
        return QBuffer::readData(data, size);
    }
    qint64 writeData(const char *data, qint64 size) override
    {
        ++Writes;
        return QBuffer::writeData(data, size);
    }
};

void OpenWith(CountingBuffer &buffer, const QByteArray &data)
{
    // The data go in before opening because QBuffer ignores setData while open. Unbuffered keeps
    // QIODevice's own buffer from hiding calls from the counters.
    buffer.setData(data);
    buffer.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

} // namespace

TEST(BufferedStream, SmallWritesReachTheStreamInOneCallWhenDestroyed)
{
    CountingBuffer wrapped;
    OpenWith(wrapped, {});
    {
        TBufferedStream stream(&wrapped, 16384);
        for (char c = '0'; c <= '9'; ++c)
            stream.write(&c, 1);
        EXPECT_EQ(wrapped.Writes, 0);
        EXPECT_EQ(stream.pos(), 10);
        EXPECT_EQ(stream.size(), 10);
    }
    EXPECT_EQ(wrapped.Writes, 1);
    EXPECT_EQ(wrapped.data(), QByteArray("0123456789"));
}

TEST(BufferedStream, ReadsAheadAndSeeksToTheLogicalPositionWithoutRefilling)
{
    CountingBuffer wrapped;
    OpenWith(wrapped, "0123456789");
    TBufferedStream stream(&wrapped, 16384);
    char three[3];
    ASSERT_EQ(stream.read(three, 3), 3);
    EXPECT_EQ(QByteArray(three, 3), QByteArray("012"));
    // The first read took all 10 bytes, so the device stands at 10 while the caller stands at 3.
    EXPECT_EQ(wrapped.pos(), 10);
    EXPECT_EQ(stream.pos(), 3);
    EXPECT_EQ(stream.Seek(3, 0), 3);
    const int readsBefore = wrapped.Reads;
    EXPECT_EQ(stream.read(7), QByteArray("3456789"));
    EXPECT_EQ(wrapped.Reads, readsBefore); // served from the read-ahead
}

TEST(BufferedStream, ReadingAfterWritingWritesFirst)
{
    CountingBuffer wrapped;
    OpenWith(wrapped, "abcdef");
    TBufferedStream stream(&wrapped, 4);
    stream.seek(1);
    stream.write("XY", 2);
    // The two bytes are still pending; the read below must write them first and then go on at 3,
    // behind them.
    EXPECT_EQ(wrapped.data(), QByteArray("abcdef"));
    EXPECT_EQ(stream.read(2), QByteArray("de"));
    EXPECT_EQ(wrapped.data(), QByteArray("aXYdef"));
}

TEST(BufferedStream, WritingAfterReadingWritesAtTheLogicalPosition)
{
    CountingBuffer wrapped;
    OpenWith(wrapped, "abcdef");
    {
        TBufferedStream stream(&wrapped, 16384);
        EXPECT_EQ(stream.read(2), QByteArray("ab"));
        // The device is at 6 after reading ahead, so the write has to go back to 2.
        stream.write("Z", 1);
    }
    EXPECT_EQ(wrapped.data(), QByteArray("abZdef"));
}

TEST(BufferedStream, LargeWritesGoThroughInBufferSizedCalls)
{
    CountingBuffer wrapped;
    OpenWith(wrapped, {});
    const QByteArray data(10000, 'q');
    {
        TBufferedStream stream(&wrapped, 4096);
        EXPECT_EQ(stream.write(data), 10000);
    }
    // 10000 bytes split as 4096, 4096 and 1808.
    EXPECT_EQ(wrapped.Writes, 3);
    EXPECT_EQ(wrapped.data(), data);
}

TEST(BufferedStream, SeekOrigins)
{
    CountingBuffer wrapped;
    OpenWith(wrapped, QByteArray(100, 'x'));
    TBufferedStream stream(&wrapped, 16);
    // Origin 2 counts back from the end: 100 - 4 = 96. Origin 1 adds to the position: 96 - 6 = 90.
    EXPECT_EQ(stream.Seek(4, 2), 96);
    EXPECT_EQ(stream.Seek(-6, 1), 90);
    EXPECT_EQ(stream.Seek(5, 0), 5);
    try {
        stream.Seek(0, 3);
        FAIL() << "no exception";
    } catch (const EBufferedStreamError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("BufferedStream: Invalid stream offset"));
    }
}

TEST(BufferedStream, SizeCountsBytesWaitingBehindTheEnd)
{
    CountingBuffer wrapped;
    OpenWith(wrapped, "abc");
    TBufferedStream stream(&wrapped, 64);
    stream.Seek(0, 2);
    stream.write("defg", 4);
    EXPECT_EQ(stream.size(), 7);
    // 7 - 2 = 5; counted from the original 3 bytes it would be 1.
    EXPECT_EQ(stream.Seek(2, 2), 5); // counts from the logical end
    EXPECT_EQ(wrapped.data(), QByteArray("abcdefg"));
}

TEST(BufferedStream, PeekingAndShortSeeksKeepTheReadAhead)
{
    CountingBuffer wrapped;
    OpenWith(wrapped, QByteArray("0123456789").repeated(10));
    TBufferedStream stream(&wrapped, 64);
    char c;
    ASSERT_EQ(stream.read(&c, 1), 1);
    ASSERT_EQ(stream.peek(&c, 1), 1);
    EXPECT_EQ(c, '1');
    EXPECT_EQ(stream.pos(), 1);
    // Position 0 still lies within the 64 bytes read ahead, so going back costs no device read.
    stream.Seek(-1, 1);
    EXPECT_EQ(stream.read(3), QByteArray("012"));
    EXPECT_EQ(wrapped.Reads, 1);
    EXPECT_EQ(stream.Seek(70, 0), 70); // beyond the read-ahead: read again from there
    EXPECT_EQ(stream.read(2), QByteArray("01"));
    EXPECT_EQ(wrapped.Reads, 2);
}

TEST(BufferedStream, WritingAfterAPeekWritesAtThePosition)
{
    CountingBuffer wrapped;
    OpenWith(wrapped, "abcdef");
    {
        TBufferedStream stream(&wrapped, 64);
        char c;
        stream.read(&c, 1);
        stream.peek(&c, 1);
        // The peek must not move the write: X replaces b at 1, not c at 2.
        stream.write("X", 1);
        EXPECT_EQ(stream.pos(), 2);
    }
    EXPECT_EQ(wrapped.data(), QByteArray("aXcdef"));
}
