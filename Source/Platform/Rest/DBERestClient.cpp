/*
 * Talks HTTP to the export server for one school: it checks the login, lists the waiting exchange
 * files, and sends and fetches them sealed. SetIdentity comes first, since the login hash, the
 * access tokens and the transfer key are all derived from the stored identity at the moment of a
 * call. Request builds each request, and Wait turns Qt's asynchronous reply into a blocking call
 * with a local event loop; only the login runs on signals, with Login as its blocking form. A
 * failed call leaves its status, network error and retry delay in shared members, which
 * FailureText then words for the user. Those members describe the latest failure and are not reset
 * by a later success, so they are read right after the call that failed.
 */
#include "Platform/Rest/DBERestClient.h"

#include "Platform/Persistence/tiPerObjOIDUUID.h"
#include "Platform/Rest/DBEProtocol.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslSocket>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {
bool isLoopbackHost(const QString &host)
{
    const QHostAddress address(host);
    return host == u"localhost"_s || (!address.isNull() && address.isLoopback());
}

// The switch has no default, so a compiler that checks enum switches reports a newly added outcome
// that is not mapped here.
TDBERestAdminClient::TTransferResult transferResultOf(TTransferOpen opened)
{
    switch (opened) {
    case TTransferOpen::Opened:
        return TDBERestAdminClient::trOk;
    case TTransferOpen::WrongKey:
        return TDBERestAdminClient::trWrongPassword;
    case TTransferOpen::Damaged:
        return TDBERestAdminClient::trDamaged;
    case TTransferOpen::Altered:
        return TDBERestAdminClient::trAltered;
    case TTransferOpen::NotSure:
        return TDBERestAdminClient::trNotSure;
    case TTransferOpen::NewerFormat:
        return TDBERestAdminClient::trNewerFormat;
    }
    // Reached only by a value outside the enum; it is reported as damage and never as success.
    return TDBERestAdminClient::trDamaged;
}

/// When a call may be sent again: "in 30 Sekunden", "in 2 Minuten", "in einigen Sekunden".
QString waitText(int seconds)
{
    if (seconds <= 0)
        return u"in einigen Sekunden"_s;
    if (seconds == 1)
        return u"in einer Sekunde"_s;
    // Up to 119 seconds the exact number is shown, so the minutes below start at 2 and the plural
    // "Minuten" always fits.
    if (seconds < 120)
        return u"in %1 Sekunden"_s.arg(seconds);
    // Rounds up so that the user does not come back too early: 120 gives 179 / 60 = 2 minutes, 121
    // gives 180 / 60 = 3.
    return u"in %1 Minuten"_s.arg((seconds + 59) / 60);
}

/// Why a call got no answer, as far as the network said.
QString noAnswerText(int error)
{
    switch (static_cast<QNetworkReply::NetworkError>(error)) {
    case QNetworkReply::ConnectionRefusedError:
        return u"Der DBE-Server hat die Verbindung abgewiesen."_s;
    case QNetworkReply::HostNotFoundError:
        return u"Der Name des DBE-Servers wurde nicht gefunden."_s;
    // Qt reports a request that its transfer timeout aborted as OperationCanceledError, so both
    // codes mean that the answer did not come in time.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return u"Der DBE-Server hat nicht rechtzeitig geantwortet."_s;
    case QNetworkReply::RemoteHostClosedError:
        return u"Der DBE-Server hat die Verbindung beendet, bevor seine Antwort kam."_s;
    case QNetworkReply::SslHandshakeFailedError:
        return u"Die sichere Verbindung zum DBE-Server kam nicht zustande: Sein Zertifikat wurde nicht "
               "bestätigt."_s;
    default:
        return u"Die Verbindung zum DBE-Server ist unterbrochen worden."_s;
    }
}
} // namespace

QString TDBExportFile::GetFilialOID() const
{
    return Int64ToHexOID(FilialID);
}

// The server sends UTC; the conversion shows the user's local time, so 13:30 UTC reads 14:30 at
// UTC+1. The quoted part of the format is literal text.
QString TDBExportFile::GetModifiedAtText() const
{
    return ModifiedAt.toLocalTime().toString(u"dd.MM.yyyy' - 'hh:mm"_s);
}

