#pragma once
// The client of the export server ("DBE-Server"): login, the list of waiting files, upload
// and download of sealed exchange files. Protocol and keys: DBEProtocol.h. HTTPS by default,
// except towards a loopback address (a server started for tests). The server's certificate
// must verify against the system's certificate authorities or a configured trusted file.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

/// One file waiting on the server.
struct TDBExportFile
{
    qint64 FilialID = 0; // the sending branch's OID as a number
    QString ExportNote;
    QDateTime ModifiedAt; // UTC
    /// 16 upper-case hexadecimal digits, least significant byte first.
    QString GetFilialOID() const;
    /// Local time as "dd.MM.yyyy - hh:mm".
    QString GetModifiedAtText() const;
};

/// Header, and when body is a JSON object, "Fehlernummer: %d" and "Fehlermeldung: %s" on
/// lines of their own.
QString FormatServerError(const QString &header, const QString &body);

class TDBERestAdminClient : public QObject
{
    Q_OBJECT
public:
    enum TLoginResult { lrOk = 200, lrNoConnection = 400, lrRefused = 401 };
    /// trWrongPassword to trNewerFormat: what opening a download saw (TTransferOpen).
    enum TTransferResult {
        trOk,
        trNoData,
        trNoAutoPassword,
        trEncryptionFailed,
        trTransferFailed,
        trWrongPassword,
        trDamaged,
        trAltered,
        trNotSure,
        trNewerFormat
    };

    TDBERestAdminClient(const QString &host, int port, QObject *owner = nullptr);
    ~TDBERestAdminClient() override;

    /// The installation identity the credentials and keys derive from.
    void SetIdentity(const QString &mainOID, const QString &masterPassword, const QString &homeOID);
    /// HTTPS, or plain HTTP; the default is HTTPS unless the host is a loopback address.
    void SetUseTls(bool value) { FUseTls = value; }
    bool UseTls() const { return FUseTls; }
    /// Trusts the certificates of a PEM file besides the system's authorities, for a server
    /// with its own (for example self-signed) certificate. False, trusting nothing more, when
    /// the file cannot be read or holds no certificate.
    bool SetTrustedCertificateFile(const QString &fileName);

    /// ComputeServerPasswordHash of the identity; empty without master password.
    QString GetLoginPassword() const;
    /// ComputeExportPassword of the identity; empty without master password.
    QString GetExportPassword() const;

    /// Starts the login without blocking; LoginFinished(code) follows.
    void StartLogin();
    /// The login, waiting for its result.
    int Login();
    bool LoggedIn() const { return FLoggedIn; }
    /// The body of the last failed call, or the network error when no answer came.
    QString LastError() const { return FLastError; }
    /// The HTTP status of the last failed call; 0 when no answer came.
    int LastStatus() const { return FLastStatus; }
    /// The seconds the server asked the last failed call to wait (Retry-After); 0 without.
    int LastRetryAfter() const { return FLastRetryAfter; }

    /// The calls whose failures FailureText tells.
    enum class TCall { Login, List, Upload, Download };
    /// What the last failed call means, in German, with what to do: the server's refusal by its
    /// status (and how long it asked to wait), or why no answer came; "Fehlernummer: N" on a
    /// line of its own where the server answered.
    QString FailureText(TCall call) const;
    /// Whether the last upload that failed may have arrived all the same: it got no answer after
    /// its connection was made.
    bool UploadMayHaveArrived() const;

    bool GetAllFiles(QList<TDBExportFile> &files);
    /// Seals the exchange file with the typed password and sends it to the receivers.
    TTransferResult Upload(
        const QByteArray &exchangeFile, const QString &typedPassword, const QStringList &receivers);
    /// The opened exchange file that the branch sender left for this one; empty unless trOk.
    QByteArray Download(const QString &senderOID, const QString &typedPassword, TTransferResult &result);

    /// Transfer progress in bytes; total 0 while unknown.
    std::function<void(qint64 current, qint64 total)> OnProgress;

Q_SIGNALS:
    void LoginFinished(int code);

private:
    QNetworkRequest Request(const QString &path, const QList<QPair<QString, QString>> &query = {}) const;
    /// Waits for reply; the status (0 without answer) and the body.
    int Wait(QNetworkReply *reply, QByteArray &body);
    /// Keeps what a failed reply said: its status, body or error, and Retry-After.
    void KeepFailure(QNetworkReply *reply, int status, const QByteArray &body);
    void AttachProgress(QNetworkReply *reply, bool upload);

    QString FHost;
    int FPort;
    QString FMainOID;
    QString FMasterPassword;
    QString FHomeOID;
    bool FUseTls;
    QSslConfiguration FTls;
    bool FLoggedIn = false;
    QString FLastError;
    int FLastStatus = 0;
    int FLastRetryAfter = 0;
    int FLastNetworkError = 0; // QNetworkReply::NetworkError of the last call without answer
    QNetworkAccessManager *FNetwork;
};
