#pragma once
// Where a connection or a login comes from, at the two levels that the export server bounds
// and counts: the address and its network. IPv4: the address itself and its /24. IPv6: a /64
// counts as one address, since its owner picks any address within it at will, and a /48 as
// one network, the allocation of one site: a host with a /48 is one network, not 65,536.
#include <QHash>
#include <QtGlobal>

#include <functional>
#include <utility>

class QHostAddress;

/// An address or a network as 128 bits, an IPv4 one in its IPv4-mapped IPv6 form.
using TSourceKey = std::pair<quint64, quint64>;
/// The address: an IPv4 address, the /64 of an IPv6 one.
TSourceKey AddressKey(const QHostAddress &address);
/// Its network: the /24 of an IPv4 address, the /48 of an IPv6 one.
TSourceKey NetworkKey(const QHostAddress &address);

struct TSourceKeyHash
{
    std::size_t operator()(const TSourceKey &key) const noexcept
    {
        return std::hash<quint64>()(key.first ^ (key.second * 0x9e3779b97f4a7c15ULL));
    }
};

/// The sources seen lately, each with the time it was last seen: for memory ms, and so many
/// at most. A newcomer beyond that many is not kept until older ones have expired.
class TRecentSources
{
public:
    TRecentSources(qint64 memory, qsizetype capacity)
        : FMemory(memory)
        , FCapacity(capacity)
    {
    }
    /// Whether key was seen less than the memory before now (ms on the caller's clock).
    bool Lately(const TSourceKey &key, qint64 now) const;
    void Seen(const TSourceKey &key, qint64 now);

private:
    qint64 FMemory;
    qsizetype FCapacity;
    QHash<TSourceKey, qint64> FLast;
};
