#include "ExportServer/u_ExportServerListener.h"

#include "ExportServer/u_ExportServer.h"
#include "ExportServer/u_FirstBytes.h"
#include "ExportServer/u_RequestHead.h"

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QSocketNotifier>
#include <QSslSocket>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

enum class TPhase {
    Handshake, ///< TLS not yet established (nor started before the client's first byte)
    Head, ///< waiting for the whole request head
    Waiting, ///< its credentials wait for their turn after refused logins
    Upload, ///< its body is written to the upload's file
    Download, ///< its file is sent
    Answered ///< answered, or refused; whatever else comes is dropped
};

TAdmissionStage stageOf(TPhase phase)
{
    switch (phase) {
    case TPhase::Handshake:
    case TPhase::Head:
        return TAdmissionStage::Opening;
    case TPhase::Upload:
    case TPhase::Download:
        return TAdmissionStage::AtWork;
    case TPhase::Waiting:
    case TPhase::Answered:
        break;
    }
    return TAdmissionStage::Idle;
}

// Bytes of a connection kept in memory before the listener has taken them: a head, or a
// piece of an upload; a client that sends more waits.
constexpr qint64 ReadBufferSize = qint64(256) * 1024;

// A download is read from its file in pieces of this size, the next one when less than that
// waits to be sent: a download that the client does not take costs no more memory than this.
constexpr qint64 DownloadPiece = qint64(64) * 1024;

// New connections accepted before the loop serves those it holds again: small enough that a
// flood of connections costs a held client no more than a moment, large enough that a client
// waiting in the kernel's queue behind a flood is taken soon (refusing one costs little).
constexpr int AcceptBatch = 256;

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

// ms between reports of accepts that failed for want of descriptors.
constexpr qint64 AcceptFailureReport = 10000;

// Bytes the system queues for a download's client at most (it doubles the number for its own
// bookkeeping): what a school's downloads hold in the kernel stays bounded with their number,
// and a client far away still gets a few megabytes a second.
constexpr int DownloadSendQueue = 256 * 1024;

// A transfer's progress is looked at so often while the system sends it on its own.
constexpr int TransferCheck = 1000;

// New connections that found no room before they talked, kept outside the bounds for a
// moment: as many at most (accepted() chooses which goes for a newer one).
constexpr std::size_t MaxUndecided = 64;
constexpr int UndecidedCheck = 10; // ms between looks at what they sent

// Addresses that logged in lately for a school, whose connections naming it keep their place
// among equals: for so long (so many per school at most: a school's share of the places).
constexpr qint64 TrustTime = qint64(5) * 60 * 1000;

/// Ends a connection at once, with what the system still holds to send for it dropped (a
/// reset): a client too slow to read it would otherwise be sent it after all.
void cut(QTcpSocket *socket)
{
    const linger now { 1, 0 };
    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    socket->abort();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 411:
        return "Length Required";
    case 404:
        return "Not Found";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 507:
        return "Insufficient Storage";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

} // namespace

class TExportServerListener::TConnection : public QObject, public TAdmissionTicket, public TBodyClaim
{
public:
    TConnection(TExportServerListener &listener, QTcpSocket *socket, const QHostAddress &peer, qint64 now)
        : QObject(socket)
        , Listener(&listener)
        , Socket(socket)
        , Peer(peer)
    {
        Address = AddressKey(peer);
        Network = NetworkKey(peer);
        Started = now;
        Progress = now;
        Timer.setSingleShot(true);
        connect(&Timer, &QTimer::timeout, this, [this] {
            if (Listener)
                Listener->timedOut(*this);
            else
                Socket->abort();
        });
    }
    ~TConnection() override
    {
        if (Listener)
            Listener->forget(this);
    }
    TConnection(const TConnection &) = delete;
    TConnection &operator=(const TConnection &) = delete;

