#include "ExportServer/u_ExportServer.h"

#include "Platform/Persistence/tiPerObjOIDUUID.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/Windows/PrivateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUrlQuery>

#include <cstdio>
#include <unistd.h>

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

QString authenticate(const QHttpServerRequest &request, const TExportServerStore &store)
{
    return AuthenticatedSchool(request.value("Authorization"), store);
}

QString storeEntry(int iterations, const QByteArray &salt, const QByteArray &digest)
{
    return u"%1:%2:%3"_s.arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(digest.toHex()));
}

/// Replaces target by a hard link to source (a copy where the file system has none).
bool linkInPlace(const QString &source, const QString &target)
{
    const QString staging = target + u".new"_s;
    const QByteArray stagingName = QFile::encodeName(staging);
    ::unlink(stagingName.constData());
    if (::link(QFile::encodeName(source).constData(), stagingName.constData()) != 0
        && !QFile::copy(source, staging))
        return false;
    if (::rename(stagingName.constData(), QFile::encodeName(target).constData()) != 0) {
        ::unlink(stagingName.constData());
        return false;
    }
    return true;
}
} // namespace

QString AuthenticatedSchool(const QByteArray &authorization, const TExportServerStore &store)
{
    if (!authorization.startsWith("Basic "))
        return {};
    QByteArray decoded = QByteArray::fromBase64(authorization.mid(6));
    const qsizetype colon = decoded.indexOf(':');
    QString user = QString::fromUtf8(decoded.left(colon));
    QString password = QString::fromUtf8(decoded.mid(colon + 1));
    SecureClear(decoded);
    const bool ok = colon > 0 && store.CheckLogin(user, password);
    SecureClear(password);
    return ok ? user : QString();
}

TExportServerStore::TExportServerStore(const QString &folder)
    : FFolder(folder)
    , FDecoy(storeEntry(StoreIterations, RandomBytes(16), RandomBytes(32)))
{
    CreatePrivateFolder(folder);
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
    FSchools.insert(
        mainOID, storeEntry(StoreIterations, salt, Pbkdf2Sha256(loginHash.toUtf8(), salt, StoreIterations)));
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
    if (!isLoginHash(loginHash))
        return false;
    const auto known = FSchools.constFind(mainOID);
    const QStringList parts = (known != FSchools.cend() ? *known : FDecoy).split(u':');
    if (parts.size() != 3)
        return false;
    const QByteArray digest
        = Pbkdf2Sha256(loginHash.toUtf8(), QByteArray::fromHex(parts.at(1).toLatin1()), parts.at(0).toInt());
    return ConstantTimeEquals(digest, QByteArray::fromHex(parts.at(2).toLatin1()))
        && known != FSchools.cend();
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

bool TExportServerStore::Store(const QString &mainOID, const QString &sender, const QStringList &receivers,
    const QByteArray &data, QString &error)
{
    const QString school = QDir(FFolder).filePath(u"files/"_s + mainOID);
    if (!CreatePrivateFolder(school)) {
        error = u"The folder %1 cannot be made."_s.arg(school);
        return false;
    }
    // The one copy, complete before any receiver's name points to it; it goes when the last
    // receiver's file is replaced.
    QTemporaryFile upload(school + u"/.upload-XXXXXX"_s);
    if (!upload.open() || upload.write(data) != data.size() || !upload.flush()
        || ::fsync(upload.handle()) != 0) {
        error = upload.errorString();
        return false;
    }
    for (const QString &receiver : receivers) {
        const QString path = FilePath(mainOID, receiver, sender);
        if (!CreatePrivateFolder(QFileInfo(path).path()) || !linkInPlace(upload.fileName(), path)) {
            error = u"The file %1 cannot be written."_s.arg(path);
            return false;
        }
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
    // The listener closes each connection after its one request; clients must not reuse it.
    server.afterRequest([](QHttpServerResponse &&response) {
        response.setHeader("Connection", "close");
        return std::move(response);
    });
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
            QStringList receivers
                = QString::fromUtf8(FromBase64Url(query.queryItemValue(u"receiverList"_s).toLatin1()))
                      .split(u',', Qt::SkipEmptyParts);
            receivers.removeDuplicates();
            if (receivers.isEmpty() || request.body().isEmpty())
                return failure(Status::BadRequest, 400, u"No receivers or no data"_s);
            if (receivers.size() > MaxUploadReceivers)
                return failure(Status::BadRequest, 400, u"Too many receivers"_s);
            for (const QString &receiver : receivers)
                if (!IsHexOID(receiver))
                    return failure(Status::BadRequest, 400, u"Invalid receiver"_s);
            QString error;
            if (!store.Store(main, sender, receivers, request.body(), error))
                return failure(Status::InternalServerError, 500, u"Could not store the file"_s);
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
