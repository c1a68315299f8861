#include "ExportServer/u_ConnectionAdmission.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace {
// Arrivals are tracked for so many sources of each kind at most (a megabyte or two); a level
// stops rising here, so that a source that was busy is quiet again within a few minutes.
constexpr std::size_t TrackedSources = 16384;
constexpr double MaxArrivals = 16;
} // namespace

TConnectionAdmission::TConnectionAdmission(const TAdmissionLimits &limits)
    : FLimits(limits)
{
}

int TConnectionAdmission::CountOf(const TCounts &counts, const TSourceKey &key)
{
    const auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
}

double TConnectionAdmission::ArrivalsOf(const TArrivalTable &table, const TSourceKey &key, qint64 now) const
{
    const auto found = table.Levels.find(key);
    return LevelNow(found == table.Levels.end() ? table.Untracked : found->second, now);
}

double TConnectionAdmission::LevelNow(const TArrivals &arrivals, qint64 now) const
{
    return std::max(0.0, arrivals.Level - double(now - arrivals.At) / FLimits.ArrivalTime);
}

void TConnectionAdmission::Count(TArrivalTable &table, const TSourceKey &key, qint64 now, double by)
{
    TArrivalLevels &levels = table.Levels;
    const auto found = levels.find(key);
    if (found != levels.end()) {
        found->second = { std::clamp(LevelNow(found->second, now) + by, 0.0, MaxArrivals), now };
        return;
    }
    if (by < 0)
        return;
    if (levels.size() >= TrackedSources) {
        std::erase_if(levels, [&](const auto &entry) { return LevelNow(entry.second, now) < 1; });
        if (levels.size() >= TrackedSources) {
            // The quietest make way; they, and any source not tracked, count as busy as the
            // busiest of them was.
            const double gone
                = EvictLowest(levels, [&](const auto &entry) { return LevelNow(entry->second, now); });
            table.Untracked = { std::max(gone, LevelNow(table.Untracked, now)), now };
        }
    }
    // a newcomer may be one that made way before
    levels.emplace(key, TArrivals { std::min(LevelNow(table.Untracked, now) + by, MaxArrivals), now });
}

std::pair<double, double> TConnectionAdmission::Arrivals(
    const TSourceKey &address, const TSourceKey &network, qint64 now) const
{
    return { ArrivalsOf(FNetworkArrivals, network, now), ArrivalsOf(FAddressArrivals, address, now) };
}

void TConnectionAdmission::Arrived(const TSourceKey &address, const TSourceKey &network, qint64 now)
{
    Count(FAddressArrivals, address, now, 1);
    Count(FNetworkArrivals, network, now, 1);
}

void TConnectionAdmission::Served(const TSourceKey &address, const TSourceKey &network, qint64 now)
{
    Count(FAddressArrivals, address, now, -1);
    Count(FNetworkArrivals, network, now, -1);
}

bool TConnectionAdmission::HasRoom(const TSourceKey &address, const TSourceKey &network) const
{
    return CountOf(FPerAddress, address) < FLimits.MaxConnectionsPerAddress
        && CountOf(FPerNetwork, network) < FLimits.MaxConnectionsPerNetwork
        && FTickets.size() < FLimits.MaxConnections;
}

bool TConnectionAdmission::TalksPromptly(const TAdmissionTicket &ticket, qint64 now) const
{
    // a client slowed by a busy machine keeps its place while each step follows promptly, a
    // trickle of bytes only for a few prompt times
    return ticket.Stage == TAdmissionStage::Opening && ticket.Talked
        && (now - ticket.Started < FLimits.PromptTime
            || (now - ticket.Progress < FLimits.PromptTime
                && now - ticket.Started < 3 * qint64(FLimits.PromptTime)));
}

