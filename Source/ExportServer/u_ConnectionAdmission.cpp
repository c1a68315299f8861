#include "ExportServer/u_ConnectionAdmission.h"

#include <tuple>

TConnectionAdmission::TConnectionAdmission(const TAdmissionLimits &limits)
    : FLimits(limits)
{
}

int TConnectionAdmission::CountOf(const TCounts &counts, const TSourceKey &key)
{
    const auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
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
    const TSourceKey &address, const TSourceKey &network, bool talking, bool trusted, qint64 now) const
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
        const bool makesWay = own > newcomer || (!prompt && waitedLong)
            || (own == newcomer && talking && (!prompt || trusted || !t->Trusted));
        if (!makesWay)
            continue;
        const TRank rank = prompt ? TRank(own, false, !t->Trusted, now - t->Progress, t->Started)
                                  : TRank(own, true, true, now - t->Started, 0);
        if (!chosen || rank > best) {
            chosen = t;
            best = rank;
        }
    }
    return chosen;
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
    ticket.AddressCount = nullptr;
    ticket.NetworkCount = nullptr;
}
