#include "ExportServer/u_ExportServer.h"

#include "Platform/Persistence/tiPerObjOIDUUID.h"
#include "Platform/Rest/DBEProtocol.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {
constexpr int StoreIterations = 10000;
constexpr auto SchoolsFile = "schools.ini";
using Status = QHttpServerResponse::StatusCode;

QHttpServerResponse failure(Status status, int code, const QString &text)
{
    return QHttpServerResponse(QJsonObject { { u"errorCode"_s, code }, { u"errorText"_s, text } }, status);
}

bool isLoginHash(const QString &hash)
{
    if (hash.size() != 64)
        return false;
    for (const QChar c : hash)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

/// The main OID of valid credentials, else empty.
QString authenticate(const QHttpServerRequest &request, const TExportServerStore &store)
{
    const QByteArray header = request.value("Authorization");
    if (!header.startsWith("Basic "))
        return {};
    QByteArray decoded = QByteArray::fromBase64(header.mid(6));
    const qsizetype colon = decoded.indexOf(':');
    QString user = QString::fromUtf8(decoded.left(colon));
    QString password = QString::fromUtf8(decoded.mid(colon + 1));
    SecureClear(decoded);
    const bool ok = colon > 0 && store.CheckLogin(user, password);
    SecureClear(password);
    return ok ? user : QString();
}
} // namespace

TExportServerStore::TExportServerStore(const QString &folder)
    : FFolder(folder)
{
    QDir().mkpath(folder);
    LoadSchools();
}

void TExportServerStore::LoadSchools()
{
    FSchools.clear();
    QFile file(QDir(FFolder).filePath(QString::fromLatin1(SchoolsFile)));
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !line.startsWith(u'#'))
            FSchools.insert(line.left(eq), line.mid(eq + 1));
    }
}

bool TExportServerStore::RegisterSchool(const QString &mainOID, const QString &loginHash, QString &error)
{
    if (!IsHexOID(mainOID)) {
        error = u"The main OID must be 16 upper-case hexadecimal digits."_s;
        return false;
    }
    if (!isLoginHash(loginHash)) {
        error = u"The login hash must be 64 lower-case hexadecimal digits."_s;
        return false;
    }
    const QByteArray salt = RandomBytes(16);
    const QByteArray digest = Pbkdf2Sha256(loginHash.toUtf8(), salt, StoreIterations);
    FSchools.insert(mainOID,
        u"%1:%2:%3"_s.arg(StoreIterations)
            .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(digest.toHex())));
    QByteArray text = "# main OID = PBKDF2-HMAC-SHA256 turns:salt:digest of the login hash\n";
    QStringList keys = FSchools.keys();
    keys.sort();
    for (const QString &key : keys)
        text += (key + u'=' + FSchools.value(key) + u'\n').toUtf8();
    QSaveFile file(QDir(FFolder).filePath(QString::fromLatin1(SchoolsFile)));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

bool TExportServerStore::CheckLogin(const QString &mainOID, const QString &loginHash) const
{
    const QStringList parts = FSchools.value(mainOID).split(u':');
    if (parts.size() != 3 || !isLoginHash(loginHash))
        return false;
    const QByteArray digest
        = Pbkdf2Sha256(loginHash.toUtf8(), QByteArray::fromHex(parts.at(1).toLatin1()), parts.at(0).toInt());
    return ConstantTimeEquals(digest, QByteArray::fromHex(parts.at(2).toLatin1()));
}

QString TExportServerStore::FilePath(
    const QString &mainOID, const QString &receiver, const QString &sender) const
{
    return QDir(FFolder).filePath(u"files/%1/%2/%3.dbe"_s.arg(mainOID, receiver, sender));
}

QList<TExportServerStore::TWaitingFile> TExportServerStore::WaitingFiles(
    const QString &mainOID, const QString &receiver) const
{
    QList<TWaitingFile> files;
    const QDir dir(QDir(FFolder).filePath(u"files/%1/%2"_s.arg(mainOID, receiver)));
    for (const QFileInfo &info : dir.entryInfoList({ u"*.dbe"_s }, QDir::Files, QDir::Name)) {
        if (IsHexOID(info.completeBaseName()))
            files.append({ info.completeBaseName(), info.lastModified().toUTC() });
    }
    return files;
}

