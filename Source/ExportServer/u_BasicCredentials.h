#pragma once
// "Basic" credentials as the export server takes them: a school's main OID and its login hash,
// in the one spelling that a client makes of them. Base64 has many spellings of the same bytes
// (characters that a lenient decoder skips, padding left off, stray bits in the last character);
// each would make the same credentials new to the cache of confirmed logins and cost a key
// derivation of their own, so any spelling but the canonical one is refused.
#include <QString>

#include <optional>

/// A school by its main OID, as a number.
using TSchoolKey = quint64;

struct TLoginCredentials
{
    QString MainOID; ///< 16 upper-case hexadecimal digits
    QString LoginHash; ///< 64 lower-case hexadecimal digits

    TLoginCredentials() = default;
    TLoginCredentials(QString mainOID, QString loginHash);
    TLoginCredentials(const TLoginCredentials &) = default;
    TLoginCredentials &operator=(const TLoginCredentials &) = default;
    ~TLoginCredentials(); ///< overwrites the hash
    TSchoolKey School() const;
};

/// True for 64 characters of 0-9 and a-f.
bool IsLoginHash(const QString &hash);

/// The credentials of an Authorization value "Basic <Base64 of main OID:login hash>", when the
/// Base64 is the canonical spelling of exactly such bytes; nothing otherwise.
std::optional<TLoginCredentials> ParseBasicCredentials(const QByteArray &authorization);
