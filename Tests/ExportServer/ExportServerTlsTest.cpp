// The export server over HTTPS with a throwaway self-signed certificate: a client that
// trusts it logs in and transfers; a client that does not is refused before it sends
// anything.
#include "ConnectionFlood.h"
#include "ExchangeTestSupport.h"
#include "ExportServerProcess.h"
#include "RawHttp.h"
#include "SelfSignedCertificate.h"

#include "Core/u_Options.h"
#include "Gui/DBExport/u_DBExportShared.h"
#include "Platform/Rest/DBERestClient.h"
#include "Platform/Rtl/IniFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A server on 127.0.0.1 serving HTTPS with its own certificate; a second certificate that
// belongs to somebody else.
class TlsServer : public ::testing::Test
{
protected:
    static inline const QString MainOID = ExchangeFixture::MainOID;
    static inline const QString Master = ExchangeFixture::Master;
    static inline const QString BranchA = ExchangeFixture::BranchA;
    static inline const QString BranchB = ExchangeFixture::BranchB;

    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        ASSERT_TRUE(MakeSelfSignedCertificate(ServerCertificate(), FDir.filePath(u"server.key"_s)));
        ASSERT_TRUE(MakeSelfSignedCertificate(FDir.filePath(u"other.pem"_s), FDir.filePath(u"other.key"_s)));
        FServer = std::make_unique<ExportServerProcess>(
            QStringLiteral(LENZORA_EXPORTSERVER), FDir.filePath(u"server"_s));
        ASSERT_EQ(FServer->RegisterSchool(MainOID, ComputeServerPasswordHash(MainOID, Master)), 0);
        ASSERT_TRUE(
            FServer->Start({ u"--cert"_s, ServerCertificate(), u"--key"_s, FDir.filePath(u"server.key"_s) }));
    }

    QString ServerCertificate() const { return FDir.filePath(u"server.pem"_s); }

    /// An HTTPS client of the branch; trusting the file's certificates when one is given.
    std::unique_ptr<TDBERestAdminClient> Client(const QString &home, const QString &trusted)
    {
        auto client = std::make_unique<TDBERestAdminClient>(u"127.0.0.1"_s, FServer->Port());
        client->SetUseTls(true);
        if (!trusted.isEmpty())
            client->SetTrustedCertificateFile(trusted);
        client->SetIdentity(MainOID, Master, home);
        return client;
    }

    /// The status of the server's clock asked over HTTPS from the address; 0 without an answer.
    int AskTheTimeFrom(const QString &from) const
    {
        QSslSocket socket;
        QSslConfiguration tls = socket.sslConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(ServerCertificate()));
        socket.setSslConfiguration(tls);
        if (!socket.bind(QHostAddress(from)))
            return 0;
        socket.connectToHostEncrypted(u"127.0.0.1"_s, static_cast<quint16>(FServer->Port()));
        if (!socket.waitForEncrypted(5000))
            return 0;
        socket.write("GET /Admin/timestamp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray answer;
        while (socket.waitForReadyRead(5000))
            answer += socket.readAll();
        return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
    }

    QStringList StoredFiles() const
    {
        return QDir(FDir.filePath(u"server/files/%1/%2"_s.arg(MainOID, BranchB))).entryList(QDir::Files);
    }

    QTemporaryDir FDir;
    std::unique_ptr<ExportServerProcess> FServer;
};

} // namespace

TEST(TlsClient, UsesHttpsExceptTowardsALoopbackAddress)
{
    const struct
    {
        const char *host;
        bool tls;
    } cases[] = { { "dbe.brevanto.de", true }, { "192.168.1.20", true }, { "127.0.0.1", false },
        { "localhost", false }, { "::1", false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(TDBERestAdminClient(QString::fromLatin1(c.host), 443).UseTls(), c.tls);
    }
    TDBERestAdminClient client(u"127.0.0.1"_s, 443);
    EXPECT_FALSE(client.SetTrustedCertificateFile(u"/nonexistent/dbe.pem"_s));
}

TEST_F(TlsServer, ATrustingClientLogsInUploadsListsAndDownloads)
{
    const QByteArray file = QByteArray("PK exchange file over TLS ") + QByteArray(300000, 't');
    auto a = Client(BranchA, ServerCertificate());
    ASSERT_EQ(a->Login(), TDBERestAdminClient::lrOk) << a->LastError().toStdString();
    EXPECT_EQ(a->Upload(file, u"Sommer2026!"_s, { BranchB }), TDBERestAdminClient::trOk);

    auto b = Client(BranchB, ServerCertificate());
    ASSERT_EQ(b->Login(), TDBERestAdminClient::lrOk);
    QList<TDBExportFile> files;
    ASSERT_TRUE(b->GetAllFiles(files));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.at(0).GetFilialOID(), BranchA);
    TDBERestAdminClient::TTransferResult result;
    EXPECT_EQ(b->Download(BranchA, u"Sommer2026!"_s, result), file);
    EXPECT_EQ(result, TDBERestAdminClient::trOk);
}

