// What one school can cost the others on the export server: its downloads, its files, refused
// logins naming it, slow readers, bytes behind an upload, registrations while the server runs.
// Played on loopback against the listener served in this process, its bounds scaled down so
// that each attack shows within seconds; registrations and descriptors against the program.
#include "ConnectionFlood.h"
#include "ExportServerProcess.h"
#include "Platform/Rest/DBEProtocol.h"
#include "RawHttp.h"
#include "SchoolsServedHere.h"
#include "SelfSignedCertificate.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString &SchoolA = SchoolsServedHere::SchoolA;
const QString &Master = SchoolsServedHere::Master;
const QString BranchA = u"A00000000000000A"_s;

class SharedServer : public SchoolsServedHere
{
};

/// A socket from address that asks for request and is kept open; its client reads nothing, a
/// little at a time: its receive buffer is small.
int SlowClient(const char *from, int port, const QByteArray &request)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;
    ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server {};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<quint16>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0
        || ::connect(socket, reinterpret_cast<const sockaddr *>(&server), sizeof server) != 0
        || ::send(socket, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL)
            != request.size()) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// The places of one school are scaled down from 256 to 48, its downloads at once from 32 to 8.
class SchoolShares : public SharedServer
{
protected:
    void SetUp() override
    {
        FLimits.Connections.MaxConnections = 48;
        FLimits.Connections.MaxConnectionsPerAddress = 12;
        FLimits.Connections.MaxConnectionsPerNetwork = 24;
        FLimits.Connections.MaxConnectionsPerSchool = 16;
        FLimits.MaxDownloadsPerSchool = 8;
        SharedServer::SetUp();
    }
};

} // namespace

// School A keeps 48 downloads of its large file asked for, from four addresses of two networks,
// and reads none of them; each one the server answers otherwise it asks again at once. A gets
// its eight downloads and no more, and school B logs in every time, four times a second.
TEST_F(SchoolShares, OneSchoolsDownloadsLeaveAnotherSchoolsLoginsAnswered)
{
    Store(SchoolA, BranchA, BranchA, QByteArray(4 * 1024 * 1024, 'x'));
    const QByteArray download = DownloadRequest(SchoolA, BranchA);
    const char *const hogs[] = { "127.0.1.1", "127.0.1.2", "127.0.2.1", "127.0.2.2" };
    std::atomic<bool> attacking = true;
    std::atomic<int> mostDownloads = 0;
    std::atomic<int> asked = 0;
    std::vector<std::pair<int, qint64>> logins; // status, ms
    Clients([&] {
        std::thread attacker([&] {
            struct THeld
            {
                int Socket = -1;
                int Status = 0; // 0 until its status line came
            };
            std::vector<THeld> held(48);
            const auto open = [&](std::size_t i) {
                held[i] = { SlowClient(hogs[i % 4], Port(), download), 0 };
                ++asked;
            };
            for (std::size_t i = 0; i < held.size(); ++i)
                open(i);
            QElapsedTimer clock;
            clock.start();
            while (attacking && clock.elapsed() < 60000) {
                std::vector<pollfd> watch;
                for (const THeld &h : held)
                    watch.push_back( // a socket not open again yet (-1) is passed over
                        { h.Socket, static_cast<short>(h.Status == 200 ? POLLRDHUP : POLLIN), 0 });
                // at a pace that leaves a small machine's processors to the server
                ::poll(watch.data(), watch.size(), 50);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                int downloading = 0;
                int reopened = 0;
                for (std::size_t i = 0; i < held.size(); ++i) {
                    THeld &h = held[i];
                    if (h.Socket < 0) {
                        if (reopened++ < 8)
                            open(i);
                        continue;
                    }
                    const short events = watch[i].revents;
                    if (h.Status == 0 && (events & POLLIN)) {
                        char line[16] = {};
                        const ssize_t n = ::recv(h.Socket, line, sizeof line, MSG_PEEK);
                        if (n >= 12)
                            h.Status = QByteArray(line + 9, 3).toInt();
                        else if (n <= 0)
                            h.Status = -1;
                    }
                    if (h.Status == 200 && !(events & (POLLRDHUP | POLLHUP | POLLERR))) {
                        ++downloading;
                        continue;
                    }
                    if (h.Status != 0 || (events & (POLLHUP | POLLERR))) {
                        ::close(h.Socket); // answered otherwise, or ended: asked again
                        h = {};
                        if (reopened++ < 8)
                            open(i);
                    }
                }
                mostDownloads = std::max(mostDownloads.load(), downloading);
            }
            for (const THeld &h : held)
                if (h.Socket >= 0)
                    ::close(h.Socket);
        });
        // A has asked for its places before B comes
        while (asked < 96)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int i = 0; i < 40; ++i) {
            QElapsedTimer clock;
            clock.start();
            const QByteArray from = "127.0.5." + QByteArray::number(1 + i % 4);
            const int status
                = RawExchange(from.constData(), Port(), GetRequest("/Admin/auth", SchoolB)).Status;
            logins.emplace_back(status, clock.elapsed());
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        attacking = false;
        attacker.join();
    });
    ASSERT_EQ(logins.size(), 40u);
    for (std::size_t i = 0; i < logins.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(logins[i].first, 200);
        EXPECT_LT(logins[i].second, AnsweredUnderLoadMs);
    }
    EXPECT_GE(mostDownloads, 1);
    EXPECT_LE(mostDownloads, FLimits.MaxDownloadsPerSchool);
}