bool TExportServerStore::Store(const QString &mainOID, const QString &sender, const QString &receiver,
    const QByteArray &data, QString &error)
{
    const QString path = FilePath(mainOID, receiver, sender);
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path); // a temporary file, renamed over the previous one when complete
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool TExportServerStore::Load(
    const QString &mainOID, const QString &receiver, const QString &sender, QByteArray &data) const
{
    QFile file(FilePath(mainOID, receiver, sender));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    data = file.readAll();
    return true;
}

void RegisterExportServerRoutes(QHttpServer &server, TExportServerStore &store)
{
    const QString root = QString::fromLatin1(DBEProtocol::Root);
    server.route(root + u"/timestamp"_s, QHttpServerRequest::Method::Get,
        [] { return QHttpServerResponse(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)); });
    server.route(
        root + u"/auth"_s, QHttpServerRequest::Method::Get, [&store](const QHttpServerRequest &request) {
            if (authenticate(request, store).isEmpty())
                return failure(Status::Unauthorized, 401, u"Authentication failed"_s);
            return QHttpServerResponse(Status::Ok);
        });
    server.route(root + u"/DBExport/GetAllFiles"_s, QHttpServerRequest::Method::Get,
        [&store](const QHttpServerRequest &request) {
            const QString main = authenticate(request, store);
            if (main.isEmpty())
                return failure(Status::Unauthorized, 401, u"Authentication failed"_s);
            const QUrlQuery query = request.query();
            const QString home = query.queryItemValue(u"pmcHomeOID"_s);
            if (query.queryItemValue(u"pmcMainOID"_s) != main || !IsHexOID(home))
                return failure(Status::BadRequest, 400, u"Invalid OID"_s);
            QJsonArray files;
            for (const auto &f : store.WaitingFiles(main, home))
                files.append(QJsonObject { { u"FilialID"_s, QString::number(HexOIDToInt64(f.Sender)) },
                    { u"ExportNote"_s, QString() },
                    { u"ModifiedAt"_s, f.ModifiedAt.toString(Qt::ISODate) } });
            return QHttpServerResponse(files);
        });
    server.route(root + u"/DBExportUpload"_s, QHttpServerRequest::Method::Put,
        [&store](const QHttpServerRequest &request) {
            const QString main = authenticate(request, store);
            if (main.isEmpty())
                return failure(Status::Unauthorized, 401, u"Authentication failed"_s);
            const QUrlQuery query = request.query();
            QString tokenMain;
            QString sender;
            if (!SplitAccessToken(
                    query.queryItemValue(u"accessToken"_s, QUrl::FullyDecoded), tokenMain, sender)
                || tokenMain != main || !IsHexOID(sender))
                return failure(Status::BadRequest, 400, u"Invalid access token"_s);
            const QStringList receivers
                = QString::fromUtf8(FromBase64Url(query.queryItemValue(u"receiverList"_s).toLatin1()))
                      .split(u',', Qt::SkipEmptyParts);
            if (receivers.isEmpty() || request.body().isEmpty())
                return failure(Status::BadRequest, 400, u"No receivers or no data"_s);
            for (const QString &receiver : receivers)
                if (!IsHexOID(receiver))
                    return failure(Status::BadRequest, 400, u"Invalid receiver"_s);
            for (const QString &receiver : receivers) {
                QString error;
                if (!store.Store(main, sender, receiver, request.body(), error))
                    return failure(Status::InternalServerError, 500, u"Could not store the file"_s);
            }
            return QHttpServerResponse(Status::Ok);
        });
    server.route(root + u"/DBExportDownload"_s, QHttpServerRequest::Method::Get,
        [&store](const QHttpServerRequest &request) {
            const QString main = authenticate(request, store);
            if (main.isEmpty())
                return failure(Status::Unauthorized, 401, u"Authentication failed"_s);
            QString receiver;
            QString sender;
            if (!SplitAccessToken(
                    request.query().queryItemValue(u"accessToken"_s, QUrl::FullyDecoded), receiver, sender)
                || !IsHexOID(receiver) || !IsHexOID(sender))
                return failure(Status::BadRequest, 400, u"Invalid access token"_s);
            QByteArray data;
            if (!store.Load(main, receiver, sender, data))
                return failure(Status::NotFound, 404, u"No file"_s);
            return QHttpServerResponse("application/octet-stream", data);
        });
}
