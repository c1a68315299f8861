#pragma once
// The export server's own accept loop in front of Qt's HTTP server, which in Qt 6.4 times
// out no connection, bounds none, and reads a whole request body before a handler sees its
// head.
//
// Each connection has a deadline for its TLS handshake and request head, then an idle
// timeout. Connections are bounded per peer address, per network (/24, /64) and overall: a
// new connection that meets a full bound pushes out, within that bound, the one waiting
// longest for its request from the most crowded network and address. Connections at work
// (served, uploading) and young ones that are talking (a handshake, a head on its way) are
// never pushed out, and within its prompt time a connection gives way only to a source less
// crowded than its own or to one that talks at once. A new connection that finds no room
// before it has sent anything waits a moment outside the bounds (a few such; when they are
// full, the oldest of the address waiting most often makes way) and gets in if it begins its
// request in time; otherwise it is closed. A source told to wait after its refused logins is
// closed at once, before any TLS.
// The request head is read here and its credentials checked, once per request and only
// after refused logins from the same address or network have waited their turn. A body is
// taken only with valid credentials, a declared length within the limit and room among the
// bodies received at once; otherwise the answer goes out before a byte of the body is kept.
// An upload is written to its file as it arrives; any other request is handed to the HTTP
// server for exactly that request. Every connection is closed after its answer.
#include "ExportServer/u_LoginThrottle.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>

#include <deque>
#include <utility>

class TExportServerStore;

struct TExportServerLimits
{
    qint64 MaxUpload = qint64(64) * 1024 * 1024; ///< bytes of a request body
    int MaxBodies = 8; ///< request bodies received at once
    qint64 MaxReceiving = qint64(512) * 1024 * 1024; ///< declared bytes of the bodies received at once
    int BusyRetryAfter = 5; ///< seconds a client is asked to wait when the bodies' bound is full
    int MaxConnections = 256;
    int MaxConnectionsPerAddress = 32;
    int MaxConnectionsPerNetwork = 128;
    /// ms from its start in which a connection that talks is not pushed out; later while each
    /// step of its handshake and head follows within as long, up to three times as long
    int PromptTime = 1000;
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

    /// Serves HTTPS with this configuration (certificate and key set); without it plain HTTP.
    void SetSslConfiguration(const QSslConfiguration &configuration);
    /// The connections open at the moment, served or not.
    int ConnectionCount() const { return static_cast<int>(FConnections.size()); }
    /// The TLS handshakes begun so far.
    qint64 HandshakeCount() const { return FHandshakes; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    class TConnection;
    void decideUndecided();
    /// Admits a connection that waited outside the bounds when it talks and finds room, else closes it.
    void decide(qintptr descriptor, bool talking);
    void admit(qintptr descriptor, const QHostAddress &peer);
    bool makeRoom(const TSourceKey &address, const TSourceKey &network, bool talking);
    enum class TBound { Address, Network, All };
    bool pushOut(TBound bound, const TSourceKey &address, const TSourceKey &network, bool talking);
    void readyRead(TConnection &connection);
    void readHead(TConnection &connection);
    void checkCredentials(TConnection &connection);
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
    TLoginThrottle FThrottle;
    QSslConfiguration FSsl;
    bool FUseTls = false;
    qint64 FHandshakes = 0;
    QElapsedTimer FClock;
    QList<TConnection *> FConnections; // oldest first
    QHash<TSourceKey, int> FPerAddress;
    QHash<TSourceKey, int> FPerNetwork;
    int FBodies = 0; // bodies being received
    qint64 FReceiving = 0; // their declared bytes
    QByteArray FBuffer; // one piece of an upload on its way to the file
    struct TUndecided
    {
        qintptr Descriptor;
        qint64 Since;
        TSourceKey Address;
    };
    std::deque<TUndecided> FUndecided; // oldest first
    QTimer FUndecidedTimer;
};
