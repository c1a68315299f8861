// The export server program under floods of connections that talk: replayed ClientHellos,
// completed handshakes and heads cut short, each connection opened again when the server
// closes it, from twenty addresses of three networks, the good client's own among them. A good
// client from the flooded network and one from another network get their authenticated answer
// each time, without waiting for the flood's connections to run out of time.
#include "ConnectionFlood.h"
#include "ExchangeTestSupport.h"
#include "ExportServerProcess.h"
#include "SelfSignedCertificate.h"

#include "Platform/Rest/DBEProtocol.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

enum class TAttack { ReplayedHello, Handshakes, HalfHeads };

class FloodedServer : public ::testing::Test
{
protected:
    static inline const QString School = ExchangeFixture::MainOID;
    static inline const QString SchoolMaster = ExchangeFixture::Master;

    // An EC key, as recommended for a server under load: with an RSA key the signatures of the
    // crowd's handshakes alone kept a small loaded machine's server from the good client's
    // handshake for longer than the prompt time, and the crowd's newcomers pushed it out.
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        ASSERT_TRUE(MakeSelfSignedCertificate(
            FDir.filePath(u"server.pem"_s), FDir.filePath(u"server.key"_s), TCertificateKey::Ec));
    }

    /// A server of its own, over HTTPS or plain HTTP.
    std::unique_ptr<ExportServerProcess> Start(const char *name, bool tls) const
    {
        auto server = std::make_unique<ExportServerProcess>(
            QStringLiteral(LENZORA_EXPORTSERVER), FDir.filePath(QString::fromLatin1(name)));
        EXPECT_EQ(server->RegisterSchool(School, ComputeServerPasswordHash(School, SchoolMaster)), 0);
        QStringList arguments;
        if (tls)
            arguments
                = { u"--cert"_s, FDir.filePath(u"server.pem"_s), u"--key"_s, FDir.filePath(u"server.key"_s) };
        EXPECT_TRUE(server->Start(arguments));
        return server;
    }

    /// The status of the school's login asked from address, 0 without an answer.
    static int Login(int port, bool tls, const QString &from)
    {
        QSslSocket socket;
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        if (!socket.bind(QHostAddress(from)))
            return -1;
        if (tls) {
            socket.connectToHostEncrypted(u"127.0.0.1"_s, static_cast<quint16>(port));
            if (!socket.waitForEncrypted(5000))
                return 0;
        } else {
            socket.connectToHost(u"127.0.0.1"_s, static_cast<quint16>(port));
            if (!socket.waitForConnected(5000))
                return 0;
        }
        socket.write("GET /Admin/auth HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic "
            + (School + u':' + ComputeServerPasswordHash(School, SchoolMaster)).toUtf8().toBase64()
            + "\r\n\r\n");
        QByteArray answer;
        while (socket.waitForReadyRead(5000))
            answer += socket.readAll();
        return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
    }

    QTemporaryDir FDir;
};

} // namespace

