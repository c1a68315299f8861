#include "ExportServer/u_LoginThrottle.h"

#include <algorithm>
#include <cmath>

namespace {
// Entries beyond this many are let go once their level is below the free attempts.
constexpr qsizetype KeptSources = 4096;

quint64 half(const Q_IPV6ADDR &bytes, int from)
{
    quint64 value = 0;
    for (int i = from; i < from + 8; ++i)
        value = value << 8 | bytes.c[i];
    return value;
}
} // namespace

TSourceKey AddressKey(const QHostAddress &address)
{
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    const Q_IPV6ADDR bytes = v4 ? QHostAddress(ip).toIPv6Address() : address.toIPv6Address();
    return { half(bytes, 0), half(bytes, 8) };
}

TSourceKey NetworkKey(const QHostAddress &address)
{
    bool v4 = false;
    address.toIPv4Address(&v4);
    const TSourceKey key = AddressKey(address);
    return { key.first, v4 ? key.second & ~quint64(0xff) : 0 };
}

TLoginThrottle::TLoginThrottle(const TLoginThrottleLimits &limits)
    : FLimits(limits)
{
    FClock.start();
}

double TLoginThrottle::Now(const TLevel &level) const
{
    return std::max(0.0, level.Value - double(FClock.elapsed() - level.At) / FLimits.LevelTime);
}

double TLoginThrottle::Level(const QHash<TSourceKey, TLevel> &levels, const TSourceKey &key) const
{
    const auto found = levels.constFind(key);
    return found == levels.cend() ? 0 : Now(*found);
}

void TLoginThrottle::Raise(QHash<TSourceKey, TLevel> &levels, const TSourceKey &key, double by)
{
    const double value = std::max(0.0, Level(levels, key) + by);
    if (levels.size() >= KeptSources && !levels.contains(key))
        levels.removeIf([&](const auto &entry) { return Now(entry.value()) < FLimits.FreeAttempts; });
    levels.insert(key, { value, FClock.elapsed() });
}

void TLoginThrottle::Close(QHash<TSourceKey, qint64> &closed, const TSourceKey &key, qint64 until)
{
    if (closed.size() >= KeptSources && !closed.contains(key)) {
        const qint64 now = FClock.elapsed();
        closed.removeIf([now](const auto &entry) { return entry.value() <= now; });
    }
    closed.insert(key, until);
}

bool TLoginThrottle::Closed(const QHostAddress &address) const
{
    const qint64 now = FClock.elapsed();
    return FClosedAddresses.value(AddressKey(address)) > now
        || FClosedNetworks.value(NetworkKey(address)) > now;
}

TLoginThrottle::TVerdict TLoginThrottle::Attempt(const QHostAddress &address)
{
    const TSourceKey addressName = AddressKey(address);
    const TSourceKey network = NetworkKey(address);
    const double own = Level(FAddresses, addressName);
    const double shared = Level(FNetworks, network);
    TVerdict verdict;
    const double overAddress = own - FLimits.AddressLimit + 1;
    const double overNetwork = shared - FLimits.NetworkLimit + 1;
    if (overAddress > 0 || overNetwork > 0) {
        verdict.RetryAfter = std::max(
            1, static_cast<int>(std::ceil(std::max(overAddress, overNetwork) * FLimits.LevelTime / 1000)));
        const qint64 until = FClock.elapsed() + qint64(verdict.RetryAfter) * 1000;
        if (overAddress > 0)
            Close(FClosedAddresses, addressName, until);
        if (overNetwork > 0)
            Close(FClosedNetworks, network, until);
        return verdict;
    }
    // the network's level on the address's scale, so that a crowd of addresses waits too
    const double level = std::max(own, shared * FLimits.AddressLimit / FLimits.NetworkLimit);
    // whole attempts, the part of one that has fallen since still counted
    const int past = static_cast<int>(std::ceil(level - 1e-6)) - FLimits.FreeAttempts;
    if (past >= 0)
        verdict.Delay = static_cast<int>(
            std::min<qint64>(FLimits.MaxDelay, qint64(FLimits.FirstDelay) << std::min(past, 20)));
    Raise(FAddresses, addressName, 1);
    Raise(FNetworks, network, 1);
    return verdict;
}

void TLoginThrottle::Succeeded(const QHostAddress &address)
{
    Raise(FAddresses, AddressKey(address), -1);
    Raise(FNetworks, NetworkKey(address), -1);
}
