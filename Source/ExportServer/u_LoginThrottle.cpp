#include "ExportServer/u_LoginThrottle.h"

#include <QHostAddress>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Entries beyond this many are let go once they no longer hold anyone back.
constexpr qsizetype KeptSources = 4096;

/// ms of a budget of perSecond that one derivation takes.
double shareOf(int perSecond)
{
    return 1000.0 / std::max(1, perSecond);
}
} // namespace

TLoginThrottle::TLoginThrottle(const TLoginThrottleLimits &limits)
    : FLimits(limits)
    , FRefused(limits.RefusedMemory, KeptSources)
    , FRefusedNetworks(limits.RefusedMemory, KeptSources)
    , FLoggedIn(limits.LoginMemory, limits.LoginAddresses)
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

void TLoginThrottle::RaiseAll(const QHostAddress &address, TSchoolKey school, double by)
{
    Raise(FPairs, std::pair(AddressKey(address), school), by);
    Raise(FAddresses, AddressKey(address), by);
    Raise(FNetworks, NetworkKey(address), by);
}

TLoginThrottle::TVerdict TLoginThrottle::Attempt(
    const QHostAddress &address, TSchoolKey school, bool registered)
{
    const qint64 clock = FClock.elapsed();
    const double pair = Level(FPairs, std::pair(AddressKey(address), school));
    const double own = Level(FAddresses, AddressKey(address));
    // the network counts only for an address that sent refused logins, and only while it does
    const double network = own > 0 ? Level(FNetworks, NetworkKey(address)) : 0;
    const bool refusedAddress = own > 0 || FRefused.Lately(AddressKey(address), clock);
    const bool keptShare
        = registered && !refusedAddress && FLoggedIn.Lately(school, AddressKey(address), clock);
    TVerdict verdict;
    // told to wait: the address and its network count as having sent a refused login
    const auto wait = [&](double ms) {
        verdict.RetryAfter = std::max(1, static_cast<int>(std::ceil(ms / 1000)));
        if (!keptShare)
            Refused(address);
        return verdict;
    };
    // ms until each level is below its limit again
    const auto over = [&](double level, int limit) { return (level - limit + 1) * FLimits.LevelTime; };
    if (const double until = std::max({ over(pair, FLimits.AddressLimit), over(own, FLimits.NetworkLimit),
            std::min(own * FLimits.LevelTime, over(network, FLimits.NetworkLimit)) });
        until > 0)
        return wait(until);
    // the address's and the network's levels on the pair's scale, so that a crowd waits too
    const double scale = double(FLimits.AddressLimit) / FLimits.NetworkLimit;
    const double level = std::max({ pair, own * scale, network * scale });
    // whole attempts, the part of one that has fallen since still counted
    const int past = static_cast<int>(std::ceil(level - 1e-6)) - FLimits.FreeAttempts;
    qint64 delay = 0;
    if (past >= 0)
        delay = std::min<qint64>(FLimits.MaxDelay, qint64(FLimits.FirstDelay) << std::min(past, 20));
    // The budgets: each derivation takes its share of a second, of the whole budget and of its
    // school's, and gives them back when the login succeeds. A burst may come at once, half of
    // it from addresses that sent refused logins lately, so that clean ones find room; beyond
    // it an attempt is told to wait rather than queued, so that a patient crowd of sources
    // cannot have every attempt derived in turn. The school's own addresses have a share of
    // their own, which no one else spends.
    const auto now = static_cast<double>(clock);
    const auto start = now + static_cast<double>(delay);
    const bool refusedNetwork = FRefusedNetworks.Lately(NetworkKey(address), clock);
    // the part of a burst that the attempt may take
    const double part = refusedAddress ? 0.5 : refusedNetwork ? 0.75 : 1;
    const auto turn = [part](double due, int burst, double share) {
        return due - (std::max(1, burst) - 1) * share * part;
    };
    const double share = shareOf(FLimits.DerivationsPerSecond);
    const double schoolShare = shareOf(FLimits.SchoolDerivationsPerSecond);
    // Tables of registered schools: an entry that holds no one back any more goes when a new
    // school would pass the bound.
    const auto take = [&](QHash<TSchoolKey, double> &dues, double due) {
        if (dues.size() >= KeptSources && !dues.contains(school))
            dues.removeIf([now](const auto &entry) { return entry.value() <= now; });
        dues.insert(school, std::max(due, start) + schoolShare);
    };
    if (keptShare) {
        const double due = FKeptDue.value(school, 0);
        if (const double next = turn(due, FLimits.SchoolDerivationBurst, schoolShare); next > start)
            return wait(next - now);
        take(FKeptDue, due);
        verdict.OnKeptShare = true;
    } else {
        const double schoolDue = registered ? FSchoolDue.value(school, 0) : FUnregisteredDue;
        if (const double next = std::max(turn(FBudgetDue, FLimits.DerivationBurst, share),
                turn(schoolDue, FLimits.SchoolDerivationBurst, schoolShare));
            next > start)
            return wait(next - now);
        FBudgetDue = std::max(FBudgetDue, start) + share;
        if (registered)
            take(FSchoolDue, schoolDue);
        else
            FUnregisteredDue = std::max(schoolDue, start) + schoolShare;
    }
    verdict.Delay = static_cast<int>(delay);
    RaiseAll(address, school, 1);
    return verdict;
}

void TLoginThrottle::Succeeded(const QHostAddress &address, TSchoolKey school, const TVerdict &verdict)
{
    RaiseAll(address, school, -1);
    FLoggedIn.Seen(school, AddressKey(address), FClock.elapsed());
    const double schoolShare = shareOf(FLimits.SchoolDerivationsPerSecond);
    if (verdict.OnKeptShare) {
        if (const auto due = FKeptDue.find(school); due != FKeptDue.end())
            *due -= schoolShare;
        return;
    }
    FBudgetDue -= shareOf(FLimits.DerivationsPerSecond);
    if (const auto due = FSchoolDue.find(school); due != FSchoolDue.end())
        *due -= schoolShare;
}

void TLoginThrottle::Refused(const QHostAddress &address)
{
    FRefused.Seen(AddressKey(address), FClock.elapsed());
    FRefusedNetworks.Seen(NetworkKey(address), FClock.elapsed());
}
