#pragma once
// The export server: keeps the sealed exchange files that branches send each other, the
// latest one per sender and receiver, for the schools an administrator registered. The
// protocol is DBEProtocol.h's.
//
// Its folder holds "schools.ini" (per main OID the salt and the PBKDF2 digest of the
// school's login hash, never the hash itself) and "files/<main OID>/<receiver>/<sender>.dbe".
// An upload is written once under a temporary name as it arrives; each receiver's file is a
// hard link to it, put in place by a rename when complete.
#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
class QTemporaryFile;
class QUrlQuery;

/// Where an upload goes: the school, the sending branch and the receiving ones.
struct TUploadTarget
{
    QString MainOID;
    QString Sender;
    QStringList Receivers;
};

class TExportServerStore
{
public:
    explicit TExportServerStore(const QString &folder);

    /// Registers or replaces a school: stores a salted digest of loginHash. False when the
    /// main OID or the hash is malformed or the file cannot be written.
    bool RegisterSchool(const QString &mainOID, const QString &loginHash, QString &error);
    /// True when the school is registered with that login hash. An unknown school costs the
    /// same key derivation as a known one, so that the time of the answer tells nothing.
    bool CheckLogin(const QString &mainOID, const QString &loginHash) const;
    /// The main OID of valid "Basic" credentials in an Authorization header, else empty.
    /// Credentials confirmed a short while ago are known without a second derivation.
    QString Authenticate(const QByteArray &authorization) const;
    /// The main OID when these exact credentials were confirmed a short while ago, else empty;
    /// costs no derivation.
    QString KnownLogin(const QByteArray &authorization) const;
    /// The key derivations that login checks have made so far.
    qint64 DerivationCount() const { return FDerivations; }

    struct TWaitingFile
    {
        QString Sender;
        QDateTime ModifiedAt;
    };
    QList<TWaitingFile> WaitingFiles(const QString &mainOID, const QString &receiver) const;
    /// A new, empty file (0600) in the school's folder for an upload to be written into; it
    /// goes with the object unless Publish took it. Null when it cannot be made.
    std::unique_ptr<QTemporaryFile> NewUpload(const QString &mainOID, QString &error) const;
    /// Makes the complete upload the latest file of the sender for each receiver, one copy on
    /// disk for all.
    bool Publish(const TUploadTarget &target, QTemporaryFile &upload, QString &error) const;
    /// False when there is no such file.
    bool Load(const QString &mainOID, const QString &receiver, const QString &sender, QByteArray &data) const;

private:
    QString FilePath(const QString &mainOID, const QString &receiver, const QString &sender) const;
    void LoadSchools();
    QString FFolder;
    QHash<QString, QString> FSchools; // main OID -> "iterations:salt:digest"
    QString FDecoy; // an entry of the same form that no login matches
    struct TKnownLogin
    {
        QString MainOID;
        qint64 ConfirmedAt = 0;
    };
    mutable QHash<QByteArray, TKnownLogin> FKnown; // SHA-256 of the Authorization value
    mutable qint64 FDerivations = 0;
    QElapsedTimer FClock;
};

/// The most receivers one upload may name.
inline constexpr int MaxUploadReceivers = 100;

/// The path of the one call that needs no credentials.
QByteArray PublicPath();
/// The path of uploads.
QByteArray UploadPath();
/// The upload that a request's query names for the authenticated school, and whether it has a
/// body; empty when valid, else the text of the 400 answer.
QString CheckUploadRequest(
    const QUrlQuery &query, const QString &mainOID, bool hasBody, TUploadTarget &target);

/// Routes the protocol's calls onto a store.
void RegisterExportServerRoutes(QHttpServer &server, TExportServerStore &store);