// Puts the server's errorCode and errorText under header. A body that is no JSON object, such as a
// proxy's HTML page, gives header alone; a missing field shows as 0 or as empty text.
QString FormatServerError(const QString &header, const QString &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return header;
    const QJsonObject o = doc.object();
    QString text = header;
    if (!text.isEmpty())
        text += u"\r\n"_s;
    // The server's text is filled in last, so a "%1" inside it is not taken for a placeholder.
    return text
        + u"Fehlernummer: %1\r\nFehlermeldung: %2"_s.arg(o.value(u"errorCode"_s).toInt())
              .arg(o.value(u"errorText"_s).toString());
}

// TLS depends on the host alone, not on the port. FNetwork is a child of this object and is
// deleted with it.
TDBERestAdminClient::TDBERestAdminClient(const QString &host, int port, QObject *owner)
    : QObject(owner)
    , FHost(host)
    , FPort(port)
    , FUseTls(!isLoopbackHost(host))
    , FTls(QSslConfiguration::defaultConfiguration())
    , FNetwork(new QNetworkAccessManager(this))
{
    // Verification is Qt's default; stated here because the trust below relies on it.
    FTls.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

// Adds the certificates of a PEM file to the system's authorities. When none can be read, the
// configuration stays as it was and false is returned. A second call replaces the certificates of
// the first, and only requests built afterwards use the new list.
bool TDBERestAdminClient::SetTrustedCertificateFile(const QString &fileName)
{
    const QList<QSslCertificate> trusted = QSslCertificate::fromPath(fileName, QSsl::Pem);
    if (trusted.isEmpty())
        return false;
    // Setting the list ends Qt's loading of the system's authorities on demand: add them.
    FTls.setCaCertificates(QSslConfiguration::systemCaCertificates() + trusted);
    return true;
}

TDBERestAdminClient::~TDBERestAdminClient()
{
    SecureClear(FMasterPassword);
}

// Nothing derived from the identity is cached, so the next request already uses the new values.
// The old secret is overwritten before the new one takes its place.
void TDBERestAdminClient::SetIdentity(
    const QString &mainOID, const QString &masterPassword, const QString &homeOID)
{
    FMainOID = mainOID;
    SecureClear(FMasterPassword);
    FMasterPassword = masterPassword;
    FHomeOID = homeOID;
}

// Runs the full 20000-turn derivation on each call, and Request calls it for every request.
// Without a master password the result is empty rather than a hash of nothing.
QString TDBERestAdminClient::GetLoginPassword() const
{
    return FMasterPassword.isEmpty() ? QString() : ComputeServerPasswordHash(FMainOID, FMasterPassword);
}

QString TDBERestAdminClient::GetExportPassword() const
{
    return FMasterPassword.isEmpty() ? QString() : ComputeExportPassword(FMainOID, FMasterPassword);
}

// Builds a request with address, credentials, timeout and TLS settings, so each call of this
// client is sent under the same rules. path is given without a leading slash: "auth" becomes
// "/Admin/auth".
QNetworkRequest TDBERestAdminClient::Request(
    const QString &path, const QList<QPair<QString, QString>> &query) const
{
    QUrl url;
    url.setScheme(FUseTls ? u"https"_s : u"http"_s);
    url.setHost(FHost);
    url.setPort(FPort);
    url.setPath(QString::fromLatin1(DBEProtocol::Root) + u'/' + path);
    if (!query.isEmpty()) {
        // Values are percent-encoded before they are added, because QUrlQuery leaves a literal "+"
        // as it is and a receiver may read that as a space. The "~" of an access token and the
        // base64url alphabet pass unchanged.
        QUrlQuery q;
        for (const auto &[name, value] : query)
            q.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(q);
    }
    QNetworkRequest request(url);
    QString password = GetLoginPassword();
    QByteArray credentials = (FMainOID + u':' + password).toUtf8();
    request.setRawHeader("Authorization", "Basic " + credentials.toBase64());
    // The plain hash and the joined credentials are wiped once the header has its encoded form, so
    // these two temporaries do not linger in freed memory.
    SecureClear(password);
    SecureClear(credentials);
    // Milliseconds without any transferred bytes, not a limit on the whole call: a large file may
    // take longer than a minute as long as data keeps flowing.
    request.setTransferTimeout(60000);
    if (FUseTls)
        request.setSslConfiguration(FTls);
    return request;
}

// Blocks until reply has finished, hands out its body and returns the HTTP status, or 0 when no
// HTTP answer came. It takes over the reply and schedules its deletion, so callers must not use
// the reply afterwards.
int TDBERestAdminClient::Wait(QNetworkReply *reply, QByteArray &body)
{
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished emits no further signal, and the loop would then never
    // end. User input is held back meanwhile, but timers and network events still run, so other
    // code of the program can be entered during the wait.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200)
        KeepFailure(reply, status, body);
    reply->deleteLater();
    return status;
}

// Records why a call failed, for FailureText and UploadMayHaveArrived. The body is passed in
// because readAll has already emptied the reply.
void TDBERestAdminClient::KeepFailure(QNetworkReply *reply, int status, const QByteArray &body)
{
    FLastError = status == 0 ? reply->errorString() : QString::fromUtf8(body);
    FLastStatus = status;
    FLastNetworkError = status == 0 ? int(reply->error()) : 0;
    bool ok = false;
    // Only a positive number of seconds counts. A missing header or one in date form gives 0,
    // which waitText words as "in einigen Sekunden".
    const int seconds = reply->rawHeader("Retry-After").trimmed().toInt(&ok);
    FLastRetryAfter = ok && seconds > 0 ? seconds : 0;
}

// Tells whether the server may hold the data although no answer came. The three listed errors
// occur before any of the body is sent; after others, such as a timeout, the file may have been
// stored already. An HTTP status means the server did answer, so nothing is uncertain.
bool TDBERestAdminClient::UploadMayHaveArrived() const
{
    if (FLastStatus != 0)
        return false;
    switch (static_cast<QNetworkReply::NetworkError>(FLastNetworkError)) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
        return false;
    default:
        return true;
    }
}

