#pragma once
// The transfer protocol between the program and the export server, and the derivation of
// its credentials and keys. The program's client and the server program both build on this
// unit, so that both sides read the same definition.
//
// The master password of the derivations below is never a public value: it is the
// organisation's server secret, HMAC-SHA256 keyed with the salted digest of the organisation's
// master password (as the installations keep it, "$pbkdf2-sha256$<rounds>$<salt>$<key>", at
// least 200,000 rounds) over "Lenzora DBE-Server", a zero byte and the main OID, written as 64
// lower-case hexadecimal digits. Without a master password the program has no credentials and
// does not log in. A school is registered at the server with the login hash that its head
// office shows ("lenzora-setup --dbe-anmeldung"); the server needs nothing else of it.
//
// Wire form (all paths under the root "/Admin"; every call but "timestamp" authenticates):
//   Authorization: Basic base64(<main OID> ":" <login hash>)   the login hash is
//       ComputeServerPasswordHash of the main OID and the server secret; the server keeps only
//       a salted PBKDF2 digest of it.
//   GET  /Admin/timestamp                       200, the server's UTC time as ISO text.
//   GET  /Admin/auth                            200 when the credentials are registered, else 401.
//   GET  /Admin/DBExport/GetAllFiles?pmcMainOID=<main>&pmcHomeOID=<own branch>
//        200, a JSON array of {"FilialID": "<decimal 64-bit>", "ExportNote": "",
//        "ModifiedAt": "<ISO 8601 UTC>"}: the files waiting for the branch, one per sender.
//   PUT  /Admin/DBExportUpload?accessToken=<main>~<sender branch>&receiverList=<base64url of
//        the receivers' OIDs joined by ",", no padding>&expirationDate=0
//        body: the sealed exchange file; 200 when stored for every receiver (the latest
//        file per sender and receiver replaces the previous one).
//   GET  /Admin/DBExportDownload?accessToken=<own branch>~<sender branch>
//        200 with the sealed file as body.
//   Errors: 400/401/404/411/413/431/500 with the JSON body {"errorCode": n, "errorText": "..."};
//   507 when a receiver already holds files of too many senders or a school too many files;
//   429 (refused logins from the same address or network) and 503 (the school's share of
//   connections, downloads or uploads is taken) also name the seconds to wait in "Retry-After".
// The main OID of the token must be the authenticated one; every OID is 16 upper-case
// hexadecimal digits. A request with a body declares its length (Content-Length, no chunks)
// and carries the credentials; the server answers one request per connection and closes it.
//
// A sealed file is "LZE2", the key check (16 bytes: HMAC-SHA256 of the key over "Lenzora DBE key
// check"), a 12-byte random nonce, the AES-256-GCM cipher text and its 16-byte tag (which covers
// magic and key check), then the SHA-256 digest of all before it; the key is PBKDF2-HMAC-SHA256
// (2000 turns) of the export password (ComputeExportPassword of the main OID and the server
// secret) with the typed password (or "Rezizava" when none is typed) as salt. The digest tells a
// damaged file, the key check then a wrong password, so that neither is taken for the other. Files
// of earlier builds ("LZE1": nonce, cipher text and tag only) are still opened, but a refusal of
// one cannot say which of the two it is. A later format ("LZE3" and up) keeps its mark in front
// and the SHA-256 digest of all before it at its end: its mark is believed only when that digest
// holds, since one flipped bit turns "LZE2" into "LZE3", and a file whose digest does not hold is
// damaged, whatever its mark. What it seals is itself an exchange file sealed under the
// organisation's own file key, which the server never sees.
#include <QByteArray>
#include <QString>

namespace DBEProtocol {
inline constexpr auto Root = "/Admin";
inline constexpr QChar TokenSeparator = u'~';
inline constexpr int LoginHashIterations = 20000;
inline constexpr int KeyIterations = 2000;
inline constexpr auto DefaultSalt = "Rezizava";
inline constexpr int DefaultPort = 443;
} // namespace DBEProtocol