// An upload whose body is followed by megabytes more, sent until the answer comes: the answer
// reaches the client whole and the connection ends in order, not by a reset (which a client may
// report instead of the answer, and which drops what the server had yet to send of it). The
// server reads and drops what follows its answer until the client closes.
TEST_F(SharedServer, AnUploadFollowedByMegabytesIsAnsweredAndEndsInOrder)
{
    const QByteArray body = "Inhalt";
    QByteArray pending = UploadHead(SchoolA, BranchA, { BranchA }, body.size()) + body;
    qint64 extra = qint64(8) * 1024 * 1024;
    QByteArray received;
    int ended = 0; // what the last recv said: 0 the orderly end, else the error
    Clients([&] {
        const int socket = ConnectFrom("127.0.0.41", Port(), false);
        ASSERT_GE(socket, 0);
        const QByteArray filler(64 * 1024, 'z');
        for (;;) {
            pollfd watch { socket, POLLIN, 0 };
            if (received.isEmpty() && (!pending.isEmpty() || extra > 0))
                watch.events |= POLLOUT;
            if (::poll(&watch, 1, 10000) <= 0) {
                ended = ETIMEDOUT;
                break;
            }
            if (watch.revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[4096];
                const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    ended = n == 0 ? 0 : errno;
                    break;
                }
                received.append(buffer, n); // an answer: nothing more is sent
            } else if (watch.revents & POLLOUT) {
                if (pending.isEmpty() && extra > 0) {
                    pending = filler;
                    extra -= filler.size();
                }
                const ssize_t n = ::send(socket, pending.constData(), pending.size(), MSG_NOSIGNAL);
                if (n > 0)
                    pending.remove(0, n);
            }
        }
        ::close(socket);
    });
    EXPECT_TRUE(received.startsWith("HTTP/1.1 200 ")) << received.left(40).toStdString();
    EXPECT_EQ(ended, 0) << qt_error_string(ended).toStdString();
    std::unique_ptr<QFile> stored = FStore->Open(SchoolA, BranchA, BranchA);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->readAll(), body);
}

namespace {
// Senders per receiver scaled down from 256 to 20, files of a school from 16,384 to 30.
class SchoolFiles : public SharedServer
{
protected:
    void SetUp() override
    {
        FStoreLimits.MaxSendersPerReceiver = 20;
        FStoreLimits.MaxFilesPerSchool = 30;
        SharedServer::SetUp();
    }

    int Upload(const QString &school, const QString &sender, const QStringList &receivers) const
    {
        const QByteArray body = sender.toLatin1();
        return RawExchange("127.0.0.30", Port(), UploadHead(school, sender, receivers, body.size()) + body)
            .Status;
    }

    QJsonArray Listing(const QString &school, const QString &receiver) const
    {
        const TRawAnswer answer = RawExchange("127.0.0.31", Port(),
            GetRequest("/Admin/DBExport/GetAllFiles?pmcMainOID=" + school.toLatin1()
                    + "&pmcHomeOID=" + receiver.toLatin1(),
                school));
        EXPECT_EQ(answer.Status, 200);
        return QJsonDocument::fromJson(answer.Body).array();
    }
};
} // namespace