// Words the last recorded failure in German with advice on what to do. An upload also learns that
// nothing was stored: status 429 with a delay of 30 ends in "Bitte senden Sie die Daten in 30
// Sekunden erneut." and "Fehlernummer: 429". Without an HTTP status the text comes from the
// network error and carries no number.
QString TDBERestAdminClient::FailureText(TCall call) const
{
    const bool upload = call == TCall::Upload;
    const QString again = upload ? u"Bitte senden Sie die Daten %1 erneut."_s.arg(waitText(FLastRetryAfter))
                                 : u"Bitte versuchen Sie es %1 erneut."_s.arg(waitText(FLastRetryAfter));
    const QString notStored = upload ? u" Die Daten wurden nicht gespeichert."_s : QString();
    const QString operatorHelps = u"Bitte wenden Sie sich an den Betreiber des DBE-Servers."_s;
    QString text;
    switch (FLastStatus) {
    case 0:
        if (upload && UploadMayHaveArrived())
            return noAnswerText(FLastNetworkError)
                + u" Ob die Daten auf dem DBE-Server angekommen sind, ist nicht sicher.\r\nBitte prüfen Sie "
                  "die Verbindung zum Internet und senden Sie die Daten erneut: Sie ersetzen dort die zuvor "
                  "gesendeten."_s;
        return noAnswerText(FLastNetworkError)
            + u"\r\nBitte prüfen Sie die Verbindung zum Internet und versuchen Sie es erneut."_s;
    case 401:
        text = u"Der DBE-Server hat die Zugangsdaten dieser Fahrschule abgelehnt: Sie ist dort nicht (mehr) "
               "angemeldet, oder mit dem Anmelde-Hash eines anderen Master-Passworts.%1\r\n%2 Er trägt die "
               "Fahrschule mit dem Anmelde-Hash der Zentrale (\"lenzora-setup --dbe-anmeldung\") neu ein."_s
                   .arg(notStored, operatorHelps);
        break;
    case 404:
        // For a download, 404 means that the sender's file is gone; for other calls it points to a
        // wrong server setting. The arg call belongs to the second text only.
        text = call == TCall::Download
            ? u"Der DBE-Server hält keine Daten dieser Filiale mehr bereit.\r\nBitte laden Sie die Liste der "
              "Dateien neu: Schalten Sie \"Daten vom DBE-Server laden\" aus und wieder ein."_s
            : u"Der DBE-Server kennt diese Anfrage nicht.%1\r\nBitte prüfen Sie die Einstellung "
              u"\"DBEServer\" "
              "im Abschnitt \"DBExport\" der Einstellungen. %2"_s.arg(notStored, operatorHelps);
        break;
    case 413:
        text = u"Die Daten sind größer, als der DBE-Server annimmt.%1\r\nBitte exportieren Sie weniger "
               u"Tabellen "
               "auf einmal, oder lassen Sie den Betreiber des DBE-Servers die Grenze erhöhen."_s.arg(
                   notStored);
        break;
    case 429:
        text = u"Der DBE-Server nimmt von diesem Anschluss zurzeit keine Anmeldung an, weil zu viele "
               "Anmeldungen fehlgeschlagen sind.%1\r\n%2"_s.arg(notStored, again);
        break;
    case 503:
        text = u"Der DBE-Server ist zurzeit ausgelastet und hat die Anfrage abgelehnt.%1\r\n%2"_s.arg(
            notStored, again);
        break;
    case 507:
        text = u"Auf dem DBE-Server ist für diese Fahrschule kein Platz mehr für weitere Dateien.%1\r\n%2"_s
                   .arg(notStored, operatorHelps);
        break;
    case 500:
        text
            = u"Der DBE-Server konnte die Anfrage nicht ausführen.%1\r\nBitte versuchen Sie es später "
              "erneut; bleibt der Fehler, wenden Sie sich an den Betreiber des DBE-Servers."_s.arg(notStored);
        break;
    default:
        text = u"Der DBE-Server hat die Anfrage abgelehnt.%1\r\n%2"_s.arg(notStored, operatorHelps);
        break;
    }
    return text + u"\r\nFehlernummer: %1"_s.arg(FLastStatus);
}

