#pragma once
// Which connections the export server holds: at most so many per address, per network (see
// u_SourceKey.h) and in all. A newcomer that meets a full bound takes the place of one
// connection within the innermost full bound, chosen from the most crowded source:
// - a connection at work (served, uploading) never makes way;
// - a source more crowded than the newcomer's makes way in any case, whatever the age of its
//   connections: first with those waiting longest for their request, then with its talking
//   ones, the one silent longest first;
// - a source as crowded as the newcomer's makes way for a newcomer that has begun its request
//   with a connection that is not talking promptly, unless it opened connections less often
//   lately than the newcomer's source (by half an arrival at least, its network's first, then
//   its address's; a connection that got to its request is not counted); and with a talking
//   one, silent longest first, when it opened connections more often. A crowd that
//   reconnects as soon as it is pushed out, spread over any number of networks, so gives way
//   to a quiet source, while its talking connections do not push out one another: each has
//   cost a TLS handshake. A talking connection that has named the school its address logged in
//   for a short while ago (Trusted) does not make way so: trust is the school's, and only a
//   connection that names it has it (a newcomer has named nothing yet);
// - a less crowded source only with a connection that has waited the prompt time without
//   talking promptly.
// A connection whose credentials named a school counts against that school's share of the
// places; the connections that named none yet count as one group, the newcomer's. When no
// connection makes way by the rules above, the group holding more places than a fair share
// gives one up: all places divided among the schools holding any and one more, the group of
// those that named none. A school's newest connection goes, even one at work; of those that
// named none, the one waiting longest for its request, and only for a newcomer that has begun
// its own. This assumes a school is who holds its credentials, and that a crowd which names
// no school gains nothing by pushing out its own members: each newcomer that takes such a
// place has begun its request, and the crowd waits its turn like any other source.
// A connection talks promptly within the prompt time from its start, and later while each
// step of its handshake and head follows within as long, up to three prompt times.
// Everything here is decided from what the event loop has read: no system call.
#include "ExportServer/u_AdmissionTicket.h"

#include <QList>

#include <unordered_map>

struct TAdmissionLimits
{
    int MaxConnections = 256;
    int MaxConnectionsPerAddress = 32;
    int MaxConnectionsPerNetwork = 128;
    int MaxConnectionsPerSchool = 64; ///< places held by the connections of one school
    int PromptTime = 1000; ///< ms, see above
    int ArrivalTime = 10000; ///< ms in which an arrival is forgotten
};

class TConnectionAdmission
{
public:
    explicit TConnectionAdmission(const TAdmissionLimits &limits);

    /// Counts a newcomer from address and network, whether it is held or not.
    void Arrived(const TSourceKey &address, const TSourceKey &network, qint64 now);
    /// A connection from address and network got to its request: its arrival no longer counts.
    void Served(const TSourceKey &address, const TSourceKey &network, qint64 now);
    /// How often a source opened connections lately: its network's level, its address's. A
    /// source not tracked, when the quietest of many had to make way for newer ones, counts as
    /// busy as the busiest of those: the crowd that filled the table is no quieter for it.
    std::pair<double, double> Arrivals(
        const TSourceKey &address, const TSourceKey &network, qint64 now) const;
    /// Whether a newcomer from address and network fits within every bound as they are.
    bool HasRoom(const TSourceKey &address, const TSourceKey &network) const;
    /// The held connection that makes way for a newcomer (counted by Arrived) when a bound is
    /// full, by the rules above; null when none does. talking: the newcomer has begun its
    /// request.
    TAdmissionTicket *MakingWay(
        const TSourceKey &address, const TSourceKey &network, bool talking, qint64 now) const;
    /// Holds ticket (its sources set), the newest.
    void Enter(TAdmissionTicket &ticket);
    /// Counts a held ticket against school (not 0), whose credentials it carries; it is no
    /// longer of the group that named none.
    void Assign(TAdmissionTicket &ticket, quint64 school);
    /// Whether school holds its share of the places already.
    bool SchoolIsFull(quint64 school) const;
    /// The places that school holds.
    int SchoolPlaces(quint64 school) const;
    /// Lets ticket go; nothing when it is not held.
    void Leave(TAdmissionTicket &ticket);
    int Count() const { return static_cast<int>(FTickets.size()); }

private:
    using TCounts = std::unordered_map<TSourceKey, int, TSourceKeyHash>; // nodes stay where they are
    struct TArrivals
    {
        double Level = 0; ///< falls by one in each prompt time
        qint64 At = 0;
    };
    using TArrivalLevels = std::unordered_map<TSourceKey, TArrivals, TSourceKeyHash>;
    static int CountOf(const TCounts &counts, const TSourceKey &key);
    /// The arrivals of the sources of one kind, and the level of those that made way for others.
    struct TArrivalTable
    {
        TArrivalLevels Levels;
        TArrivals Untracked;
    };
    double ArrivalsOf(const TArrivalTable &table, const TSourceKey &key, qint64 now) const;
    double LevelNow(const TArrivals &arrivals, qint64 now) const;
    void Count(TArrivalTable &table, const TSourceKey &key, qint64 now, double by);
    bool TalksPromptly(const TAdmissionTicket &ticket, qint64 now) const;

    TAdmissionLimits FLimits;
    QList<TAdmissionTicket *> FTickets; // oldest first
    TCounts FPerAddress;
    TCounts FPerNetwork;
    std::unordered_map<quint64, int> FPerSchool;
    TArrivalTable FAddressArrivals;
    TArrivalTable FNetworkArrivals;
};
