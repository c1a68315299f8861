#pragma once
// The export server's accept loop and its HTTP: it takes the connections, reads their requests
// and answers them, so that no connection holds more than its share of time, memory or places.
//
// Connections are accepted a batch at a time, so that those held are served between batches
// however fast new ones come; which are held decides TConnectionAdmission, from what this loop
// has read. One it would push out whose bytes wait unread, or that waits for an answer not yet
// sent (the loop came late to it), has made a step by then. A new connection that finds no
// room before it has sent anything waits a moment outside the bounds (a few such; when they
// are full, the oldest of the address waiting most often makes way) and gets in if it begins
// its request in time; otherwise it is closed.
// Each connection has a deadline for its TLS handshake and request head, then an idle timeout.
// The request head is read here and its credentials checked once per request: credentials
// confirmed a short while ago at once, others when TLoginThrottle gives them their turn. Only
// an upload has a body, taken only with valid credentials, a declared length within the limit
// and room among the bodies received at once (of which one school has only a share); otherwise,
// and for a body on any other route, the answer goes out before a byte of the body is kept, and
// what follows is dropped. An upload is written to its file as it arrives, a download sent from
// its file a piece at a time as the client takes it; either keeps to a least rate after a grace
// time, or the connection is closed. What a download has moved is what its client took: the
// bytes handed to the system less those still in its send queue, looked at every second, so
// that plain and TLS connections are judged alike. Each connection carries one request: the
// first is answered, whatever follows it (also right behind an upload's body) is dropped, and
// the connection is closed after the answer: its sending side is shut once the answer is handed
// to the system, and what the client still sends is read and dropped until it closes its own
// side, a short while at most, since closing a socket with bytes unread resets the connection
// and takes the answer with it. This assumes a client reads its answer and closes.
// Each school has a share of what the server holds: places (TConnectionAdmission), downloads,
// uploads (TBodyBudget) and files (TExportServerStore); a request beyond its school's share is
// answered 503 with Retry-After at its head, and an upload of a school beyond its fair share of
// the upload places or bytes makes way for one of a school within it (answered 503 as well); a
// school that has no upload under way gets one also when the places are spread among others.
// A connection names a school once its credentials are read and confirmed (those of a head on
// its way when their line has come and was confirmed a short while ago); only then does it
// count against the school's places and, when its address logged in for that school lately,
// is it trusted. No exception of a request's work reaches the loop: the request is answered 500
// and the reason logged.
#include "ExportServer/u_ConnectionAdmission.h"
#include "ExportServer/u_LoginThrottle.h"
#include "ExportServer/u_UploadStream.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <memory>

class QSocketNotifier;
class TExportServerStore;
struct TExportServerAnswer;

struct TExportServerLimits
{
    qint64 MaxUpload = qint64(64) * 1024 * 1024; ///< bytes of a request body
    /// Request bodies received at once; a school holding none gets one beyond it (TBodyBudget).
    int MaxBodies = 8;
    int MaxBodiesPerSchool = 2; ///< of those, the bodies of one school
    int MaxDownloadsPerSchool = 32; ///< downloads of one school sent at once
    /// Declared bytes of the bodies received at once, as MaxBodies; at least MaxUpload.
    qint64 MaxReceiving = qint64(512) * 1024 * 1024;
    int BusyRetryAfter = 5; ///< seconds a client is asked to wait when the bodies' bound is full
    TAdmissionLimits Connections;
    int UndecidedTime = 250; ///< ms a new connection that found no room may take to begin its request
    int MaxHeadSize = 16 * 1024; ///< bytes of a request head
    int HeadTimeout = 10000; ///< ms from the connection to its whole request head, TLS included
    int IdleTimeout = 30000; ///< ms without a byte either way while a request is served
    qint64 MinTransferRate = qint64(8) * 1024; ///< bytes a second an upload or download keeps to on average
    int TransferGrace = 30000; ///< ms that an upload or download may fall behind that rate
    int RefusalTimeout
        = 2000; ///< ms what a client sends after its answer is read and dropped, so it sees the answer
    int MaxAcceptPause = 1000; ///< ms accepting pauses at most when the system has no descriptor left
    TLoginThrottleLimits Logins;
};

class TExportServerListener : public QTcpServer
{
    Q_OBJECT
public:
    /// Serves the calls of the protocol on store.
    TExportServerListener(
        const TExportServerStore &store, const TExportServerLimits &limits, QObject *parent = nullptr);
    ~TExportServerListener() override;