TEST_F(FloodedServer, AGoodClientIsAnsweredWhileConnectionsThatTalkChurn)
{
    const struct
    {
        const char *name;
        TAttack attack;
        bool tls;
    } cases[] = {
        { "replayed ClientHello", TAttack::ReplayedHello, true },
        { "completed handshakes", TAttack::Handshakes, true },
        { "heads cut short", TAttack::HalfHeads, false },
    };
    const QByteArray hello = RecordedClientHello();
    ASSERT_GT(hello.size(), 100);
    const QByteArray halfHead = "GET /Admin/auth HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthor";
    // Half of the connections from ten addresses of the good client's network, more than its
    // bound, the rest from two other networks: every bound is full.
    const std::vector<QByteArray> addresses = FloodAddresses(10, 2, 5);
    constexpr int Connections = 300;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto server = Start(c.name, c.tls);
        const int port = server->Port();
        ASSERT_EQ(Login(port, c.tls, u"127.0.0.150"_s), 200); // loads the TLS libraries before the flood
        std::optional<TFlood> flood;
        std::optional<TTlsFlood> tlsFlood;
        QElapsedTimer held;
        held.start();
        if (c.attack == TAttack::Handshakes) {
            tlsFlood.emplace(port, Connections, addresses);
            while (tlsFlood->Handshakes() < Connections && held.elapsed() < FloodReadyMs)
                QThread::msleep(10);
            EXPECT_GE(tlsFlood->Handshakes(), Connections);
        } else {
            const QByteArray &payload = c.attack == TAttack::ReplayedHello ? hello : halfHead;
            flood.emplace(port, Connections, addresses, std::vector<QByteArray> { payload });
            while (flood->Reopened() < Connections && held.elapsed() < FloodReadyMs)
                QThread::msleep(10);
            EXPECT_GE(flood->Reopened(), Connections); // the bounds hold
        }
        for (const QString &from : { u"127.0.0.150"_s, u"127.0.1.150"_s }) {
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(from.toStdString() + " #" + std::to_string(i));
                QElapsedTimer answer;
                answer.start();
                EXPECT_EQ(Login(port, c.tls, from), 200);
                EXPECT_LT(answer.elapsed(), AnsweredDuringAFloodMs());
                QThread::msleep(50);
            }
        }
    }
}

// Crowds that reconnect as soon as they are pushed out, spread so that each source holds no
// more connections than the good client's would: 300 networks, or 200 addresses of the good
// client's own network. Each of the good client's logins comes from an address that has not
// logged in before, and is answered while the crowd churns.
TEST_F(FloodedServer, AGoodClientIsAnsweredWhileACrowdSpreadOverManySourcesChurns)
{
    const QByteArray halfHead = "GET /Admin/auth HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthor";
    const std::vector<QByteArray> networks = FloodAddresses(0, 300, 1);
    const std::vector<QByteArray> ownNetwork = FloodAddresses(200, 0, 0);
    const struct
    {
        const char *name;
        bool tls;
        const std::vector<QByteArray> &crowd;
        QString good; ///< the good client's network
    } cases[] = {
        { "300 networks", false, networks, u"127.0.1."_s },
        { "200 addresses of the good client's network", false, ownNetwork, u"127.0.0."_s },
        { "300 networks over TLS", true, networks, u"127.0.1."_s },
        { "200 addresses of the good client's network over TLS", true, ownNetwork, u"127.0.0."_s },
    };
    constexpr int Connections = 600;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto server = Start(c.name, c.tls);
        const int port = server->Port();
        ASSERT_EQ(Login(port, c.tls, u"127.0.1.250"_s), 200); // loads the TLS libraries before the flood
        std::optional<TFlood> flood;
        std::optional<TTlsFlood> tlsFlood;
        const auto churned = [&] {
            return tlsFlood ? tlsFlood->Handshakes() >= Connections : flood->Reopened() >= Connections;
        };
        if (c.tls)
            tlsFlood.emplace(port, Connections, c.crowd, halfHead);
        else
            flood.emplace(port, Connections, c.crowd, std::vector<QByteArray> { halfHead });
        QElapsedTimer held;
        held.start();
        while (!churned() && held.elapsed() < FloodReadyMs)
            QThread::msleep(10);
        EXPECT_TRUE(churned()); // the bounds hold
        int answered = 0;
        for (int i = 0; i < 10; ++i) {
            const QString from = c.good + QString::number(210 + i);
            QElapsedTimer answer;
            answer.start();
            const int status = Login(port, c.tls, from);
            const qint64 took = answer.elapsed();
            if (status == 200 && took < AnsweredDuringAFloodMs())
                ++answered;
            else
                ADD_FAILURE() << from.toStdString() << ": " << status << " after " << took << " ms";
            QThread::msleep(50);
        }
        EXPECT_EQ(answered, 10);
    }
}
