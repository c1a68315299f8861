#include "ExportServer/u_ExportServer.h"

#include "Platform/Persistence/tiPerObjOIDUUID.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/System/PrivateFiles.h"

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

#include <cerrno>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
constexpr int StoreIterations = 10000;
constexpr auto SchoolsFile = "schools.ini";
constexpr qint64 KnownLoginTime = qint64(5) * 60 * 1000; // ms a confirmed login is known without derivation
constexpr qsizetype KnownLoginCount = 1024;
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
    return store.Authenticate(request.value("Authorization"));
}

QString storeEntry(int iterations, const QByteArray &salt, const QByteArray &digest)
{
    return u"%1:%2:%3"_s.arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(digest.toHex()));
}

/// A temporary file that writes straight through: a write that fails says why at once, not
/// at a later flush.
class TUploadFile : public QTemporaryFile
{
public:
    using QTemporaryFile::QTemporaryFile;
    bool OpenUnbuffered() { return open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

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

QByteArray PublicPath()
{
    return QByteArray(DBEProtocol::Root) + "/timestamp";
}

QByteArray UploadPath()
{
    return QByteArray(DBEProtocol::Root) + "/DBExportUpload";
}

QString CheckUploadRequest(
    const QUrlQuery &query, const QString &mainOID, bool hasBody, TUploadTarget &target)
{
    QString tokenMain;
    if (!SplitAccessToken(
            query.queryItemValue(u"accessToken"_s, QUrl::FullyDecoded), tokenMain, target.Sender)
        || tokenMain != mainOID || !IsHexOID(target.Sender))
        return u"Invalid access token"_s;
    target.MainOID = mainOID;
    target.Receivers = QString::fromUtf8(FromBase64Url(query.queryItemValue(u"receiverList"_s).toLatin1()))
                           .split(u',', Qt::SkipEmptyParts);
    target.Receivers.removeDuplicates();
    if (target.Receivers.isEmpty() || !hasBody)
        return u"No receivers or no data"_s;
    if (target.Receivers.size() > MaxUploadReceivers)
        return u"Too many receivers"_s;
    for (const QString &receiver : std::as_const(target.Receivers))
        if (!IsHexOID(receiver))
            return u"Invalid receiver"_s;
    return {};
}

TExportServerStore::TExportServerStore(const QString &folder)
    : FFolder(folder)
    , FDecoy(storeEntry(StoreIterations, RandomBytes(16), RandomBytes(32)))
{
    FClock.start();
    CreatePrivateFolder(folder);
    RestrictFolder(folder); // also one that was there: its files are the schools'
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
    // Only the forms are checked before the derivation: whether the school is registered
    // must not change its cost.
    if (!isLoginHash(loginHash) || !IsHexOID(mainOID))
        return false;
    const auto known = FSchools.constFind(mainOID);
    const QStringList parts = (known != FSchools.cend() ? *known : FDecoy).split(u':');
    if (parts.size() != 3)
        return false;
    ++FDerivations;
    const QByteArray digest
        = Pbkdf2Sha256(loginHash.toUtf8(), QByteArray::fromHex(parts.at(1).toLatin1()), parts.at(0).toInt());
    return ConstantTimeEquals(digest, QByteArray::fromHex(parts.at(2).toLatin1()))
        && known != FSchools.cend();
}

QString TExportServerStore::KnownLogin(const QByteArray &authorization) const
{
    const auto known = FKnown.find(Sha256(authorization));
    if (known == FKnown.end())
        return {};
    if (FClock.elapsed() - known->ConfirmedAt > KnownLoginTime) {
        FKnown.erase(known);
        return {};
    }
    return known->MainOID;
}

QString TExportServerStore::Authenticate(const QByteArray &authorization) const
{
    if (!authorization.startsWith("Basic "))
        return {};
    if (QString known = KnownLogin(authorization); !known.isEmpty())
        return known;
    QByteArray decoded = QByteArray::fromBase64(authorization.mid(6));
    const qsizetype colon = decoded.indexOf(':');
    QString user = QString::fromUtf8(decoded.left(colon));
    QString password = QString::fromUtf8(decoded.mid(colon + 1));
    SecureClear(decoded);
    const bool ok = colon > 0 && CheckLogin(user, password);
    SecureClear(password);
    if (!ok)
        return {};
    if (FKnown.size() >= KnownLoginCount)
        FKnown.clear(); // a crowd of schools at once costs them one more derivation each
    FKnown.insert(Sha256(authorization), { user, FClock.elapsed() });
    return user;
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

std::unique_ptr<QTemporaryFile> TExportServerStore::NewUpload(const QString &mainOID, QString &error) const
{
    const QString school = QDir(FFolder).filePath(u"files/"_s + mainOID);
    if (!CreatePrivateFolder(school)) {
        error = u"The folder %1 cannot be made."_s.arg(school);
        return nullptr;
    }
    auto upload = std::make_unique<TUploadFile>(school + u"/.upload-XXXXXX"_s); // 0600
    if (!upload->OpenUnbuffered()) {
        error = upload->errorString();
        return nullptr;
    }
    return upload;
}

bool TExportServerStore::Publish(const TUploadTarget &target, QTemporaryFile &upload, QString &error) const
{
    // The one copy, complete before any receiver's name points to it; it goes when the last
    // receiver's file is replaced.
    if (!upload.flush()) {
        error = upload.errorString();
        return false;
    }
    if (::fsync(upload.handle()) != 0) {
        error = qt_error_string(errno);
        return false;
    }
    for (const QString &receiver : target.Receivers) {
        const QString path = FilePath(target.MainOID, receiver, target.Sender);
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
    server.route(QString::fromLatin1(PublicPath()), QHttpServerRequest::Method::Get,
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
    // The listener takes every upload with a body and streams it to disk; what comes here has
    // none that may be kept.
    server.route(QString::fromLatin1(UploadPath()), QHttpServerRequest::Method::Put,
        [&store](const QHttpServerRequest &request) {
            const QString main = authenticate(request, store);
            if (main.isEmpty())
                return failure(Status::Unauthorized, 401, u"Authentication failed"_s);
            TUploadTarget target;
            return failure(Status::BadRequest, 400, CheckUploadRequest(request.query(), main, false, target));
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
