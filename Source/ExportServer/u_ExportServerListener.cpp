#include "ExportServer/u_ExportServerListener.h"

#include "ExportServer/u_ExportServer.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

enum class TPhase {
    Handshake, ///< TLS not yet established (nor started before the client's first byte)
    Head, ///< waiting for the whole request head
    Waiting, ///< its credentials wait for their turn after refused logins of its source
    Upload, ///< its body is written to the upload's file
    Served, ///< handed to the HTTP server
    Refused ///< answered here; the rest of the request is dropped
};

// Bytes of a connection kept in memory before the listener has taken them: a head, or a
// piece of an upload; a client that sends more waits.
constexpr qint64 ReadBufferSize = qint64(256) * 1024;

struct TRequestHead
{
    qsizetype Length = 0; ///< bytes up to and with the empty line
    QByteArray Method;
    QByteArray Target;
    qint64 ContentLength = 0;
    bool HasTransferEncoding = false;
    QByteArray Authorization;
};

bool isTokenChar(char c)
{
    return c > 0x20 && c < 0x7f && !QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c);
}

/// The length of the head at the start of bytes, up to and with its empty line; 0 while it
/// is incomplete, -1 for a control character or a line end other than CR LF.
qsizetype headLength(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\n') {
            if (i == 0 || bytes.at(i - 1) != '\r')
                return -1;
            if (i >= 3 && bytes.at(i - 2) == '\n')
                return i + 1;
        } else if (c == '\r') {
            if (i + 1 < bytes.size() && bytes.at(i + 1) != '\n')
                return -1;
        } else if ((c >= 0 && c < 0x20 && c != '\t') || c == 0x7f) {
            return -1;
        }
    }
    return 0;
}

/// The fields of a whole head that decide whether its body is taken; nothing when the head
/// is malformed, so that no reader downstream can understand it otherwise.
std::optional<TRequestHead> parseHead(QByteArrayView head)
{
    TRequestHead result;
    result.Length = head.size();
    QByteArray text = head.chopped(4).toByteArray();
    text.removeIf([](char c) { return c == '\r'; }); // each one ends a line, as headLength found
    const QList<QByteArray> lines = text.split('\n');
    const QList<QByteArray> request = lines.first().split(' ');
    if (request.size() != 3)
        return std::nullopt;
    result.Method = request.at(0);
    result.Target = request.at(1);
    bool hasLength = false;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !std::all_of(line.cbegin(), line.cbegin() + colon, isTokenChar))
            return std::nullopt;
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            result.ContentLength = value.toLongLong(&ok);
            const bool digits
                = std::all_of(value.cbegin(), value.cend(), [](char c) { return c >= '0' && c <= '9'; });
            if (hasLength || !ok || !digits || value.isEmpty() || value.size() > 18)
                return std::nullopt;
            hasLength = true;
        } else if (name == "transfer-encoding") {
            result.HasTransferEncoding = true;
        } else if (name == "authorization") {
            if (!result.Authorization.isEmpty())
                return std::nullopt;
            result.Authorization = value;
        }
    }
    return result;
}

enum class TFirstBytes {
    None, ///< nothing has come yet
    Partial, ///< part of the first record of a TLS handshake
    Request, ///< bytes of a head, or the whole first record of a TLS handshake
    Closed ///< the client closed the connection or it failed
};

