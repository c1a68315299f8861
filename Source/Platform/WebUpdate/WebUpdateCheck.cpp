/*
 * Fetches an ini file from a server and tells whether the version it names is newer than the
 * installed one. TVersionCheck::Start sends the request and returns; finished sorts the reply,
 * hands a good one to Evaluate, which parses and compares, and passes the result to the callback.
 * Run wraps the same path in a local event loop for callers that have to wait. FReply and FDone
 * hold the one check under way, and a new Start drops the former. Credentials and trusted
 * certificates go into the request as it is built, so they must be set before Start.
 */
#include "Platform/WebUpdate/WebUpdateCheck.h"

#include "Platform/Rtl/IniFile.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTemporaryFile>
#include <QTimer>
#include <utility>

using namespace Qt::StringLiterals;

namespace WebUpdate {

namespace {
const QString ControlSection = u"Lenzora"_s;

/// Why a certificate is not trusted, in the user's words.
QString CertificateReason(const QList<QSslError> &errors)
{
    // The first error with a text of its own decides and others are passed over. An empty list
    // ends at the general sentence below.
    for (const QSslError &e : errors) {
        switch (e.error()) {
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
            return u"Das Zertifikat des Servers ist selbst ausgestellt und keiner bekannten "
                   u"Zertifizierungsstelle zugeordnet."_s;
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
            return u"Der Aussteller des Zertifikats des Servers ist nicht bekannt."_s;
        case QSslError::CertificateExpired:
            return u"Das Zertifikat des Servers ist abgelaufen."_s;
        case QSslError::CertificateNotYetValid:
            return u"Das Zertifikat des Servers ist noch nicht gültig."_s;
        case QSslError::HostNameMismatch:
            return u"Das Zertifikat des Servers gilt nicht für diesen Servernamen."_s;
        case QSslError::CertificateRevoked:
            return u"Das Zertifikat des Servers wurde zurückgezogen."_s;
        default:
            break;
        }
    }
    return u"Das Zertifikat des Servers wird nicht als vertrauenswürdig anerkannt."_s;
}

/// The outcome of a reply that ended with a network error before any HTTP answer.
void ClassifyNetworkError(const QNetworkReply &reply, const QList<QSslError> &sslErrors, TCheckResult &result)
{
    // An unknown host and a failed handshake return at once; the other cases only set a text,
    // which the certificate check after the switch may still replace.
    switch (reply.error()) {
    case QNetworkReply::HostNotFoundError:
        result.Status = TCheckStatus::ServerNotFound;
        result.Error = u"Der Servername ist unbekannt."_s;
        return;
    case QNetworkReply::SslHandshakeFailedError:
        result.Status = TCheckStatus::CertificateNotTrusted;
        result.Error = CertificateReason(sslErrors);
        return;
    case QNetworkReply::ConnectionRefusedError:
        result.Error = u"Der Server nimmt keine Verbindung an."_s;
        break;
    // A transfer timeout aborts the reply, which Qt can report as a canceled operation. Abort
    // disconnects the reply first and finished sorts out an oversized one earlier, so neither of
    // them is mistaken for a silent server here.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        result.Error = u"Der Server antwortet nicht."_s;
        break;
    case QNetworkReply::RemoteHostClosedError:
        result.Error = u"Der Server hat die Verbindung beendet."_s;
        break;
    default:
        result.Error = reply.errorString();
        break;
    }
    // A handshake that failed over a certificate can also end as a closed connection.
    if (!sslErrors.isEmpty()) {
        result.Status = TCheckStatus::CertificateNotTrusted;
        result.Error = CertificateReason(sslErrors);
        return;
    }
    result.Status = TCheckStatus::NoConnection;
}
} // namespace

bool ParseControlFile(const QByteArray &data, TControlFile &file, QString &error)
{
    // Cleared here and again when the version is refused, so a failed parse leaves no old or
    // half-read values behind.
    file = {};
    if (data.size() > MaxControlFileSize) {
        error = u"Die Datei ist zu groß."_s;
        return false;
    }
    if (data.contains('\0')) {
        error = u"Die Datei ist keine Textdatei."_s;
        return false;
    }
    // The ini reader works on files.
    QTemporaryFile temp;
    // The reader opens the file by its name, so bytes still waiting in the write buffer would be
    // missing without the flush.
    if (!temp.open() || temp.write(data) != data.size() || !temp.flush()) {
        error = u"Die Datei kann nicht zwischengespeichert werden."_s;
        return false;
    }
    // Closing leaves the file on disk; temp removes it when it goes out of scope, so it has to
    // live while ini reads.
    temp.close();
    const TIniFile ini(temp.fileName());
    if (!ini.SectionExists(ControlSection)) {
        error = u"Der Abschnitt \"[%1]\" fehlt."_s.arg(ControlSection);
        return false;
    }
    file.Version = ini.ReadString(ControlSection, u"Version"_s, {}).trimmed();
    file.Datum = ini.ReadString(ControlSection, u"Datum"_s, {}).trimmed();
    file.Hinweis = ini.ReadString(ControlSection, u"Hinweis"_s, {}).trimmed();
    // Only the version is required; a missing Datum or Hinweis just stays empty.
    if (VersionNumbers(file.Version).isEmpty()) {
        error = file.Version.isEmpty()
            ? u"Die Angabe \"Version\" fehlt."_s
            : u"Die Angabe \"Version=%1\" ist keine gültige Versionsnummer."_s.arg(file.Version);
        file = {};
        return false;
    }
    return true;
}

QList<int> VersionNumbers(const QString &text)
{
    // One to four groups of at most six digits: "3.10.2" gives 3, 10 and 2, while "3.x" or an
    // empty text gives an empty list. A group reaches 999999 at most, so toInt cannot overflow.
    static const QRegularExpression pattern(u"^\\d{1,6}(\\.\\d{1,6}){0,3}$"_s);
    if (!pattern.match(text).hasMatch())
        return {};
    QList<int> numbers;
    for (const QString &part : text.split(u'.'))
        numbers << part.toInt();
    return numbers;
}

int CompareVersions(const QString &a, const QString &b)
{
    const QList<int> x = VersionNumbers(a);
    const QList<int> y = VersionNumbers(b);
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        // value yields 0 past the end of a list, so "1.2" equals "1.2.0". Groups compare as
        // numbers, which puts "1.10" above "1.9". A text that is no version has an empty list and
        // counts as 0.
        const int l = x.value(i);
        const int r = y.value(i);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

QUrl ControlFileUrl(const QString &server, bool betaChannel)
{
    // QUrl finds no host in a bare server name without a scheme, so such a setting gives an empty
    // url, which Start answers with NoServer.
    QUrl url(server.trimmed(), QUrl::StrictMode);
    if (server.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty()
        || (url.scheme() != u"https"_s && url.scheme() != u"http"_s))
        return {};
    // Scheme, host and port stay as given; a path, query or fragment in the setting is replaced or
    // dropped.
    url.setPath(u"/download/webupdate/"_s + (betaChannel ? u"beta-channel/"_s : QString())
        + QString::fromLatin1(ControlFileName));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

bool HasBetaChannelSwitch(const QStringList &arguments)
{
    // Argument 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg.size() < 2 || (arg.front() != u'-' && arg.front() != u'/'))
            continue;
        // What follows an equals sign is not looked at: "-BetaChannel" and "/betachannel=x" both
        // match. "--BetaChannel" does not, since only one leading character is cut off.
        if (arg.mid(1).section(u'=', 0, 0).compare(u"BetaChannel"_s, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TCheckResult Evaluate(const QByteArray &data, const QString &installedVersion)
{
    TCheckResult result;
    if (!ParseControlFile(data, result.File, result.Error)) {
        result.Status = TCheckStatus::InvalidFile;
        return result;
    }
    // An older version on the server counts as up to date too, so a newer installation is not
    // offered a step back.
    result.Status = CompareVersions(result.File.Version, installedVersion) > 0 ? TCheckStatus::NewVersion
                                                                               : TCheckStatus::UpToDate;
    return result;
}

TVersionCheck::TVersionCheck(QObject *parent)
    : QObject(parent)
    , FNetwork(new QNetworkAccessManager(this))
{
}

TVersionCheck::~TVersionCheck()
{
    // A check still under way ends without its callback being called.
    Abort();
}

bool TVersionCheck::SetTrustedCertificateFile(const QString &fileName)
{
    const QList<QSslCertificate> trusted = QSslCertificate::fromPath(fileName, QSsl::Pem);
    // A file that yields no certificate keeps the former list; a good one replaces that list
    // rather than adding to it.
    if (trusted.isEmpty())
        return false;
    FTrusted = trusted;
    return true;
}

void TVersionCheck::Abort()
{
    FDone = nullptr;
    // abort emits finished, hence the disconnect before it. deleteLater is used because this may
    // run from within one of the reply's own signals.
    if (QNetworkReply *reply = FReply) {
        FReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void TVersionCheck::Start(
    const QUrl &url, const QString &installedVersion, std::function<void(const TCheckResult &)> done)
{
    Abort();
    FDone = std::move(done);
    FInstalledVersion = installedVersion;
    FTooLarge = false;
    FCredentialsSent = false;
    FSslErrors.clear();
    if (url.isEmpty()) {
        // Answered later, as every other outcome.
        QTimer::singleShot(0, this, [this] {
            TCheckResult result;
            result.Status = TCheckStatus::NoServer;
            if (auto done = std::exchange(FDone, nullptr))
                done(result);
        });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(TimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, u"Lenzora-Updatepruefung"_s);
    // Basic credentials are encoded, not encrypted, so they go out only over HTTPS or to this
    // machine. The name localhost needs its own test, because QHostAddress reads addresses and
    // resolves no names.
    const bool privateLine
        = url.scheme() == u"https"_s || QHostAddress(url.host()).isLoopback() || url.host() == u"localhost"_s;
    // the header would follow a redirect: only to the same server
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // Sent with the first request instead of waiting for a 401; user "a" with password "b" gives
    // "Basic YTpi".
    if (!UserName.isEmpty() && privateLine) {
        request.setRawHeader(
            "Authorization", "Basic " + (UserName.toUtf8() + ':' + Password.toUtf8()).toBase64());
        FCredentialsSent = true;
    }
    if (!FTrusted.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Setting the list ends Qt's loading of the system's authorities on demand: add them.
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + FTrusted);
        request.setSslConfiguration(tls);
    }
    FReply = FNetwork->get(request);
    // The errors are only noted: without a call of ignoreSslErrors the connection still fails, and
    // ClassifyNetworkError then names the reason.
    connect(FReply, &QNetworkReply::sslErrors, this,
        [this](const QList<QSslError> &errors) { FSslErrors = errors; });
    connect(FReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > MaxControlFileSize && FReply) {
            // Set before abort, which can run finished before it returns; the flag tells this case
            // from a timeout there.
            FTooLarge = true;
            FReply->abort(); // finished reports it as invalid
        }
    });
    connect(FReply, &QNetworkReply::finished, this, &TVersionCheck::finished);
}

void TVersionCheck::finished()
{
    QNetworkReply *reply = FReply;
    if (!reply)
        return;
    // Cleared before the callback runs, so that a Start made from there does not abort the reply
    // being handled.
    FReply = nullptr;
    reply->deleteLater();
    TCheckResult result;
    // Gives 0 when no HTTP answer came, so such a reply passes the status tests and reaches the
    // network error.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray data = reply->readAll();
    // The order decides the outcome. The size comes first, because the abort for an oversized file
    // sets an error as well. A 401 with credentials held back must precede the general test from
    // 400 on, and that one precedes the network error, which Qt also sets for HTTP errors.
    if (FTooLarge || data.size() > MaxControlFileSize) {
        result.Status = TCheckStatus::InvalidFile;
        result.Error = u"Die Datei ist zu groß."_s;
    } else if (status == 401 && !UserName.isEmpty() && !FCredentialsSent) {
        // Retrying cannot help: the server wants the credentials that plain HTTP does not carry.
        result.Status = TCheckStatus::HttpsRequired;
        result.HttpStatus = status;
        result.Error = u"Der Server verlangt die Anmeldedaten, die nur über HTTPS gesendet werden."_s;
    } else if (status >= 400) {
        result.Status = TCheckStatus::ServerError;
        result.HttpStatus = status;
        result.Error = u"Der Server meldet den Fehler %1."_s.arg(status);
    } else if (reply->error() != QNetworkReply::NoError) {
        ClassifyNetworkError(*reply, FSslErrors, result);
    } else {
        result = Evaluate(data, FInstalledVersion);
    }
    // Taken out before the call, so it runs at most once and may itself start the next check
    // without losing that check's callback.
    if (auto done = std::exchange(FDone, nullptr))
        done(result);
}

TCheckResult TVersionCheck::Run(const QUrl &url, const QString &installedVersion)
{
    TCheckResult result;
    QEventLoop loop;
    bool answered = false;
    Start(url, installedVersion, [&](const TCheckResult &r) {
        result = r;
        answered = true;
        loop.quit();
    });
    // quit has no effect before exec, so an answer given within Start would otherwise leave the
    // loop waiting. User input is held back meanwhile, while timers and network go on.
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

} // namespace WebUpdate
