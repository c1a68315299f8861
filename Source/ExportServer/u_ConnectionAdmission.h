#pragma once
// Which connections the export server holds: at most so many per peer address, per network
// (/24 of IPv4, /64 of IPv6) and in all. A newcomer that meets a full bound takes the place of
// one connection within the innermost full bound, chosen from the most crowded source:
// - a connection at work (served, uploading) never makes way;
// - a source more crowded than the newcomer's makes way in any case, first with its connections
//   waiting longest for their request, then with its talking ones, the slowest and newest first:
//   the protection of young talking connections reaches only as far as the newcomer's own
//   crowd, so a newcomer from a quiet source always finds room, and a churn of talking
//   connections from a crowded source cannot hold the bounds;
// - a source as crowded as the newcomer's makes way with a connection that is not talking
//   promptly, when it has waited the prompt time or the newcomer has begun its request;
// - a less crowded source only with a connection that has waited the prompt time without
//   talking promptly.
// A connection talks promptly within the prompt time from its start, and later while each
// step of its handshake and head follows within as long, up to three prompt times.
// Everything here is decided from what the event loop has read: no system call.
#include "ExportServer/u_LoginThrottle.h"

#include <QList>

#include <unordered_map>

struct TAdmissionLimits
{
    int MaxConnections = 256;
    int MaxConnectionsPerAddress = 32;
    int MaxConnectionsPerNetwork = 128;
    int PromptTime = 1000; ///< ms, see above
};

/// What a connection does, as far as its place is concerned.
enum class TAdmissionStage {
    Opening, ///< its TLS handshake or request head is on its way
    Idle, ///< waiting for its credentials' turn, or answered and closing
    AtWork ///< served or uploading
};

/// One held connection; its owner keeps the fields up to date.
struct TAdmissionTicket
{
    TSourceKey Address;
    TSourceKey Network;
    qint64 Started = 0; ///< ms on the caller's clock
    qint64 Progress = 0; ///< ms of the last step of its handshake or head
    bool Talked = false; ///< a byte of it has been read
    TAdmissionStage Stage = TAdmissionStage::Opening;

private:
    friend class TConnectionAdmission;
    const int *AddressCount = nullptr;
    const int *NetworkCount = nullptr;
};

class TConnectionAdmission
{
public:
    explicit TConnectionAdmission(const TAdmissionLimits &limits);

    /// Whether a newcomer from address and network fits within every bound as they are.
    bool HasRoom(const TSourceKey &address, const TSourceKey &network) const;
    /// The held connection that makes way for a newcomer when a bound is full, by the rules
    /// above; null when none does. talking: the newcomer has begun its request.
    TAdmissionTicket *MakingWay(
        const TSourceKey &address, const TSourceKey &network, bool talking, qint64 now) const;
    /// Holds ticket (its sources set), the newest.
    void Enter(TAdmissionTicket &ticket);
    /// Lets ticket go; nothing when it is not held.
    void Leave(TAdmissionTicket &ticket);
    int Count() const { return static_cast<int>(FTickets.size()); }

private:
    struct TKeyHash
    {
        std::size_t operator()(const TSourceKey &key) const noexcept
        {
            return std::hash<quint64>()(key.first ^ (key.second * 0x9e3779b97f4a7c15ULL));
        }
    };
    using TCounts = std::unordered_map<TSourceKey, int, TKeyHash>; // nodes stay where they are
    static int CountOf(const TCounts &counts, const TSourceKey &key);
    bool TalksPromptly(const TAdmissionTicket &ticket, qint64 now) const;

    TAdmissionLimits FLimits;
    QList<TAdmissionTicket *> FTickets; // oldest first
    TCounts FPerAddress;
    TCounts FPerNetwork;
};
