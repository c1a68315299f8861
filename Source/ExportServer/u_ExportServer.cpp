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
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
constexpr auto SchoolsFile = "schools.ini";
constexpr auto SchoolsLock = "schools.lock";
constexpr auto ServerLock = "server.lock";
// the first line of every file the program writes: a file without it was cut off
constexpr auto SchoolsHeader = "# main OID = PBKDF2-HMAC-SHA256 turns:salt:digest of the login hash\n";
constexpr int SaltLength = 16;
constexpr int DigestLength = 32;
// Far beyond what a registration per school takes (about 120 bytes): a larger file is no
// file of registrations, and reading it would hold the loop.
constexpr qint64 MaxSchoolsFileSize = qint64(16) * 1024 * 1024;

/// Bytes of length written as lower-case hexadecimal digits, the only spelling the file has.
std::optional<QByteArray> hexBytes(QStringView text, qsizetype length)
{
    if (text.size() != 2 * length)
        return std::nullopt;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

/// The whole content of the regular file at path, read without blocking: a FIFO or a
/// device in its place is refused by what the open descriptor is, before a byte is read.
/// Empty error and nothing when there is no file at all.
std::optional<QByteArray> readRegularFile(const QString &path, QString &error)
{
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        const int reason = errno;
        struct stat link
        {
        };
        if (reason == ENOENT && ::lstat(name.constData(), &link) == 0)
            error = u"it is a link to nothing"_s;
        else if (reason != ENOENT)
            error = qt_error_string(reason);
        return std::nullopt;
    }
    const auto closing = qScopeGuard([descriptor] { ::close(descriptor); });
    struct stat info
    {
    };
    if (::fstat(descriptor, &info) != 0) {
        error = qt_error_string(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = u"it is no regular file"_s;
        return std::nullopt;
    }
    if (info.st_size > MaxSchoolsFileSize) {
        error = u"it is larger than %1 bytes"_s.arg(MaxSchoolsFileSize);
        return std::nullopt;
    }
    QByteArray content;
    content.reserve(static_cast<qsizetype>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = qt_error_string(errno);
            return std::nullopt;
        }
        if (n == 0)
            return content;
        content.append(buffer, n);
        if (content.size() > MaxSchoolsFileSize) { // it grew while read
            error = u"it is larger than %1 bytes"_s.arg(MaxSchoolsFileSize);
            return std::nullopt;
        }
    }
}

