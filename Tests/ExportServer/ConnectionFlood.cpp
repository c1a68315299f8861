/*
 * Holds a fixed number of connections open against a local server from a background thread: plain
 * sockets watched by poll in one class, Qt TLS sockets driven by an event loop in the other. A
 * slot's index picks its source address, so a reopened connection comes back as the same peer.
 * Each thread lives from constructor to destructor and meanwhile shares just a stop flag and a
 * counter, both atomic, with its owner. The two functions at the end prepare input: a captured
 * ClientHello and a list of loopback addresses.
 */
#include "ConnectionFlood.h"

#include "RawHttp.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// Reopened in one round at most; the flood then rests a moment.
constexpr int ReopenedPerRound = 4;
} // namespace

TFlood::TFlood(int port, int count, std::vector<QByteArray> addresses, std::vector<QByteArray> payloads)
    : FPort(port)
    , FAddresses(std::move(addresses))
    , FPayloads(std::move(payloads))
    , FWatch(static_cast<std::size_t>(count))
{
    // The slots are filled before the thread starts, so FWatch needs no lock.
    for (std::size_t i = 0; i < FWatch.size(); ++i)
        Open(i);
    FThread = std::thread([this] { Run(); });
}

TFlood::~TFlood()
{
    FStop = true;
    // Joined before the descriptors are closed, since Run still polls them until it sees FStop, up
    // to 20 ms later when idle.
    FThread.join();
    for (const pollfd &watch : FWatch)
        ::close(watch.fd);
}

void TFlood::Open(std::size_t i)
{
    // Neither list may be empty, as its size is the divisor; for silent connections pass one empty
    // payload.
    FWatch[i]
        = { ConnectFrom(FAddresses[i % FAddresses.size()].constData(), FPort, false), POLLOUT | POLLIN, 0 };
}

void TFlood::Run()
{
    while (!FStop) {
        if (::poll(FWatch.data(), FWatch.size(), 20) <= 0)
            continue;
        int reopened = 0;
        for (std::size_t i = 0; i < FWatch.size(); ++i) {
            pollfd &watch = FWatch[i];
            char byte = 0;
            // A result of 0 means the server closed, a negative one an error. Past the round's
            // limit a closed socket stays readable, so the next poll reports it again.
            if ((watch.revents & (POLLIN | POLLHUP | POLLERR)) && reopened < ReopenedPerRound
                && ::recv(watch.fd, &byte, 1, MSG_DONTWAIT) <= 0) {
                ::close(watch.fd);
                Open(i);
                ++FReopened;
                ++reopened;
            } else if (watch.revents & POLLOUT) {
                const QByteArray &payload = FPayloads[i % FPayloads.size()];
                if (!payload.isEmpty())
                    ::send(watch.fd, payload.constData(), payload.size(), MSG_NOSIGNAL);
                // A connected socket is nearly always writable; still watching POLLOUT would wake
                // every poll at once and send the payload again.
                watch.events = POLLIN;
            }
        }
        // Four reopened per 2 ms caps the pace at about 2000 a second.
        if (reopened == ReopenedPerRound)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TTlsFlood::TTlsFlood(int port, int count, std::vector<QByteArray> addresses, QByteArray payload)
{
    FThread = std::thread(
        [this, port, count, addresses = std::move(addresses), payload = std::move(payload)] {
            // The loop and sockets are created and destroyed in this thread, because Qt sockets
            // belong to the thread that made them.
            QEventLoop loop;
            std::vector<std::unique_ptr<QSslSocket>> sockets(static_cast<std::size_t>(count));
            int reopened = 0; // in this round
            const auto open = [&](std::size_t i) {
                auto socket = std::make_unique<QSslSocket>();
                socket->setPeerVerifyMode(QSslSocket::VerifyNone);
                // Binding before connecting sets the source address the server sees.
                socket->bind(QHostAddress(QString::fromLatin1(addresses[i % addresses.size()])));
                QObject::connect(socket.get(), &QSslSocket::encrypted, [this, &payload, tls = socket.get()] {
                    ++FHandshakes;
                    if (!payload.isEmpty())
                        tls->write(payload);
                });
                socket->connectToHostEncrypted(u"127.0.0.1"_s, static_cast<quint16>(port));
                sockets[i] = std::move(socket);
            };
            for (std::size_t i = 0; i < sockets.size(); ++i)
                open(i);
            while (!FStop) {
                loop.processEvents(QEventLoop::AllEvents, 20);
                reopened = 0;
                for (std::size_t i = 0; i < sockets.size() && reopened < ReopenedPerRound; ++i)
                    if (sockets[i]->state() == QAbstractSocket::UnconnectedState) {
                        open(i);
                        ++reopened;
                    }
                if (reopened == ReopenedPerRound)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            for (auto &socket : sockets)
                socket->abort();
        });
}

TTlsFlood::~TTlsFlood()
{
    FStop = true;
    FThread.join();
}

QByteArray RecordedClientHello()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return {};
    QByteArray hello;
    std::thread client([port = server.serverPort()] {
        QSslSocket socket;
        socket.connectToHostEncrypted(u"127.0.0.1"_s, port);
        socket.waitForEncrypted(2000); // never: the hello is all the server reads
    });
    if (server.waitForNewConnection(5000)) {
        QTcpSocket *socket = server.nextPendingConnection();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000 && socket->waitForReadyRead(100)) {
            hello += socket->readAll();
            // A TLS record has a 5-byte header whose last two bytes are the length, high byte
            // first: 2 and 0 mean 512, so 517 bytes are awaited. The quint8 casts keep bytes above
            // 127 from turning negative.
            if (hello.size() >= 5 && hello.size() >= 5 + (quint8(hello.at(3)) << 8) + quint8(hello.at(4)))
                break;
        }
        // Dropping the connection ends the client's wait early, so the join below is short.
        socket->abort();
    }
    client.join();
    return hello;
}

std::vector<QByteArray> FloodAddresses(int inOwnNetwork, int networks, int perNetwork)
{
    std::vector<QByteArray> addresses;
    for (int i = 0; i < inOwnNetwork; ++i)
        addresses.push_back("127.0.0." + QByteArray::number(2 + i));
    // Network 2 gives 127.0.2.x, and 256 gives 127.1.0.x. Hosts start at 2, so perNetwork may be
    // at most 254.
    for (int n = 2; n < networks + 2; ++n)
        for (int i = 0; i < perNetwork; ++i)
            addresses.push_back("127." + QByteArray::number(n / 256) + '.' + QByteArray::number(n % 256) + '.'
                + QByteArray::number(2 + i));
    return addresses;
}