/// What a connection not read yet has sent, as it waits in the kernel.
TFirstBytes firstBytes(qintptr descriptor, bool tls)
{
    const int socket = static_cast<int>(descriptor);
    std::array<unsigned char, 5> record {};
    const ssize_t start = ::recv(socket, record.data(), record.size(), MSG_PEEK | MSG_DONTWAIT);
    if (start < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? TFirstBytes::None : TFirstBytes::Closed;
    if (start == 0)
        return TFirstBytes::Closed;
    if (!tls)
        return TFirstBytes::Request;
    int waiting = 0;
    return start == 5 && record[0] == 0x16 && ::ioctl(socket, FIONREAD, &waiting) == 0
            && waiting >= 5 + (record[3] << 8) + record[4]
        ? TFirstBytes::Request
        : TFirstBytes::Partial;
}

bool talksAlready(qintptr descriptor, bool tls)
{
    return firstBytes(descriptor, tls) == TFirstBytes::Request;
}

/// The peer's address of a connection; null when it has none.
QHostAddress peerOf(qintptr descriptor)
{
    sockaddr_storage name {};
    socklen_t nameLength = sizeof name;
    QHostAddress peer;
    if (::getpeername(static_cast<int>(descriptor), reinterpret_cast<sockaddr *>(&name), &nameLength) == 0)
        peer.setAddress(reinterpret_cast<const sockaddr *>(&name));
    return peer;
}

// New connections that found no room before they talked, kept outside the bounds for a
// moment: as many at most (incomingConnection chooses which goes for a newer one).
constexpr std::size_t MaxUndecided = 64;
constexpr int UndecidedCheck = 10; // ms between looks at what they sent

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

} // namespace

class TExportServerListener::TConnection : public QObject
{
public:
    TConnection(TExportServerListener &listener, QTcpSocket *socket, const QHostAddress &peer, qint64 now)
        : QObject(socket)
        , Listener(&listener)
        , Socket(socket)
        , Peer(peer)
        , Address(AddressKey(peer))
        , Network(NetworkKey(peer))
        , Started(now)
    {
        Timer.setSingleShot(true);
        connect(&Timer, &QTimer::timeout, this, [this] { Socket->abort(); });
    }
    ~TConnection() override
    {
        if (Listener)
            Listener->forget(this);
    }
    TConnection(const TConnection &) = delete;
    TConnection &operator=(const TConnection &) = delete;

    TExportServerListener *Listener;
    QTcpSocket *Socket;
    QHostAddress Peer;
    TSourceKey Address;
    TSourceKey Network;
    qint64 Started; ///< ms on the listener's clock
    bool Talked = false; ///< a byte has come
    qint64 Progress = 0; ///< ms of the last step of its handshake or head
    TPhase Phase = TPhase::Handshake;
    TRequestHead Head;
    qint64 Body = 0; ///< bytes of a body that counts among those received at once
    qint64 Expected = 0; ///< bytes of the request handed to the HTTP server, or of the upload's body
    qint64 Received = 0; ///< bytes that arrived since
    std::unique_ptr<QTemporaryFile> Upload;
    TUploadTarget Target;
    QTimer Timer;
};

TExportServerListener::TExportServerListener(
    const TExportServerStore &store, const TExportServerLimits &limits, QObject *parent)
    : QTcpServer(parent)
    , FStore(store)
    , FLimits(limits)
    , FThrottle(limits.Logins)
{
    // Connections wait in the kernel's queue rather than be dropped there: a dropped one is
    // tried again only a second later.
    setListenBacklogSize(std::max(limits.MaxConnections, 1024));
    FClock.start();
    connect(&FUndecidedTimer, &QTimer::timeout, this, &TExportServerListener::decideUndecided);
}

TExportServerListener::~TExportServerListener()
{
    // The sockets, and with them the connections, go after this body.
    for (TConnection *connection : std::as_const(FConnections))
        connection->Listener = nullptr;
    for (const TUndecided &undecided : FUndecided)
        ::close(static_cast<int>(undecided.Descriptor));
}

void TExportServerListener::SetSslConfiguration(const QSslConfiguration &configuration)
{
    FSsl = configuration;
    FUseTls = true;
}

