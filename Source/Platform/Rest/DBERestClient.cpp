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
    return TDBERestAdminClient::trDamaged;
}
} // namespace

QString TDBExportFile::GetFilialOID() const
{
    return Int64ToHexOID(FilialID);
}

QString TDBExportFile::GetModifiedAtText() const
{
    return ModifiedAt.toLocalTime().toString(u"dd.MM.yyyy' - 'hh:mm"_s);
}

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
    return text
        + u"Fehlernummer: %1\r\nFehlermeldung: %2"_s.arg(o.value(u"errorCode"_s).toInt())
              .arg(o.value(u"errorText"_s).toString());
}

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

void TDBERestAdminClient::SetIdentity(
    const QString &mainOID, const QString &masterPassword, const QString &homeOID)
{
    FMainOID = mainOID;
    SecureClear(FMasterPassword);
    FMasterPassword = masterPassword;
    FHomeOID = homeOID;
}

QString TDBERestAdminClient::GetLoginPassword() const
{
    return FMasterPassword.isEmpty() ? QString() : ComputeServerPasswordHash(FMainOID, FMasterPassword);
}

QString TDBERestAdminClient::GetExportPassword() const
{
    return FMasterPassword.isEmpty() ? QString() : ComputeExportPassword(FMainOID, FMasterPassword);
}

QNetworkRequest TDBERestAdminClient::Request(
    const QString &path, const QList<QPair<QString, QString>> &query) const
{
    QUrl url;
    url.setScheme(FUseTls ? u"https"_s : u"http"_s);
    url.setHost(FHost);
    url.setPort(FPort);
    url.setPath(QString::fromLatin1(DBEProtocol::Root) + u'/' + path);
    if (!query.isEmpty()) {
        QUrlQuery q;
        for (const auto &[name, value] : query)
            q.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(q);
    }
    QNetworkRequest request(url);
    QString password = GetLoginPassword();
    QByteArray credentials = (FMainOID + u':' + password).toUtf8();
    request.setRawHeader("Authorization", "Basic " + credentials.toBase64());
    SecureClear(password);
    SecureClear(credentials);
    request.setTransferTimeout(60000);
    if (FUseTls)
        request.setSslConfiguration(FTls);
    return request;
}

int TDBERestAdminClient::Wait(QNetworkReply *reply, QByteArray &body)
{
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        FLastError = status == 0 ? reply->errorString() : QString::fromUtf8(body);
        FLastStatus = status;
    }
    reply->deleteLater();
    return status;
}

void TDBERestAdminClient::AttachProgress(QNetworkReply *reply, bool upload)
{
    if (!OnProgress)
        return;
    const auto report = [this](qint64 current, qint64 total) { OnProgress(current, total < 0 ? 0 : total); };
    if (upload)
        connect(reply, &QNetworkReply::uploadProgress, this, report);
    else
        connect(reply, &QNetworkReply::downloadProgress, this, report);
}

void TDBERestAdminClient::StartLogin()
{
    FLoggedIn = false;
    QNetworkReply *clock = FNetwork->get(Request(u"timestamp"_s));
    connect(clock, &QNetworkReply::finished, this, [this, clock] {
        clock->deleteLater();
        if (clock->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
            FLastError = clock->errorString();
            FLastStatus = 0;
            Q_EMIT LoginFinished(lrNoConnection);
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
            FLastError = status == 0 ? auth->errorString() : QString::fromUtf8(auth->readAll());
            FLastStatus = status;
            Q_EMIT LoginFinished(status == 0 ? lrNoConnection : lrRefused);
        });
    });
}

int TDBERestAdminClient::Login()
{
    int code = 0;
    QEventLoop loop;
    const auto connection = connect(this, &TDBERestAdminClient::LoginFinished, &loop, [&](int c) {
        code = c;
        loop.quit();
    });
    StartLogin();
    if (code == 0)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(connection);
    return code;
}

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
        f.FilialID = o.value(u"FilialID"_s).toString().toLongLong();
        f.ExportNote = o.value(u"ExportNote"_s).toString();
        f.ModifiedAt = QDateTime::fromString(o.value(u"ModifiedAt"_s).toString(), Qt::ISODate);
        files.append(f);
    }
    return true;
}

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

QByteArray TDBERestAdminClient::Download(
    const QString &senderOID, const QString &typedPassword, TTransferResult &result)
{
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
    QByteArray key = DeriveTransferKey(password, typedPassword);
    SecureClear(password);
    QByteArray plain;
    const TTransferOpen opened = OpenTransferData(sealed, key, plain);
    SecureClear(key);
    result = transferResultOf(opened);
    return plain;
}