// OnProgress is tested here once but called for each later signal, so it has to stay set until the
// reply has finished.
void TDBERestAdminClient::AttachProgress(QNetworkReply *reply, bool upload)
{
    if (!OnProgress)
        return;
    // Qt reports an unknown total as -1; the callback gets 0 instead.
    const auto report = [this](qint64 current, qint64 total) { OnProgress(current, total < 0 ? 0 : total); };
    if (upload)
        connect(reply, &QNetworkReply::uploadProgress, this, report);
    else
        connect(reply, &QNetworkReply::downloadProgress, this, report);
}

// Logs in without blocking, in two steps: "timestamp" shows whether the server is reachable, and
// only a 200 there leads to "auth", which checks the credentials. Each path ends in one
// LoginFinished: lrNoConnection without an HTTP answer, lrRefused for any status but 200, lrOk
// otherwise.
void TDBERestAdminClient::StartLogin()
{
    FLoggedIn = false;
    QNetworkReply *clock = FNetwork->get(Request(u"timestamp"_s));
    // With this object as context, the handler is dropped if the client is destroyed while the
    // reply is under way.
    connect(clock, &QNetworkReply::finished, this, [this, clock] {
        clock->deleteLater();
        // a server that answers with a refusal (503 while it is full) was reached
        if (const int status = clock->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            status != 200) {
            KeepFailure(clock, status, clock->readAll());
            Q_EMIT LoginFinished(status == 0 ? lrNoConnection : lrRefused);
            return;
        }
        QNetworkReply *auth = FNetwork->get(Request(u"auth"_s));
        connect(auth, &QNetworkReply::finished, this, [this, auth] {
            auth->deleteLater();
            const int status = auth->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status == 200) {
                FLoggedIn = true;
                Q_EMIT LoginFinished(lrOk);
                return;
            }
            KeepFailure(auth, status, auth->readAll());
            Q_EMIT LoginFinished(status == 0 ? lrNoConnection : lrRefused);
        });
    });
}

// The blocking form of StartLogin, returning the code that LoginFinished carried.
int TDBERestAdminClient::Login()
{
    int code = 0;
    QEventLoop loop;
    const auto connection = connect(this, &TDBERestAdminClient::LoginFinished, &loop, [&](int c) {
        code = c;
        loop.quit();
    });
    StartLogin();
    // If the signal had already come, quit would have had no effect on a loop not yet running, and
    // exec would wait for a second signal.
    if (code == 0)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(connection);
    return code;
}