    void MakeWay() override
    {
        Listener->forget(this);
        // an answer the loop has not handed to the system yet still goes out: its client was served
        if (FPhase == TPhase::Answered)
            Socket->flush();
        Socket->abort();
        Socket->deleteLater();
    }
    void GiveWay() override { Listener->uploadGivesWay(*this); }
    TPhase Phase() const { return FPhase; }
    void SetPhase(TPhase phase)
    {
        FPhase = phase;
        Stage = stageOf(phase);
    }
    /// A step of its handshake or head has come.
    void Stepped(qint64 now)
    {
        Talked = true;
        Progress = now;
    }
    /// Whether the loop is behind with it: bytes the client sent wait unread in the system's
    /// buffer, or bytes for the client (a handshake's answer) wait to be handed to the system.
    bool LoopIsBehind() const
    {
        const auto *tls = qobject_cast<const QSslSocket *>(Socket);
        if (Socket->bytesToWrite() > 0 || (tls && tls->encryptedBytesToWrite() > 0))
            return true;
        int waiting = 0;
        return ::ioctl(static_cast<int>(Socket->socketDescriptor()), FIONREAD, &waiting) == 0 && waiting > 0;
    }

    TExportServerListener *Listener;
    QTcpSocket *Socket;
    QHostAddress Peer;
    TRequestHead Head;
    TExportRoute Route = TExportRoute::Unknown;
    std::optional<TLoginCredentials> Credentials;
    TLoginThrottle::TVerdict Verdict; ///< of its login attempt, when it made one
    bool NameLooked = false; ///< the credentials of its head on its way were looked at
    bool Closing = false; ///< answered: its sending side is shut once the answer is handed over
    bool Shut = false; ///< its sending side is shut
    qint64 TransferStart = 0; ///< ms on the listener's clock at which its body or file began
    std::unique_ptr<TUploadStream> Upload;
    TUploadTarget Target;
    std::unique_ptr<QFile> Download;
    qint64 DownloadSent = 0; ///< bytes of the file handed to the socket
    bool CountsDownload = false; ///< among its school's downloads sent at once
    bool Syncing = false; ///< its complete upload's file is being written to the disk
    qint64 Moved = 0; ///< bytes of its transfer that have gone through, as last seen
    qint64 MovedAt = 0; ///< ms at which Moved last grew
    QTimer Timer;

private:
    TPhase FPhase = TPhase::Handshake;
};

template <typename Work> void TExportServerListener::guarded(TConnection &connection, Work work)
{
    // No exception of a request's work (a derivation that fails, memory) reaches the loop,
    // which it would end: the request is answered 500 and the reason logged.
    try {
        work();
    } catch (const std::exception &failure) {
        qWarning("Request failed: %s", failure.what());
        failed(connection);
    } catch (...) {
        qWarning("Request failed");
        failed(connection);
    }
}

TExportServerListener::TExportServerListener(
    const TExportServerStore &store, const TExportServerLimits &limits, QObject *parent)
    : QTcpServer(parent)
    , FStore(store)
    , FLimits(limits)
    , FAdmission(limits.Connections)
    , FThrottle(limits.Logins)
    , FBodies(
          limits.MaxBodies, limits.MaxReceiving, limits.MaxBodiesPerSchool, limits.Connections.MaxConnections)
    , FTrusted(TrustTime, limits.Connections.MaxConnectionsPerSchool)
{
    // Connections wait in the kernel's queue rather than be dropped there: a dropped one is
    // tried again only a second later.
    setListenBacklogSize(std::max(limits.Connections.MaxConnections, 1024));
    FClock.start();
    connect(&FUndecidedTimer, &QTimer::timeout, this, &TExportServerListener::decideUndecided);
}

TExportServerListener::~TExportServerListener()
{
    FSyncs.waitForDone(); // its workers report to this listener
    // The sockets, and with them the connections, go after this body and the members: a socket
    // still open says it closed as it goes, which must not reach the members any more.
    for (TConnection *connection : std::as_const(FConnections)) {
        connection->Listener = nullptr;
        connection->Socket->disconnect(connection);
    }
    for (const TUndecided &undecided : FUndecided)
        ::close(static_cast<int>(undecided.Descriptor));
}

bool TExportServerListener::listen(const QHostAddress &address, quint16 port)
{
    if (!QTcpServer::listen(address, port))
        return false;
    // QTcpServer's own loop stays idle: no pending connection is ever allowed to it, which
    // also keeps it from taking up accepting again when the HTTP server takes a connection.
    pauseAccepting();
    setMaxPendingConnections(0);
    delete FAcceptor; // of an earlier listen
    FAcceptor = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(FAcceptor, &QSocketNotifier::activated, this, &TExportServerListener::acceptBatch);
    return true;
}

void TExportServerListener::SetSslConfiguration(const QSslConfiguration &configuration)
{
    FSsl = configuration;
    FUseTls = true;
}