void TExportServerListener::incomingConnection(qintptr descriptor)
{
    // Decided before a socket object is made: refusing a crowd, or a source told to wait after
    // its refused logins, costs little.
    const QHostAddress peer = peerOf(descriptor);
    if (peer.isNull() || FThrottle.Closed(peer)) {
        ::close(static_cast<int>(descriptor));
        return;
    }
    const TSourceKey address = AddressKey(peer);
    const bool talking = talksAlready(descriptor, FUseTls);
    if (makeRoom(address, NetworkKey(peer), talking))
        return admit(descriptor, peer);
    if (talking) {
        ::close(static_cast<int>(descriptor));
        return;
    }
    // Its first bytes may be on their way: it gets in if they come before it is idle. When the
    // waiting are as many as they may be, the oldest of the address that waits most often goes:
    // a flood from a few addresses does not push out a client that waits alone.
    if (FUndecided.size() >= MaxUndecided) {
        QHash<TSourceKey, int> waiting;
        for (const TUndecided &u : FUndecided)
            ++waiting[u.Address];
        ++waiting[address];
        auto most = FUndecided.begin();
        for (auto it = FUndecided.begin(); it != FUndecided.end(); ++it)
            if (waiting.value(it->Address) > waiting.value(most->Address))
                most = it;
        if (waiting.value(address) > waiting.value(most->Address)) {
            ::close(static_cast<int>(descriptor)); // its own address waits most often
            return;
        }
        const qintptr chosen = most->Descriptor;
        FUndecided.erase(most);
        decide(chosen, talksAlready(chosen, FUseTls));
    }
    FUndecided.push_back({ descriptor, FClock.elapsed(), address });
    if (!FUndecidedTimer.isActive())
        FUndecidedTimer.start(UndecidedCheck);
}

void TExportServerListener::decideUndecided()
{
    const qint64 now = FClock.elapsed();
    for (auto it = FUndecided.begin(); it != FUndecided.end();) {
        const qintptr descriptor = it->Descriptor;
        const qint64 since = it->Since;
        const TFirstBytes sent = firstBytes(descriptor, FUseTls);
        if (sent != TFirstBytes::Request && sent != TFirstBytes::Closed
            && now - since < FLimits.UndecidedTime) {
            ++it;
            continue;
        }
        it = FUndecided.erase(it);
        decide(descriptor, sent == TFirstBytes::Request);
    }
    if (FUndecided.empty())
        FUndecidedTimer.stop();
}

void TExportServerListener::decide(qintptr descriptor, bool talking)
{
    const QHostAddress peer = peerOf(descriptor);
    if (talking && !peer.isNull() && !FThrottle.Closed(peer)
        && makeRoom(AddressKey(peer), NetworkKey(peer), true))
        admit(descriptor, peer);
    else
        ::close(static_cast<int>(descriptor));
}

void TExportServerListener::admit(qintptr descriptor, const QHostAddress &peer)
{
    QTcpSocket *socket = FUseTls ? new QSslSocket(this) : new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(static_cast<int>(descriptor));
        socket->deleteLater();
        return;
    }
    socket->setReadBufferSize(ReadBufferSize);
    auto *connection = new TConnection(*this, socket, peer, FClock.elapsed());
    FConnections.append(connection);
    ++FPerAddress[connection->Address];
    ++FPerNetwork[connection->Network];
    connect(socket, &QIODevice::readyRead, connection, [this, connection] { readyRead(*connection); });
    connect(socket, &QAbstractSocket::disconnected, connection, [this, connection] { closed(*connection); });
    connect(socket, &QIODevice::bytesWritten, connection, [this, connection] {
        if (connection->Phase == TPhase::Served)
            connection->Timer.start(FLimits.IdleTimeout);
    });
    connection->Timer.start(FLimits.HeadTimeout);
    auto *tls = qobject_cast<QSslSocket *>(socket);
    if (!tls) {
        connection->Phase = TPhase::Head;
        return;
    }
    connect(tls, &QSslSocket::encrypted, connection, [this, connection] {
        connection->Phase = TPhase::Head;
        connection->Progress = FClock.elapsed();
        readHead(*connection);
    });
    connect(tls, &QAbstractSocket::errorOccurred, connection, [connection] {
        if (connection->Phase == TPhase::Handshake)
            connection->Socket->abort();
    });
    tls->setSslConfiguration(FSsl); // started by the first byte: an idle connection costs no TLS context
}

bool TExportServerListener::makeRoom(const TSourceKey &address, const TSourceKey &network, bool talking)
{
    // Each bound read again after the one before may have pushed a connection out.
    return (FPerAddress.value(address) < FLimits.MaxConnectionsPerAddress
               || pushOut(TBound::Address, address, network, talking))
        && (FPerNetwork.value(network) < FLimits.MaxConnectionsPerNetwork
            || pushOut(TBound::Network, address, network, talking))
        && (FConnections.size() < FLimits.MaxConnections || pushOut(TBound::All, address, network, talking));
}