    /// Listens and takes new connections a batch at a time (QTcpServer's own loop takes all
    /// that wait before it serves any).
    bool listen(const QHostAddress &address = QHostAddress::Any, quint16 port = 0);
    /// Serves HTTPS with this configuration (certificate and key set); without it plain HTTP.
    void SetSslConfiguration(const QSslConfiguration &configuration);
    /// The connections open at the moment, served or not.
    int ConnectionCount() const { return FAdmission.Count(); }
    /// The TLS handshakes begun so far.
    qint64 HandshakeCount() const { return FHandshakes; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    class TConnection;
    void acceptBatch();
    void accepted(qintptr descriptor);
    void decideUndecided();
    /// Admits a connection that waited outside the bounds when it talks and finds room, else closes it.
    void decide(qintptr descriptor, bool talking);
    /// Whether a connection from peer finds room, a held one pushed out for it where it may.
    bool makeRoom(const QHostAddress &peer, bool talking);
    void admit(qintptr descriptor, const QHostAddress &peer);
    void readyRead(TConnection &connection);
    void readHead(TConnection &connection);
    /// A head on its way whose credentials (confirmed a short while ago) have come names its
    /// school early: it counts against the school's places, and is trusted when its address
    /// logged in for that school.
    void nameEarly(TConnection &connection, const QByteArray &start);
    void checkCredentials(TConnection &connection);
    /// mainOID: a copy, since the credentials it comes from go here
    void admitted(TConnection &connection, QString mainOID);
    void startUpload(TConnection &connection, const QString &mainOID);
    /// Takes a place among the bodies received at once, another school's upload beyond its
    /// fair share made to give way where it must, or the school's own place when it holds none;
    /// false (answered 503) when there is none.
    bool reserveBody(TConnection &connection, const QString &mainOID);
    /// The upload makes way for another school's: answered 503, its file dropped.
    void uploadGivesWay(TConnection &connection);
    void receive(TConnection &connection);
    /// Has the complete upload's file written to the disk off the loop, then published.
    void finishUpload(TConnection &connection);
    /// The upload's file is on the disk (error 0) or could not be written (errno).
    void synced(TConnection &connection, int error);
    /// Sends more of a download's file while little of it waits to be sent.
    void sendMore(TConnection &connection);
    /// Keeps a transfer to its least rate: moved bytes of it have gone through so far.
    void transferred(TConnection &connection, qint64 moved);
    /// Bytes of a download that its client took so far.
    qint64 delivered(const TConnection &connection) const;
    /// A connection's timer ran out: a transfer is judged anew, anything else ends.
    void timedOut(TConnection &connection);
    void judgeTimedOut(TConnection &connection);
    /// Accepting failed for want of descriptors: a connection waiting outside the bounds is
    /// closed (true: accepting goes on), else accepting pauses, longer each time; says so.
    bool backOffAccepting(int error);
    void writeHead(TConnection &connection, int status, const QByteArray &headers, qint64 length);
    /// Answers the whole request, which has no body, and closes the connection after it.
    void respond(TConnection &connection, TExportServerAnswer answer);
    /// Answers status; what follows of the request is dropped as it comes.
    void refuse(TConnection &connection, int status, const QString &text, const QByteArray &headers = {});
    /// Closes the connection after its answer: its sending side is shut once the answer is
    /// handed to the system, and what the client still sends is dropped until it closes its
    /// own (RefusalTimeout at most), so that the answer reaches it whole.
    void closeAfterAnswer(TConnection &connection);
    void shutWhenWritten(TConnection &connection);
    void closed(TConnection &connection);
    void forget(TConnection *connection);
    /// Runs work for connection: an exception of it is logged and the request answered 500 (or
    /// the connection closed), never passed to the loop.
    template <typename Work> void guarded(TConnection &connection, Work work);
    void failed(TConnection &connection);

    const TExportServerStore &FStore;
    TExportServerLimits FLimits;
    TConnectionAdmission FAdmission;
    TLoginThrottle FThrottle;
    TBodyBudget FBodies;
    QSslConfiguration FSsl;
    bool FUseTls = false;
    qint64 FHandshakes = 0;
    QElapsedTimer FClock;
    QList<TConnection *> FConnections;
    TSchoolSources FTrusted; // per school, addresses by their last login
    QSocketNotifier *FAcceptor = nullptr;
    int FAcceptPause = 0; // ms of the last pause; 0 while accepting works
    qint64 FAcceptFailures = 0; // since the last report
    qint64 FAcceptReportedAt = -1;
    QHash<quint64, int> FDownloads; // downloads sent at once, per school
    QByteArray FBuffer; // one piece of an upload on its way to its file, or of a download from it
    struct TUndecided
    {
        qintptr Descriptor;
        qint64 Since;
        TSourceKey Address;
        TSourceKey Network;
    };
    std::deque<TUndecided> FUndecided; // oldest first
    QTimer FUndecidedTimer;
    QThreadPool FSyncs; // writes uploads' files to the disk; waited for before the listener goes
};