void TExportServerListener::acceptBatch()
{
    // The notifier fires again on the loop's next turn while connections wait.
    for (int i = 0; i < AcceptBatch; ++i) {
        const int descriptor
            = ::accept4(static_cast<int>(socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC);
        if (descriptor < 0) {
            const int error = errno;
            if ((error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)
                && backOffAccepting(error))
                continue;
            return;
        }
        FAcceptPause = 0;
        accepted(descriptor);
    }
}

bool TExportServerListener::backOffAccepting(int error)
{
    // Said once in a while, not at every failure: a flood meets it many times a second.
    const qint64 now = FClock.elapsed();
    ++FAcceptFailures;
    if (FAcceptReportedAt < 0 || now - FAcceptReportedAt >= AcceptFailureReport) {
        qWarning("No descriptor for a new connection (%s), %lld times since the last report: "
                 "connections that have not begun their request make way, else accepting pauses",
            std::strerror(error), static_cast<long long>(FAcceptFailures));
        FAcceptReportedAt = now;
        FAcceptFailures = 0;
    }
    // A connection waiting outside the bounds has sent nothing yet: it gives its descriptor.
    if (!FUndecided.empty()) {
        ::close(static_cast<int>(FUndecided.front().Descriptor));
        FUndecided.pop_front();
        return true;
    }
    // Otherwise the connection stays in the kernel's queue and the notifier would fire again at
    // once: the loop pauses accepting while connections it holds end and give theirs back.
    FAcceptPause = std::clamp(FAcceptPause * 2, 10, std::max(10, FLimits.MaxAcceptPause));
    FAcceptor->setEnabled(false);
    QTimer::singleShot(FAcceptPause, this, [this] {
        if (FAcceptor)
            FAcceptor->setEnabled(true);
    });
    return false;
}

void TExportServerListener::incomingConnection(qintptr descriptor)
{
    accepted(descriptor);
}

void TExportServerListener::accepted(qintptr descriptor)
{
    // Decided before a socket object is made: refusing a crowd costs little. The newcomer's own
    // first bytes are looked at; the held connections are judged by what was read of them.
    const QHostAddress peer = peerOf(descriptor);
    const TFirstBytes sent = peer.isNull() ? TFirstBytes::Closed : PeekFirstBytes(descriptor, FUseTls);
    if (sent == TFirstBytes::Closed) {
        ::close(static_cast<int>(descriptor));
        return;
    }
    const bool talking = sent == TFirstBytes::Request;
    FAdmission.Arrived(AddressKey(peer), NetworkKey(peer), FClock.elapsed());
    if (makeRoom(peer, talking))
        return admit(descriptor, peer);
    if (talking) {
        ::close(static_cast<int>(descriptor));
        return;
    }
    // Its first bytes may be on their way: it gets in if they come before it is idle. When the
    // waiting are as many as they may be, one from the source that opened connections most often
    // lately goes, of those the address that waits most often, its oldest: a flood does not push
    // out a client that waits alone.
    const TSourceKey address = AddressKey(peer);
    const TSourceKey network = NetworkKey(peer);
    if (FUndecided.size() >= MaxUndecided) {
        const qint64 now = FClock.elapsed();
        QHash<TSourceKey, int> waiting;
        for (const TUndecided &u : FUndecided)
            ++waiting[u.Address];
        ++waiting[address];
        const auto busy = [&](const TSourceKey &a, const TSourceKey &n) {
            return std::pair(FAdmission.Arrivals(a, n, now), waiting.value(a));
        };
        const auto busiest = std::max_element(
            FUndecided.begin(), FUndecided.end(), [&](const TUndecided &a, const TUndecided &b) {
                return busy(a.Address, a.Network) < busy(b.Address, b.Network);
            });
        if (busy(address, network) > busy(busiest->Address, busiest->Network)) {
            ::close(static_cast<int>(descriptor)); // its own source is busier than any waiting
            return;
        }
        const qintptr chosen = busiest->Descriptor;
        FUndecided.erase(busiest);
        decide(chosen, PeekFirstBytes(chosen, FUseTls) == TFirstBytes::Request);
    }
    FUndecided.push_back({ descriptor, FClock.elapsed(), address, network });
    if (!FUndecidedTimer.isActive())
        FUndecidedTimer.start(UndecidedCheck);
}

void TExportServerListener::decideUndecided()
{
    const qint64 now = FClock.elapsed();
    for (auto it = FUndecided.begin(); it != FUndecided.end();) {
        const qintptr descriptor = it->Descriptor;
        const qint64 since = it->Since;
        const TFirstBytes sent = PeekFirstBytes(descriptor, FUseTls);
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
    if (talking && !peer.isNull() && makeRoom(peer, true))
        admit(descriptor, peer);
    else
        ::close(static_cast<int>(descriptor));
}

bool TExportServerListener::makeRoom(const QHostAddress &peer, bool talking)
{
    const TSourceKey address = AddressKey(peer);
    const TSourceKey network = NetworkKey(peer);
    if (FAdmission.HasRoom(address, network))
        return true;
    const qint64 now = FClock.elapsed();
    // The loop may be late with a held connection (a busy or stalled server): bytes it sent
    // that wait unread, or an answer it waits for that was not sent yet, are no silence of it;
    // they count as a step by now. One chosen again with that step counted makes way.
    for (;;) {
        TAdmissionTicket *victim = FAdmission.MakingWay(address, network, talking, now);
        if (!victim)
            return false;
        auto *connection = static_cast<TConnection *>(victim);
        if (connection->Progress == now || !connection->LoopIsBehind()) {
            victim->MakeWay();
            return true;
        }
        connection->Stepped(now);
    }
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
    FAdmission.Enter(*connection);
    connect(socket, &QIODevice::readyRead, connection,
        [this, connection] { guarded(*connection, [&] { readyRead(*connection); }); });
    connect(socket, &QAbstractSocket::disconnected, connection, [this, connection] { closed(*connection); });
    const auto written = [this, connection] {
        if (connection->Phase() == TPhase::Download)
            guarded(*connection, [&] { sendMore(*connection); });
    };
    connect(socket, &QIODevice::bytesWritten, connection, written);
    connection->Timer.start(FLimits.HeadTimeout);
    // An answer is handed over when the last of it has gone to the system: for TLS that is told
    // by the encrypted bytes (the socket's own bytesWritten comes before it encrypts them).
    const auto handedOver = [this, connection] {
        if (connection->Closing)
            shutWhenWritten(*connection);
    };
    auto *tls = qobject_cast<QSslSocket *>(socket);
    if (!tls) {
        connect(socket, &QIODevice::bytesWritten, connection, handedOver);
        connection->SetPhase(TPhase::Head);
        return;
    }
    // what waits encrypted counts as well: it goes with encryptedBytesWritten
    connect(tls, &QSslSocket::encryptedBytesWritten, connection, written);
    connect(tls, &QSslSocket::encryptedBytesWritten, connection, handedOver);
    connect(tls, &QSslSocket::encrypted, connection, [this, connection] {
        connection->SetPhase(TPhase::Head);
        connection->Stepped(FClock.elapsed());
        guarded(*connection, [&] { readHead(*connection); });
    });
    connect(tls, &QAbstractSocket::errorOccurred, connection, [connection] {
        if (connection->Phase() == TPhase::Handshake)
            connection->Socket->abort();
    });
    tls->setSslConfiguration(FSsl); // started by the first byte: an idle connection costs no TLS context
}

void TExportServerListener::readyRead(TConnection &connection)
{
    QTcpSocket *socket = connection.Socket;
    if (connection.Phase() == TPhase::Handshake) {
        auto *tls = qobject_cast<QSslSocket *>(socket);
        if (!tls || tls->mode() != QSslSocket::UnencryptedMode)
            return;
        // A handshake starts when its first record is whole: a client that stalls within it
        // is not in a prompt handshake. Anything but a handshake record ends the connection.
        switch (JudgeFirstBytes(socket->peek(5), socket->bytesAvailable(), true)) {
        case TFirstBytes::None:
        case TFirstBytes::Partial:
            return;
        case TFirstBytes::Closed:
            socket->abort();
            return;
        case TFirstBytes::Request:
            break;
        }
        connection.Stepped(FClock.elapsed());
        ++FHandshakes;
        tls->startServerEncryption(); // which takes the waiting bytes
        return;
    }
    connection.Stepped(FClock.elapsed());
    switch (connection.Phase()) {
    case TPhase::Handshake:
        return;
    case TPhase::Head:
        readHead(connection);
        return;
    case TPhase::Waiting:
        return; // the bytes wait, the read buffer bounds them
    case TPhase::Upload:
        if (!connection.Syncing) // else what came is the next request: it waits, and is dropped
            receive(connection);
        return;
    case TPhase::Answered: // the rest of a refused request, or no request of its own
    case TPhase::Download: // no request of its own
        socket->skip(socket->bytesAvailable());
        return;
    }
}

void TExportServerListener::readHead(TConnection &connection)
{
    QTcpSocket *socket = connection.Socket;
    const QByteArray start = socket->peek(FLimits.MaxHeadSize);
    const qsizetype length = RequestHeadLength(start);
    if (length < 0)
        return refuse(connection, 400, u"Malformed request"_s);
    if (length == 0) {
        if (socket->bytesAvailable() >= FLimits.MaxHeadSize)
            return refuse(connection, 431, u"Request head too large"_s);
        return nameEarly(connection, start);
    }
    const std::optional<TRequestHead> head = ParseRequestHead(QByteArrayView(start).first(length));
    if (!head)
        return refuse(connection, 400, u"Malformed request"_s);
    connection.Head = *head;
    connection.Route = RouteOf(head->Method, head->Target);
    if (head->HasUpgrade)
        return refuse(connection, 400, u"No protocol upgrade"_s);
    if (head->HasTransferEncoding)
        return refuse(connection, 411, u"A body needs its length"_s);
    if (head->ContentLength > FLimits.MaxUpload)
        return refuse(connection, 413, u"Upload too large"_s);
    if (head->ContentLength > 0 && connection.Route != TExportRoute::Upload)
        return refuse(connection, 413, u"This request takes no body"_s); // dropped as it comes
    // The call that needs no credentials, no call at all, and one without credentials are
    // answered without a look at them.
    if (connection.Route == TExportRoute::Timestamp || connection.Route == TExportRoute::Unknown
        || head->Authorization.isEmpty()) {
        if (head->ContentLength > 0)
            return refuse(connection, 401, u"Authentication failed"_s);
        return admitted(connection, {});
    }
    // credentials in any but their one spelling cost no derivation and are neither counted nor kept
    connection.Credentials = ParseBasicCredentials(head->Authorization);
    if (!connection.Credentials)
        return refuse(connection, 401, u"Authentication failed"_s);
    const TLoginCredentials &credentials = *connection.Credentials;
    // Confirmed credentials are served whatever the refused logins of their source.
    if (FStore.KnownLogin(credentials))
        return admitted(connection, credentials.MainOID);
    const TLoginThrottle::TVerdict verdict
        = FThrottle.Attempt(connection.Peer, credentials.School(), FStore.IsRegistered(credentials.MainOID));
    if (verdict.RetryAfter > 0)
        return refuse(connection, 429, u"Too many failed logins"_s,
            "Retry-After: " + QByteArray::number(verdict.RetryAfter) + "\r\n");
    connection.Verdict = verdict;
    if (verdict.Delay == 0)
        return checkCredentials(connection);
    connection.SetPhase(TPhase::Waiting);
    QTimer::singleShot(verdict.Delay, &connection,
        [this, &connection] { guarded(connection, [&] { checkCredentials(connection); }); });
}

void TExportServerListener::nameEarly(TConnection &connection, const QByteArray &start)
{
    // Looked at once, when the line has come whole: confirmed credentials cost no derivation.
    if (connection.NameLooked || connection.School() != 0)
        return;
    const QByteArray authorization = AuthorizationOfPartialHead(start);
    if (authorization.isEmpty())
        return;
    connection.NameLooked = true;
    const std::optional<TLoginCredentials> credentials = ParseBasicCredentials(authorization);
    if (!credentials || !FStore.KnownLogin(*credentials) || FAdmission.SchoolIsFull(credentials->School()))
        return;
    FAdmission.Assign(connection, credentials->School());
    connection.Trusted = FTrusted.Lately(credentials->School(), connection.Address, FClock.elapsed());
}

void TExportServerListener::checkCredentials(TConnection &connection)
{
    const TLoginCredentials &credentials = *connection.Credentials;
    if (!FStore.Authenticate(credentials)) {
        FThrottle.Refused(connection.Peer);
        return refuse(connection, 401, u"Authentication failed"_s);
    }
    FThrottle.Succeeded(connection.Peer, credentials.School(), connection.Verdict);
    admitted(connection, credentials.MainOID);
}

void TExportServerListener::admitted(TConnection &connection, QString mainOID)
{
    connection.Credentials.reset(); // checked: the hash need not stay in memory
    if (!mainOID.isEmpty()) {
        const quint64 school = mainOID.toULongLong(nullptr, 16);
        FTrusted.Seen(school, connection.Address, FClock.elapsed());
        // one that named it early holds its place among the school's already
        if (connection.School() != school && FAdmission.SchoolIsFull(school))
            return refuse(connection, 503, u"Too many connections of the school"_s,
                "Retry-After: " + QByteArray::number(FLimits.BusyRetryAfter) + "\r\n");
        FAdmission.Assign(connection, school);
    }
    if (connection.Route == TExportRoute::Upload && !mainOID.isEmpty() && connection.Head.ContentLength > 0)
        return startUpload(connection, mainOID);
    const QUrlQuery query(QUrl(QString::fromLatin1(connection.Head.Target)));
    respond(connection, AnswerRequest(FStore, connection.Route, query, mainOID));
}

void TExportServerListener::startUpload(TConnection &connection, const QString &mainOID)
{
    const TRequestHead &head = connection.Head;
    const QString invalid = CheckUploadRequest(
        QUrlQuery(QUrl(QString::fromLatin1(head.Target))), mainOID, true, connection.Target);
    if (!invalid.isEmpty())
        return refuse(connection, 400, invalid);
    if (const QString full = FStore.CheckRoom(connection.Target); !full.isEmpty())
        return refuse(connection, 507, full);
    if (!reserveBody(connection, mainOID))
        return;
    QString error;
    std::unique_ptr<QTemporaryFile> file = FStore.NewUpload(mainOID, error);
    if (!file) {
        qWarning("Upload not stored: %s", qPrintable(error));
        return refuse(connection, 500, u"Could not store the file"_s);
    }
    connection.Upload = std::make_unique<TUploadStream>(std::move(file), head.ContentLength);
    connection.SetPhase(TPhase::Upload);
    FAdmission.Served(connection.Address, connection.Network, FClock.elapsed());
    connection.Socket->skip(head.Length);
    if (head.ExpectsContinue)
        connection.Socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    connection.TransferStart = FClock.elapsed();
    connection.MovedAt = connection.TransferStart;
    receive(connection);
}

bool TExportServerListener::reserveBody(TConnection &connection, const QString &mainOID)
{
    const qint64 length = connection.Head.ContentLength;
    while (!FBodies.Reserve(connection, length, mainOID)) {
        TBodyClaim *making = FBodies.MakingWay(length, mainOID);
        if (!making) {
            if (FBodies.ReserveOwnPlace(connection, length, mainOID))
                return true;
            refuse(connection, 503, u"Server busy"_s,
                "Retry-After: " + QByteArray::number(FLimits.BusyRetryAfter) + "\r\n");
            return false;
        }
        FBodies.Release(*making);
        making->GiveWay();
    }
    return true;
}

void TExportServerListener::uploadGivesWay(TConnection &connection)
{
    refuse(connection, 503, u"Server busy"_s,
        "Retry-After: " + QByteArray::number(FLimits.BusyRetryAfter) + "\r\n");
    connection.Upload.reset(); // and its file with it
}

void TExportServerListener::receive(TConnection &connection)
{
    FBuffer.resize(ReadBufferSize);
    switch (connection.Upload->Take(*connection.Socket, FBuffer)) {
    case TUploadStream::TResult::More:
        return transferred(connection, connection.Upload->Received());
    case TUploadStream::TResult::Complete:
        return finishUpload(connection);
    case TUploadStream::TResult::WriteFailed:
        qWarning("Upload not stored: %s", qPrintable(connection.Upload->ErrorString()));
        refuse(connection, 500, u"Could not store the file"_s);
        connection.Upload.reset();
        return;
    }
}

void TExportServerListener::finishUpload(TConnection &connection)
{
    FBodies.Release(connection); // received: its place is another's
    // A large file takes a while to reach the disk: the loop serves the others meanwhile. The
    // worker has a descriptor of its own, so that the connection may go while it runs.
    QTemporaryFile &file = connection.Upload->File();
    const int descriptor = file.flush() ? ::dup(file.handle()) : -1;
    if (descriptor < 0)
        return synced(connection, errno != 0 ? errno : EIO);
    connection.Syncing = true;
    connection.Timer.stop();
    const QPointer<TConnection> guard(&connection);
    FSyncs.start([this, guard, descriptor] {
        const int error = ::fsync(descriptor) == 0 ? 0 : errno;
        ::close(descriptor);
        QMetaObject::invokeMethod(
            this,
            [this, guard, error] {
                if (guard)
                    guarded(*guard, [&] { synced(*guard, error); });
            },
            Qt::QueuedConnection);
    });
}

void TExportServerListener::synced(TConnection &connection, int error)
{
    connection.Syncing = false;
    QString reason = error != 0 ? qt_error_string(error) : QString();
    const TExportServerStore::TPublished published = error == 0
        ? FStore.PublishSynced(connection.Target, connection.Upload->File(), reason)
        : TExportServerStore::TPublished::Failed;
    connection.Upload.reset();
    if (published == TExportServerStore::TPublished::NoRoom)
        return refuse(connection, 507, reason);
    if (published == TExportServerStore::TPublished::Failed) {
        qWarning("Upload not stored: %s", qPrintable(reason));
        return refuse(connection, 500, u"Could not store the file"_s);
    }
    TExportServerAnswer answer;
    answer.ContentType = "application/x-empty";
    respond(connection, std::move(answer));
}

void TExportServerListener::sendMore(TConnection &connection)
{
    QTcpSocket *socket = connection.Socket;
    auto *tls = qobject_cast<QSslSocket *>(socket);
    const auto waiting = [&] { return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0); };
    while (connection.Download && waiting() < DownloadPiece) {
        FBuffer.resize(DownloadPiece);
        const qint64 n = connection.Download->read(FBuffer.data(), DownloadPiece);
        if (n < 0) {
            qWarning("Download not sent: %s", qPrintable(connection.Download->errorString()));
            socket->abort();
            return;
        }
        if (n == 0) {
            // A file that came up short ends the connection early: the client sees the length
            // it was told is not met.
            const bool whole = connection.DownloadSent == connection.Download->size();
            connection.Download.reset();
            if (!whole) {
                socket->abort();
                return;
            }
            socket->disconnectFromHost(); // once the rest is sent
            break;
        }
        connection.DownloadSent += n;
        socket->write(FBuffer.constData(), n);
    }
    transferred(connection, delivered(connection));
}

qint64 TExportServerListener::delivered(const TConnection &connection) const
{
    // What the system still holds to send was not taken: a full send queue of a client that
    // reads slowly is megabytes. With TLS the queue holds records, a little more than their bytes.
    const QTcpSocket *socket = connection.Socket;
    const auto *tls = qobject_cast<const QSslSocket *>(socket);
    int queued = 0;
    if (::ioctl(static_cast<int>(socket->socketDescriptor()), SIOCOUTQ, &queued) != 0)
        queued = 0;
    return std::max<qint64>(0,
        connection.DownloadSent - socket->bytesToWrite() - (tls ? tls->encryptedBytesToWrite() : 0) - queued);
}

void TExportServerListener::transferred(TConnection &connection, qint64 moved)
{
    // On average the least rate, after a grace time that also covers a slow start; within it
    // the idle timeout, counted from the last byte that went through.
    const qint64 now = FClock.elapsed();
    if (moved > connection.Moved) {
        connection.Moved = moved;
        connection.MovedAt = now;
    }
    const qint64 due = connection.TransferStart + FLimits.TransferGrace
        + connection.Moved * 1000 / std::max<qint64>(1, FLimits.MinTransferRate);
    const qint64 idle = connection.MovedAt + FLimits.IdleTimeout;
    const qint64 next = std::min(due, idle);
    if (next <= now) {
        cut(connection.Socket);
        return;
    }
    // a download's client takes bytes without a word to the loop: it is looked at again
    const qint64 look = connection.Phase() == TPhase::Download ? now + TransferCheck : next;
    connection.Timer.start(static_cast<int>(std::min(next, look) - now));
}

void TExportServerListener::timedOut(TConnection &connection)
{
    guarded(connection, [&] { judgeTimedOut(connection); });
}

void TExportServerListener::judgeTimedOut(TConnection &connection)
{
    switch (connection.Phase()) {
    case TPhase::Download:
        return transferred(connection, delivered(connection));
    case TPhase::Upload:
        if (connection.Syncing)
            return;
        return transferred(connection, connection.Upload->Received());
    case TPhase::Handshake:
    case TPhase::Head:
    case TPhase::Waiting:
    case TPhase::Answered:
        break;
    }
    connection.Socket->abort();
}

void TExportServerListener::writeHead(
    TConnection &connection, int status, const QByteArray &headers, qint64 length)
{
    connection.Socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n"
        + headers + "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n");
}

