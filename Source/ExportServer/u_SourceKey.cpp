/*
 * Reduces addresses to keys and remembers when each key was last seen. Both key functions start
 * from the same 128-bit form and mask it; TSchoolSources keeps one TRecentSources per school.
 * Expired entries stay until a newcomer needs room, so lookups compare ages themselves. The caller
 * passes the time, and calls on one table need the same clock.
 */
#include "ExportServer/u_SourceKey.h"

#include <QHostAddress>

namespace {
quint64 half(const Q_IPV6ADDR &bytes, int from)
{
    quint64 value = 0;
    for (int i = from; i < from + 8; ++i)
        value = value << 8 | bytes.c[i];
    return value;
}

/// The address as 128 bits; v4 tells whether it is an IPv4 one.
TSourceKey bits(const QHostAddress &address, bool &v4)
{
    // An IPv4-mapped IPv6 address sets v4 too, so a client gets one key in either form.
    const quint32 ip = address.toIPv4Address(&v4);
    const Q_IPV6ADDR bytes = v4 ? QHostAddress(ip).toIPv6Address() : address.toIPv6Address();
    return { half(bytes, 0), half(bytes, 8) };
}
} // namespace

TSourceKey AddressKey(const QHostAddress &address)
{
    bool v4 = false;
    const TSourceKey key = bits(address, v4);
    return v4 ? key : TSourceKey(key.first, 0);
}

TSourceKey NetworkKey(const QHostAddress &address)
{
    bool v4 = false;
    const TSourceKey key = bits(address, v4);
    // The mapped form holds the IPv4 address in the low 32 bits of second, so a last byte of 77
    // becomes 0; for IPv6 the upper 48 bits of first remain.
    return v4 ? TSourceKey(key.first, key.second & ~quint64(0xff))
              : TSourceKey(key.first & ~quint64(0xffff), 0);
}

bool TRecentSources::Lately(const TSourceKey &key, qint64 now) const
{
    const auto found = FLast.constFind(key);
    return found != FLast.cend() && now - *found < FMemory;
}

void TRecentSources::Seen(const TSourceKey &key, qint64 now)
{
    if (FLast.size() >= FCapacity && !FLast.contains(key)) {
        FLast.removeIf([&](const auto &entry) { return now - entry.value() >= FMemory; });
        // Nothing had expired: a full table of 4096 loses its 256 oldest here.
        if (FLast.size() >= FCapacity)
            EvictLowest(FLast, [](const auto &entry) { return static_cast<double>(entry.value()); });
    }
    FLast.insert(key, now);
}

bool TRecentSources::AnyLately(qint64 now) const
{
    return std::any_of(FLast.cbegin(), FLast.cend(), [&](qint64 seen) { return now - seen < FMemory; });
}

bool TSchoolSources::Lately(quint64 school, const TSourceKey &key, qint64 now) const
{
    const auto found = FSchools.constFind(school);
    return found != FSchools.cend() && found->Lately(key, now);
}

void TSchoolSources::Seen(quint64 school, const TSourceKey &key, qint64 now)
{
    auto found = FSchools.find(school);
    if (found == FSchools.end()) {
        // a new school: those seen from nowhere lately go first
        FSchools.removeIf([&](const auto &entry) { return !entry.value().AnyLately(now); });
        found = FSchools.insert(school, TRecentSources(FMemory, FPerSchool));
    }
    found->Seen(key, now);
}
