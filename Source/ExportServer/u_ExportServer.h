#pragma once
// The export server: keeps the sealed exchange files that branches send each other, the
// latest one per sender and receiver, for the schools an administrator registered. The
// protocol is DBEProtocol.h's.
//
// Its folder holds "schools.ini" (per main OID the salt and the PBKDF2 digest of the
// school's login hash, never the hash itself) and "files/<main OID>/<receiver>/<sender>.dbe".
// An upload is written once under a temporary name as it arrives; each receiver's file is a
// hard link to it, put in place by a rename when complete.
//
// "schools.ini" is read again whenever it changed (its inode, size, modification or status
// change time), so that a registration or a removal takes effect while the server runs;
// registrations and removals take a lock on "schools.lock" and write the file by a rename, so
// that changes at once all land. It assumes the file is written so, by this program only, and
// always with its first line (a comment): a well-formed file without registrations means that
// no school is registered, while a file that cannot be taken as a whole (gone, empty, cut
// short, a line that is no registration, anything but a regular file, or one that cannot be
// read at the moment) leaves the registrations read before in force, and an entry that this
// program would not have written (turns other than its own, a salt or digest of another length)
// is refused, the school's entry read before kept. Either is logged once, naming the file and
// the line. A reading that failed is tried again every FailedReadingRetry ms whether or not the
// file changed, since what failed it (its owner or mode, a passing shortage of memory or
// descriptors) may pass without a trace in its stamp; the reading that succeeds again is
// logged. The file is opened without blocking and judged by what the open descriptor is before
// a byte is read, so that a FIFO or a device put in its place never holds the server's loop;
// reading it looks at each byte once and makes strings of registrations only, so that a file of
// any lines within its bound (16 MiB) holds the loop no longer than reading it from the disk.
//
// The commands and a running server agree on what a file that is gone or empty means: a
// server takes a shared lock on "server.lock" while it runs (Serve), and writes a file without
// registrations at its start when there is none, so that while it runs a file is gone or empty
// only by damage; a command then refuses rather than write a file that drops the registrations
// the server holds. A command writes the new file with the owner, group and mode of the one it
// replaces, so that the server, whichever user runs it, reads it: as root with the owner and
// group of the data folder, as another user only where it owns the folder and the file, else it
// refuses and names the user to run as.
//
// One school's files are bounded: so many senders per receiver (which bounds a listing) and so
// many files in all.
#include "ExportServer/u_BasicCredentials.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;
class QTemporaryFile;
class QUrlQuery;

/// Where an upload goes: the school, the sending branch and the receiving ones.
struct TUploadTarget
{
    QString MainOID;
    QString Sender;
    QStringList Receivers;
};

struct TExportStoreLimits
{
    int MaxSendersPerReceiver = 256; ///< senders with a file waiting for one receiver
    int MaxFilesPerSchool = 16384; ///< files of one school, over all receivers
};

class TExportServerStore
{
public:
    /// knownLoginTime: ms for which confirmed credentials are known without a derivation.
    explicit TExportServerStore(const QString &folder, qint64 knownLoginTime = qint64(5) * 60 * 1000,
        const TExportStoreLimits &limits = {});
    ~TExportServerStore();
    TExportServerStore(const TExportServerStore &) = delete;
    TExportServerStore &operator=(const TExportServerStore &) = delete;

    /// Marks the folder as served while the store lives (a shared lock on "server.lock") and
    /// writes "schools.ini" without registrations when there is none. False, with the reason in
    /// error, when either cannot be done.
    bool Serve(QString &error);

    /// Registers or replaces a school: stores a salted digest of loginHash. False when the
    /// main OID or the hash is malformed, or the file cannot be written, or "schools.ini" holds
    /// what a rewrite would lose (a file that cannot be taken, another school's refused entry,
    /// a file gone or empty while a server runs), or the caller cannot keep the file's owner.
    /// Other registrations at the same time, in this process or another, wait for it and keep it.
    bool RegisterSchool(const QString &mainOID, const QString &loginHash, QString &error);
    /// Removes a school's entry, the last one too (a file without registrations means none), as
    /// RegisterSchool writes; false when the school is not registered, or as RegisterSchool.
    bool RemoveSchool(const QString &mainOID, QString &error);
    /// True when the school is registered with that login hash. An unknown school costs the
    /// same key derivation as a known one, so that the time of the answer tells nothing.
    bool CheckLogin(const QString &mainOID, const QString &loginHash) const;
    /// Whether credentials are valid: known without a derivation when they were confirmed a
    /// short while ago, else checked (CheckLogin) and, when valid, remembered.
    bool Authenticate(const TLoginCredentials &credentials) const;
    /// Whether these credentials were confirmed a short while ago; costs no derivation.
    bool KnownLogin(const TLoginCredentials &credentials) const;
    /// Whether a school is registered under mainOID.
    bool IsRegistered(const QString &mainOID) const;
    /// Reads "schools.ini" again when it changed since it was read, or when its last reading
    /// failed FailedReadingRetry ms ago or more; a school whose entry changed or went is no
    /// longer known by its confirmed credentials.
    void Refresh() const;
    /// ms after which a failed reading of "schools.ini" is tried again.
    static constexpr qint64 FailedReadingRetry = 1000;
    /// The turns of the key derivation that registrations store, the only ones taken.
    static constexpr int StoredTurns = 10000;
    /// The key derivations that login checks have made so far.
    qint64 DerivationCount() const { return FDerivations; }