void TExportServerListener::respond(TConnection &connection, TExportServerAnswer answer)
{
    QTcpSocket *socket = connection.Socket;
    socket->skip(socket->bytesAvailable()); // whatever follows the request is no request of its own
    const QByteArray type = "Content-Type: " + answer.ContentType + "\r\n";
    if (connection.Phase() != TPhase::Upload) // which counted when it began
        FAdmission.Served(connection.Address, connection.Network, FClock.elapsed());
    if (answer.File) {
        const quint64 school = connection.School();
        if (FDownloads.value(school) >= FLimits.MaxDownloadsPerSchool)
            return refuse(connection, 503, u"Too many downloads of the school"_s,
                "Retry-After: " + QByteArray::number(FLimits.BusyRetryAfter) + "\r\n");
        ++FDownloads[school];
        connection.CountsDownload = true;
        ::setsockopt(static_cast<int>(connection.Socket->socketDescriptor()), SOL_SOCKET, SO_SNDBUF,
            &DownloadSendQueue, sizeof DownloadSendQueue);
        writeHead(connection, answer.Status, type, answer.File->size());
        connection.Download = std::move(answer.File);
        connection.SetPhase(TPhase::Download);
        connection.TransferStart = FClock.elapsed();
        connection.MovedAt = connection.TransferStart;
        return sendMore(connection);
    }
    connection.SetPhase(TPhase::Answered);
    writeHead(connection, answer.Status, type, answer.Body.size());
    socket->write(answer.Body);
    connection.Timer.start(FLimits.IdleTimeout);
    closeAfterAnswer(connection);
}