bool TExportServerListener::pushOut(
    TBound bound, const TSourceKey &address, const TSourceKey &network, bool talking)
{
    const qint64 now = FClock.elapsed();
    const auto inBound = [&](const TConnection *c) {
        return bound == TBound::All || (bound == TBound::Network && c->Network == network)
            || c->Address == address;
    };
    const auto atWork = [&](const TConnection *c) {
        switch (c->Phase) {
        case TPhase::Served:
        case TPhase::Upload:
            return true;
        case TPhase::Handshake:
        case TPhase::Head:
            // a client slowed by a busy machine keeps its place while each step follows promptly,
            // a trickle of bytes only for a few prompt times
            return c->Talked
                && (now - c->Started < FLimits.PromptTime
                    || (now - c->Progress < FLimits.PromptTime
                        && now - c->Started < 3 * qint64(FLimits.PromptTime)));
        case TPhase::Waiting:
        case TPhase::Refused:
            return false;
        }
        return false;
    };
    // How crowded a source is with the new connection admitted: (network, address).
    const auto crowd = [&](const TSourceKey &otherNetwork, const TSourceKey &otherAddress) {
        return std::pair(FPerNetwork.value(otherNetwork) + (otherNetwork == network ? 1 : 0),
            FPerAddress.value(otherAddress) + (otherAddress == address ? 1 : 0));
    };
    const auto newcomer = crowd(network, address);
    // The most crowded network, then address, then the longest wait for a request. A source
    // as crowded as the new connection's gives way to it only after the prompt time or when
    // the new one brings its request at once: a crowd of new connections does not push out
    // each other, while a source less crowded than the rest, or one that talks, gets in.
    using TRank = std::tuple<std::pair<int, int>, qint64, TConnection *>;
    std::vector<TRank> candidates;
    for (TConnection *c : std::as_const(FConnections)) {
        const auto ownCrowd = crowd(c->Network, c->Address);
        if (inBound(c) && !atWork(c)
            && (talking || ownCrowd > newcomer || now - c->Started >= FLimits.PromptTime))
            candidates.emplace_back(ownCrowd, now - c->Started, c);
    }
    std::sort(candidates.begin(), candidates.end(), std::greater<>());
    for (const TRank &candidate : candidates) {
        TConnection *victim = std::get<TConnection *>(candidate);
        if (!victim->Talked && victim->Socket->bytesAvailable() == 0
            && talksAlready(victim->Socket->socketDescriptor(), FUseTls))
            continue; // its bytes wait unread while new connections are taken
        forget(victim);
        victim->Socket->abort();
        victim->Socket->deleteLater();
        return true;
    }
    return false;
}

void TExportServerListener::readyRead(TConnection &connection)
{
    QTcpSocket *socket = connection.Socket;
    if (connection.Phase == TPhase::Handshake) {
        auto *tls = qobject_cast<QSslSocket *>(socket);
        if (!tls || tls->mode() != QSslSocket::UnencryptedMode)
            return;
        // A handshake starts when its first record is whole: a client that stalls within it
        // is not in a prompt handshake. Anything but a handshake record fails at once.
        const QByteArray record = socket->peek(5);
        if (record.size() < 5)
            return;
        const qint64 length = 5 + (qint64(quint8(record.at(3))) << 8) + quint8(record.at(4));
        if (record.at(0) == 0x16 && socket->bytesAvailable() < length)
            return;
        connection.Talked = true;
        connection.Progress = FClock.elapsed();
        ++FHandshakes;
        tls->startServerEncryption(); // which takes the waiting bytes
        return;
    }
    connection.Talked = true;
    connection.Progress = FClock.elapsed();
    switch (connection.Phase) {
    case TPhase::Handshake:
        return;
    case TPhase::Head:
        readHead(connection);
        return;
    case TPhase::Waiting:
        return; // the bytes wait, the read buffer bounds them
    case TPhase::Upload:
        receive(connection);
        return;
    case TPhase::Refused:
        socket->skip(socket->bytesAvailable());
        return;
    case TPhase::Served:
        break;
    }
    // The HTTP server reads all there is each time, after this slot: what is available now
    // arrived since.
    connection.Received += socket->bytesAvailable();
    connection.Timer.start(FLimits.IdleTimeout);
    if (connection.Received > connection.Expected) {
        // a second request on the connection, which no head check has seen
        disconnect(socket, &QIODevice::readyRead, parent(), nullptr);
        socket->abort();
    } else if (connection.Received == connection.Expected) {
        // after the HTTP server has written its answer, which it does in its own slot
        QMetaObject::invokeMethod(socket, &QAbstractSocket::disconnectFromHost, Qt::QueuedConnection);
    }
}