// School A uploads from ever new senders to one receiver, then to a second one: each receiver
// takes its bound of senders and the school its bound of files, further new ones are refused
// with 507 before their body is kept, a known sender still replaces its file, and the listing
// stays within the bound. School B's files are its own.
TEST_F(SchoolFiles, ManySendersToOneReceiverAreBoundedAndSoIsItsListing)
{
    const QString receiver = BranchOf(SchoolA, 0xFFF0);
    const QString second = BranchOf(SchoolA, 0xFFF1);
    std::vector<int> first;
    std::vector<int> more;
    int again = 0;
    int other = 0;
    QJsonArray listed;
    QJsonArray secondListed;
    Clients([&] {
        for (int i = 0; i < 25; ++i)
            first.push_back(Upload(SchoolA, BranchOf(SchoolA, i + 1), { receiver }));
        again = Upload(SchoolA, BranchOf(SchoolA, 1), { receiver });
        for (int i = 0; i < 15; ++i)
            more.push_back(Upload(SchoolA, BranchOf(SchoolA, i + 1), { second }));
        other = Upload(SchoolB, BranchOf(SchoolB, 1), { BranchOf(SchoolB, 2) });
        listed = Listing(SchoolA, receiver);
        secondListed = Listing(SchoolA, second);
    });
    std::vector<int> expected(20, 200);
    expected.resize(25, 507);
    EXPECT_EQ(first, expected);
    EXPECT_EQ(again, 200);
    expected.assign(10, 200);
    expected.resize(15, 507);
    EXPECT_EQ(more, expected);
    EXPECT_EQ(other, 200);
    EXPECT_EQ(listed.size(), 20);
    EXPECT_EQ(secondListed.size(), 10);
    // nothing of a refused upload was kept
    QStringList leftovers = QDir(FDir.filePath(u"files/"_s + SchoolA)).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(u' ').toStdString();
}

// The school holds one file less than its bound. Two uploads of new senders come at once: both
// are taken at their heads, then their bodies come. One is stored, the other is refused with 507
// where it would be published; the school holds its bound of files, no more.
TEST_F(SchoolFiles, TwoUploadsAtOnceAtTheBoundLandWithinIt)
{
    const QString receiver = BranchOf(SchoolA, 0xFFF0);
    const QString second = BranchOf(SchoolA, 0xFFF1);
    for (int i = 0; i < FStoreLimits.MaxFilesPerSchool - 1; ++i)
        Store(SchoolA, BranchOf(SchoolA, i + 1), i < 20 ? receiver : second, "x");
    const QString third = BranchOf(SchoolA, 0xFFF2);
    std::vector<int> statuses;
    Clients([&] {
        std::vector<int> sockets;
        for (int i = 0; i < 2; ++i) {
            const QByteArray from = "127.0.0." + QByteArray::number(32 + i);
            const int socket = ConnectFrom(from.constData(), Port());
            const QByteArray head
                = UploadHead(SchoolA, BranchOf(SchoolA, 0x100 + i), { third }, 5, "Expect: 100-continue\r\n");
            if (socket >= 0 && ::send(socket, head.constData(), head.size(), MSG_NOSIGNAL) == head.size())
                sockets.push_back(socket);
        }
        // both taken at their heads before either body comes
        for (const int socket : sockets) {
            char line[25] = {};
            pollfd watch { socket, POLLIN, 0 };
            if (::poll(&watch, 1, 10000) == 1)
                ::recv(socket, line, sizeof line, MSG_WAITALL);
            EXPECT_EQ(QByteArray(line, 12), "HTTP/1.1 100");
        }
        for (const int socket : sockets)
            ::send(socket, "Datei", 5, MSG_NOSIGNAL);
        for (const int socket : sockets) {
            QByteArray answer;
            char buffer[512];
            for (ssize_t n = 0; (n = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
                answer.append(buffer, n);
            statuses.push_back(answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0);
            ::close(socket);
        }
    });
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int> { 200, 507 }));
    EXPECT_EQ(FStore->WaitingFiles(SchoolA, third).size(), 1);
    int files = 0;
    QDirIterator all(
        FDir.filePath(u"files/"_s + SchoolA), { u"*.dbe"_s }, QDir::Files, QDirIterator::Subdirectories);
    for (; all.hasNext(); all.next())
        ++files;
    EXPECT_EQ(files, FStoreLimits.MaxFilesPerSchool);
}

