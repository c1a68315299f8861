/*
 * Derives login hashes, passwords and keys from an OID and passwords, and seals data with
 * AES-256-GCM on top of OpenSSL. For a transfer file, DeriveTransferKey stretches the export
 * password into a key, SealTransferData wraps the encrypted data in a head and a digest, and
 * OpenTransferData checks these layers from the outside in to tell why a file is refused. The
 * hash, MAC and random helpers throw std::runtime_error when OpenSSL fails, whereas the sealing
 * functions answer a wrong key length or a failed cipher step with an empty array. Intermediate
 * secrets are overwritten with SecureClear once used.
 */
#include "Platform/Rest/DBEProtocol.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace {
// Output position i takes the input character at Permutation[i] (0-based).
constexpr std::array<int, 16> Permutation = { 11, 3, 14, 0, 7, 12, 5, 9, 1, 15, 6, 2, 13, 8, 4, 10 };
constexpr auto ExportPasswordSuffix = "#Lz9-Fk2!Qm7@Wd4%Tx"; // 19 characters
constexpr char SealMagic[] = "LZE1";
constexpr int NonceSize = 12;
constexpr int TagSize = 16;

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}
} // namespace

// Stops the build when the suffix changes length. Any change to it alters the export passwords,
// and with them the keys of files already sealed.
static_assert(std::char_traits<char>::length(ExportPasswordSuffix) == 19);

QString PermuteOID(const QString &oid)
{
    // The table has 16 entries, so any other length gives an empty text. For example,
    // 0123456789ABCDEF becomes B3E07C591F62D84A.
    if (oid.size() != 16)
        return {};
    QString result(16, QChar());
    for (int i = 0; i < 16; ++i)
        result[i] = oid.at(Permutation[static_cast<std::size_t>(i)]);
    return result;
}

QString ComputeServerPasswordHash(const QString &mainOID, const QString &masterPassword)
{
    QByteArray plain = PermuteOID(mainOID).toUtf8();
    QByteArray salt = masterPassword.toUtf8();
    // The permuted OID is the PBKDF2 password and the master password the salt. Swapping the two
    // or changing the iteration count gives another hash for the same login.
    const QString result = hex(Pbkdf2Sha256(plain, salt, DBEProtocol::LoginHashIterations));
    SecureClear(plain);
    SecureClear(salt);
    return result;
}

QString ComputeIdentityDigest(const QString &mainOID, const QString &masterPassword)
{
    QByteArray input = mainOID.toUtf8() + masterPassword.toUtf8();
    const QString result = hex(Sha256(input));
    SecureClear(input);
    return result;
}

QString ComputeExportPassword(const QString &mainOID, const QString &masterPassword)
{
    // The digest is 64 lower-case hex digits, so the result has 83 characters with the suffix.
    return ComputeIdentityDigest(mainOID, masterPassword) + QLatin1String(ExportPasswordSuffix);
}

QString BuildAccessToken(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return {};
    return a + DBEProtocol::TokenSeparator + b;
}

bool SplitAccessToken(const QString &token, QString &a, QString &b)
{
    // Splits at the first separator: the second part may contain further ones, the first may not
    // if it is to survive BuildAccessToken and back.
    const qsizetype at = token.indexOf(DBEProtocol::TokenSeparator);
    // Refuses a missing separator (-1), an empty first part (0) and an empty second part (last
    // position). The output parameters then keep their old values.
    if (at <= 0 || at == token.size() - 1)
        return false;
    a = token.left(at);
    b = token.mid(at + 1);
    return true;
}

bool IsHexOID(const QString &oid)
{
    if (oid.size() != 16)
        return false;
    // Lower-case digits are refused, so one OID has just one accepted spelling.
    for (const QChar c : oid)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

QByteArray ToBase64Url(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray FromBase64Url(const QByteArray &text)
{
    // Padding may be missing, as ToBase64Url leaves it out. Qt skips characters outside the
    // alphabet in this mode, so faulty input raises no error here.
    return QByteArray::fromBase64(text, QByteArray::Base64UrlEncoding);
}

QByteArray Sha256(const QByteArray &data)
{
    QByteArray out(32, '\0');
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()),
            reinterpret_cast<unsigned char *>(out.data()), &length, EVP_sha256(), nullptr)
        != 1)
        throw std::runtime_error("SHA-256 failed");
    return out;
}

QByteArray HmacSha256(const QByteArray &key, const QByteArray &data)
{
    QByteArray out(32, '\0');
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()), bytes(data),
            static_cast<size_t>(data.size()), reinterpret_cast<unsigned char *>(out.data()), &length))
        throw std::runtime_error("HMAC-SHA256 failed");
    return out;
}