// Fetches the list of files waiting for the own branch. files is emptied first, so a failed call
// leaves no entries of an earlier one.
bool TDBERestAdminClient::GetAllFiles(QList<TDBExportFile> &files)
{
    files.clear();
    QByteArray body;
    if (Wait(FNetwork->get(Request(u"DBExport/GetAllFiles"_s,
                 { { u"pmcMainOID"_s, FMainOID }, { u"pmcHomeOID"_s, FHomeOID } })),
            body)
        != 200)
        return false;
    for (const QJsonValue &v : QJsonDocument::fromJson(body).array()) {
        const QJsonObject o = v.toObject();
        TDBExportFile f;
        // The branch number travels as decimal text, which keeps all 64 bits exact; text that is
        // no number gives 0.
        f.FilialID = o.value(u"FilialID"_s).toString().toLongLong();
        f.ExportNote = o.value(u"ExportNote"_s).toString();
        f.ModifiedAt = QDateTime::fromString(o.value(u"ModifiedAt"_s).toString(), Qt::ISODate);
        files.append(f);
    }
    return true;
}

// Seals exchangeFile and stores it for all receivers in one request. Missing data, a missing
// master password and failed sealing are reported before anything is sent. An empty typedPassword
// selects the default salt, and the receiver needs the same typed password to open the file.
TDBERestAdminClient::TTransferResult TDBERestAdminClient::Upload(
    const QByteArray &exchangeFile, const QString &typedPassword, const QStringList &receivers)
{
    if (exchangeFile.isEmpty())
        return trNoData;
    QString password = GetExportPassword();
    if (password.isEmpty())
        return trNoAutoPassword;
    QByteArray key = DeriveTransferKey(password, typedPassword);
    SecureClear(password);
    const QByteArray sealed = SealTransferData(exchangeFile, key);
    SecureClear(key);
    if (sealed.isEmpty())
        return trEncryptionFailed;
    // The token names the main OID and the sending branch, whereas Download names the own branch
    // and then the sender. The receivers are joined with "," and encoded as one value.
    QNetworkRequest request = Request(u"DBExportUpload"_s,
        { { u"accessToken"_s, BuildAccessToken(FMainOID, FHomeOID) },
            { u"receiverList"_s, QString::fromLatin1(ToBase64Url(receivers.join(u',').toUtf8())) },
            { u"expirationDate"_s, u"0"_s } });
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/octet-stream"_s);
    QNetworkReply *reply = FNetwork->put(request, sealed);
    AttachProgress(reply, true);
    QByteArray body;
    return Wait(reply, body) == 200 ? trOk : trTransferFailed;
}

// Fetches and opens the file that senderOID left for the own branch. The returned bytes are empty
// unless the file was opened, so callers go by result, which tells a failed transfer from a wrong
// password or a damaged file.
QByteArray TDBERestAdminClient::Download(
    const QString &senderOID, const QString &typedPassword, TTransferResult &result)
{
    // Set first so that the early returns below report a failed transfer; a malformed sender OID
    // ends here without a request.
    result = trTransferFailed;
    if (!IsHexOID(senderOID))
        return {};
    QNetworkReply *reply = FNetwork->get(
        Request(u"DBExportDownload"_s, { { u"accessToken"_s, BuildAccessToken(FHomeOID, senderOID) } }));
    AttachProgress(reply, false);
    QByteArray sealed;
    if (Wait(reply, sealed) != 200)
        return {};
    QString password = GetExportPassword();
    if (password.isEmpty()) {
        result = trNoAutoPassword;
        return {};
    }
    // Repeats the derivation of Upload from the same main OID and server secret, so a differing
    // typed password gives another key and the file does not open.
    QByteArray key = DeriveTransferKey(password, typedPassword);
    SecureClear(password);
    QByteArray plain;
    const TTransferOpen opened = OpenTransferData(sealed, key, plain);
    SecureClear(key);
    result = transferResultOf(opened);
    return plain;
}
