#include "ExportServer/u_ExportServer.h"

#include "Platform/Persistence/tiPerObjOIDUUID.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/System/PrivateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUrl>
#include <QUrlQuery>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
constexpr int StoreIterations = 10000;
constexpr auto SchoolsFile = "schools.ini";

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

TExportRoute RouteOf(const QByteArray &method, const QByteArray &target)
{
    // Any spelling of a path that a URL reader takes for the call's is the call's.
    const QByteArray path = QUrl(QString::fromLatin1(target)).path().toLatin1();
    const QByteArrayView root(DBEProtocol::Root);
    if (!path.startsWith(root))
        return TExportRoute::Unknown;
    const QByteArrayView call = QByteArrayView(path).sliced(root.size());
    const struct
    {
        const char *Method;
        const char *Call;
        TExportRoute Route;
    } routes[] = {
        { "GET", "/timestamp", TExportRoute::Timestamp },
        { "GET", "/auth", TExportRoute::Auth },
        { "GET", "/DBExport/GetAllFiles", TExportRoute::Files },
        { "PUT", "/DBExportUpload", TExportRoute::Upload },
        { "GET", "/DBExportDownload", TExportRoute::Download },
    };
    for (const auto &r : routes)
        if (method == r.Method && call == r.Call)
            return r.Route;
    return TExportRoute::Unknown;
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

TExportServerStore::TExportServerStore(const QString &folder, qint64 knownLoginTime)
    : FFolder(folder)
    , FDecoy(storeEntry(StoreIterations, RandomBytes(16), RandomBytes(32)))
    , FKnownLoginTime(knownLoginTime)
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
    if (!IsLoginHash(loginHash)) {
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
    if (!IsLoginHash(loginHash) || !IsHexOID(mainOID))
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

bool TExportServerStore::KnownLogin(const TLoginCredentials &credentials) const
{
    const auto known = FKnown.find(credentials.MainOID);
    if (known == FKnown.end())
        return false;
    if (FClock.elapsed() - known->ConfirmedAt > FKnownLoginTime) {
        FKnown.erase(known);
        return false;
    }
    return ConstantTimeEquals(Sha256(credentials.LoginHash.toLatin1()), known->Digest);
}

bool TExportServerStore::Authenticate(const TLoginCredentials &credentials) const
{
    if (KnownLogin(credentials))
        return true;
    if (!CheckLogin(credentials.MainOID, credentials.LoginHash))
        return false;
    FKnown.insert(credentials.MainOID, { Sha256(credentials.LoginHash.toLatin1()), FClock.elapsed() });
    return true;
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

std::unique_ptr<QFile> TExportServerStore::Open(
    const QString &mainOID, const QString &receiver, const QString &sender) const
{
    auto file = std::make_unique<QFile>(FilePath(mainOID, receiver, sender));
    // unbuffered: the listener reads it a piece at a time into a buffer of its own
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return nullptr;
    return file;
}

TExportServerAnswer FailureAnswer(int status, const QString &text)
{
    TExportServerAnswer answer;
    answer.Status = status;
    answer.ContentType = "application/json";
    answer.Body = QJsonDocument(QJsonObject { { u"errorCode"_s, status }, { u"errorText"_s, text } })
                      .toJson(QJsonDocument::Compact);
    return answer;
}

TExportServerAnswer AnswerRequest(
    const TExportServerStore &store, TExportRoute route, const QUrlQuery &query, const QString &mainOID)
{
    if (route == TExportRoute::Unknown)
        return FailureAnswer(404, u"Unknown call"_s);
    TExportServerAnswer answer;
    if (route == TExportRoute::Timestamp) {
        answer.ContentType = "text/plain";
        answer.Body = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
        return answer;
    }
    if (mainOID.isEmpty())
        return FailureAnswer(401, u"Authentication failed"_s);
    switch (route) {
    case TExportRoute::Unknown:
    case TExportRoute::Timestamp:
        break;
    case TExportRoute::Auth:
        answer.ContentType = "application/x-empty";
        return answer;
    case TExportRoute::Files: {
        const QString home = query.queryItemValue(u"pmcHomeOID"_s);
        if (query.queryItemValue(u"pmcMainOID"_s) != mainOID || !IsHexOID(home))
            return FailureAnswer(400, u"Invalid OID"_s);
        QJsonArray files;
        for (const auto &f : store.WaitingFiles(mainOID, home))
            files.append(QJsonObject { { u"FilialID"_s, QString::number(HexOIDToInt64(f.Sender)) },
                { u"ExportNote"_s, QString() }, { u"ModifiedAt"_s, f.ModifiedAt.toString(Qt::ISODate) } });
        answer.ContentType = "application/json";
        answer.Body = QJsonDocument(files).toJson(QJsonDocument::Compact);
        return answer;
    }
    case TExportRoute::Upload: {
        // an upload with a body is taken by the listener; this one has none
        TUploadTarget target;
        return FailureAnswer(400, CheckUploadRequest(query, mainOID, false, target));
    }
    case TExportRoute::Download: {
        QString receiver;
        QString sender;
        if (!SplitAccessToken(query.queryItemValue(u"accessToken"_s, QUrl::FullyDecoded), receiver, sender)
            || !IsHexOID(receiver) || !IsHexOID(sender))
            return FailureAnswer(400, u"Invalid access token"_s);
        answer.File = store.Open(mainOID, receiver, sender);
        if (!answer.File)
            return FailureAnswer(404, u"No file"_s);
        answer.ContentType = "application/octet-stream";
        return answer;
    }
    }
    return FailureAnswer(404, u"Unknown call"_s);
}