void TExportServerListener::closeAfterAnswer(TConnection &connection)
{
    connection.Closing = true;
    shutWhenWritten(connection);
}

void TExportServerListener::shutWhenWritten(TConnection &connection)
{
    const QTcpSocket *socket = connection.Socket;
    const auto *tls = qobject_cast<const QSslSocket *>(socket);
    if (connection.Shut || socket->bytesToWrite() > 0 || (tls && tls->encryptedBytesToWrite() > 0))
        return;
    // The answer ends with the sending side; the client reads it to its end and closes. What it
    // still sends meanwhile is read and dropped: a socket closed with bytes of it unread is
    // reset, and what the system had yet to send of the answer is dropped with it.
    connection.Shut = true;
    ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    connection.Timer.start(FLimits.RefusalTimeout);
}

void TExportServerListener::refuse(
    TConnection &connection, int status, const QString &text, const QByteArray &headers)
{
    // What follows of the request (its body, or the rest of its head) is dropped as it comes.
    FBodies.Release(connection);
    connection.SetPhase(TPhase::Answered);
    const TExportServerAnswer answer = FailureAnswer(status, text);
    writeHead(
        connection, status, "Content-Type: " + answer.ContentType + "\r\n" + headers, answer.Body.size());
    QTcpSocket *socket = connection.Socket;
    socket->write(answer.Body);
    socket->skip(socket->bytesAvailable());
    connection.Timer.start(FLimits.RefusalTimeout);
    closeAfterAnswer(connection);
}

void TExportServerListener::closed(TConnection &connection)
{
    forget(&connection);
    connection.Socket->deleteLater();
}

void TExportServerListener::forget(TConnection *connection)
{
    if (!FConnections.removeOne(connection))
        return;
    if (connection->CountsDownload) {
        connection->CountsDownload = false;
        if (const auto own = FDownloads.find(connection->School()); own != FDownloads.end() && --*own <= 0)
            FDownloads.erase(own);
    }
    FAdmission.Leave(*connection);
    FBodies.Release(*connection);
}

void TExportServerListener::failed(TConnection &connection)
{
    try {
        connection.Upload.reset();
        if (connection.Phase() == TPhase::Answered || connection.Phase() == TPhase::Download)
            connection.Socket->abort();
        else
            refuse(connection, 500, u"Internal error"_s);
    } catch (...) {
        connection.Socket->abort();
    }
}
