#include "ExportServer/u_LoginThrottle.h"

#include "Platform/Rest/DBEProtocol.h"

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

QString ClaimedSchool(const QByteArray &authorization)
{
    if (!authorization.startsWith("Basic "))
        return {};
    QByteArray decoded = QByteArray::fromBase64(authorization.mid(6));
    const qsizetype colon = decoded.indexOf(':');
    const QString school = colon > 0 ? QString::fromUtf8(decoded.left(colon)) : QString();
    SecureClear(decoded);
    return school;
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

template <typename Key> double TLoginThrottle::Level(const QHash<Key, TLevel> &levels, const Key &key) const
{
    const auto found = levels.constFind(key);
    return found == levels.cend() ? 0 : Now(*found);
}

template <typename Key> void TLoginThrottle::Raise(QHash<Key, TLevel> &levels, const Key &key, double by)
{
    const double value = std::max(0.0, Level(levels, key) + by);
    if (levels.size() >= KeptSources && !levels.contains(key))
        levels.removeIf([&](const auto &entry) { return Now(entry.value()) < FLimits.FreeAttempts; });
    levels.insert(key, { value, FClock.elapsed() });
}

void TLoginThrottle::RaiseAll(const QHostAddress &address, const QString &school, double by)
{
    Raise(FPairs, std::pair(AddressKey(address), school), by);
    Raise(FAddresses, AddressKey(address), by);
    Raise(FNetworks, NetworkKey(address), by);
}

TLoginThrottle::TVerdict TLoginThrottle::Attempt(const QHostAddress &address, const QString &school)
{
    const double pair = Level(FPairs, std::pair(AddressKey(address), school));
    const double own = Level(FAddresses, AddressKey(address));
    // the network counts only for an address that sent refused logins, and only while it does
    const double network = own > 0 ? Level(FNetworks, NetworkKey(address)) : 0;
    // ms until each level is below its limit again
    const auto over = [&](double level, int limit) { return (level - limit + 1) * FLimits.LevelTime; };
    const double wait = std::max({ over(pair, FLimits.AddressLimit), over(own, FLimits.NetworkLimit),
        std::min(own * FLimits.LevelTime, over(network, FLimits.NetworkLimit)) });
    TVerdict verdict;
    if (wait > 0) {
        verdict.RetryAfter = std::max(1, static_cast<int>(std::ceil(wait / 1000)));
        return verdict;
    }
    // the address's and the network's levels on the pair's scale, so that a crowd waits too
    const double scale = double(FLimits.AddressLimit) / FLimits.NetworkLimit;
    const double level = std::max({ pair, own * scale, network * scale });
    // whole attempts, the part of one that has fallen since still counted
    const int past = static_cast<int>(std::ceil(level - 1e-6)) - FLimits.FreeAttempts;
    qint64 delay = 0;
    if (past >= 0)
        delay = std::min<qint64>(FLimits.MaxDelay, qint64(FLimits.FirstDelay) << std::min(past, 20));
    // The budget: each derivation takes its share of a second and gives it back when the login
    // succeeds. A burst may come at once, half of it from addresses that sent refused logins, so
    // that clean ones find room; beyond it an attempt is told to wait rather than queued, so that
    // a patient crowd of sources cannot have every attempt derived in turn.
    const auto now = static_cast<double>(FClock.elapsed());
    const auto start = now + static_cast<double>(delay);
    const double burst = (std::max(1, FLimits.DerivationBurst) - 1) * Share() / (own > 0 ? 2 : 1);
    if (const double turn = FBudgetDue - burst; turn > start) {
        verdict.RetryAfter = std::max(1, static_cast<int>(std::ceil((turn - now) / 1000)));
        return verdict;
    }
    FBudgetDue = std::max(FBudgetDue, start) + Share();
    verdict.Delay = static_cast<int>(delay);
    RaiseAll(address, school, 1);
    return verdict;
}

double TLoginThrottle::Share() const
{
    return 1000.0 / std::max(1, FLimits.DerivationsPerSecond);
}

void TLoginThrottle::Succeeded(const QHostAddress &address, const QString &school)
{
    RaiseAll(address, school, -1);
    FBudgetDue -= Share();
}
