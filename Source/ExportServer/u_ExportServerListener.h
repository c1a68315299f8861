#pragma once
// The export server's own accept loop in front of Qt's HTTP server, which in Qt 6.4 times
// out no connection, bounds none, and reads a whole request body before a handler sees its
// head.
//
// Each connection has a deadline for its TLS handshake and request head, then an idle
// timeout. Connections are bounded per peer address and overall: a new connection that
// meets a full bound pushes out the oldest one that is not being served, else it is closed.
// The request head is read here; a body is taken only with valid credentials and a declared
// length within the limit, otherwise the answer goes out before a byte of the body is kept.
// An admitted connection is handed to the HTTP server for exactly that request and closed
// after the answer.
#include <QList>
#include <QSslConfiguration>
#include <QTcpServer>

class TExportServerStore;

struct TExportServerLimits
{
    qint64 MaxUpload = qint64(64) * 1024 * 1024; ///< bytes of a request body
    int MaxConnections = 256;
    int MaxConnectionsPerAddress = 32;
    int MaxHeadSize = 16 * 1024; ///< bytes of a request head
    int HeadTimeout = 10000; ///< ms from the connection to its whole request head, TLS included
    int IdleTimeout = 30000; ///< ms without a byte either way while a request is served
    int RefusalTimeout = 2000; ///< ms a refused body is read and dropped, so the client sees the answer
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

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    class TConnection;
    bool makeRoom(const QHostAddress &address);
    void readyRead(TConnection &connection);
    void readHead(TConnection &connection);
    void refuse(TConnection &connection, int status, const QString &text);
    void serve(TConnection &connection, qint64 length);
    void closed(TConnection &connection);
    void forget(const TConnection *connection);

    const TExportServerStore &FStore;
    TExportServerLimits FLimits;
    QSslConfiguration FSsl;
    bool FUseTls = false;
    QList<TConnection *> FConnections; // oldest first
};
