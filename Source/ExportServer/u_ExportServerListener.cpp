#include "ExportServer/u_ExportServerListener.h"

#include "ExportServer/u_ExportServer.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

enum class TPhase {
    Handshake, ///< TLS not yet established (nor started before the client's first byte)
    Head, ///< waiting for the whole request head
    Served, ///< handed to the HTTP server
    Refused ///< answered here; the rest of the request is dropped
};

struct TRequestHead
{
    qsizetype Length = 0; ///< bytes up to and with the empty line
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
    if (lines.first().split(' ').size() != 3)
        return std::nullopt;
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

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

} // namespace

class TExportServerListener::TConnection : public QObject
{
public:
    TConnection(TExportServerListener &listener, QTcpSocket *socket)
        : QObject(socket)
        , Listener(&listener)
        , Socket(socket)
        , Address(socket->peerAddress())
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
    QHostAddress Address;
    TPhase Phase = TPhase::Handshake;
    qint64 Expected = 0; ///< bytes of the request handed to the HTTP server
    qint64 Received = 0; ///< bytes that arrived since
    QTimer Timer;
};

TExportServerListener::TExportServerListener(
    const TExportServerStore &store, const TExportServerLimits &limits, QObject *parent)
    : QTcpServer(parent)
    , FStore(store)
    , FLimits(limits)
{
    setListenBacklogSize(limits.MaxConnections);
}

TExportServerListener::~TExportServerListener()
{
    // The sockets, and with them the connections, go after this body.
    for (TConnection *connection : std::as_const(FConnections))
        connection->Listener = nullptr;
}

void TExportServerListener::SetSslConfiguration(const QSslConfiguration &configuration)
{
    FSsl = configuration;
    FUseTls = true;
}

void TExportServerListener::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = FUseTls ? new QSslSocket(this) : new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(static_cast<int>(descriptor));
        socket->deleteLater();
        return;
    }
    if (!makeRoom(socket->peerAddress())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto *connection = new TConnection(*this, socket);
    FConnections.append(connection);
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
        readHead(*connection);
    });
    connect(tls, &QAbstractSocket::errorOccurred, connection, [connection] {
        if (connection->Phase == TPhase::Handshake)
            connection->Socket->abort();
    });
    tls->setSslConfiguration(FSsl); // started by the first byte: an idle connection costs no TLS context
}

bool TExportServerListener::makeRoom(const QHostAddress &address)
{
    const auto sameAddress = [&](const TConnection *c) {
        return c->Address.isEqual(address, QHostAddress::ConvertV4MappedToIPv4);
    };
    const auto pushOut = [&](const std::function<bool(const TConnection *)> &candidate) {
        for (TConnection *c : std::as_const(FConnections))
            if (c->Phase != TPhase::Served && candidate(c)) {
                forget(c);
                c->Socket->abort();
                c->Socket->deleteLater();
                return true;
            }
        return false;
    };
    if (std::count_if(FConnections.cbegin(), FConnections.cend(), sameAddress)
            >= FLimits.MaxConnectionsPerAddress
        && !pushOut(sameAddress))
        return false;
    return FConnections.size() < FLimits.MaxConnections || pushOut([](const TConnection *) { return true; });
}

void TExportServerListener::readyRead(TConnection &connection)
{
    QTcpSocket *socket = connection.Socket;
    switch (connection.Phase) {
    case TPhase::Handshake:
        if (auto *tls = qobject_cast<QSslSocket *>(socket); tls && tls->mode() == QSslSocket::UnencryptedMode)
            tls->startServerEncryption(); // which takes the waiting bytes
        return;
    case TPhase::Head:
        readHead(connection);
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
    if (head->HasTransferEncoding)
        return refuse(connection, 411, u"A body needs its length"_s);
    if (head->ContentLength > FLimits.MaxUpload)
        return refuse(connection, 413, u"Upload too large"_s);
    if (head->ContentLength > 0 && AuthenticatedSchool(head->Authorization, FStore).isEmpty())
        return refuse(connection, 401, u"Authentication failed"_s);
    serve(connection, head->Length + head->ContentLength);
}

void TExportServerListener::refuse(TConnection &connection, int status, const QString &text)
{
    connection.Phase = TPhase::Refused;
    const QByteArray body
        = QJsonDocument(QJsonObject { { u"errorCode"_s, status }, { u"errorText"_s, text } })
              .toJson(QJsonDocument::Compact);
    QTcpSocket *socket = connection.Socket;
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body);
    socket->skip(socket->bytesAvailable());
    connection.Timer.start(FLimits.RefusalTimeout);
}

void TExportServerListener::serve(TConnection &connection, qint64 length)
{
    connection.Phase = TPhase::Served;
    connection.Expected = length;
    connection.Timer.start(FLimits.IdleTimeout);
    QTcpSocket *socket = connection.Socket;
    addPendingConnection(socket); // the HTTP server takes it at once and listens after this
    Q_EMIT socket->readyRead(); // for what is waiting already
}

void TExportServerListener::closed(TConnection &connection)
{
    forget(&connection);
    if (connection.Phase != TPhase::Served) // the HTTP server deletes its own
        connection.Socket->deleteLater();
}

void TExportServerListener::forget(const TConnection *connection)
{
    FConnections.removeOne(connection);
}
