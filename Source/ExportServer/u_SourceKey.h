#pragma once
// Where a connection or a login comes from, at the two levels that the export server bounds
// and counts: the address and its network. IPv4: the address itself and its /24. IPv6: a /64
// counts as one address, since its owner picks any address within it at will, and a /48 as
// one network, the allocation of one site: a host with a /48 is one network, not 65,536.
#include <QHash>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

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

/// Makes room in a full table of sources: removes the sixteenth of its entries (one at least)
/// that score lowest, score(iterator) telling an entry's score; returns the highest score
/// removed. A sixteenth at once, so that a table kept full costs one look at every entry per so
/// many newcomers, not per newcomer.
template <typename Table, typename Score> double EvictLowest(Table &table, Score score)
{
    std::vector<double> scores;
    scores.reserve(static_cast<std::size_t>(table.size()));
    for (auto it = table.begin(); it != table.end(); ++it)
        scores.push_back(score(it));
    if (scores.empty())
        return 0;
    const std::size_t count = std::max<std::size_t>(1, scores.size() / 16);
    std::nth_element(scores.begin(), scores.begin() + static_cast<std::ptrdiff_t>(count - 1), scores.end());
    const double threshold = scores[count - 1];
    const auto below = static_cast<std::size_t>(
        std::count_if(scores.cbegin(), scores.cend(), [&](double s) { return s < threshold; }));
    std::size_t atThreshold = count - below; // of those that score the threshold, so many go
    for (auto it = table.begin(); it != table.end();) {
        const double s = score(it);
        if (s < threshold || (s == threshold && atThreshold > 0)) {
            if (s == threshold)
                --atThreshold;
            it = table.erase(it);
        } else {
            ++it;
        }
    }
    return threshold;
}

/// The sources seen lately, each with the time it was last seen: for memory ms, and so many
/// at most. When that many are kept, those seen longest ago make way for a newcomer.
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
    /// Whether any source was seen less than the memory before now.
    bool AnyLately(qint64 now) const;

private:
    qint64 FMemory;
    qsizetype FCapacity;
    QHash<TSourceKey, qint64> FLast;
};

/// The addresses each school was seen from lately (its logins), so many per school at most: a
/// school that logs in from ever new addresses pushes out its own oldest ones, never another
/// school's. Assumes the schools are those registered (an entry is made for a login that
/// succeeded only); a school none of whose addresses was seen lately is let go.
class TSchoolSources
{
public:
    TSchoolSources(qint64 memory, qsizetype perSchool)
        : FMemory(memory)
        , FPerSchool(perSchool)
    {
    }
    /// Whether school was seen from key less than the memory before now.
    bool Lately(quint64 school, const TSourceKey &key, qint64 now) const;
    void Seen(quint64 school, const TSourceKey &key, qint64 now);

private:
    qint64 FMemory;
    qsizetype FPerSchool;
    QHash<quint64, TRecentSources> FSchools;
};