// Prepares a running HMAC for data that comes in pieces: Add takes them in order and Result closes
// the computation. The same bytes give the same value as HmacSha256 in one call.
THmacSha256::THmacSha256(const QByteArray &key)
{
    EVP_MAC *mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    FContext = mac ? EVP_MAC_CTX_new(mac) : nullptr;
    // The context holds its own reference to the algorithm, so this one can be released at once;
    // null is accepted too.
    EVP_MAC_free(mac);
    char digest[] = "SHA256";
    const OSSL_PARAM params[]
        = { OSSL_PARAM_construct_utf8_string("digest", digest, 0), OSSL_PARAM_construct_end() };
    if (!FContext || !EVP_MAC_init(FContext, bytes(key), static_cast<size_t>(key.size()), params)) {
        // The destructor does not run for an object whose constructor throws, so the context has
        // to be freed here.
        EVP_MAC_CTX_free(FContext);
        throw std::runtime_error("HMAC-SHA256 failed");
    }
}

THmacSha256::~THmacSha256()
{
    EVP_MAC_CTX_free(FContext);
}

void THmacSha256::Add(const char *data, qsizetype size)
{
    if (size > 0
        && !EVP_MAC_update(
            FContext, reinterpret_cast<const unsigned char *>(data), static_cast<size_t>(size)))
        throw std::runtime_error("HMAC-SHA256 failed");
}

QByteArray THmacSha256::Result()
{
    // Finalising ends the computation, so this is called once, after the last Add.
    QByteArray out(32, '\0');
    size_t length = 0;
    if (!EVP_MAC_final(FContext, reinterpret_cast<unsigned char *>(out.data()), &length, out.size())
        || length != 32)
        throw std::runtime_error("HMAC-SHA256 failed");
    return out;
}

QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()), bytes(salt),
            static_cast<int>(salt.size()), iterations, EVP_sha256(), length,
            reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // The sizes are compared first so that CRYPTO_memcmp reads neither array past its end. Its
    // running time does not reveal where the contents differ.
    return a.size() == b.size()
        && CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

QByteArray RandomBytes(int count)
{
    QByteArray out(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        throw std::runtime_error("no random bytes");
    return out;
}

void SecureClear(QByteArray &data)
{
    if (!data.isEmpty())
        OPENSSL_cleanse(data.data(), static_cast<size_t>(data.size()));
    data.clear();
}

void SecureClear(QString &text)
{
    if (!text.isEmpty())
        OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

QByteArray DeriveTransferKey(const QString &exportPassword, const QString &typedPassword)
{
    QByteArray password = exportPassword.toUtf8();
    // The typed password serves as the salt, with a fixed one when it is empty. Opening a file
    // therefore needs the same typed password, or the same empty one, as sealing it.
    QByteArray salt = typedPassword.isEmpty() ? QByteArray(DBEProtocol::DefaultSalt) : typedPassword.toUtf8();
    QByteArray key = Pbkdf2Sha256(password, salt, DBEProtocol::KeyIterations);
    SecureClear(password);
    SecureClear(salt);
    return key;
}

namespace {

// AES-256-GCM of plain under a 32-byte key with a random nonce: head, nonce, cipher text and
// tag; aad is authenticated besides. Empty when the key has another length or encryption fails.
QByteArray gcmSeal(
    const QByteArray &head, const QByteArray &aad, const QByteArray &plain, const QByteArray &key)
{
    if (key.size() != 32)
        return {};
    // GCM must not see the same nonce twice under one key, so each call draws a new one; it
    // travels in front of the cipher text.
    const QByteArray nonce = RandomBytes(NonceSize);
    QByteArray out = head + nonce;
    const qsizetype start = out.size();
    // GCM cipher text is as long as the plain bytes. With a 20-byte head, 100 plain bytes make 20
    // + 12 + 100 + 16 = 148. The pointer is taken after this call because resizing may move the
    // buffer.
    out.resize(start + plain.size() + TagSize);
    auto *cipher = reinterpret_cast<unsigned char *>(out.data() + start);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int length = 0;
    int final = 0;
    int aadLength = 0;
    // The order is fixed: key and nonce, then aad (null output), then the plain bytes, and the tag
    // only after the final step. NonceSize matches OpenSSL's default for GCM, so no length is set.
    const bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) == 1
        && (aad.isEmpty()
            || EVP_EncryptUpdate(ctx, nullptr, &aadLength, bytes(aad), static_cast<int>(aad.size())) == 1)
        && EVP_EncryptUpdate(ctx, cipher, &length, bytes(plain), static_cast<int>(plain.size())) == 1
        && EVP_EncryptFinal_ex(ctx, cipher + length, &final) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, TagSize, cipher + plain.size()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return {};
    return out;
}

// The plain bytes of what gcmSeal made with a head of headSize bytes; empty when the key is
// wrong or a byte of it, or of aad, was altered.
QByteArray gcmOpen(const QByteArray &sealed, qsizetype headSize, const QByteArray &aad, const QByteArray &key)
{
    const qsizetype start = headSize + NonceSize;
    // Ensures that nonce and tag are present, which keeps the length below from going negative.
    if (key.size() != 32 || sealed.size() < start + TagSize)
        return {};
    const qsizetype length = sealed.size() - start - TagSize;
    QByteArray plain(length, '\0');
    QByteArray tag = sealed.right(TagSize);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int written = 0;
    int final = 0;
    int aadLength = 0;
    // The tag has to be set before the final step, which is the one that compares it.
    const bool ok = ctx
        && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, bytes(key), bytes(sealed) + headSize) == 1
        && (aad.isEmpty()
            || EVP_DecryptUpdate(ctx, nullptr, &aadLength, bytes(aad), static_cast<int>(aad.size())) == 1)
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(plain.data()), &written,
               bytes(sealed) + start, static_cast<int>(length))
            == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(plain.data()) + written, &final) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        // The bytes were decrypted before the tag was checked, so they are wiped rather than
        // handed out.
        SecureClear(plain);
        return {};
    }
    return plain;
}

} // namespace

