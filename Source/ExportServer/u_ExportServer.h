#pragma once
// The export server: keeps the sealed exchange files that branches send each other, the
// latest one per sender and receiver, for the schools an administrator registered. The
// protocol is DBEProtocol.h's.
//
// Its folder holds "schools.ini" (per main OID the salt and the PBKDF2 digest of the
// school's login hash, never the hash itself) and "files/<main OID>/<receiver>/<sender>.dbe".
// An upload is written once under a temporary name; each receiver's file is a hard link to
// it, put in place by a rename when complete.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;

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

    struct TWaitingFile
    {
        QString Sender;
        QDateTime ModifiedAt;
    };
    QList<TWaitingFile> WaitingFiles(const QString &mainOID, const QString &receiver) const;
    /// Stores data as the latest file of sender for each receiver, one copy on disk for all.
    bool Store(const QString &mainOID, const QString &sender, const QStringList &receivers,
        const QByteArray &data, QString &error);
    /// False when there is no such file.
    bool Load(const QString &mainOID, const QString &receiver, const QString &sender, QByteArray &data) const;

private:
    QString FilePath(const QString &mainOID, const QString &receiver, const QString &sender) const;
    void LoadSchools();
    QString FFolder;
    QHash<QString, QString> FSchools; // main OID -> "iterations:salt:digest"
    QString FDecoy; // an entry of the same form that no login matches
};

/// The most receivers one upload may name.
inline constexpr int MaxUploadReceivers = 100;

/// The main OID of valid "Basic" credentials in an Authorization header, else empty.
QString AuthenticatedSchool(const QByteArray &authorization, const TExportServerStore &store);

/// Routes the protocol's calls onto a store.
void RegisterExportServerRoutes(QHttpServer &server, TExportServerStore &store);
