#include "ExchangeTestSupport.h"
#include "ExportServerProcess.h"
#include "RawHttp.h"
#include "TestFiles.h"

#include "ExportServer/u_ExportServer.h"
#include "Platform/Rest/DBERestClient.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The server of one test: its folder, the organisation registered, started on loopback.
class ServerFixture : public ExchangeFixture
{
protected:
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        FServer = std::make_unique<ExportServerProcess>(
            QStringLiteral(LENZORA_EXPORTSERVER), TempDir().filePath(u"server"_s));
        ASSERT_EQ(FServer->RegisterSchool(MainOID, ComputeServerPasswordHash(MainOID, Master)), 0);
        ASSERT_TRUE(FServer->Start());
    }
    void TearDown() override
    {
        FServer.reset();
        ExchangeFixture::TearDown();
    }

    std::unique_ptr<TDBERestAdminClient> Client(const QString &home, const QString &master = Master)
    {
        auto client = std::make_unique<TDBERestAdminClient>(u"127.0.0.1"_s, FServer->Port());
        client->SetIdentity(MainOID, master, home);
        return client;
    }

    std::unique_ptr<ExportServerProcess> FServer;
};

// A server without a database beside it, started by each test with its upload limit, and
// requests written byte for byte.
class UploadLimits : public ::testing::Test
{
protected:
    static inline const QString MainOID = ExchangeFixture::MainOID;
    static inline const QString Master = ExchangeFixture::Master;
    static inline const QString BranchA = ExchangeFixture::BranchA;

    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FServer = std::make_unique<ExportServerProcess>(
            QStringLiteral(LENZORA_EXPORTSERVER), FDir.filePath(u"server"_s));
        ASSERT_EQ(FServer->RegisterSchool(MainOID, ComputeServerPasswordHash(MainOID, Master)), 0);
    }

    void Start(int maxUploadMB, const QStringList &further = {})
    {
        ASSERT_TRUE(
            FServer->Start(QStringList { u"--max-upload"_s, QString::number(maxUploadMB) } + further));
    }

    static QByteArray Credentials(const QString &master = Master)
    {
        return "Basic " + (MainOID + u':' + ComputeServerPasswordHash(MainOID, master)).toUtf8().toBase64();
    }

    /// The head of an upload from branch A to the receivers, with further header lines.
    static QByteArray UploadHead(const QByteArray &headers, const QStringList &receivers = { BranchA })
    {
        return "PUT /Admin/DBExportUpload?accessToken=" + BuildAccessToken(MainOID, BranchA).toLatin1()
            + "&receiverList=" + ToBase64Url(receivers.join(u',').toLatin1())
            + "&expirationDate=0 HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
    }

    /// Sends head, then up to bodySize bytes while no answer has come; the answer's status,
    /// 0 when the connection ended without one.
    int Send(const QByteArray &head, qint64 bodySize = 0) const
    {
        QTcpSocket socket;
        socket.connectToHost(u"127.0.0.1"_s, static_cast<quint16>(FServer->Port()));
        if (!socket.waitForConnected(5000))
            return 0;
        socket.write(head);
        const QByteArray chunk(1 << 20, 'x');
        QByteArray answer;
        qint64 sent = 0;
        while (!answer.contains("\r\n") && socket.state() == QAbstractSocket::ConnectedState) {
            if (sent < bodySize) {
                const qint64 n = qMin<qint64>(chunk.size(), bodySize - sent);
                sent += socket.write(chunk.constData(), n);
                socket.waitForBytesWritten(5000);
            } else if (!socket.waitForReadyRead(5000)) {
                break;
            }
            answer += socket.readAll();
        }
        const auto status = QRegularExpression(u"^HTTP/1\\.1 (\\d{3}) "_s).match(QString::fromLatin1(answer));
        return status.hasMatch() ? status.captured(1).toInt() : 0;
    }

    /// Every file below the server's files folder, hidden ones too.
    QStringList StoredFiles() const
    {
        QStringList files;
        QDirIterator it(
            FDir.filePath(u"server/files"_s), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    /// The files the server has open in the school's folder: uploads underway, which have no
    /// name there before they are complete.
    QList<QFileInfo> UploadsUnderway() const
    {
        QList<QFileInfo> files;
        const QString school = FDir.filePath(u"server/files/"_s + MainOID);
        const QDir open(u"/proc/%1/fd"_s.arg(FServer->ProcessId()));
        for (const QFileInfo &fd : open.entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget().startsWith(school))
                files << fd;
        return files;
    }

    /// An upload's head with credentials and length, for a receiver of its own.
    static QByteArray AuthorizedUpload(qint64 length, int receiver)
    {
        return UploadHead(
            "Authorization: " + Credentials() + "\r\nContent-Length: " + QByteArray::number(length) + "\r\n",
            { u"B%1"_s.arg(receiver, 15, 10, QChar(u'0')) });
    }

    /// The largest resident memory of the server process so far, in kB.
    qint64 ServerPeakMemory() const
    {
        QFile status(u"/proc/%1/status"_s.arg(FServer->ProcessId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        const auto peak
            = QRegularExpression(u"VmHWM:\\s+(\\d+) kB"_s).match(QString::fromLatin1(status.readAll()));
        return peak.hasMatch() ? peak.captured(1).toLongLong() : -1;
    }

    QTemporaryDir FDir;
    std::unique_ptr<ExportServerProcess> FServer;
};

} // namespace

// Credentials and declared size are judged from the head: the answer comes although no byte
// of the body was sent.
TEST_F(UploadLimits, AHeadIsAnsweredBeforeItsBody)
{
    Start(1);
    const QByteArray good = "Authorization: " + Credentials() + "\r\n";
    const struct
    {
        const char *name;
        QByteArray head;
        int status;
    } cases[] = {
        { "no credentials", UploadHead("Content-Length: 1000\r\n"), 401 },
        { "wrong credentials",
            UploadHead("Authorization: " + Credentials(u"falsch"_s) + "\r\nContent-Length: 1000\r\n"), 401 },
        { "larger than --max-upload", UploadHead(good + "Content-Length: 1048577\r\n"), 413 },
        { "no length", UploadHead(good + "Transfer-Encoding: chunked\r\n"), 411 },
        { "two lengths", UploadHead(good + "Content-Length: 10\r\nContent-Length: 1000\r\n"), 400 },
        { "a length that is no number", UploadHead(good + "Content-Length: 1e3\r\n"), 400 },
        { "space before the colon", UploadHead(good + "Content-Length : 1000\r\n"), 400 },
        { "bare line feeds", UploadHead(good + "Content-Length: 1000\r\n").replace("\r\n", "\n"), 400 },
        { "a head of 20 KB", UploadHead(good + "X-Fill: " + QByteArray(20000, 'f') + "\r\n"), 431 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Send(c.head), c.status);
    }
    EXPECT_TRUE(StoredFiles().isEmpty()) << StoredFiles().join(u' ').toStdString();
    EXPECT_EQ(Send(UploadHead(good + "Content-Length: 1000\r\n"), 1000), 200);
    EXPECT_EQ(StoredFiles().size(), 1);
}

TEST_F(UploadLimits, AnUploadOf200MBWithoutCredentialsIsRefusedWhileTheServerStaysSmall)
{
    Start(512); // the size would pass: the credentials refuse it
    constexpr qint64 size = qint64(200) * 1024 * 1024;
    EXPECT_EQ(Send(UploadHead("Content-Length: " + QByteArray::number(size) + "\r\n"), size), 401);
    EXPECT_LT(ServerPeakMemory(), 100 * 1024);
    EXPECT_GT(ServerPeakMemory(), 0);
    EXPECT_TRUE(StoredFiles().isEmpty());
}

// One request per connection: the first of several sent at once is answered and the rest
// dropped, an HTTP/1.0 client that asks to keep the connection is answered and the connection
// closed, and a request that names its host twice is refused.
TEST_F(UploadLimits, TheFirstRequestOfAConnectionIsAnsweredOnce)
{
    Start(1);
    const QByteArray auth
        = "GET /Admin/auth HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + Credentials() + "\r\n\r\n";
    const QByteArray clock = "GET /Admin/timestamp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const struct
    {
        const char *name;
        QByteArray request;
        int status;
    } cases[] = {
        { "two requests at once", auth + clock, 200 },
        { "three, the last with a body", clock + auth + UploadHead("Content-Length: 10\r\n") + "0123456789",
            200 },
        { "HTTP/1.0 keep-alive", "GET /Admin/timestamp HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200 },
        { "two hosts", "GET /Admin/timestamp HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: example.org\r\n\r\n", 400 },
        { "no such call, with credentials",
            "GET /Admin/keys HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + Credentials() + "\r\n\r\n",
            404 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TRawAnswer answer = RawExchange("127.0.0.30", FServer->Port(), c.request);
        EXPECT_EQ(answer.Status, c.status);
        EXPECT_EQ((answer.Head + answer.Body).count("HTTP/1."), 1) << answer.Head.toStdString();
        EXPECT_EQ(answer.Header("Connection"), "close");
    }
}

// A client that waits for "100 Continue" gets it before it sends its body when the upload is
// taken, and the refusal instead when it is not.
TEST_F(UploadLimits, AnUploadThatWaitsIsTold100ContinueOrItsRefusal)
{
    Start(1);
    constexpr int size = 300000;
    // What the server sends before it closes the connection or stops for a second.
    const auto read = [](int socket) {
        QByteArray got;
        char buffer[4096];
        pollfd watch { socket, POLLIN, 0 };
        while (::poll(&watch, 1, 1000) > 0) {
            const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got.append(buffer, n);
        }
        return got;
    };
    const auto send = [](int socket, const QByteArray &bytes) {
        return ::send(socket, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size();
    };
    const int taken = ConnectFrom("127.0.0.31", FServer->Port());
    ASSERT_GE(taken, 0);
    ASSERT_TRUE(send(taken, AuthorizedUpload(size, 1).chopped(2) + "Expect: 100-continue\r\n\r\n"));
    EXPECT_EQ(read(taken), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(send(taken, QByteArray(size, 'c')));
    EXPECT_TRUE(read(taken).startsWith("HTTP/1.1 200 OK\r\n"));
    ::close(taken);
    ASSERT_EQ(StoredFiles().size(), 1);
    EXPECT_EQ(QFileInfo(StoredFiles().first()).size(), size);

    const int refused = ConnectFrom("127.0.0.32", FServer->Port());
    ASSERT_GE(refused, 0);
    ASSERT_TRUE(send(refused, UploadHead("Content-Length: 1000\r\nExpect: 100-continue\r\n")));
    EXPECT_TRUE(read(refused).startsWith("HTTP/1.1 401 Unauthorized\r\n"));
    ::close(refused);
}

// Six uploads of one school at once from six addresses, as many as its share here: each goes to
// its file as it arrives, so that the server holds none of them in memory.
TEST_F(UploadLimits, SixParallelUploadsCompleteWhileTheServerStaysSmall)
{
    Start(64, { u"--max-school-uploads"_s, u"6"_s });
    constexpr qint64 size = qint64(12) * 1024 * 1024;
    std::vector<int> statuses(6);
    std::vector<std::thread> uploads;
    for (int i = 0; i < 6; ++i)
        uploads.emplace_back([&, i] {
            const QByteArray from = "127.0.0." + QByteArray::number(40 + i);
            statuses[i]
                = RawExchange(from.constData(), FServer->Port(), AuthorizedUpload(size, i), size).Status;
        });
    for (std::thread &upload : uploads)
        upload.join();
    EXPECT_EQ(statuses, std::vector<int>(6, 200));
    const QStringList stored = StoredFiles();
    ASSERT_EQ(stored.size(), 6) << stored.join(u' ').toStdString();
    for (const QString &file : stored)
        EXPECT_EQ(QFileInfo(file).size(), size) << file.toStdString();
    EXPECT_LT(ServerPeakMemory(), 100 * 1024); // the bodies alone are 72 MB
}

// The body is on disk, in a file only the server's user reads, before the upload is complete.
TEST_F(UploadLimits, AnUploadIsWrittenToAPrivateFileAsItArrives)
{
    Start(4);
    constexpr int size = 2 * 1024 * 1024;
    const int socket = ConnectFrom("127.0.0.50", FServer->Port());
    ASSERT_GE(socket, 0);
    const QByteArray firstHalf = AuthorizedUpload(size, 1) + QByteArray(size / 2, 'h');
    ASSERT_EQ(::send(socket, firstHalf.constData(), firstHalf.size(), MSG_NOSIGNAL), firstHalf.size());
    // the server's pace depends on the machine's load
    for (QDeadlineTimer arrived(30000);
         (UploadsUnderway().size() != 1 || UploadsUnderway().at(0).size() < size / 2)
         && !arrived.hasExpired();)
        QThread::msleep(10);
    const QList<QFileInfo> underway = UploadsUnderway();
    ASSERT_EQ(underway.size(), 1);
    EXPECT_EQ(underway.at(0).size(), size / 2);
    struct stat file
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(underway.at(0).filePath()).constData(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_TRUE(StoredFiles().isEmpty())
        << StoredFiles().join(u' ').toStdString(); // no name before it is whole
    ::close(socket); // the client gives up: nothing is left
    for (QDeadlineTimer removed(30000); !UploadsUnderway().isEmpty() && !removed.hasExpired();)
        QThread::msleep(10);
    EXPECT_TRUE(StoredFiles().isEmpty()) << StoredFiles().join(u' ').toStdString();
}

// A full bound is answered 503 with the time to try again, from the head; when the upload
// that filled it is done, the next one is taken.
TEST_F(UploadLimits, BeyondItsBoundsAnUploadIsAnswered503WithRetryAfter)
{
    Start(1, { u"--max-parallel-uploads"_s, u"2"_s, u"--max-receiving"_s, u"1"_s });
    constexpr int size = 600 * 1024;
    const int holder = ConnectFrom("127.0.0.51", FServer->Port());
    ASSERT_GE(holder, 0);
    const QByteArray head = AuthorizedUpload(size, 1);
    ASSERT_EQ(::send(holder, head.constData(), head.size(), MSG_NOSIGNAL), head.size());
    for (QDeadlineTimer started(30000); UploadsUnderway().isEmpty() && !started.hasExpired();)
        QThread::msleep(10);
    ASSERT_EQ(UploadsUnderway().size(), 1);

    const TRawAnswer busy = RawExchange("127.0.0.52", FServer->Port(), AuthorizedUpload(size, 2), size);
    EXPECT_EQ(busy.Status, 503);
    EXPECT_EQ(busy.Header("Retry-After"), "5");
    EXPECT_TRUE(busy.Body.contains("\"errorCode\":503")) << busy.Body.toStdString();
    // a small one still fits within the megabyte and the two at once
    EXPECT_EQ(RawExchange("127.0.0.53", FServer->Port(), AuthorizedUpload(1000, 3), 1000).Status, 200);

    const QByteArray body(size, 'b');
    ASSERT_EQ(::send(holder, body.constData(), body.size(), MSG_NOSIGNAL), body.size());
    char answer[12] = {};
    EXPECT_EQ(::recv(holder, answer, sizeof answer, MSG_WAITALL), qsizetype(sizeof answer));
    EXPECT_EQ(QByteArray(answer, sizeof answer), "HTTP/1.1 200");
    ::close(holder);
    EXPECT_EQ(RawExchange("127.0.0.52", FServer->Port(), AuthorizedUpload(size, 2), size).Status, 200);
    EXPECT_EQ(StoredFiles().size(), 3);
}

// The program's own client: an upload above the limit gets 413 and leaves nothing; one file
// for twenty receivers lies on disk once; more than 100 receivers are refused.
TEST_F(UploadLimits, TheClientsUploadsAreBoundedAndStoredOnce)
{
    Start(1);
    TDBERestAdminClient client(u"127.0.0.1"_s, FServer->Port());
    client.SetIdentity(MainOID, Master, BranchA);
    EXPECT_EQ(client.Upload(QByteArray(2 * 1024 * 1024, 'g'), {}, { BranchA }),
        TDBERestAdminClient::trTransferFailed);
    EXPECT_TRUE(FormatServerError({}, client.LastError()).contains(u"Fehlernummer: 413"_s))
        << client.LastError().toStdString();
    EXPECT_TRUE(StoredFiles().isEmpty());

    QStringList receivers;
    for (int i = 1; i <= 101; ++i)
        receivers << u"B%1"_s.arg(i, 15, 16, QChar(u'0')).toUpper();
    const QByteArray file = QByteArray("PK exchange file for many ") + QByteArray(300000, 'm');
    EXPECT_EQ(client.Upload(file, {}, receivers), TDBERestAdminClient::trTransferFailed);
    EXPECT_TRUE(StoredFiles().isEmpty());

    receivers = receivers.mid(0, 20);
    ASSERT_EQ(client.Upload(file, {}, receivers + receivers.mid(0, 3)), TDBERestAdminClient::trOk);
    const QStringList stored = StoredFiles();
    ASSERT_EQ(stored.size(), 20) << stored.join(u' ').toStdString();
    struct stat first
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(stored.first()).constData(), &first), 0);
    EXPECT_EQ(first.st_nlink, 20u);
    for (const QString &path : stored) {
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_ino, first.st_ino) << path.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    TDBERestAdminClient receiver(u"127.0.0.1"_s, FServer->Port());
    receiver.SetIdentity(MainOID, Master, receivers.last());
    TDBERestAdminClient::TTransferResult result;
    EXPECT_EQ(receiver.Download(BranchA, {}, result), file);
}

// Bounds under which an upload the server takes by its size could never be received are refused
// at the start, with what to change, rather than answering every such upload "busy".
TEST(ExportServerStart, BoundsThatLeaveUploadsNoRoomAreRefused)
{
    QTemporaryDir folder;
    const struct
    {
        const char *name;
        QStringList arguments;
        QString said;
    } cases[] = {
        { "a megabyte received at once, uploads of 64", { u"--max-receiving"_s, u"1"_s },
            u"--max-receiving (1 MB) is less than --max-upload (64 MB): no upload larger than 1 MB could "
            "ever be received. Raise --max-receiving or lower --max-upload."_s },
        { "one megabyte less than an upload", { u"--max-upload"_s, u"100"_s, u"--max-receiving"_s, u"99"_s },
            u"--max-receiving (99 MB) is less than --max-upload (100 MB)"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(QStringLiteral(LENZORA_EXPORTSERVER),
            QStringList { u"--data"_s, folder.filePath(u"server"_s), u"--listen"_s, u"127.0.0.1"_s,
                u"--port"_s, u"0"_s }
                + c.arguments);
        ASSERT_TRUE(server.waitForFinished(10000));
        const QString output = QString::fromUtf8(server.readAll());
        EXPECT_EQ(server.exitCode(), 1);
        EXPECT_TRUE(output.contains(c.said)) << output.toStdString();
        EXPECT_FALSE(output.contains(u"Listening"_s)) << output.toStdString();
    }
}

// A port out of range or not a number is refused at the start, saying which values it takes,
// rather than listening on another port.
TEST(ExportServerStart, APortOutOfRangeOrNotANumberIsRefused)
{
    QTemporaryDir folder;
    for (const QString &port : { u"83979"_s, u"65536"_s, u"-1"_s, u"abc"_s, u"443x"_s, QString() }) {
        SCOPED_TRACE(port.toStdString());
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(QStringLiteral(LENZORA_EXPORTSERVER),
            { u"--data"_s, folder.filePath(u"server"_s), u"--listen"_s, u"127.0.0.1"_s, u"--port"_s, port });
        const bool ended = server.waitForFinished(10000);
        if (!ended) {
            server.kill();
            server.waitForFinished(10000);
        }
        const QString output = QString::fromUtf8(server.readAll());
        EXPECT_TRUE(ended) << output.toStdString();
        EXPECT_EQ(server.exitCode(), 1);
        EXPECT_TRUE(output.contains(
            u"--port takes a number from 0 to 65535 (0 picks a free one), not \"%1\"."_s.arg(port)))
            << output.toStdString();
        EXPECT_FALSE(output.contains(u"Listening"_s)) << output.toStdString();
    }
}

TEST(ServerErrors, TheBodyAddsNumberAndTextWhenItIsAJsonObject)
{
    const struct
    {
        const char *name;
        QString header;
        QString body;
        QString expected;
    } cases[] = {
        { "JSON object", u"H"_s, u"{\"errorCode\": 5, \"errorText\": \"x\"}"_s,
            u"H\r\nFehlernummer: 5\r\nFehlermeldung: x"_s },
        { "no header", {}, u"{\"errorCode\": 5, \"errorText\": \"x\"}"_s,
            u"Fehlernummer: 5\r\nFehlermeldung: x"_s },
        { "plain text", u"H"_s, u"Connection refused"_s, u"H"_s },
        { "JSON array", u"H"_s, u"[1, 2]"_s, u"H"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatServerError(c.header, c.body), c.expected);
    }
}

namespace {
/// A peer on 127.0.0.1 that answers the clock as the export server does and every other
/// request with one refusal, its body and headers as the export server sends them; with status
/// 0 it closes the connection without an answer.
class RefusingPeer : public QObject
{
public:
    RefusingPeer(int status, const QByteArray &headers)
    {
        connect(&FServer, &QTcpServer::newConnection, this, [this, status, headers] {
            QTcpSocket *socket = FServer.nextPendingConnection();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [socket, status, headers] {
                const QByteArray request = socket->peek(socket->bytesAvailable());
                if (!request.contains("\r\n\r\n"))
                    return;
                const bool clock = request.contains("/timestamp");
                if (status == 0 && !clock) {
                    socket->abort();
                    return;
                }
                const TExportServerAnswer answer = clock
                    ? TExportServerAnswer { 200, "application/json", "{}", {} }
                    : FailureAnswer(status, u"Refused in English"_s);
                socket->write("HTTP/1.1 " + QByteArray::number(answer.Status) + " X\r\nContent-Type: "
                    + answer.ContentType + "\r\nContent-Length: " + QByteArray::number(answer.Body.size())
                    + "\r\nConnection: close\r\n" + (clock ? QByteArray() : headers) + "\r\n" + answer.Body);
                socket->disconnectFromHost();
            });
        });
        FServer.listen(QHostAddress::LocalHost);
    }
    int Port() const { return FServer.serverPort(); }

private:
    QTcpServer FServer;
};
} // namespace

// Each refusal of the server, and a call without answer, is told in German with what to do and
// how long to wait where the server said so; the server's English text never shows. An upload
// that was sent and got no answer may have arrived: told as not sure.
TEST(ServerRefusals, EachRefusalIsToldInGermanWithWhatToDo)
{
    using TCall = TDBERestAdminClient::TCall;
    const QString upload = u"Die Daten wurden nicht gespeichert."_s;
    const struct
    {
        const char *name;
        TCall call;
        int status;
        QByteArray headers;
        QStringList told; ///< parts of the text, in order
    } cases[] = {
        { "busy upload", TCall::Upload, 503, "Retry-After: 5\r\n",
            { u"Der DBE-Server ist zurzeit ausgelastet und hat die Anfrage abgelehnt. "_s + upload
                + u"\r\nBitte senden Sie die Daten in 5 Sekunden erneut.\r\nFehlernummer: 503"_s } },
        { "busy download", TCall::Download, 503, {},
            { u"ausgelastet"_s,
                u"Bitte versuchen Sie es in einigen Sekunden erneut.\r\nFehlernummer: 503"_s } },
        { "busy list", TCall::List, 503, "Retry-After: 1\r\n", { u"in einer Sekunde erneut"_s } },
        { "login told to wait", TCall::Login, 429, "Retry-After: 240\r\n",
            { u"zu viele Anmeldungen fehlgeschlagen"_s, u"Bitte versuchen Sie es in 4 Minuten erneut."_s,
                u"Fehlernummer: 429"_s } },
        { "credentials refused in a download", TCall::Download, 401, {},
            { u"Zugangsdaten dieser Fahrschule abgelehnt"_s, u"Betreiber des DBE-Servers"_s,
                u"Fehlernummer: 401"_s } },
        { "no file to download", TCall::Download, 404, {},
            { u"Der DBE-Server hält keine Daten dieser Filiale mehr bereit.\r\nBitte laden Sie die Liste der "
              "Dateien neu: Schalten Sie \"Daten vom DBE-Server laden\" aus und wieder ein."_s } },
        { "upload too large", TCall::Upload, 413, {}, { u"größer, als der DBE-Server annimmt"_s, upload } },
        { "no room for the school", TCall::Upload, 507, {}, { u"kein Platz mehr"_s, upload } },
        { "upload not stored", TCall::Upload, 500, {}, { upload, u"später erneut"_s } },
        { "request refused", TCall::List, 400, {}, { u"abgelehnt"_s, u"Fehlernummer: 400"_s } },
        { "upload without answer", TCall::Upload, 0, {},
            { u"ist nicht sicher"_s, u"senden Sie die Daten erneut"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RefusingPeer peer(c.status, c.headers);
        TDBERestAdminClient client(u"127.0.0.1"_s, peer.Port());
        client.SetIdentity(ExchangeFixture::MainOID, ExchangeFixture::Master, ExchangeFixture::BranchB);
        QList<TDBExportFile> files;
        TDBERestAdminClient::TTransferResult result = TDBERestAdminClient::trOk;
        switch (c.call) {
        case TCall::Login:
            EXPECT_EQ(client.Login(), TDBERestAdminClient::lrRefused);
            break;
        case TCall::List:
            EXPECT_FALSE(client.GetAllFiles(files));
            break;
        case TCall::Upload:
            EXPECT_EQ(client.Upload("PK exchange file", {}, { ExchangeFixture::BranchA }),
                TDBERestAdminClient::trTransferFailed);
            break;
        case TCall::Download:
            EXPECT_TRUE(client.Download(ExchangeFixture::BranchA, {}, result).isEmpty());
            EXPECT_EQ(result, TDBERestAdminClient::trTransferFailed);
            break;
        }
        const QString text = client.FailureText(c.call);
        qsizetype at = 0;
        for (const QString &part : c.told) {
            const qsizetype found = text.indexOf(part, at);
            EXPECT_GE(found, at) << part.toStdString() << "\n" << text.toStdString();
            at = std::max(found, at);
        }
        EXPECT_FALSE(text.contains(u"Refused in English"_s) || text.contains(u"Fehlermeldung"_s))
            << text.toStdString();
        EXPECT_EQ(EnglishLines(text), QStringList()) << text.toStdString();
    }
    // a server that is not there never got the upload
    quint16 closed = 0;
    {
        QTcpServer gone;
        gone.listen(QHostAddress::LocalHost);
        closed = gone.serverPort();
    }
    TDBERestAdminClient client(u"127.0.0.1"_s, closed);
    client.SetIdentity(ExchangeFixture::MainOID, ExchangeFixture::Master, ExchangeFixture::BranchB);
    EXPECT_EQ(client.Upload("PK exchange file", {}, { ExchangeFixture::BranchA }),
        TDBERestAdminClient::trTransferFailed);
    EXPECT_FALSE(client.UploadMayHaveArrived());
    EXPECT_EQ(client.FailureText(TDBERestAdminClient::TCall::Upload),
        u"Der DBE-Server hat die Verbindung abgewiesen.\r\nBitte prüfen Sie die Verbindung zum Internet und "
        "versuchen Sie es erneut."_s);
}

TEST(TransferSealing, OnlyTheRightPasswordOpensAndEveryByteCounts)
{
    const QString exportPassword = ComputeExportPassword(u"A000000000000001"_s, u"geheim"_s);
    EXPECT_EQ(exportPassword.size(), 83);
    const QByteArray plain = QByteArray("PK\x03\x04 exchange file ") + QByteArray(5000, 'x');
    const QByteArray sealed = SealData(plain, DeriveTransferKey(exportPassword, u"Sommer2026!"_s));
    ASSERT_FALSE(sealed.isEmpty());
    EXPECT_FALSE(sealed.contains("exchange file"));
    EXPECT_EQ(OpenSealedData(sealed, DeriveTransferKey(exportPassword, u"Sommer2026!"_s)), plain);
    EXPECT_TRUE(OpenSealedData(sealed, DeriveTransferKey(exportPassword, u"Sommer2026?"_s)).isEmpty());
    for (const qsizetype at : { qsizetype(4), qsizetype(20), sealed.size() / 2, sealed.size() - 1 }) {
        QByteArray altered = sealed;
        altered[at] = static_cast<char>(altered.at(at) ^ 0x01);
        EXPECT_TRUE(OpenSealedData(altered, DeriveTransferKey(exportPassword, u"Sommer2026!"_s)).isEmpty())
            << at;
    }
    // No typed password: the default salt, the same on every installation.
    EXPECT_EQ(DeriveTransferKey(exportPassword, {}), DeriveTransferKey(exportPassword, u"Rezizava"_s));
    EXPECT_EQ(PermuteOID(u"0123456789ABCDEF"_s).size(), 16);
    EXPECT_TRUE(PermuteOID(u"0123"_s).isEmpty());
    EXPECT_EQ(BuildAccessToken(u"A"_s, {}), QString());
}

// A transfer file is named as a later build's only when its digest holds: every single-bit change
// of the mark is damage, also the changes that make it a later mark ("LZE3", "LZE6") and the one
// that makes an earlier build's file look later; a whole file of a later format is newer.
TEST(TransferSealing, EverySingleBitChangeOfTheMarkIsDamage)
{
    const QByteArray key = DeriveTransferKey(ComputeExportPassword(u"A000000000000001"_s, u"geheim"_s), {});
    const QByteArray plain = QByteArray("PK\x03\x04 exchange file ") + QByteArray(500, 'x');
    const QByteArray sealed = SealTransferData(plain, key);
    ASSERT_TRUE(sealed.startsWith("LZE2"));
    QByteArray opened;
    const struct
    {
        const char *name;
        QByteArray file;
    } earlier[] = { { "this build's", sealed }, { "an earlier build's", SealData(plain, key) } };
    for (const auto &file : earlier) {
        ASSERT_EQ(OpenTransferData(file.file, key, opened), TTransferOpen::Opened) << file.name;
        for (int bit = 0; bit < 32; ++bit) {
            SCOPED_TRACE(std::string(file.name) + ", bit " + std::to_string(bit));
            QByteArray flipped = file.file;
            flipped[bit / 8] = static_cast<char>(flipped.at(bit / 8) ^ (1 << (bit % 8)));
            EXPECT_EQ(OpenTransferData(flipped, key, opened), TTransferOpen::Damaged)
                << flipped.left(4).toHex().toStdString();
            EXPECT_TRUE(opened.isEmpty());
        }
    }
    for (const char *mark : { "LZE3", "LZE9" }) {
        SCOPED_TRACE(mark);
        const QByteArray body = mark + sealed.mid(4).chopped(32);
        EXPECT_EQ(OpenTransferData(body + Sha256(body), key, opened), TTransferOpen::NewerFormat);
        EXPECT_EQ(OpenTransferData(QByteArray(mark) + Sha256(mark), key, opened), TTransferOpen::NewerFormat);
        EXPECT_EQ(OpenTransferData(body + Sha256(body).left(31), key, opened), TTransferOpen::Damaged);
    }
}

TEST_F(ServerFixture, LoginAnswers200ForTheRegisteredHashOnly)
{
    EXPECT_EQ(Client(BranchA)->Login(), 200);
    auto wrong = Client(BranchA, u"ein anderes Masterpasswort"_s);
    EXPECT_EQ(wrong->Login(), 401);
    EXPECT_FALSE(wrong->LoggedIn());
    EXPECT_TRUE(FormatServerError(u"Die Anmeldung am DBE-Server ist fehlgeschlagen."_s, wrong->LastError())
                    .contains(u"Fehlernummer: 401"_s));
    FServer->Kill();
    EXPECT_EQ(Client(BranchA)->Login(), 400);
    // The folder keeps no login hash in the clear.
    QFile schools(TempDir().filePath(u"server/schools.ini"_s));
    ASSERT_TRUE(schools.open(QIODevice::ReadOnly));
    EXPECT_FALSE(schools.readAll().contains(ComputeServerPasswordHash(MainOID, Master).toLatin1()));
}

TEST_F(ServerFixture, UploadListAndDownloadWithThePasswordOnly)
{
    const QByteArray file = QByteArray("PK exchange file of branch A ") + QByteArray(70000, 'a');
    auto a = Client(BranchA);
    ASSERT_EQ(a->Login(), 200);
    EXPECT_EQ(a->Upload(file, u"Sommer2026!"_s, { BranchB }), TDBERestAdminClient::trOk);
    EXPECT_EQ(a->Upload({}, u"Sommer2026!"_s, { BranchB }), TDBERestAdminClient::trNoData);

    auto b = Client(BranchB);
    ASSERT_EQ(b->Login(), 200);
    QList<TDBExportFile> files;
    ASSERT_TRUE(b->GetAllFiles(files));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.at(0).GetFilialOID(), BranchA);
    EXPECT_TRUE(files.at(0).ModifiedAt.isValid());
    TDBERestAdminClient::TTransferResult result;
    EXPECT_EQ(b->Download(BranchA, u"Sommer2026!"_s, result), file);
    EXPECT_EQ(result, TDBERestAdminClient::trOk);
    EXPECT_TRUE(b->Download(BranchA, u"Winter"_s, result).isEmpty());
    EXPECT_EQ(result, TDBERestAdminClient::trWrongPassword);
    EXPECT_TRUE(b->Download(BranchB, u"Sommer2026!"_s, result).isEmpty()); // nothing from itself
    EXPECT_EQ(result, TDBERestAdminClient::trTransferFailed);
    EXPECT_TRUE(FormatServerError(u"H"_s, b->LastError()).contains(u"Fehlernummer: 404"_s));
}

TEST_F(ServerFixture, AnUploadCutOffMidWayLeavesThePreviousFile)
{
    const QByteArray first = QByteArray("first file ") + QByteArray(1000, '1');
    ASSERT_EQ(Client(BranchA)->Upload(first, {}, { BranchB }), TDBERestAdminClient::trOk);

    // Half a body, then the server dies.
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, static_cast<quint16>(FServer->Port()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    const QByteArray credentials
        = (MainOID + u':' + ComputeServerPasswordHash(MainOID, Master)).toUtf8().toBase64();
    const QByteArray query = "accessToken=" + BuildAccessToken(MainOID, BranchA).toLatin1()
        + "&receiverList=" + ToBase64Url(BranchB.toLatin1()) + "&expirationDate=0";
    socket.write("PUT /Admin/DBExportUpload?" + query
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " + credentials
        + "\r\nContent-Length: 200000\r\n\r\n" + QByteArray(100000, 'z'));
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    FServer->Kill();
    socket.abort();
    ASSERT_TRUE(FServer->Start());

    auto b = Client(BranchB);
    TDBERestAdminClient::TTransferResult result;
    EXPECT_EQ(b->Download(BranchA, {}, result), first);
    const QStringList left = QDir(TempDir().filePath(u"server/files/%1/%2"_s.arg(MainOID, BranchB)))
                                 .entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList { BranchA + u".dbe"_s });
}

// Branch A exports learners and trainings through the server, branch B imports them; a
// second import changes nothing; a wrong password imports nothing.
TEST_F(ServerFixture, TwoBranchesExchangeThroughTheServer)
{
    FillBranchA();
    TExportManager exporter;
    const QByteArray file = ExportFrom(exporter, { 111, 120, 121, 124 });
    ASSERT_FALSE(file.isEmpty());
    ASSERT_EQ(Client(BranchA)->Upload(file, u"Filialpasswort"_s, { BranchB }), TDBERestAdminClient::trOk);

    SwitchToBranchB();
    auto b = Client(BranchB);
    TDBERestAdminClient::TTransferResult result;
    EXPECT_TRUE(b->Download(BranchA, u"falsch"_s, result).isEmpty());
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const QByteArray downloaded = b->Download(BranchA, u"Filialpasswort"_s, result);
        ASSERT_EQ(result, TDBERestAdminClient::trOk);
        TExportManager importer;
        for (int code : { 111, 120, 121, 124 })
            importer.FindItem(code)->IncSelectCount();
        EXPECT_EQ(Import(importer, downloaded), 0);
        EXPECT_EQ(importer.StoredCount(), run == 0 ? 5 : 0);
        EXPECT_EQ(Count(u"PRAXISFAHRSTUNDE"_s), 2);
    }
}

// The --data folder is the server's alone, also one that was there before with wider rights.
TEST(ServerDataFolder, AnExistingFolderIsMadePrivate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(u"daten"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ExportServerProcess server(QStringLiteral(LENZORA_EXPORTSERVER), folder);
    ASSERT_EQ(server.RegisterSchool(u"A1B2C3D4E5F60718"_s, QString(64, u'a')), 0);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// Eight authorised requests on a route that takes no body, each with a body of 60 MiB: each is
// answered 413 from its head and its body dropped as it comes, so the server stays small.
TEST_F(UploadLimits, BodiesOnARouteThatTakesNoneAreRefusedWhileTheServerStaysSmall)
{
    Start(64);
    constexpr qint64 size = qint64(60) * 1024 * 1024;
    std::vector<int> statuses(8);
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i)
        clients.emplace_back([&, i] {
            const QByteArray from = "127.0.0." + QByteArray::number(60 + i);
            statuses[i] = RawExchange(from.constData(), FServer->Port(),
                "GET /Admin/auth HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + Credentials()
                    + "\r\nContent-Length: " + QByteArray::number(size) + "\r\n\r\n",
                size)
                              .Status;
        });
    for (std::thread &client : clients)
        client.join();
    EXPECT_EQ(statuses, std::vector<int>(8, 413));
    EXPECT_LT(ServerPeakMemory(), 128 * 1024);
    EXPECT_GT(ServerPeakMemory(), 0);
    EXPECT_TRUE(StoredFiles().isEmpty());
}