QByteArray SealData(const QByteArray &plain, const QByteArray &key)
{
    return gcmSeal(QByteArray(SealMagic), {}, plain, key);
}

QByteArray OpenSealedData(const QByteArray &sealed, const QByteArray &key)
{
    if (!sealed.startsWith(SealMagic))
        return {};
    return gcmOpen(sealed, qsizetype(sizeof SealMagic) - 1, {}, key);
}

QByteArray SealWithHead(const QByteArray &head, const QByteArray &plain, const QByteArray &key)
{
    // The head is both written in front and authenticated, so changing it later makes opening fail
    // although it stays readable without the key.
    return gcmSeal(head, head, plain, key);
}

QByteArray OpenWithHead(const QByteArray &sealed, qsizetype headSize, const QByteArray &key)
{
    if (headSize < 0 || sealed.size() < headSize)
        return {};
    return gcmOpen(sealed, headSize, sealed.left(headSize), key);
}

namespace {

// The transfer files of this build; "LZE1" (SealData) are those of earlier builds.
constexpr char TransferMagic[] = "LZE2";
// sizeof counts the terminating zero, hence 4 bytes.
constexpr qsizetype TransferMagicSize = sizeof TransferMagic - 1;
constexpr qsizetype KeyCheckSize = 16;
constexpr qsizetype DigestSize = 32;

QByteArray keyCheck(const QByteArray &key)
{
    // A fingerprint of the key, stored in the head so that a wrong key is recognised before
    // decryption. Changing the text or the size would make existing files report a wrong key.
    return HmacSha256(key, "Lenzora DBE key check").left(KeyCheckSize);
}

} // namespace

QByteArray LaterFormatMark(const QByteArray &data, const char *stem, char known)
{
    const QByteArray prefix(stem);
    if (!data.startsWith(prefix) || data.size() <= prefix.size())
        return {};
    const char digit = data.at(prefix.size());
    // With stem LZE and known 2, data starting with LZE3 gives LZE3, while LZE2, LZE1 and LZEA
    // give an empty array. Only one digit is read.
    return digit > known && digit <= '9' ? data.left(prefix.size() + 1) : QByteArray();
}

QByteArray SealTransferData(const QByteArray &plain, const QByteArray &key)
{
    if (key.size() != 32)
        return {};
    const QByteArray head = QByteArray(TransferMagic) + keyCheck(key);
    QByteArray sealed = SealWithHead(head, plain, key);
    if (sealed.isEmpty())
        return {};
    // The digest covers everything before it and needs no key, so damage can be told from a wrong
    // key. The file is 4 + 16 + 12 + 16 + 32 = 80 bytes longer than the plain data.
    return sealed + Sha256(sealed);
}

TTransferOpen OpenTransferData(const QByteArray &sealed, const QByteArray &key, QByteArray &plain)
{
    plain.clear();
    // one flipped bit makes this build's mark a later one: the mark counts only in a whole file
    const bool later = !LaterFormatMark(sealed, "LZE", TransferMagic[3]).isEmpty();
    if (!later && sealed.startsWith(SealMagic)) {
        // no digest and no key check: a refusal cannot tell a wrong key from damage
        plain = OpenSealedData(sealed, key);
        return plain.isEmpty() ? TTransferOpen::NotSure : TTransferOpen::Opened;
    }
    const qsizetype headSize = TransferMagicSize + KeyCheckSize;
    // Of a later format only the mark in front and the digest at the end are assumed, 36 bytes;
    // this format needs at least 80.
    const qsizetype least
        = later ? TransferMagicSize + DigestSize : headSize + NonceSize + TagSize + DigestSize;
    if (!(later || sealed.startsWith(TransferMagic)) || sealed.size() < least)
        return TTransferOpen::Damaged;
    const QByteArray body = sealed.chopped(DigestSize);
    // Checked before the key, since a damaged key check would otherwise be reported as a wrong
    // key.
    if (Sha256(body) != sealed.right(DigestSize))
        return TTransferOpen::Damaged;
    if (later)
        return TTransferOpen::NewerFormat;
    if (key.size() != 32 || !ConstantTimeEquals(keyCheck(key), body.mid(TransferMagicSize, KeyCheckSize)))
        return TTransferOpen::WrongKey;
    plain = OpenWithHead(body, headSize, key);
    // Digest and key check have passed by now, but a digest can be recomputed without the key; a
    // failure here comes from the GCM tag.
    return plain.isEmpty() ? TTransferOpen::Altered : TTransferOpen::Opened;
}
