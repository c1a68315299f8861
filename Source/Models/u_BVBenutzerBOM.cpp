/*
 * Manages login users: their password digests, a check value over selected fields, and the search
 * by login name. New digests are salted PBKDF2 texts that carry their own rounds; a shorter legacy
 * form is still checked and can be replaced once the password has matched. The check value covers
 * the OID, the rights reference, the digest and the active flag, so UpdatePruefsumme has to follow
 * a change to these before IsPruefsummeGueltig can succeed again.
 */
#include "Models/u_BVBenutzerBOM.h"

#include "Core/u_Utilities.h"
#include "Platform/Rtl/Ansi.h"
#include "Platform/Rtl/Exception.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

const QString DigestScheme = u"pbkdf2-sha256"_s;
constexpr int SaltSize = 16;
constexpr int KeySize = 32;
// A digest names its own rounds; outside these bounds it is damage (or a login made slow on purpose).
constexpr int MinIterations = 1000;
constexpr int MaxIterations = 10000000;
// An MD5 digest has 16 bytes, which Base64 writes as 24 characters including the padding.
constexpr int LegacyDigestLength = 24;

QByteArray pbkdf2(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(KeySize, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
            reinterpret_cast<const unsigned char *>(salt.constData()), static_cast<int>(salt.size()),
            iterations, EVP_sha256(), KeySize, reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        throw Exception(u"Das Passwort kann nicht verschlüsselt werden."_s);
    return key;
}

// The time taken does not depend on where the contents differ. Sizes are compared first because
// CRYPTO_memcmp reads the same number of bytes from both.
bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size()
        && CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

// "$pbkdf2-sha256$<rounds>$<salt>$<key>"
struct ParsedDigest
{
    int Iterations = 0;
    QByteArray Salt;
    QByteArray Key;
};

// Returns false for anything but the expected form. Iterations may already be overwritten by then,
// so parsed counts only after true.
bool parseDigest(const QString &hash, ParsedDigest &parsed)
{
    const QStringList parts = hash.split(u'$');
    // The leading $ gives an empty first part, so a valid text splits into five: empty, scheme,
    // rounds, salt and key.
    if (parts.size() != 5 || !parts.at(0).isEmpty() || parts.at(1) != DigestScheme)
        return false;
    bool ok = false;
    parsed.Iterations = parts.at(2).toInt(&ok);
    if (!ok || parsed.Iterations < MinIterations || parsed.Iterations > MaxIterations)
        return false;
    const auto salt
        = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key
        = QByteArray::fromBase64Encoding(parts.at(4).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != KeySize)
        return false;
    parsed.Salt = salt.decoded;
    parsed.Key = key.decoded;
    return true;
}

} // namespace

TBenutzer::TBenutzer(QObject *owner)
    : TCustomDBObject(owner)
{
}

QString TBenutzer::Caption() const
{
    if (!FNachname.isEmpty() && !FVorname.isEmpty())
        return u"%1, %2"_s.arg(FNachname, FVorname);
    return FNachname + FVorname;
}

// --- password digests ------------------------------------------------------------------------

QString TBenutzer::MakePasswortHash(const QString &password, const QByteArray &salt, int iterations)
{
    // The rounds go into the text, so digests made with another count can still be checked. A
    // 16-byte salt becomes 24 Base64 characters and the 32-byte key 44.
    return u"$%1$%2$%3$%4"_s.arg(DigestScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
            QString::fromLatin1(pbkdf2(password, salt, iterations).toBase64()));
}

void TBenutzer::CalcPasswortHash(const QString &password, QString &hash)
{
    // An empty password leaves hash as the caller passed it in.
    if (password.isEmpty())
        return;
    QByteArray salt(SaltSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltSize) != 1)
        throw Exception(u"Das Passwort kann nicht verschlüsselt werden."_s);
    hash = MakePasswortHash(password, salt, PasswortHashIterations);
}

int TBenutzer::PasswortHashRounds(const QString &hash)
{
    ParsedDigest parsed;
    return parseDigest(hash, parsed) ? parsed.Iterations : 0;
}

QString TBenutzer::CalcLegacyPasswortHash(const QString &password)
{
    // The legacy form hashes the ANSI bytes, not UTF-8; with another conversion, stored digests of
    // passwords with umlauts would no longer match.
    const QByteArray bytes = ToAnsi(password);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length, EVP_md5(), nullptr)
        != 1)
        throw Exception(u"Das Passwort kann nicht geprüft werden."_s);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), static_cast<qsizetype>(length)).toBase64());
}