TEST_F(TlsServer, AClientThatDoesNotTrustTheCertificateIsRefused)
{
    const struct
    {
        const char *name;
        QString trusted;
    } cases[] = {
        { "the system's authorities only", {} },
        { "another self-signed certificate", FDir.filePath(u"other.pem"_s) },
        { "a trusted file that is missing", FDir.filePath(u"fehlt.pem"_s) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto client = Client(BranchA, c.trusted);
        EXPECT_EQ(client->Login(), TDBERestAdminClient::lrNoConnection);
        EXPECT_FALSE(client->LoggedIn());
        EXPECT_FALSE(client->LastError().isEmpty());
        EXPECT_EQ(
            client->Upload("PK nicht gesendet", {}, { BranchB }), TDBERestAdminClient::trTransferFailed);
        QList<TDBExportFile> files;
        EXPECT_FALSE(client->GetAllFiles(files));
    }
    EXPECT_TRUE(StoredFiles().isEmpty());
    // Plain HTTP gets no answer from the TLS server either.
    auto plain = Client(BranchA, ServerCertificate());
    plain->SetUseTls(false);
    EXPECT_EQ(plain->Login(), TDBERestAdminClient::lrNoConnection);
}

// Connections that close before TLS and connections that never start it leave the server
// answering: the idle ones give way to new ones, the closed ones are let go.
TEST_F(TlsServer, AfterAFloodOfConnectionsAGoodClientIsAnsweredAtOnce)
{
    // The server's clock, asked over HTTPS with its certificate trusted; loading the TLS
    // libraries on either side happens in the first call, before the flood.
    QNetworkAccessManager network;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(ServerCertificate()));
    QNetworkRequest request(QUrl(u"https://127.0.0.1:%1/Admin/timestamp"_s.arg(FServer->Port())));
    request.setSslConfiguration(tls);
    const auto askTheTime = [&] {
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QEventLoop wait;
        QObject::connect(reply.get(), &QNetworkReply::finished, &wait, &QEventLoop::quit);
        wait.exec();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    ASSERT_EQ(askTheTime(), 200);

    const auto connectOne = [this] {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(u"127.0.0.1"_s, static_cast<quint16>(FServer->Port()));
        EXPECT_TRUE(socket->waitForConnected(5000));
        return socket;
    };
    for (int i = 0; i < 40; ++i)
        connectOne()->abort();
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 300; ++i)
        idle.push_back(connectOne());

    QElapsedTimer answer;
    answer.start();
    EXPECT_EQ(askTheTime(), 200);
    EXPECT_LT(answer.elapsed(), AnsweredDuringAFloodMs());
    auto client = Client(BranchA, ServerCertificate());
    EXPECT_EQ(client->Login(), TDBERestAdminClient::lrOk) << client->LastError().toStdString();
}

// Far more connections than the server holds, from twenty addresses of the good client's own
// network, pushed out and opened again all the time: the good client, which talks at once,
// gets in and is answered.
TEST_F(TlsServer, AGoodClientIsAnsweredWhileAFloodFromItsNetworkIsHeld)
{
    ASSERT_EQ(AskTheTimeFrom(u"127.0.0.150"_s), 200); // loads the TLS libraries before the flood
    // every other connection sends the start of a TLS handshake and stalls
    const QByteArray stalled = QByteArray::fromHex("16030100c8010000c40303") + QByteArray(20, '\x11');
    TFlood flood(FServer->Port(), 600, FloodAddresses(20, 0, 0), { stalled, {} });
    for (QDeadlineTimer ready(FloodReadyMs); flood.Reopened() < 600 && !ready.hasExpired();)
        QThread::msleep(10);
    EXPECT_GE(flood.Reopened(), 600); // the bounds hold
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        QElapsedTimer answer;
        answer.start();
        EXPECT_EQ(AskTheTimeFrom(u"127.0.0.150"_s), 200);
        EXPECT_LT(answer.elapsed(), AnsweredDuringAFloodMs());
        QThread::msleep(100);
    }
}

// The dialogs' client trusts the certificate file that the installation's settings name.
TEST_F(TlsServer, TheSettingsNameTheTrustedCertificateOfTheDialogsClient)
{
    freeOptions();
    setOptionsFileName(FDir.filePath(u"Lenzora.ini"_s));
    GetOptions().SetHauptOID(MainOID);
    GetOptions().SetMasterPasswort(Master);
    GetOptions().SetFahrschuleOID(BranchA);
    const struct
    {
        const char *name;
        QString certificate;
        int login;
    } cases[] = {
        { "the server's certificate", ServerCertificate(), TDBERestAdminClient::lrOk },
        { "no certificate named", {}, TDBERestAdminClient::lrNoConnection },
        { "another certificate", FDir.filePath(u"other.pem"_s), TDBERestAdminClient::lrNoConnection },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            TIniFile ini(GetOptions().FileName());
            ini.WriteString(u"DBExport"_s, u"DBEServer"_s, u"127.0.0.1"_s);
            ini.WriteString(u"DBExport"_s, u"DBEServerPort"_s, QString::number(FServer->Port()));
            ini.WriteString(u"DBExport"_s, u"DBEServerZertifikat"_s, c.certificate);
            ini.UpdateFile();
        }
        const std::unique_ptr<TDBERestAdminClient> client = CreateDBEClient(nullptr);
        client->SetUseTls(true); // a loopback server would be spoken to in plain HTTP
        client->SetIdentity(MainOID, Master, BranchA); // the school as the server registered it
        EXPECT_EQ(client->Login(), c.login);
    }
    freeOptions();
}