void TExportServerListener::readHead(TConnection &connection)
{
    QTcpSocket *socket = connection.Socket;
    const QByteArray start = socket->peek(FLimits.MaxHeadSize);
    const qsizetype length = headLength(start);
    if (length < 0)
        return refuse(connection, 400, u"Malformed request"_s);
    if (length == 0) {
        if (socket->bytesAvailable() >= FLimits.MaxHeadSize)
            refuse(connection, 431, u"Request head too large"_s);
        return;
    }
    const std::optional<TRequestHead> head = parseHead(QByteArrayView(start).first(length));
    if (!head)
        return refuse(connection, 400, u"Malformed request"_s);
    connection.Head = *head;
    if (head->HasTransferEncoding)
        return refuse(connection, 411, u"A body needs its length"_s);
    if (head->ContentLength > FLimits.MaxUpload)
        return refuse(connection, 413, u"Upload too large"_s);
    const bool isPublic = head->Method == "GET" && head->Target == PublicPath();
    if (head->Authorization.isEmpty() || isPublic) {
        if (head->ContentLength > 0)
            return refuse(connection, 401, u"Authentication failed"_s);
        return serve(
            connection, head->Length); // a call that needs no credentials, or is refused by its route
    }
    if (const QString known = FStore.KnownLogin(head->Authorization); !known.isEmpty())
        return admitted(connection, known);
    const TLoginThrottle::TVerdict verdict = FThrottle.Attempt(connection.Peer);
    if (verdict.RetryAfter > 0)
        return refuse(connection, 429, u"Too many failed logins"_s,
            "Retry-After: " + QByteArray::number(verdict.RetryAfter) + "\r\n");
    if (verdict.Delay == 0)
        return checkCredentials(connection);
    connection.Phase = TPhase::Waiting;
    QTimer::singleShot(verdict.Delay, &connection, [this, &connection] { checkCredentials(connection); });
}

void TExportServerListener::checkCredentials(TConnection &connection)
{
    const QString mainOID = FStore.Authenticate(connection.Head.Authorization);
    if (mainOID.isEmpty())
        return refuse(connection, 401, u"Authentication failed"_s);
    FThrottle.Succeeded(connection.Peer);
    admitted(connection, mainOID);
}

void TExportServerListener::admitted(TConnection &connection, const QString &mainOID)
{
    const TRequestHead &head = connection.Head;
    const QUrl url(QString::fromLatin1(head.Target));
    // Any spelling that the HTTP server might route to the upload is taken here: its route
    // keeps no body.
    if (head.Method != "PUT" || url.path().toLatin1() != UploadPath()) {
        if (head.ContentLength > 0 && !reserveBody(connection))
            return;
        return serve(connection, head.Length + head.ContentLength);
    }
    const QString invalid
        = CheckUploadRequest(QUrlQuery(url), mainOID, head.ContentLength > 0, connection.Target);
    if (!invalid.isEmpty())
        return refuse(connection, 400, invalid);
    if (!reserveBody(connection))
        return;
    QString error;
    connection.Upload = FStore.NewUpload(mainOID, error);
    if (!connection.Upload) {
        qWarning("Upload not stored: %s", qPrintable(error));
        return refuse(connection, 500, u"Could not store the file"_s);
    }
    connection.Phase = TPhase::Upload;
    connection.Expected = head.ContentLength;
    connection.Socket->skip(head.Length);
    receive(connection);
}

