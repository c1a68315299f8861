/*
 * Holds object identifiers as texts, passes them to and from queries, and generates new ones.
 * GetNextValue hands the object to the generator, which draws a number from one shared,
 * system-seeded state, adds the current seconds, formats both as hex and stores the result through
 * SetAsString. The integer conversions rely on the same byte order, so FormatOID and HexOIDToInt64
 * must change together.
 */
#include "Platform/Persistence/tiPerObjOIDUUID.h"

#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cmath>
#include <mutex>

void TOIDUuid::SetAsString(const QString &text)
{
    // The check precedes the assignment, so a refused text leaves the old value in place.
    if (!text.isEmpty() && text.size() != Length)
        throw Exception(QStringLiteral("Es ist keine gültige OID (Länge <> 16 Byte)"),
            QStringLiteral("TOIDUuid.SetAsString"));
    FAsString = text;
}

bool TOIDUuid::IsNull() const
{
    // NullOIDAsString, compared without making it: asked for every object a save visits
    return FAsString.isEmpty()
        || (FAsString.size() == Length
            && std::all_of(FAsString.cbegin(), FAsString.cend(), [](QChar c) { return c == u' '; }));
}

void TOIDUuid::AssignToQuery(const QString &name, TFbQuery &query) const
{
    query.ParamAsString(name, FAsString);
}

void TOIDUuid::AssignFromQuery(const QString &name, const TFbQuery &query)
{
    FAsString = query.FieldAsString(name);
}

bool TOIDUuid::EqualsQueryField(const QString &name, const TFbQuery &query) const
{
    return query.FieldAsString(name) == FAsString;
}

// An empty text and sixteen spaces are both null to IsNull, yet they compare as different here.
int TOIDUuid::Compare(const TOIDUuid &other) const
{
    return QString::compare(FAsString, other.FAsString, Qt::CaseSensitive);
}

void TOIDUuid::GetNextValue()
{
    TNextOIDGeneratorUUID::AssignNextOID(*this);
}

void TRandGen::Randomize()
{
    quint32 seed = 0;
    // 0 and 0x7FFFFFFF are drawn again because Next maps each to itself, and the sequence would
    // never move.
    while (seed == 0 || seed >= 0x7FFFFFFFu) {
        if (RAND_bytes(reinterpret_cast<unsigned char *>(&seed), sizeof seed) != 1)
            throw Exception(QStringLiteral("Der Zufallsgenerator des Systems steht nicht zur Verfügung."));
        seed &= 0x7FFFFFFFu;
    }
    FState = seed;
}

quint32 TRandGen::Next()
{
    const quint32 a = FState;
    // The product is built from two 16-bit halves so that no step overflows 32 bits.
    quint32 lo = 16807u * (a & 0xFFFFu);
    const quint32 hi = 16807u * (a >> 16);
    lo += (hi & 0x7FFFu) << 16;
    // 2^31 leaves remainder 1 modulo 2^31 − 1, so dropping the top bit and adding 1 keeps the
    // remainder.
    if (lo > 0x7FFFFFFFu)
        lo = (lo & 0x7FFFFFFFu) + 1;
    lo += hi >> 15;
    if (lo > 0x7FFFFFFFu)
        lo = (lo & 0x7FFFFFFFu) + 1;
    FState = lo;
    return lo;
}

TRandGen &GlobalRandGen()
{
    // If seeding throws, gen stays unconstructed and the next call tries again.
    static TRandGen gen = [] {
        TRandGen g(0);
        g.Randomize();
        return g;
    }();
    return gen;
}

QString TNextOIDGeneratorUUID::FormatOID(quint32 random, quint32 seconds)
{
    static const char Hex[] = "0123456789ABCDEF";
    QString s;
    s.reserve(16);
    for (quint32 v : { random, seconds })
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first: 0x12345678 becomes 78563412.
            const quint32 b = (v >> (8 * i)) & 0xFF;
            s += QLatin1Char(Hex[b >> 4]);
            s += QLatin1Char(Hex[b & 0xF]);
        }
    return s;
}

void TNextOIDGeneratorUUID::AssignNextOID(TOIDUuid &oid)
{
    // Saves on other threads draw from the same generator: two draws from one state would give
    // two objects of the same second one OID.
    static std::mutex drawing;
    quint32 r = 0;
    {
        const std::lock_guard lock(drawing);
        r = GlobalRandGen().Random(0xFFFFFFFFu);
    }
    const TDateTime now = Now();
    const qint64 days = static_cast<qint64>(std::floor(now));
    // Day 25569 at 00:01:00 gives 86460; before day 25568 only the time of day counts.
    qint64 t = days >= 25568 ? (days - 25568) * 86400 : 0;
    int h, m, s, ms;
    DecodeTime(now, h, m, s, ms);
    t += h * 3600 + m * 60 + s;
    oid.SetAsString(FormatOID(r, static_cast<quint32>(t)));
}

namespace {
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}
} // namespace

// A wrong length or a non-hex character gives 0, as do sixteen zero digits, so the result alone
// cannot tell them apart.
qint64 HexOIDToInt64(const QString &oid)
{
    if (oid.size() != 16)
        return 0;
    quint64 result = 0;
    for (int i = 0; i < 8; ++i) {
        const int hi = hexValue(oid.at(qsizetype(2) * i));
        const int lo = hexValue(oid.at(qsizetype(2) * i + 1));
        if (hi < 0 || lo < 0)
            return 0;
        result |= static_cast<quint64>(hi * 16 + lo) << (8 * i);
    }
    return static_cast<qint64>(result);
}

// The low half goes first: 1 becomes 0100000000000000. 0 becomes sixteen zero digits, which IsNull
// does not count as null.
QString Int64ToHexOID(qint64 value)
{
    const auto v = static_cast<quint64>(value);
    return TNextOIDGeneratorUUID::FormatOID(static_cast<quint32>(v), static_cast<quint32>(v >> 32));
}

// For a generated OID this is its seconds part.
quint32 HexOIDHighPart(const QString &oid)
{
    return static_cast<quint32>(static_cast<quint64>(HexOIDToInt64(oid)) >> 32);
}
