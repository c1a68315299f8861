#pragma once
// The export server's own accept loop in front of Qt's HTTP server, which in Qt 6.4 times
// out no connection, bounds none, and reads a whole request body before a handler sees its
// head.
//
// Connections are accepted a batch at a time, so that those held are served between batches
// however fast new ones come; which are held decides TConnectionAdmission, from what this loop
// has read. A new connection that finds no room before it has sent anything waits a moment
// outside the bounds (a few such; when they are full, the oldest of the address waiting most
// often makes way) and gets in if it begins its request in time; otherwise it is closed.
// Each connection has a deadline for its TLS handshake and request head, then an idle timeout.
// The request head is read here and its credentials checked once per request: credentials
// confirmed a short while ago at once, others when TLoginThrottle gives them their turn. Only
// an upload has a body, taken only with valid credentials, a declared length within the limit
// and room among the bodies received at once; otherwise, and for a body on any other route,
// the answer goes out before a byte of the body is kept, and what follows is dropped. An
// upload is written to its file as it arrives; any other request is handed to the HTTP server
// for exactly that request, its head alone. Every connection is closed after its answer.
#include "ExportServer/u_ConnectionAdmission.h"
#include "ExportServer/u_LoginThrottle.h"
#include "ExportServer/u_UploadStream.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>

#include <deque>
#include <memory>

class QSocketNotifier;
class TExportServerStore;

struct TExportServerLimits
{
    qint64 MaxUpload = qint64(64) * 1024 * 1024; ///< bytes of a request body
    int MaxBodies = 8; ///< request bodies received at once
    qint64 MaxReceiving = qint64(512) * 1024 * 1024; ///< declared bytes of the bodies received at once
    int BusyRetryAfter = 5; ///< seconds a client is asked to wait when the bodies' bound is full
    TAdmissionLimits Connections;
    int UndecidedTime = 250; ///< ms a new connection that found no room may take to begin its request
    int MaxHeadSize = 16 * 1024; ///< bytes of a request head
    int HeadTimeout = 10000; ///< ms from the connection to its whole request head, TLS included
    int IdleTimeout = 30000; ///< ms without a byte either way while a request is served
    int RefusalTimeout = 2000; ///< ms a refused body is read and dropped, so the client sees the answer
    TLoginThrottleLimits Logins;
};

class TExportServerListener : public QTcpServer
{
    Q_OBJECT
public:
    /// store checks the credentials of requests with a body.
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
    void checkCredentials(TConnection &connection, TSchoolKey school);
    void admitted(TConnection &connection, const QString &mainOID);
    bool reserveBody(TConnection &connection);
    void receive(TConnection &connection);
    void finishUpload(TConnection &connection);
    void answer(TConnection &connection, int status, const QByteArray &headers, const QByteArray &body);
    void refuse(TConnection &connection, int status, const QString &text, const QByteArray &headers = {});
    void serve(TConnection &connection, qint64 length);
    void closed(TConnection &connection);
    void forget(TConnection *connection);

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
    TRecentSources FTrusted; // addresses by their last login
    QSocketNotifier *FAcceptor = nullptr;
    QByteArray FBuffer; // one piece of an upload on its way to the file
    struct TUndecided
    {
        qintptr Descriptor;
        qint64 Since;
        TSourceKey Address;
        TSourceKey Network;
    };
    std::deque<TUndecided> FUndecided; // oldest first
    QTimer FUndecidedTimer;
};