/// A temporary file that writes straight through: a write that fails says why at once, not
/// at a later flush.
class TUploadFile : public QTemporaryFile
{
public:
    using QTemporaryFile::QTemporaryFile;
    bool OpenUnbuffered() { return open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

/// Puts a hard link to source (a copy where the file system has none) at staging; the
/// system's reason in error when it fails.
bool stage(const QString &source, const QString &staging, QString &error)
{
    const QByteArray stagingName = QFile::encodeName(staging);
    ::unlink(stagingName.constData());
    if (::link(QFile::encodeName(source).constData(), stagingName.constData()) == 0)
        return true;
    error = qt_error_string(errno);
    if (QFile::copy(source, staging))
        return true;
    error = u"%1: %2"_s.arg(staging, error);
    return false;
}

/// What stat tells of a file that changes when it is replaced or written, or its owner or mode
/// changes; empty when it is not there.
QByteArray stampOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    const auto time = [](const timespec &t) {
        return QByteArray::number(qint64(t.tv_sec)) + '.' + QByteArray::number(qint64(t.tv_nsec));
    };
    return QByteArray::number(quint64(info.st_ino)) + ':' + QByteArray::number(qint64(info.st_size)) + ':'
        + time(info.st_mtim) + ':' + time(info.st_ctim);
}

/// An exclusive lock on a file, held while the object lives.
class TFileLock
{
public:
    explicit TFileLock(const QString &path)
        : FDescriptor(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        while (FDescriptor >= 0 && ::flock(FDescriptor, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~TFileLock()
    {
        if (FDescriptor >= 0)
            ::close(FDescriptor); // which lets the lock go
    }
    TFileLock(const TFileLock &) = delete;
    TFileLock &operator=(const TFileLock &) = delete;
    bool Held() const { return FDescriptor >= 0; }
    int Descriptor() const { return FDescriptor; }

private:
    int FDescriptor;
};

/// A user's name, or its number where it has none.
QString userName(uid_t user)
{
    passwd entry {};
    passwd *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(user, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(user);
}

/// The owner, group and mode a file is written with.
struct TOwnership
{
    uid_t User;
    gid_t Group;
    mode_t Mode;
};

/// Who a new file at path in folder belongs to, so that the user who owns the folder (the one
/// the server runs as) reads it: as root the folder's owner and group; as another user that
/// user and the replaced file's group, where the user owns the folder and the file. The mode
/// is the replaced file's, which its owner may always read and write. Null with the reason and
/// the user to run as in error where the caller cannot keep them.
std::optional<TOwnership> ownershipFor(const QString &folder, const QString &path, QString &error)
{
    struct stat folderInfo
    {
    };
    if (::stat(QFile::encodeName(folder).constData(), &folderInfo) != 0) {
        error = u"%1 cannot be read (%2); nothing is changed."_s.arg(folder, qt_error_string(errno));
        return std::nullopt;
    }
    struct stat fileInfo
    {
    };
    const bool exists
        = ::stat(QFile::encodeName(path).constData(), &fileInfo) == 0 && S_ISREG(fileInfo.st_mode);
    const mode_t mode = exists ? ((fileInfo.st_mode & 0666) | 0600) : 0600;
    const uid_t self = ::geteuid();
    if (self == 0)
        return TOwnership { folderInfo.st_uid, folderInfo.st_gid, mode };
    if (folderInfo.st_uid != self) {
        error = u"The data folder %1 belongs to %2, not to %3; nothing is changed. Run the command as %2 "
                "(the user of the export server) or as root."_s.arg(
                    folder, userName(folderInfo.st_uid), userName(self));
        return std::nullopt;
    }
    if (exists && fileInfo.st_uid != self) {
        error = u"%1 belongs to %2, not to %3; nothing is changed. Run the command as root, which gives the "
                "file to the owner of the data folder (%3)."_s.arg(
                    path, userName(fileInfo.st_uid), userName(self));
        return std::nullopt;
    }
    return TOwnership { self, exists ? fileInfo.st_gid : ::getegid(), mode };
}

/// Puts text in place as the file at path by a rename, written to the disk first, with
/// owner's owner, group and mode: a reader sees the old file or the new one, whole.
bool replaceFile(const QString &path, const QByteArray &text, const TOwnership &owner, QString &error)
{
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        error = u"%1 cannot be written: %2"_s.arg(path, qt_error_string(errno));
        return false;
    }
    bool closed = false;
    bool renamed = false;
    const auto cleanup = qScopeGuard([&] {
        if (!closed)
            ::close(descriptor);
        if (!renamed)
            ::unlink(temporary.constData());
    });
    const auto failed = [&](const QString &what, int reason) {
        error = u"%1 cannot be written (%2): %3"_s.arg(path, what, qt_error_string(reason));
        return false;
    };
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t n
            = ::write(descriptor, text.constData() + done, static_cast<size_t>(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failed(u"write"_s, n < 0 ? errno : EIO);
        done += n;
    }
    if ((owner.User != ::geteuid() || owner.Group != ::getegid())
        && ::fchown(descriptor, owner.User, owner.Group) != 0) {
        const int reason = errno; // before the name is looked up
        return failed(u"owner %1, group %2"_s.arg(userName(owner.User)).arg(owner.Group), reason);
    }
    if (::fchmod(descriptor, owner.Mode) != 0) {
        const int reason = errno;
        return failed(u"mode %1"_s.arg(owner.Mode, 4, 8, QChar(u'0')), reason);
    }
    if (::fsync(descriptor) != 0)
        return failed(u"sync"_s, errno);
    closed = true;
    if (::close(descriptor) != 0)
        return failed(u"close"_s, errno);
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        return failed(u"rename"_s, errno);
    renamed = true;
    // the rename itself on the disk
    const int folder = ::open(
        QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

/// Whether a server holds the lock at path: a running server of the folder.
bool folderServed(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    int taken = 0;
    while ((taken = ::flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) { }
    const bool served = taken != 0 && errno == EWOULDBLOCK;
    ::close(descriptor); // which lets a lock taken here go
    return served;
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

QString TExportServerStore::TSchoolEntry::Text() const
{
    return u"%1:%2:%3"_s.arg(Turns).arg(
        QString::fromLatin1(Salt.toHex()), QString::fromLatin1(Digest.toHex()));
}

TExportServerStore::TExportServerStore(
    const QString &folder, qint64 knownLoginTime, const TExportStoreLimits &limits)
    : FFolder(folder)
    , FLimits(limits)
    , FDecoy { StoredTurns, RandomBytes(SaltLength), RandomBytes(DigestLength) }
    , FKnownLoginTime(knownLoginTime)
{
    FClock.start();
    CreatePrivateFolder(folder);
    RestrictFolder(folder); // also one that was there: its files are the schools'
    LoadSchools();
}

TExportServerStore::~TExportServerStore()
{
    if (FServing >= 0)
        ::close(FServing);
}

bool TExportServerStore::Serve(QString &error)
{
    const QByteArray ini = QFile::encodeName(SchoolsPath());
    struct stat info
    {
    };
    if (::lstat(ini.constData(), &info) != 0 && errno == ENOENT) {
        // under the commands' lock, so that no registration made meanwhile is written over
        const TFileLock lock(QDir(FFolder).filePath(QString::fromLatin1(SchoolsLock)));
        if (!lock.Held()) {
            error = u"The lock of %1 cannot be taken: %2"_s.arg(SchoolsPath(), qt_error_string(errno));
            return false;
        }
        // as root the folder owner's, as the commands write it
        struct stat folder
        {
        };
        const bool root = ::geteuid() == 0 && ::stat(QFile::encodeName(FFolder).constData(), &folder) == 0;
        const TOwnership owner { root ? folder.st_uid : ::geteuid(), root ? folder.st_gid : ::getegid(),
            0600 };
        if (::lstat(ini.constData(), &info) != 0 && errno == ENOENT
            && !replaceFile(SchoolsPath(), SchoolsHeader, owner, error))
            return false;
    }
    const QString serving = QDir(FFolder).filePath(QString::fromLatin1(ServerLock));
    FServing = ::open(QFile::encodeName(serving).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    int taken = -1;
    while (FServing >= 0 && (taken = ::flock(FServing, LOCK_SH)) != 0 && errno == EINTR) { }
    if (taken != 0) {
        error = u"%1 cannot be locked: %2"_s.arg(serving, qt_error_string(errno));
        return false;
    }
    Refresh(); // the file written here
    return true;
}

QString TExportServerStore::SchoolsPath() const
{
    return QDir(FFolder).filePath(QString::fromLatin1(SchoolsFile));
}

TExportServerStore::TSchoolsReading TExportServerStore::ReadSchools(const QString &path)
{
    TSchoolsReading reading;
    QString error;
    const std::optional<QByteArray> content = readRegularFile(path, error);
    if (!content) {
        reading.Missing = error.isEmpty();
        reading.Failure = reading.Missing ? u"it is gone"_s : error;
        return reading;
    }
    if (content->isEmpty()) {
        // the program writes its first line with every file: an empty one was cut off
        reading.Empty = true;
        reading.Failure = u"it is empty"_s;
        return reading;
    }
    // every line the program writes ends with its line end: one without was cut short
    if (!content->endsWith('\n')) {
        reading.Failure = u"line %1 ends without a line end"_s.arg(content->count('\n') + 1);
        return reading;
    }
    // One look at each byte finds the lines; only a line that holds more than blanks and
    // printable ASCII is looked at again, and only a registration becomes a string: a file of
    // millions of blank or comment lines costs no more than reading it.
    const char *bytes = content->constData();
    int number = 0;
    for (qsizetype at = 0; at < content->size(); ++at) {
        ++number;
        const qsizetype begin = at;
        qsizetype first = -1; // its first byte that is no blank
        bool plain = true; // printable ASCII, blanks and tabs only
        for (; bytes[at] != '\n'; ++at) {
            const auto c = static_cast<uchar>(bytes[at]);
            if (c == ' ' || c == '\t')
                continue;
            plain = plain && c >= 0x20 && c < 0x80;
            if (first < 0)
                first = at;
        }
        if (first < 0 || (plain && bytes[first] == '#'))
            continue;
        QString line;
        const QByteArrayView raw(bytes + begin, at - begin);
        if (plain) {
            line = QString::fromLatin1(raw.trimmed());
        } else {
            // blanks of other kinds at its ends (a carriage return, say) are trimmed as blanks
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            line = QString(utf8.decode(raw)).trimmed();
            if (utf8.hasError() || std::any_of(line.cbegin(), line.cend(), [](QChar c) {
                    return c.unicode() < 0x20 && c != u'\t';
                })) {
                reading.Failure = u"line %1 is no text"_s.arg(number);
                return reading;
            }
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        const QString mainOID = line.left(std::max<qsizetype>(eq, 0)).trimmed();
        if (eq < 0 || !IsHexOID(mainOID)) {
            reading.Failure = u"line %1 is no registration (main OID = turns:salt:digest)"_s.arg(number);
            return reading;
        }
        if (reading.Entries.contains(mainOID) || reading.Refused.contains(mainOID)) {
            reading.Failure = u"line %1 registers %2 a second time"_s.arg(number).arg(mainOID);
            return reading;
        }
        // the entry as this program writes it, nothing else: turns that hold the loop for
        // seconds, or none, never reach a login
        const QList<QStringView> parts = QStringView(line).sliced(eq + 1).trimmed().split(u':');
        QString refusal;
        if (parts.size() != 3) {
            refusal = u"not turns:salt:digest"_s;
        } else {
            bool ok = false;
            const int turns = parts.at(0).toInt(&ok);
            const bool digits = !parts.at(0).isEmpty()
                && std::all_of(
                    parts.at(0).cbegin(), parts.at(0).cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            const std::optional<QByteArray> salt = hexBytes(parts.at(1), SaltLength);
            const std::optional<QByteArray> digest = hexBytes(parts.at(2), DigestLength);
            if (!ok || !digits || turns != StoredTurns)
                refusal = u"turns \"%1\", where registrations have %2"_s.arg(parts.at(0)).arg(StoredTurns);
            else if (!salt)
                refusal = u"a salt other than %1 hexadecimal digits"_s.arg(2 * SaltLength);
            else if (!digest)
                refusal = u"a digest other than %1 hexadecimal digits"_s.arg(2 * DigestLength);
            else
                reading.Entries.insert(mainOID, { turns, *salt, *digest });
        }
        if (!refusal.isEmpty())
            reading.Refused.insert(mainOID, u"line %1: %2"_s.arg(number).arg(refusal));
    }
    return reading;
}

void TExportServerStore::LoadSchools() const
{
    // the stamp before the reading: a change while it is read is read again next time
    const QByteArray stamp = stampOf(SchoolsPath());
    const bool changed = stamp != FSchoolsStamp;
    FSchoolsStamp = stamp;
    FSchoolsReadAt = FClock.elapsed();
    const TSchoolsReading reading = ReadSchools(SchoolsPath());
    if (!reading.Failure.isEmpty()) {
        // Nothing read yet and no file: a server before its first registration.
        if (FSchoolsRead || !reading.Missing) {
            // said once: a reading tried again that fails as before says nothing new
            if (!FSchoolsFailed || changed || reading.Failure != FSchoolsFailure)
                qWarning("%s is not read (%s); the registrations read before stay in force (%lld)",
                    qPrintable(SchoolsPath()), qPrintable(reading.Failure),
                    static_cast<long long>(FSchools.size()));
            FSchoolsFailed = true;
            FSchoolsFailure = reading.Failure;
        }
        return;
    }
    const QHash<QString, TSchoolEntry> before = FSchools;
    FSchools = reading.Entries;
    for (auto it = reading.Refused.cbegin(); it != reading.Refused.cend(); ++it) {
        const auto earlier = before.constFind(it.key());
        if (earlier != before.cend())
            FSchools.insert(it.key(), *earlier);
        qWarning("%s %s: the entry of %s is refused; %s", qPrintable(SchoolsPath()), qPrintable(it.value()),
            qPrintable(it.key()),
            earlier != before.cend() ? "its registration read before stays in force"
                                     : "the school is not registered");
    }
    if (FSchoolsFailed)
        qWarning("%s is read again: %lld schools registered", qPrintable(SchoolsPath()),
            static_cast<long long>(FSchools.size()));
    FSchoolsRead = true;
    FSchoolsFailed = false;
    FSchoolsFailure.clear();
    // a school registered anew, or removed, is known by its new login only, or not at all
    for (auto it = FKnown.begin(); it != FKnown.end();)
        it = FSchools.value(it.key()) == before.value(it.key()) ? std::next(it) : FKnown.erase(it);
}

void TExportServerStore::Refresh() const
{
    // A reading that failed is tried again a while later also when the file's stamp stayed: a
    // change of its owner or mode, or a shortage of memory or descriptors, that passed.
    if (stampOf(SchoolsPath()) != FSchoolsStamp
        || (FSchoolsFailed && FClock.elapsed() - FSchoolsReadAt >= FailedReadingRetry))
        LoadSchools();
}

bool TExportServerStore::IsRegistered(const QString &mainOID) const
{
    Refresh();
    return FSchools.contains(mainOID);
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
    const QByteArray salt = RandomBytes(SaltLength);
    const TSchoolEntry entry { StoredTurns, salt, Pbkdf2Sha256(loginHash.toUtf8(), salt, StoredTurns) };
    return ChangeSchool(mainOID, &entry, error);
}

bool TExportServerStore::RemoveSchool(const QString &mainOID, QString &error)
{
    if (!IsHexOID(mainOID)) {
        error = u"The main OID must be 16 upper-case hexadecimal digits."_s;
        return false;
    }
    return ChangeSchool(mainOID, nullptr, error);
}

bool TExportServerStore::ChangeSchool(const QString &mainOID, const TSchoolEntry *entry, QString &error)
{
    // Read, changed and written under the lock, so that another registration neither reads the
    // file before this one is in it nor writes over it.
    const std::optional<TOwnership> owner = ownershipFor(FFolder, SchoolsPath(), error);
    if (!owner)
        return false;
    const TFileLock lock(QDir(FFolder).filePath(QString::fromLatin1(SchoolsLock)));
    if (!lock.Held()) {
        error = u"The lock of %1 cannot be taken: %2"_s.arg(SchoolsPath(), qt_error_string(errno));
        return false;
    }
    // root's lock stays open to the user of the folder's next command
    if (::geteuid() == 0) {
        [[maybe_unused]] const int given = ::fchown(lock.Descriptor(), owner->User, owner->Group);
    }
    // What the file holds is written back: a file that cannot be read whole, or another
    // school's entry that is refused, would be lost by the rewrite.
    TSchoolsReading reading = ReadSchools(SchoolsPath());
    if (!reading.Failure.isEmpty() && !reading.Missing && !reading.Empty) {
        const bool denied = reading.Failure == qt_error_string(EACCES);
        error = u"%1 is not read (%2); nothing is changed. %3"_s.arg(SchoolsPath(), reading.Failure,
            denied ? u"Run the command as root, or give the file back its mode (chmod 600)."_s
                   : u"Correct the file, or put back a copy from a backup."_s);
        return false;
    }
    // A running server keeps what it read before a file went or was emptied: a new file
    // would drop those registrations.
    if ((reading.Missing || reading.Empty)
        && folderServed(QDir(FFolder).filePath(QString::fromLatin1(ServerLock)))) {
        error = u"%1 is %2 while an export server runs on %3: the server keeps the registrations it read "
                "before, which a new file would drop; nothing is changed. Put the file back (from a backup), "
                "or stop the server first."_s.arg(
                    SchoolsPath(), reading.Missing ? u"gone"_s : u"empty"_s, FFolder);
        return false;
    }
    const bool held = reading.Entries.contains(mainOID) || reading.Refused.contains(mainOID);
    reading.Entries.remove(mainOID);
    reading.Refused.remove(mainOID); // replaced or removed by this change
    if (!entry && !held) {
        error = u"%1 is not registered; nothing is changed."_s.arg(mainOID);
        return false;
    }
    if (!reading.Refused.isEmpty()) {
        const QString other = reading.Refused.keys().first();
        error = u"%1 %2: the entry of %3 is refused; nothing is changed. Register that school anew "
                "or remove it."_s.arg(SchoolsPath(), reading.Refused.value(other), other);
        return false;
    }
    if (entry)
        reading.Entries.insert(mainOID, *entry);
    // the first line stays when no school is left: a file without it is taken for one cut off
    QByteArray text = SchoolsHeader;
    QStringList keys = reading.Entries.keys();
    keys.sort();
    for (const QString &key : keys)
        text += (key + u'=' + reading.Entries.value(key).Text() + u'\n').toUtf8();
    if (!replaceFile(SchoolsPath(), text, *owner, error))
        return false;
    LoadSchools();
    FKnown.remove(mainOID);
    return true;
}

bool TExportServerStore::CheckLogin(const QString &mainOID, const QString &loginHash) const
{
    // Only the forms are checked before the derivation: whether the school is registered
    // must not change its cost.
    if (!IsLoginHash(loginHash) || !IsHexOID(mainOID))
        return false;
    Refresh();
    const auto known = FSchools.constFind(mainOID);
    const TSchoolEntry &entry = known != FSchools.cend() ? *known : FDecoy;
    ++FDerivations;
    const QByteArray digest = Pbkdf2Sha256(loginHash.toUtf8(), entry.Salt, entry.Turns);
    return ConstantTimeEquals(digest, entry.Digest) && known != FSchools.cend();
}

bool TExportServerStore::KnownLogin(const TLoginCredentials &credentials) const
{
    Refresh();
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
    // A folder that holds more than the bound (made by hand, or before there was one) is
    // listed up to it: a listing costs the same whatever lies there.
    QList<TWaitingFile> files;
    QDirIterator entries(QDir(FFolder).filePath(u"files/%1/%2"_s.arg(mainOID, receiver)), { u"*.dbe"_s },
        QDir::Files | QDir::NoDotAndDotDot);
    for (int seen = 0; entries.hasNext() && files.size() < FLimits.MaxSendersPerReceiver
         && seen < 4 * FLimits.MaxSendersPerReceiver;
         ++seen) {
        const QFileInfo info = entries.nextFileInfo();
        if (IsHexOID(info.completeBaseName()))
            files.append({ info.completeBaseName(), info.lastModified().toUTC() });
    }
    std::sort(files.begin(), files.end(),
        [](const TWaitingFile &a, const TWaitingFile &b) { return a.Sender < b.Sender; });
    return files;
}

TExportServerStore::TSchoolFiles &TExportServerStore::FilesOf(const QString &mainOID) const
{
    const auto known = FFiles.find(mainOID);
    if (known != FFiles.end())
        return *known;
    TSchoolFiles counted;
    const QDir school(QDir(FFolder).filePath(u"files/"_s + mainOID));
    for (const QString &receiver : school.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDirIterator senders(school.filePath(receiver), { u"*.dbe"_s }, QDir::Files);
        int count = 0;
        while (senders.hasNext()) {
            senders.next();
            ++count;
        }
        counted.Senders.insert(receiver, count);
        counted.Files += count;
    }
    counted.CountedAt = FClock.elapsed();
    return *FFiles.insert(mainOID, counted);
}

QString TExportServerStore::CheckRoom(const TUploadTarget &target) const
{
    // Counted once per school and kept up to date by Publish; counted again before a refusal,
    // since an administrator may have cleared files meanwhile, but not more than once a minute:
    // a school at its bound must not have its folder counted at every upload it tries.
    constexpr qint64 RecountAfter = 60000;
    QString refusal;
    for (int round = 0; round < 2; ++round) {
        if (round > 0) {
            if (FClock.elapsed() - FFiles.value(target.MainOID).CountedAt < RecountAfter)
                break;
            FFiles.remove(target.MainOID);
        }
        const TSchoolFiles &files = FilesOf(target.MainOID);
        int added = 0;
        QString full;
        for (const QString &receiver : target.Receivers) {
            if (QFileInfo::exists(FilePath(target.MainOID, receiver, target.Sender)))
                continue;
            ++added;
            if (files.Senders.value(receiver) >= FLimits.MaxSendersPerReceiver)
                full = u"Too many senders for receiver %1"_s.arg(receiver);
        }
        if (full.isEmpty() && files.Files + added > FLimits.MaxFilesPerSchool)
            full = u"Too many files of the school"_s;
        if (full.isEmpty())
            return {};
        refusal = full;
    }
    return refusal;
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
    return PublishSynced(target, upload, error) == TPublished::Done;
}

TExportServerStore::TPublished TExportServerStore::PublishSynced(
    const TUploadTarget &target, QTemporaryFile &upload, QString &error) const
{
    // The bounds again, now that the file is there: another upload of the school may have
    // been published since this one's head was taken. The loop publishes one at a time.
    if (const QString full = CheckRoom(target); !full.isEmpty()) {
        error = full;
        return TPublished::NoRoom;
    }
    // Every receiver's link is made beside its file before any is put in place, so that a
    // failure (a full disk, a folder that cannot be made) leaves every receiver's previous file.
    QStringList staged;
    const auto unlinkAll = [](const QStringList &paths, const QString &suffix) {
        for (const QString &path : paths)
            ::unlink(QFile::encodeName(path + suffix).constData());
    };
    for (const QString &receiver : target.Receivers) {
        const QString path = FilePath(target.MainOID, receiver, target.Sender);
        if (!CreatePrivateFolder(QFileInfo(path).path())) {
            error = u"The folder %1 cannot be made: %2"_s.arg(QFileInfo(path).path(), qt_error_string(errno));
            unlinkAll(staged, u".new"_s);
            return TPublished::Failed;
        }
        if (!stage(upload.fileName(), path + u".new"_s, error)) {
            unlinkAll(staged, u".new"_s);
            return TPublished::Failed;
        }
        staged << path;
    }
    // Each receiver's previous file is kept beside it until all are in place, so that a rename
    // that fails after others succeeded puts those back.
    QList<bool> had;
    for (const QString &path : std::as_const(staged)) {
        const QByteArray kept = QFile::encodeName(path + u".old"_s);
        ::unlink(kept.constData());
        struct stat info
        {
        };
        const bool file = ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
        if (file && ::link(QFile::encodeName(path).constData(), kept.constData()) != 0) {
            error = u"%1: %2"_s.arg(path, qt_error_string(errno));
            unlinkAll(staged, u".new"_s);
            unlinkAll(staged.first(had.size()), u".old"_s);
            return TPublished::Failed;
        }
        had << file;
    }
    for (qsizetype i = 0; i < staged.size(); ++i) {
        const QByteArray path = QFile::encodeName(staged.at(i));
        if (::rename(QFile::encodeName(staged.at(i) + u".new"_s).constData(), path.constData()) == 0)
            continue;
        // a rename within a folder fails only when the system does (an I/O error), or when
        // something other than a file stands in the receiver's place
        error = u"%1: %2"_s.arg(staged.at(i), qt_error_string(errno));
        for (qsizetype j = 0; j < i; ++j) {
            const QByteArray back = QFile::encodeName(staged.at(j));
            const bool restored = had.at(j)
                ? ::rename(QFile::encodeName(staged.at(j) + u".old"_s).constData(), back.constData()) == 0
                : ::unlink(back.constData()) == 0;
            if (!restored)
                error += u"; %1 not put back: %2"_s.arg(staged.at(j), qt_error_string(errno));
        }
        unlinkAll(staged.mid(i), u".new"_s);
        unlinkAll(staged, u".old"_s);
        return TPublished::Failed;
    }
    unlinkAll(staged, u".old"_s);
    if (const auto counted = FFiles.find(target.MainOID); counted != FFiles.end())
        for (qsizetype i = 0; i < staged.size(); ++i)
            if (!had.at(i)) {
                ++counted->Senders[target.Receivers.at(i)];
                ++counted->Files;
            }
    return TPublished::Done;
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