// A receiver's folder that holds more than the bound (filled by hand) is listed up to it.
TEST_F(SchoolFiles, AFolderBeyondTheBoundIsListedUpToIt)
{
    const QString receiver = BranchOf(SchoolA, 0xFFF0);
    const QDir folder(FDir.filePath(u"files/%1/%2"_s.arg(SchoolA, receiver)));
    ASSERT_TRUE(folder.mkpath(u"."_s));
    for (int i = 0; i < 50; ++i) {
        QFile file(folder.filePath(BranchOf(SchoolA, i + 1) + u".dbe"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    EXPECT_EQ(FStore->WaitingFiles(SchoolA, receiver).size(), FStoreLimits.MaxSendersPerReceiver);
}

// An upload whose body is followed in the same packet by more bytes, a pipelined request or a
// line end, is stored and answered; what follows is not served on the connection.
TEST_F(SharedServer, BytesBehindAnUploadsBodyLeaveTheUploadStored)
{
    const struct
    {
        const char *name;
        QByteArray behind;
    } cases[] = {
        { "a pipelined request", "GET /Admin/timestamp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" },
        { "a line end", "\r\n" },
        { "a pipelined upload", UploadHead(SchoolA, BranchA, { BranchA }, 4) + "zzzz" },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = "Inhalt " + QByteArray::number(++n);
        TRawAnswer answer;
        Clients([&] {
            answer = RawExchange("127.0.0.40", Port(),
                UploadHead(SchoolA, BranchA, { BranchA }, body.size()) + body + c.behind);
        });
        EXPECT_EQ(answer.Status, 200);
        EXPECT_EQ(answer.Head.count("HTTP/1.1 "), 1);
        std::unique_ptr<QFile> stored = FStore->Open(SchoolA, BranchA, BranchA);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->readAll(), body);
    }
}

// An upload to three receivers, the first of which has a file of the sender and the second none,
// while the third's file cannot be put in place: its folder cannot be made (a file stands in its
// place), or the rename fails after the first two were made (a folder stands in the file's
// place). It is answered 500 and logged with the system's reason; the first receiver keeps its
// previous file, the others have none, and nothing is left beside them.
TEST_F(SharedServer, AnUploadToSeveralReceiversIsPutInPlaceForAllOrNone)
{
    const struct
    {
        const char *name;
        int first; ///< of the receivers' numbers
        bool folderOfFile; ///< a folder in the place of the third's file, else a file in that of its folder
        std::vector<int> reasons;
    } cases[] = {
        { "its folder cannot be made", 0xB1, false, { ENOTDIR, EEXIST } },
        { "its rename fails after the others", 0xC1, true, { EISDIR } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList receivers { BranchOf(SchoolA, c.first), BranchOf(SchoolA, c.first + 1),
            BranchOf(SchoolA, c.first + 2) };
        Store(SchoolA, BranchA, receivers.first(), "vorher");
        const QString third = FDir.filePath(u"files/%1/%2"_s.arg(SchoolA, receivers.last()));
        if (c.folderOfFile) {
            ASSERT_TRUE(QDir().mkpath(third + u"/%1.dbe"_s.arg(BranchA)));
            QFile inside(third + u"/%1.dbe/inside"_s.arg(BranchA));
            ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
        } else {
            QFile blocker(third);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        const TLogCapture log;
        int status = 0;
        Clients([&] {
            status = RawExchange("127.0.0.45", Port(), UploadHead(SchoolA, BranchA, receivers, 7) + "nachher")
                         .Status;
        });
        EXPECT_EQ(status, 500);
        std::unique_ptr<QFile> stored = FStore->Open(SchoolA, receivers.first(), BranchA);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->readAll(), "vorher");
        EXPECT_FALSE(FStore->Open(SchoolA, receivers.at(1), BranchA));
        const QStringList logged = TLogCapture::Lines();
        ASSERT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
        EXPECT_TRUE(logged.first().startsWith(u"Upload not stored: "_s));
        EXPECT_TRUE(std::any_of(c.reasons.cbegin(), c.reasons.cend(), [&](int reason) {
            return logged.first().contains(qt_error_string(reason));
        })) << logged.first().toStdString();
        QStringList left; // links made beside the receivers' files, the upload's own file
        QDirIterator files(FDir.filePath(u"files/"_s + SchoolA), { u"*.new"_s, u"*.old"_s, u".upload-*"_s },
            QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            left << files.next();
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    }
}

namespace {
// Every login is checked anew, so that each one meets the throttle.
class SchoolLogins : public SharedServer
{
protected:
    void SetUp() override
    {
        FKnownLoginTime = 0;
        SharedServer::SetUp();
    }
};
} // namespace

// Refused logins naming school A come at 20 a second, each from an address never seen before
// (in four networks). A's correct login from clean addresses gets in every time; the attack
// costs the school's share of the derivations and no more.
TEST_F(SchoolLogins, RefusedLoginsNamingASchoolFromFreshAddressesLeaveItsOwnLogin)
{
    std::atomic<bool> attacking = true;
    std::atomic<int> attempts = 0;
    qint64 attackMs = 0;
    std::vector<std::pair<int, qint64>> logins; // status, ms
    Clients([&] {
        std::thread attacker([&] {
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; attacking && i < 1000; ++i) {
                const QByteArray from
                    = "127.0." + QByteArray::number(20 + i % 4) + '.' + QByteArray::number(2 + i / 4);
                RawExchange(from.constData(), Port(), GetRequest("/Admin/auth", SchoolA, u"falsch"_s));
                ++attempts;
                std::this_thread::sleep_until(std::chrono::steady_clock::now()
                    + std::chrono::milliseconds(std::max<qint64>(0, qint64(50) * (i + 1) - clock.elapsed())));
            }
            attackMs = clock.elapsed();
        });
        // a second of the attack, which spends the school's burst
        while (attempts < 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int i = 0; i < 12; ++i) {
            QElapsedTimer clock;
            clock.start();
            const QByteArray from = "127.0.9." + QByteArray::number(10 + i);
            logins.emplace_back(
                RawExchange(from.constData(), Port(), GetRequest("/Admin/auth", SchoolA)).Status,
                clock.elapsed());
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        attacking = false;
        attacker.join();
    });
    ASSERT_EQ(logins.size(), 12u);
    for (std::size_t i = 0; i < logins.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(logins[i].first, 200);
        EXPECT_LT(logins[i].second, AnsweredUnderLoadMs);
    }
    const TLoginThrottleLimits &limits = FLimits.Logins;
    EXPECT_LE(FStore->DerivationCount(),
        limits.SchoolDerivationBurst + limits.SchoolDerivationsPerSecond * (attackMs / 1000 + 2) + 12);
}

namespace {
// A least rate of 64 KiB a second after a grace time of a second and a half; readers at 6, 7, 9
// and 20 eighths of it.
class LeastRate : public SharedServer
{
protected:
    void SetUp() override
    {
        FLimits.MinTransferRate = 64 * 1024;
        FLimits.TransferGrace = 1500;
        SharedServer::SetUp();
        const QString certFile = FDir.filePath(u"server.pem"_s);
        const QString keyFile = FDir.filePath(u"server.key"_s);
        ASSERT_TRUE(MakeSelfSignedCertificate(certFile, keyFile, TCertificateKey::Ec));
        QFile cert(certFile);
        QFile key(keyFile);
        ASSERT_TRUE(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        QSslConfiguration tls;
        tls.setLocalCertificate(QSslCertificate(&cert));
        tls.setPrivateKey(QSslKey(&key, QSsl::Ec));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        FTlsListener = std::make_unique<TExportServerListener>(*FStore, FLimits);
        FTlsListener->SetSslConfiguration(tls);
        ASSERT_TRUE(FTlsListener->listen(QHostAddress::LocalHost, 0));
    }

    std::unique_ptr<TExportServerListener> FTlsListener;
};

struct TReading
{
    qint64 Read = 0; ///< bytes of the answer read
    qint64 CutAfter = -1; ///< ms after which the server ended it; -1: it did not
};

/// Reads a download from port at bytesPerSecond (a small receive buffer, so that the system
/// takes little ahead of the reader) for ms at most.
TReading ReadSlowly(const char *from, int port, bool tls, qint64 bytesPerSecond, qint64 ms)
{
    TReading reading;
    const int descriptor = SlowClient(from, port, {});
    if (descriptor < 0)
        return reading;
    QSslSocket socket;
    socket.setReadBufferSize(4096);
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (!socket.setSocketDescriptor(descriptor))
        return reading;
    if (tls) {
        socket.startClientEncryption();
        if (!socket.waitForEncrypted(10000))
            return reading;
    }
    socket.write(SchoolsServedHere::DownloadRequest(SchoolA, BranchA));
    socket.waitForBytesWritten(5000);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        const qint64 due = bytesPerSecond * clock.elapsed() / 1000 - reading.Read;
        if (due <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(50)) {
            if (socket.state() != QAbstractSocket::ConnectedState) {
                reading.CutAfter = clock.elapsed();
                break;
            }
            continue;
        }
        reading.Read += socket.read(std::min<qint64>(due, 4096)).size();
    }
    return reading;
}
} // namespace

// Readers above the least rate keep their download to the end of the test, on plain HTTP and
// TLS alike; readers below it are closed, although the system's buffers took megabytes ahead
// of them.
TEST_F(LeastRate, ReadersAboveItKeepTheirDownloadAndReadersBelowAreClosed)
{
    constexpr qint64 size = qint64(8) * 1024 * 1024;
    Store(SchoolA, BranchA, BranchA, QByteArray(size, 'y'));
    constexpr int eighths[] = { 6, 7, 9, 20 };
    constexpr qint64 watched = 25000;
    std::vector<TReading> readings(8);
    Clients([&] {
        std::vector<std::thread> readers;
        for (int i = 0; i < 8; ++i)
            readers.emplace_back([&, i] {
                const bool tls = i >= 4;
                const QByteArray from = "127.0.3." + QByteArray::number(10 + i);
                readings[static_cast<std::size_t>(i)]
                    = ReadSlowly(from.constData(), tls ? FTlsListener->serverPort() : Port(), tls,
                        FLimits.MinTransferRate * eighths[i % 4] / 8, watched);
            });
        for (std::thread &reader : readers)
            reader.join();
    });
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE((i >= 4 ? "TLS, " : "plain, ") + std::to_string(eighths[i % 4]) + " eighths");
        const TReading &reading = readings[static_cast<std::size_t>(i)];
        EXPECT_GT(reading.Read, 0);
        EXPECT_LT(reading.Read, size);
        if (eighths[i % 4] < 8)
            EXPECT_GE(reading.CutAfter, FLimits.TransferGrace * 9 / 10);
        else
            EXPECT_EQ(reading.CutAfter, -1);
    }
}

namespace {
/// The program with the descriptors limited to limit, on 127.0.0.1; its port, 0 when it did
/// not start. Its standard error is kept in errors.
int StartWithDescriptors(QProcess &server, const QString &data, rlim_t limit)
{
    server.setChildProcessModifier([limit] {
        const rlimit files { limit, limit };
        ::setrlimit(RLIMIT_NOFILE, &files);
    });
    server.start(QStringLiteral(LENZORA_EXPORTSERVER),
        { u"--data"_s, data, u"--listen"_s, u"127.0.0.1"_s, u"--port"_s, u"0"_s });
    if (!server.waitForStarted(10000))
        return 0;
    QByteArray out;
    while (!out.contains('\n') && server.waitForReadyRead(10000))
        out += server.readAllStandardOutput();
    const auto match
        = QRegularExpression(u"Listening on 127\\.0\\.0\\.1:(\\d+)"_s).match(QString::fromLatin1(out));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}
} // namespace

// A thousand slow heads, each opened again when the server closes it, against the program with
// few descriptors: with 200 it holds no more connections than they allow, with 32 it runs out of
// them, lets a connection that sent nothing go or pauses accepting rather than spinning, and says
// so. A good client is answered each time.
TEST(FewDescriptors, SlowHeadsLeaveAGoodClientAnswered)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(u"server"_s);
    ExportServerProcess admin(QStringLiteral(LENZORA_EXPORTSERVER), data);
    ASSERT_EQ(admin.RegisterSchool(SchoolA, ComputeServerPasswordHash(SchoolA, Master)), 0);
    for (const rlim_t limit : { rlim_t(200), rlim_t(32) }) {
        SCOPED_TRACE(limit);
        QProcess server;
        const auto stop = qScopeGuard([&] {
            server.kill();
            server.waitForFinished(10000);
        });
        const int port = StartWithDescriptors(server, data, limit);
        ASSERT_GT(port, 0);
        int answered = 0;
        {
            const TFlood flood(
                port, 1000, FloodAddresses(0, 40, 25), { QByteArray(), "GET /Admin/auth HTTP/1.1\r\n" });
            std::this_thread::sleep_for(std::chrono::seconds(2));
            for (int i = 0; i < 5; ++i) {
                const QByteArray from = "127.0.200." + QByteArray::number(10 + i);
                answered += RawExchange(
                                from.constData(), port, SchoolsServedHere::GetRequest("/Admin/auth", SchoolA))
                                .Status
                        == 200
                    ? 1
                    : 0;
            }
        }
        EXPECT_EQ(answered, 5);
        server.kill(); // what it said is read to its end
        server.waitForFinished(10000);
        const QByteArray errors = server.readAllStandardError();
        if (limit == 32) {
            EXPECT_TRUE(errors.contains("No descriptor for a new connection")) << errors.toStdString();
        }
    }
}

// Schools registered while the server runs log in at once; a school registered anew logs in
// with its new login only; twenty registrations run at once all land.
TEST(LiveRegistrations, RegistrationsWhileTheServerRunsTakeEffectAndAllLand)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(u"server"_s);
    ExportServerProcess server(QStringLiteral(LENZORA_EXPORTSERVER), data);
    ASSERT_TRUE(server.Start());
    const auto login = [&](const QString &school, const QString &master) {
        return RawExchange(
            "127.0.0.50", server.Port(), SchoolsServedHere::GetRequest("/Admin/auth", school, master))
            .Status;
    };
    EXPECT_EQ(login(SchoolA, Master), 401);
    ASSERT_EQ(server.RegisterSchool(SchoolA, ComputeServerPasswordHash(SchoolA, Master)), 0);
    EXPECT_EQ(login(SchoolA, Master), 200);
    ASSERT_EQ(server.RegisterSchool(SchoolA, ComputeServerPasswordHash(SchoolA, u"neu"_s)), 0);
    EXPECT_EQ(login(SchoolA, Master), 401); // confirmed a moment ago, and yet refused
    EXPECT_EQ(login(SchoolA, u"neu"_s), 200);

    std::vector<std::unique_ptr<QProcess>> runs;
    QStringList schools;
    for (int i = 0; i < 20; ++i) {
        schools << u"C0000000000000%1"_s.arg(i, 2, 16, QChar(u'0')).toUpper();
        auto &run = runs.emplace_back(std::make_unique<QProcess>());
        run->start(QStringLiteral(LENZORA_EXPORTSERVER),
            { u"--data"_s, data, u"--register-school"_s, schools.last() });
        run->write(ComputeServerPasswordHash(schools.last(), Master).toLatin1() + '\n');
        run->closeWriteChannel();
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(runs[i]->waitForFinished(30000));
        EXPECT_EQ(runs[i]->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(runs[i]->exitCode(), 0) << runs[i]->readAllStandardError().toStdString();
    }
    QFile ini(data + u"/schools.ini"_s);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains(SchoolA.toLatin1() + '='));
    for (const QString &school : std::as_const(schools)) {
        SCOPED_TRACE(school.toStdString());
        EXPECT_TRUE(text.contains(school.toLatin1() + '='));
        EXPECT_EQ(login(school, Master), 200);
    }
    EXPECT_FALSE(QFile::permissions(ini.fileName())
        & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

// The same attack from ever new networks, which no network's cost holds back: the school gets in
// from the address it logged in from before the attack.
TEST_F(SchoolLogins, UnderAnAttackFromEverNewNetworksTheSchoolGetsInFromAnAddressItUsedBefore)
{
    std::atomic<bool> attacking = true;
    std::atomic<int> attempts = 0;
    int before = 0;
    std::vector<int> logins;
    Clients([&] {
        before = RawExchange("127.0.9.200", Port(), GetRequest("/Admin/auth", SchoolA)).Status;
        std::thread attacker([&] {
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; attacking && i < 220; ++i) {
                const QByteArray from = "127.0." + QByteArray::number(30 + i) + ".5";
                RawExchange(from.constData(), Port(), GetRequest("/Admin/auth", SchoolA, u"falsch"_s));
                ++attempts;
                std::this_thread::sleep_until(std::chrono::steady_clock::now()
                    + std::chrono::milliseconds(std::max<qint64>(0, qint64(50) * (i + 1) - clock.elapsed())));
            }
        });
        while (attempts < 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int i = 0; i < 8; ++i) {
            logins.push_back(RawExchange("127.0.9.200", Port(), GetRequest("/Admin/auth", SchoolA)).Status);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        attacking = false;
        attacker.join();
    });
    EXPECT_EQ(before, 200);
    EXPECT_EQ(logins, std::vector<int>(8, 200));
}