/// The position table applied to a 16-character OID; empty for any other length.
QString PermuteOID(const QString &oid);
/// PBKDF2-HMAC-SHA256 of PermuteOID(mainOID) salted with masterPassword (the organisation's
/// server secret), 20000 turns, as 64 lower-case hexadecimal digits.
QString ComputeServerPasswordHash(const QString &mainOID, const QString &masterPassword);
/// SHA-256 of mainOID followed by masterPassword, as 64 lower-case hexadecimal digits.
QString ComputeIdentityDigest(const QString &mainOID, const QString &masterPassword);
/// ComputeIdentityDigest with the fixed 19-character suffix (83 characters).
QString ComputeExportPassword(const QString &mainOID, const QString &masterPassword);
/// a, the separator, b; empty when either is empty.
QString BuildAccessToken(const QString &a, const QString &b);
/// The two halves of a token; false when it has no separator or an empty half.
bool SplitAccessToken(const QString &token, QString &a, QString &b);
/// True for 16 characters of 0-9 and A-F.
bool IsHexOID(const QString &oid);

/// Base64url without trailing "=".
QByteArray ToBase64Url(const QByteArray &data);
QByteArray FromBase64Url(const QByteArray &text);

QByteArray Sha256(const QByteArray &data);
QByteArray HmacSha256(const QByteArray &key, const QByteArray &data);

/// HMAC-SHA256 over data that arrives in pieces: the same code as HmacSha256 of the pieces
/// joined, without joining them.
class THmacSha256
{
public:
    explicit THmacSha256(const QByteArray &key);
    ~THmacSha256();
    THmacSha256(const THmacSha256 &) = delete;
    THmacSha256 &operator=(const THmacSha256 &) = delete;
    void Add(const char *data, qsizetype size);
    void Add(const QByteArray &data) { Add(data.constData(), data.size()); }
    /// The code of everything added; the object takes nothing more afterwards.
    QByteArray Result();

private:
    struct evp_mac_ctx_st *FContext = nullptr;
};
QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length = 32);
/// Compares in time independent of where the texts differ.
bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b);
QByteArray RandomBytes(int count);
/// Overwrites the bytes (or characters) with zeros and empties the value.
void SecureClear(QByteArray &data);
void SecureClear(QString &text);

/// The transfer key of exportPassword and the typed password (the default salt when empty).
QByteArray DeriveTransferKey(const QString &exportPassword, const QString &typedPassword);
/// The mark of a later format than this build's: data begins with stem ("LZE", "LZA") and a digit
/// above known; that mark (stem and digit), else empty.
QByteArray LaterFormatMark(const QByteArray &data, const char *stem, char known);

/// What opening a transfer file saw.
enum class TTransferOpen {
    Opened,
    WrongKey, ///< whole, but sealed under another key
    Damaged, ///< not whole: its digest differs, or it is cut short or no transfer file
    Altered, ///< whole and under this key, yet its seal does not hold: changed with a new digest
    NotSure, ///< an earlier build's file that does not open: wrong key or damage, not told apart
    NewerFormat, ///< the format of a later build: its mark in a whole file
};
/// Seals plain for the transfer ("LZE2"); empty when the key has another length or encryption fails.
QByteArray SealTransferData(const QByteArray &plain, const QByteArray &key);
/// Opens what SealTransferData, or SealData of an earlier build, made; plain is empty unless Opened.
TTransferOpen OpenTransferData(const QByteArray &sealed, const QByteArray &key, QByteArray &plain);

/// Seals plain with a 32-byte key; empty when the key has another length or encryption fails.
QByteArray SealData(const QByteArray &plain, const QByteArray &key);
/// The plain bytes of sealed; empty when the key is wrong or one byte was altered.
QByteArray OpenSealedData(const QByteArray &sealed, const QByteArray &key);
/// Seals plain with a 32-byte key behind head, which is authenticated with it: head, a random
/// 12-byte nonce, the AES-256-GCM cipher text and its 16-byte tag. Empty when the key has another
/// length or encryption fails.
QByteArray SealWithHead(const QByteArray &head, const QByteArray &plain, const QByteArray &key);
/// The plain bytes of what SealWithHead made with a head of headSize bytes; empty when the key is
/// wrong or one byte, of the head too, was altered.
QByteArray OpenWithHead(const QByteArray &sealed, qsizetype headSize, const QByteArray &key);
