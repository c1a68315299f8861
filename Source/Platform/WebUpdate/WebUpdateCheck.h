#pragma once
// The update check: fetches the control file from the download server and compares the
// newest released version with the program's own. It only answers; it downloads nothing
// else, installs nothing and runs nothing.
//
// The control file "LzraCheckVersion.INF" is an ini file in UTF-8; lines that start with
// ";" are comments:
//
//     [Lenzora]
//     ; required: the newest released version, one to four whole numbers and dots
//     Version=1.2.0
//     ; optional: its release date and one line of news, shown as written
//     Datum=14.12.2026
//     Hinweis=Neue Formulare für 2027
//
// Other sections and keys are ignored, so that later versions of the file can add some.
// The file lies at <server>/download/webupdate/LzraCheckVersion.INF, on the beta channel
// at <server>/download/webupdate/beta-channel/LzraCheckVersion.INF.
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace WebUpdate {

inline constexpr auto ControlFileName = "LzraCheckVersion.INF";
/// A control file larger than this is refused as invalid.
inline constexpr qint64 MaxControlFileSize = qint64(64) * 1024;

struct TControlFile
{
    QString Version;
    QString Datum;
    QString Hinweis;
};

/// Reads a control file; false with a German reason when data is none.
bool ParseControlFile(const QByteArray &data, TControlFile &file, QString &error);
/// The numbers of a version ("1.2.0"); empty when text is no version.
QList<int> VersionNumbers(const QString &text);
/// -1, 0 or 1 as a is older than, equal to or newer than b; missing numbers count as 0
/// ("1.2" equals "1.2.0"). Both must be versions (VersionNumbers not empty).
int CompareVersions(const QString &a, const QString &b);
/// The address of the control file on server ("https://host[:port]"); empty for an empty
/// or invalid server.
QUrl ControlFileUrl(const QString &server, bool betaChannel);
/// The command line holds "-BetaChannel" or "/BetaChannel" (any case; "=…" ignored).
bool HasBetaChannelSwitch(const QStringList &arguments);

enum class TCheckStatus {
    NewVersion,
    UpToDate,
    NoServer,
    /// The server's name is unknown (no name server answers, or the name is wrong).
    ServerNotFound,
    /// Refused, timed out or broken off.
    NoConnection,
    /// The TLS handshake failed because the server's certificate is not trusted.
    CertificateNotTrusted,
    /// The server wants the credentials, which are not sent over plain HTTP to another host.
    HttpsRequired,
    /// The server answered with an HTTP error (HttpStatus).
    ServerError,
    InvalidFile
};

struct TCheckResult
{
    TCheckStatus Status = TCheckStatus::NoConnection;
    /// The control file's values when it was read.
    TControlFile File;
    /// Why the check could not decide (German); empty otherwise.
    QString Error;
    /// The HTTP status of a ServerError.
    int HttpStatus = 0;
};

/// One check at a time. Start answers through done on the thread that owns the object
/// (the main thread); Run waits for the answer.
class TVersionCheck : public QObject
{
    Q_OBJECT
public:
    explicit TVersionCheck(QObject *parent = nullptr);
    ~TVersionCheck() override;

    /// Fetches url and compares its version with installedVersion; done runs once, later,
    /// also for an empty url (NoServer). A running check is aborted without an answer.
    void Start(
        const QUrl &url, const QString &installedVersion, std::function<void(const TCheckResult &)> done);
    /// Start, waiting in a local loop that takes no user input.
    TCheckResult Run(const QUrl &url, const QString &installedVersion);
    /// Stops a running check; its done is not called.
    void Abort();
    bool IsRunning() const { return !FReply.isNull(); }

    /// Milliseconds without progress after which the server counts as unreachable.
    int TimeoutMs = 15000;
    /// The download server's credentials, sent with every request as HTTP basic
    /// authentication; never over plain HTTP to another machine (a server that then asks
    /// for them answers HttpsRequired).
    QString UserName;
    QString Password;
    /// Trusts, besides the system's authorities, the certificates of a PEM file (a server
    /// with a certificate of its own). False, with nothing changed, when the file holds none.
    bool SetTrustedCertificateFile(const QString &fileName);

private:
    void finished();
    QNetworkAccessManager *FNetwork;
    QPointer<QNetworkReply> FReply;
    QString FInstalledVersion;
    bool FTooLarge = false;
    bool FCredentialsSent = false;
    QList<QSslCertificate> FTrusted;
    QList<QSslError> FSslErrors;
    std::function<void(const TCheckResult &)> FDone;
};

/// Compares a fetched control file with installedVersion.
TCheckResult Evaluate(const QByteArray &data, const QString &installedVersion);

} // namespace WebUpdate
