/*
 * Turns an Authorization value into a main OID and a login hash, or into nothing. Prefix and exact
 * length are tested before anything is decoded; the form of both parts is checked last, on the
 * decoded text.
 */
#include "ExportServer/u_BasicCredentials.h"

#include "Platform/Rest/DBEProtocol.h"

namespace {
constexpr qsizetype OIDLength = 16;
constexpr qsizetype HashLength = 64;
constexpr qsizetype DecodedLength = OIDLength + 1 + HashLength;
// 16 + 1 + 64 = 81 bytes make 83 / 3 * 4 = 27 * 4 = 108 characters; 81 divides by three, so there
// is no padding.
constexpr qsizetype EncodedLength = (DecodedLength + 2) / 3 * 4;
} // namespace

TLoginCredentials::TLoginCredentials(QString mainOID, QString loginHash)
    : MainOID(std::move(mainOID))
    , LoginHash(std::move(loginHash))
{
}

TLoginCredentials::~TLoginCredentials()
{
    SecureClear(LoginHash);
}

TSchoolKey TLoginCredentials::School() const
{
    // Sixteen hexadecimal digits just fill 64 bits; text that is no such number gives 0, which an
    // admission ticket takes for no school.
    return MainOID.toULongLong(nullptr, 16);
}

bool IsLoginHash(const QString &hash)
{
    if (hash.size() != HashLength)
        return false;
    for (const QChar c : hash)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

std::optional<TLoginCredentials> ParseBasicCredentials(const QByteArray &authorization)
{
    constexpr QByteArrayView Scheme("Basic ");
    if (!authorization.startsWith(Scheme) || authorization.size() != Scheme.size() + EncodedLength)
        return std::nullopt;
    const QByteArray encoded = authorization.mid(Scheme.size());
    QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // re-encoded, only the canonical spelling gives back what came
    const bool canonical = decoded && decoded.decoded.size() == DecodedLength
        && decoded.decoded.at(OIDLength) == ':' && decoded.decoded.toBase64() == encoded;
    std::optional<TLoginCredentials> credentials;
    if (canonical) {
        TLoginCredentials parsed(QString::fromLatin1(decoded.decoded.left(OIDLength)),
            QString::fromLatin1(decoded.decoded.mid(OIDLength + 1)));
        if (IsHexOID(parsed.MainOID) && IsLoginHash(parsed.LoginHash))
            credentials = parsed;
    }
    // Refused credentials pass here too once decoded, which is why decoded is not const.
    SecureClear(decoded.decoded);
    return credentials;
}