TAdmissionTicket *TConnectionAdmission::MakingWay(
    const TSourceKey &address, const TSourceKey &network, bool talking, qint64 now) const
{
    // The innermost full bound: one connection that leaves it leaves the outer ones too.
    enum class TBound { Address, Network, All };
    TBound bound = TBound::All;
    if (CountOf(FPerAddress, address) >= FLimits.MaxConnectionsPerAddress)
        bound = TBound::Address;
    else if (CountOf(FPerNetwork, network) >= FLimits.MaxConnectionsPerNetwork)
        bound = TBound::Network;
    else if (FTickets.size() < FLimits.MaxConnections)
        return nullptr;
    // How crowded a source is with the newcomer held: (network, address).
    const auto crowd = [&](const TAdmissionTicket &t) {
        return std::pair(*t.NetworkCount + (t.Network == network ? 1 : 0),
            *t.AddressCount + (t.Address == address ? 1 : 0));
    };
    const std::pair newcomer(CountOf(FPerNetwork, network) + 1, CountOf(FPerAddress, address) + 1);
    const auto arrivals = [&](const TSourceKey &a, const TSourceKey &n) { return Arrivals(a, n, now); };
    const std::pair quiet = arrivals(address, network);
    // Whether a opened connections more often lately than b: by half an arrival, of their
    // networks first, then of their addresses.
    const auto busier = [](const std::pair<double, double> &a, const std::pair<double, double> &b) {
        if (a.first >= b.first + 0.5)
            return true;
        return a.first > b.first - 0.5 && a.second >= b.second + 0.5;
    };
    // Most crowded first; within a source those not talking promptly, longest waiting first,
    // then the talking ones of untrusted addresses before trusted ones, silent longest and
    // newest first.
    using TRank = std::tuple<std::pair<int, int>, bool, bool, qint64, qint64>;
    TAdmissionTicket *chosen = nullptr;
    TRank best;
    for (TAdmissionTicket *t : FTickets) {
        if (t->Stage == TAdmissionStage::AtWork || (bound == TBound::Address && t->Address != address)
            || (bound == TBound::Network && t->Network != network))
            continue;
        const std::pair own = crowd(*t);
        const bool prompt = TalksPromptly(*t, now);
        const bool waitedLong = now - t->Started >= FLimits.PromptTime;
        const auto equalMakesWay = [&] {
            const std::pair busy = arrivals(t->Address, t->Network);
            return prompt ? !t->Trusted && busier(busy, quiet) : !busier(quiet, busy);
        };
        const bool makesWay
            = own > newcomer || (!prompt && waitedLong) || (own == newcomer && talking && equalMakesWay());
        if (!makesWay)
            continue;
        const TRank rank = prompt ? TRank(own, false, !t->Trusted, now - t->Progress, t->Started)
                                  : TRank(own, true, true, now - t->Started, 0);
        if (!chosen || rank > best) {
            chosen = t;
            best = rank;
        }
    }
    if (chosen)
        return chosen;
    // Nothing makes way by the rules: the group beyond its fair share gives up a place, a school
    // or those that named none.
    const auto within = [&](const TAdmissionTicket *t) {
        return (bound != TBound::Address || t->Address == address)
            && (bound != TBound::Network || t->Network == network);
    };
    const auto fair = std::max(
        1, static_cast<int>(FLimits.MaxConnections / static_cast<qsizetype>(FPerSchool.size() + 1)));
    const auto unnamed = static_cast<int>(FTickets.size())
        - std::accumulate(
            FPerSchool.cbegin(), FPerSchool.cend(), 0, [](int sum, const auto &s) { return sum + s.second; });
    const auto most = std::max_element(FPerSchool.cbegin(), FPerSchool.cend(),
        [](const auto &a, const auto &b) { return a.second < b.second; });
    if (most != FPerSchool.cend() && most->second > fair && most->second >= unnamed) {
        for (auto it = FTickets.crbegin(); it != FTickets.crend(); ++it)
            if ((*it)->FSchool == most->first && within(*it))
                return *it;
        return nullptr;
    }
    if (unnamed <= fair || !talking)
        return nullptr;
    for (TAdmissionTicket *t : FTickets) // oldest first
        if (t->FSchool == 0 && t->Stage != TAdmissionStage::AtWork && within(t))
            return t;
    return nullptr;
}

void TConnectionAdmission::Assign(TAdmissionTicket &ticket, quint64 school)
{
    if (ticket.FSchool == school || !FTickets.contains(&ticket))
        return;
    if (ticket.FSchool != 0 && --FPerSchool[ticket.FSchool] == 0)
        FPerSchool.erase(ticket.FSchool);
    ticket.FSchool = school;
    if (school != 0)
        ++FPerSchool[school];
}

bool TConnectionAdmission::SchoolIsFull(quint64 school) const
{
    return SchoolPlaces(school) >= FLimits.MaxConnectionsPerSchool;
}

int TConnectionAdmission::SchoolPlaces(quint64 school) const
{
    const auto found = FPerSchool.find(school);
    return found == FPerSchool.end() ? 0 : found->second;
}

void TConnectionAdmission::Enter(TAdmissionTicket &ticket)
{
    FTickets.append(&ticket);
    ticket.AddressCount = &++FPerAddress[ticket.Address];
    ticket.NetworkCount = &++FPerNetwork[ticket.Network];
}

void TConnectionAdmission::Leave(TAdmissionTicket &ticket)
{
    if (!FTickets.removeOne(&ticket))
        return;
    const auto drop = [](TCounts &counts, const TSourceKey &key) {
        const auto found = counts.find(key);
        if (--found->second == 0)
            counts.erase(found);
    };
    drop(FPerAddress, ticket.Address);
    drop(FPerNetwork, ticket.Network);
    if (ticket.FSchool != 0 && --FPerSchool[ticket.FSchool] == 0)
        FPerSchool.erase(ticket.FSchool);
    ticket.FSchool = 0;
    ticket.AddressCount = nullptr;
    ticket.NetworkCount = nullptr;
}
