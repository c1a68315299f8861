// The export server program attacked on loopback by clients that do their part of a transfer
// as slowly as they may: downloads of a large file that are never read, and one school's uploads
// that trickle in a byte at a time. Beside them a good client, or another school, is served.
#include "ConnectionFlood.h"
#include "ExchangeTestSupport.h"
#include "ExportServerProcess.h"
#include "RawHttp.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString SchoolA = ExchangeFixture::MainOID;
const QString SchoolB = u"B000000000000001"_s;
const QString Master = ExchangeFixture::Master;
const QString Sender = u"A00000000000000A"_s;
const QString Receiver = u"A00000000000000B"_s;

class AttackedServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FServer = std::make_unique<ExportServerProcess>(
            QStringLiteral(LENZORA_EXPORTSERVER), FDir.filePath(u"server"_s));
        for (const QString &school : { SchoolA, SchoolB })
            ASSERT_EQ(FServer->RegisterSchool(school, ComputeServerPasswordHash(school, Master)), 0);
        ASSERT_TRUE(FServer->Start());
    }

    static QByteArray Credentials(const QString &school)
    {
        return "Authorization: Basic "
            + (school + u':' + ComputeServerPasswordHash(school, Master)).toUtf8().toBase64() + "\r\n";
    }

    /// The head of an upload of length bytes from the school's sending branch to its receiver.
    static QByteArray UploadHead(const QString &school, qint64 length)
    {
        const QString sender = school.left(15) + u'A';
        return "PUT /Admin/DBExportUpload?accessToken=" + BuildAccessToken(school, sender).toLatin1()
            + "&receiverList=" + ToBase64Url(Receiver.toLatin1())
            + "&expirationDate=0 HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Credentials(school)
            + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
    }

    static QByteArray DownloadRequest()
    {
        return "GET /Admin/DBExportDownload?accessToken=" + BuildAccessToken(Receiver, Sender).toLatin1()
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Credentials(SchoolA) + "\r\n";
    }

    /// A value of the server process's status in kB: "VmRSS" now, "VmHWM" its peak.
    qint64 ServerMemory(const char *field) const
    {
        QFile status(u"/proc/%1/status"_s.arg(FServer->ProcessId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        const auto value = QRegularExpression(QString::fromLatin1(field) + u":\\s+(\\d+) kB"_s)
                               .match(QString::fromLatin1(status.readAll()));
        return value.hasMatch() ? value.captured(1).toLongLong() : -1;
    }

    /// Eight connections from 127.0.0.<first> on, each of which has sent head; those that could.
    std::vector<int> Opened(int first, const QByteArray &head) const
    {
        std::vector<int> sockets;
        for (int i = 0; i < 8; ++i) {
            const QByteArray from = "127.0.0." + QByteArray::number(first + i);
            const int socket = ConnectFrom(from.constData(), FServer->Port());
            if (socket >= 0 && ::send(socket, head.constData(), head.size(), MSG_NOSIGNAL) == head.size())
                sockets.push_back(socket);
        }
        return sockets;
    }

    /// The files the receiver may download, by their sender.
    QStringList Stored() const
    {
        QStringList files;
        QDirIterator it(
            FDir.filePath(u"server/files"_s), { u"*.dbe"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }

    QTemporaryDir FDir;
    std::unique_ptr<ExportServerProcess> FServer;
};

/// The status line of what arrives on socket within ms, empty when nothing does.
QByteArray StatusLine(int socket, int ms)
{
    pollfd watch { socket, POLLIN, 0 };
    char buffer[64] = {};
    if (::poll(&watch, 1, ms) <= 0)
        return {};
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, MSG_PEEK);
    const QByteArray got(buffer, std::max<ssize_t>(n, 0));
    return got.left(got.indexOf("\r\n"));
}

} // namespace

// Eight downloads of a 60 MiB file, asked for and then never read: the server sends each a piece
// at a time as its client takes it, so that it stays small and its loop free. A good client is
// answered within a second each time; one of the eight, read at last, gets the file whole.
TEST_F(AttackedServer, EightUnreadDownloadsOfALargeFileLeaveAGoodClientServedAndTheServerSmall)
{
    constexpr qint64 size = qint64(60) * 1024 * 1024;
    constexpr qint64 piece = qint64(1024) * 1024;
    const auto pieceOf = [](qint64 k) { // piece k of the file, each one other
        QByteArray bytes(piece, Qt::Uninitialized);
        for (qint64 i = 0; i < piece; ++i)
            bytes[i] = static_cast<char>(((k * piece + i) * 7919) >> 3);
        return bytes;
    };
    QCryptographicHash sent(QCryptographicHash::Sha256);
    const int uploading = ConnectFrom("127.0.0.40", FServer->Port());
    ASSERT_GE(uploading, 0);
    const QByteArray head = UploadHead(SchoolA, size);
    ASSERT_EQ(::send(uploading, head.constData(), head.size(), MSG_NOSIGNAL), head.size());
    for (qint64 k = 0; k < size / piece; ++k) {
        const QByteArray bytes = pieceOf(k);
        sent.addData(bytes);
        for (qint64 at = 0; at < bytes.size();) {
            const ssize_t n = ::send(uploading, bytes.constData() + at, bytes.size() - at, MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            at += n;
        }
    }
    EXPECT_EQ(StatusLine(uploading, 30000), "HTTP/1.1 200 OK");
    ::close(uploading);
    const qint64 before = ServerMemory("VmRSS");
    ASSERT_GT(before, 0);

    const std::vector<int> unread = Opened(50, DownloadRequest());
    ASSERT_EQ(unread.size(), 8u);
    for (const int socket : unread)
        EXPECT_EQ(StatusLine(socket, 10000), "HTTP/1.1 200 OK");
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(RawExchange("127.0.1.60", FServer->Port(),
                      "GET /Admin/auth HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Credentials(SchoolA) + "\r\n")
                      .Status,
            200);
        EXPECT_LT(clock.elapsed(), AnsweredUnderLoadMs);
        QThread::msleep(100);
    }
    // a quarter of what the eight files would take in memory
    EXPECT_LT(ServerMemory("VmHWM") - before, 128 * 1024);

    QByteArray got;
    char buffer[1 << 16];
    while (!got.contains("\r\n\r\n")) {
        const ssize_t n = ::recv(unread.front(), buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        got.append(buffer, n);
    }
    const qsizetype body = got.indexOf("\r\n\r\n") + 4;
    EXPECT_TRUE(got.left(body).contains("Content-Length: " + QByteArray::number(size) + "\r\n"));
    QCryptographicHash received(QCryptographicHash::Sha256);
    received.addData(got.mid(body));
    qint64 length = got.size() - body;
    for (ssize_t n = 0; (n = ::recv(unread.front(), buffer, sizeof buffer, 0)) > 0; length += n)
        received.addData(QByteArrayView(buffer, n));
    EXPECT_EQ(length, size);
    EXPECT_EQ(received.result(), sent.result());
    for (const int socket : unread)
        ::close(socket);
}

// School A opens eight uploads that trickle in a byte at a time: two of them take its share of
// the places, the others are told to come back later. School B's upload is taken and stored
// while A's trickle on.
TEST_F(AttackedServer, OneSchoolsTricklingUploadsLeaveAnotherSchoolsUploadStored)
{
    const std::vector<int> hog = Opened(70, UploadHead(SchoolA, 1024 * 1024));
    ASSERT_EQ(hog.size(), 8u);
    std::atomic<bool> trickling = true;
    std::thread trickle([&] {
        while (trickling) {
            for (const int socket : hog)
                ::send(socket, "t", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            QThread::msleep(200);
        }
    });
    int busy = 0;
    for (const int socket : hog)
        busy += StatusLine(socket, 1000) == "HTTP/1.1 503 Service Unavailable" ? 1 : 0;
    EXPECT_EQ(busy, 6);

    constexpr qint64 size = 300000;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(RawExchange("127.0.2.80", FServer->Port(), UploadHead(SchoolB, size), size).Status, 200);
    EXPECT_LT(clock.elapsed(), AnsweredUnderLoadMs);
    trickling = false;
    trickle.join();
    const QStringList stored = Stored();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().contains(SchoolB)) << stored.first().toStdString();
    EXPECT_EQ(QFileInfo(stored.first()).size(), size);
    for (const int socket : hog)
        ::close(socket);
}