    struct TWaitingFile
    {
        QString Sender;
        QDateTime ModifiedAt;
    };
    /// The files waiting for receiver, by sender: MaxSendersPerReceiver at most.
    QList<TWaitingFile> WaitingFiles(const QString &mainOID, const QString &receiver) const;
    /// Whether the files of target fit within the school's bounds; else the text of the refusal.
    QString CheckRoom(const TUploadTarget &target) const;
    /// A new, empty file (0600) in the school's folder for an upload to be written into; it
    /// goes with the object unless Publish took it. Null when it cannot be made.
    std::unique_ptr<QTemporaryFile> NewUpload(const QString &mainOID, QString &error) const;
    /// Makes the complete upload the latest file of the sender for each receiver, one copy on
    /// disk for all: for every receiver or, when one of them fails, for none (also when a
    /// later receiver's rename fails after earlier ones were made: those get their previous
    /// file back). The school's bounds are checked again here. Assumes one publish at a time
    /// (the server's loop); a kill between two renames leaves the receivers done so far with
    /// the new file, each receiver's file whole.
    bool Publish(const TUploadTarget &target, QTemporaryFile &upload, QString &error) const;
    enum class TPublished {
        Done,
        NoRoom, ///< the school's bounds are full; error says which
        Failed ///< error says why
    };
    /// Publish for an upload that the caller has written to the disk (flushed and synced).
    TPublished PublishSynced(const TUploadTarget &target, QTemporaryFile &upload, QString &error) const;
    /// The latest file of the sender for the receiver, open for reading; null when there is none.
    std::unique_ptr<QFile> Open(const QString &mainOID, const QString &receiver, const QString &sender) const;

private:
    /// A registration as "schools.ini" holds it.
    struct TSchoolEntry
    {
        int Turns = 0;
        QByteArray Salt;
        QByteArray Digest;
        /// As the file spells it.
        QString Text() const;
        bool operator==(const TSchoolEntry &) const = default;
    };
    /// What one reading of "schools.ini" found.
    struct TSchoolsReading
    {
        QHash<QString, TSchoolEntry> Entries;
        QHash<QString, QString> Refused; // main OID -> why its entry is not taken, with its line
        QString Failure; // not empty: the file is not taken as a whole, for this reason
        bool Missing = false; // there is no file
        bool Empty = false; // the file holds nothing at all, not even its first line
    };
    static TSchoolsReading ReadSchools(const QString &path);
    QString FilePath(const QString &mainOID, const QString &receiver, const QString &sender) const;
    QString SchoolsPath() const;
    void LoadSchools() const;
    /// Writes "schools.ini" with mainOID's entry replaced by entry, or removed when null.
    bool ChangeSchool(const QString &mainOID, const TSchoolEntry *entry, QString &error);
    /// The senders per receiver of a school, counted from its folder when first asked.
    struct TSchoolFiles
    {
        QHash<QString, int> Senders; // receiver -> senders with a file for it
        int Files = 0;
        qint64 CountedAt = 0; // ms on FClock
    };
    TSchoolFiles &FilesOf(const QString &mainOID) const;
    QString FFolder;
    int FServing = -1; // the descriptor of "server.lock" while this store serves
    TExportStoreLimits FLimits;
    mutable QHash<QString, TSchoolEntry> FSchools; // by main OID
    mutable QByteArray FSchoolsStamp; // what stat said of "schools.ini" when it was read
    mutable bool FSchoolsRead = false; // a reading of the file was taken
    mutable bool FSchoolsFailed = false; // the last reading was not taken as a whole
    mutable QString FSchoolsFailure; // why, as logged
    mutable qint64 FSchoolsReadAt = 0; // ms on FClock of the last reading
    mutable QHash<QString, TSchoolFiles> FFiles;
    TSchoolEntry FDecoy; // an entry of the same form that no login matches
    struct TKnownLogin
    {
        QByteArray Digest; // SHA-256 of the login hash
        qint64 ConfirmedAt = 0;
    };
    // One entry per registered school at most: a school has one valid login hash.
    mutable QHash<QString, TKnownLogin> FKnown;
    qint64 FKnownLoginTime;
    mutable qint64 FDerivations = 0;
    QElapsedTimer FClock;
};

/// The most receivers one upload may name.
inline constexpr int MaxUploadReceivers = 100;

/// The calls of the protocol.
enum class TExportRoute {
    Unknown, ///< no call: 404
    Timestamp, ///< the server's clock, the one call that needs no credentials
    Auth,
    Files, ///< the files waiting for a branch
    Upload, ///< the one call with a body
    Download
};
/// The call that a request's method and target name.
TExportRoute RouteOf(const QByteArray &method, const QByteArray &target);

/// The upload that a request's query names for the authenticated school, and whether it has a
/// body; empty when valid, else the text of the 400 answer.
QString CheckUploadRequest(
    const QUrlQuery &query, const QString &mainOID, bool hasBody, TUploadTarget &target);

/// An answer: its status, the type and bytes of its body, or a file sent as its body.
struct TExportServerAnswer
{
    int Status = 200;
    QByteArray ContentType;
    QByteArray Body;
    std::unique_ptr<QFile> File;
};
/// The answer with the protocol's JSON error body.
TExportServerAnswer FailureAnswer(int status, const QString &text);
/// The answer to a call that takes no body (any but the upload) for the school whose
/// credentials were confirmed (empty for the public call).
TExportServerAnswer AnswerRequest(
    const TExportServerStore &store, TExportRoute route, const QUrlQuery &query, const QString &mainOID);