bool TBenutzer::IsLegacyPasswortHash() const
{
    // $ is not a Base64 character, so a text starting with it is no legacy digest even at length
    // 24.
    return FPasswortHash.size() == LegacyDigestLength && !FPasswortHash.startsWith(u'$');
}

bool TBenutzer::CheckPasswort(const QString &password) const
{
    // Without a stored digest only the empty password matches; with one, the empty password never
    // does.
    if (FPasswortHash.isEmpty())
        return password.isEmpty();
    if (password.isEmpty())
        return false;
    if (IsLegacyPasswortHash())
        return equalConstantTime(CalcLegacyPasswortHash(password).toLatin1(), FPasswortHash.toLatin1());
    ParsedDigest parsed;
    if (!parseDigest(FPasswortHash, parsed))
        return false;
    return equalConstantTime(pbkdf2(password, parsed.Salt, parsed.Iterations), parsed.Key);
}

bool TBenutzer::UpgradePasswortHash(const QString &password)
{
    // A new digest needs the plain password, so it is made only here, after the password has
    // matched the legacy one.
    if (!IsLegacyPasswortHash() || !CheckPasswort(password))
        return false;
    QString hash;
    CalcPasswortHash(password, hash);
    SetPasswortHash(hash);
    // Has to follow SetPasswortHash, because the digest is part of the check value. Saving the
    // object is left to the caller.
    UpdatePruefsumme();
    return true;
}

// --- record check value -------------------------------------------------------------------------

quint32 TBenutzer::CalcPruefsumme() const
{
    if (OID().IsNull())
        throw Exception(u"Der Benutzer hat noch keine OID (u_BVBenutzerBOM)."_s);
    // the marks keep the parts apart, so that no two different records give the same text
    const QByteArray text
        = u"LzBenutzer[%1][%2][%3][%4]"_s
              .arg(OIDAsString(), FBenutzerrechtOID, FPasswortHash, FAktiv ? u"T"_s : u"F"_s)
              .toUtf8();
    return static_cast<quint32>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(text.constData()),
        static_cast<uInt>(text.size())));
}

void TBenutzer::UpdatePruefsumme()
{
    // Widening from unsigned keeps the value positive: 0xFFFFFFFF is stored as 4294967295, not -1.
    SetPruefsummeDBF(static_cast<qint64>(CalcPruefsumme()));
}

bool TBenutzer::IsPruefsummeGueltig() const
{
    const auto value = static_cast<quint64>(FPruefsummeDBF);
    // The upper half must be zero, so -1 or 4294967296 is rejected instead of being cut down to
    // its low 32 bits.
    return (value >> 32) == 0 && static_cast<quint32>(value) == CalcPruefsumme();
}

bool TBenutzer::HasBenutzerrecht() const
{
    return !IsNullOID(FBenutzerrechtOID);
}

bool TBenutzer::Equals(const TPerObjAbs *other) const
{
    // A null pointer or an object of another class gives null here and so false. The OID is not
    // compared, so two records with equal contents count as equal.
    const auto *o = qobject_cast<const TBenutzer *>(other);
    return o && FAktiv == o->FAktiv && FVorname == o->FVorname && FNachname == o->FNachname
        && FAnmeldename == o->FAnmeldename && FPasswortHash == o->FPasswortHash && FBemerkung == o->FBemerkung
        && FBenutzerrechtOID == o->FBenutzerrechtOID && FPruefsummeDBF == o->FPruefsummeDBF;
}

void TBenutzer::WriteDefinedProperties(TComponentWriter &writer) const
{
    TCustomDBObject::WriteDefinedProperties(writer);
    writer.WritePropName(u"PruefsummeDBF"_s);
    writer.WriteInteger(FPruefsummeDBF);
}

bool TBenutzer::ReadDefinedProperty(const QString &name, TComponentReader &reader)
{
    if (name != u"PruefsummeDBF"_s)
        return TCustomDBObject::ReadDefinedProperty(name, reader);
    FPruefsummeDBF = reader.ReadInt64();
    return true;
}

// Ignores case and outer spaces on both sides, so " Muster " finds "muster". The user with
// exceptOID is skipped, which lets a record be tested against the others without finding itself.
const TBenutzer *TBenutzerList::FindAnmeldename(const QString &name, const QString &exceptOID) const
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < Count(); ++i) {
        const TBenutzer *b = GetItems(i);
        if (b->OIDAsString() != exceptOID
            && b->Anmeldename().trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return b;
    }
    return nullptr;
}