bool TExportServerListener::reserveBody(TConnection &connection)
{
    const qint64 length = connection.Head.ContentLength;
    if (FBodies >= FLimits.MaxBodies || FReceiving + length > FLimits.MaxReceiving) {
        refuse(connection, 503, u"Server busy"_s,
            "Retry-After: " + QByteArray::number(FLimits.BusyRetryAfter) + "\r\n");
        return false;
    }
    ++FBodies;
    FReceiving += length;
    connection.Body = length;
    return true;
}

void TExportServerListener::receive(TConnection &connection)
{
    QTcpSocket *socket = connection.Socket;
    connection.Timer.start(FLimits.IdleTimeout);
    FBuffer.resize(ReadBufferSize);
    while (connection.Phase == TPhase::Upload && socket->bytesAvailable() > 0) {
        const qint64 n = socket->read(FBuffer.data(), FBuffer.size());
        if (n <= 0)
            break;
        connection.Received += n;
        if (connection.Received > connection.Expected) {
            socket->abort(); // a second request on the connection, which no head check has seen
            return;
        }
        if (connection.Upload->write(FBuffer.constData(), n) != n) {
            qWarning("Upload not stored: %s", qPrintable(connection.Upload->errorString()));
            connection.Upload.reset();
            return refuse(connection, 500, u"Could not store the file"_s);
        }
    }
    if (connection.Phase == TPhase::Upload && connection.Received == connection.Expected)
        finishUpload(connection);
}

void TExportServerListener::finishUpload(TConnection &connection)
{
    QString error;
    const bool stored = FStore.Publish(connection.Target, *connection.Upload, error);
    connection.Upload.reset();
    if (!stored) {
        qWarning("Upload not stored: %s", qPrintable(error));
        return refuse(connection, 500, u"Could not store the file"_s);
    }
    connection.Phase = TPhase::Refused; // answered; a further byte is no request of its own
    answer(connection, 200, "Content-Type: application/x-empty\r\n", {});
    connection.Socket->disconnectFromHost();
}

void TExportServerListener::answer(
    TConnection &connection, int status, const QByteArray &headers, const QByteArray &body)
{
    connection.Socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n"
        + headers + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
        + body);
}

void TExportServerListener::refuse(
    TConnection &connection, int status, const QString &text, const QByteArray &headers)
{
    connection.Phase = TPhase::Refused;
    answer(connection, status, "Content-Type: application/json\r\n" + headers,
        QJsonDocument(QJsonObject { { u"errorCode"_s, status }, { u"errorText"_s, text } })
            .toJson(QJsonDocument::Compact));
    QTcpSocket *socket = connection.Socket;
    const TRequestHead &head = connection.Head;
    if (head.Length > 0 && head.ContentLength == 0 && !head.HasTransferEncoding) {
        socket->disconnectFromHost(); // the whole request has come
        return;
    }
    socket->skip(socket->bytesAvailable());
    connection.Timer.start(FLimits.RefusalTimeout);
}

void TExportServerListener::serve(TConnection &connection, qint64 length)
{
    connection.Phase = TPhase::Served;
    connection.Expected = length;
    connection.Timer.start(FLimits.IdleTimeout);
    QTcpSocket *socket = connection.Socket;
    socket->setReadBufferSize(0); // the HTTP server keeps its request whole
    addPendingConnection(socket); // the HTTP server takes it at once and listens after this
    Q_EMIT socket->readyRead(); // for what is waiting already
}

void TExportServerListener::closed(TConnection &connection)
{
    forget(&connection);
    if (connection.Phase != TPhase::Served) // the HTTP server deletes its own
        connection.Socket->deleteLater();
}

void TExportServerListener::forget(TConnection *connection)
{
    if (!FConnections.removeOne(connection))
        return;
    if (--FPerAddress[connection->Address] == 0)
        FPerAddress.remove(connection->Address);
    if (--FPerNetwork[connection->Network] == 0)
        FPerNetwork.remove(connection->Network);
    if (connection->Body > 0) {
        --FBodies;
        FReceiving -= connection->Body;
        connection->Body = 0;
    }
}
