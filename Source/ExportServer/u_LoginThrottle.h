#pragma once
// How long a login attempt waits before its key derivation, or whether it is refused without
// one. Refused logins raise levels that time lowers: per school and address, per address and
// per network (see u_SourceKey.h).
// - Past a few refused logins for one school from one address, each further one waits, twice
//   as long as the one before; past the limit that pair is told to wait (429, Retry-After).
//   Another school asked from the same address is slowed only by the address's level.
// - An address is bounded over all schools, on the network's scale.
// - The network's level slows only the addresses that sent refused logins themselves: a clean
//   address of a busy network waits for nothing.
// - All derivations together keep to a budget per second and a burst, and those for one school
//   to a share of it, so that an attack on one school's password from ever new addresses takes
//   that school's share only. Names under which no school is registered share one school's
//   share between them: a spray over ever new names, each from a fresh address, takes no more,
//   and the rest of the budget stays with the registered schools. Addresses that sent a refused
//   login in the last minutes may take only half of either burst, fresh addresses of networks
//   that did three quarters: the rest is kept for clean addresses of clean networks, so that
//   refused logins naming a school, each from a fresh address, cost their networks and not the
//   school's own login. An attempt beyond it is told to wait, and such an attempt counts against
//   its address and network as a refused login does.
// - Each school's share is kept for the addresses it logged in from lately and that sent no
//   refused login since: their attempts for that school (and no other) take neither the budget
//   nor the school's share that others spend, but a share of their own per school. So a school
//   gets in under an attack from ever new networks naming any number of schools from an address
//   it logged in from before. This assumes such an address is the school's: one that sends a
//   refused login loses it, so that each costs one derivation beyond the budget at most, and a
//   school keeps so many such addresses at most (TSchoolSources), its own oldest making way.
// A login that succeeds gives its attempt back, and what it took of the budgets. Credentials
// confirmed a short while ago are known without a derivation and never come here; credentials
// that are no main OID and login hash in their one spelling are refused before they are
// counted or kept.
#include "ExportServer/u_BasicCredentials.h"
#include "ExportServer/u_SourceKey.h"

#include <QElapsedTimer>
#include <QHash>

class QHostAddress;

struct TLoginThrottleLimits
{
    int FreeAttempts = 3; ///< attempts for a school from an address that wait for nothing
    int AddressLimit = 10; ///< level of a school and address from which it is refused
    int NetworkLimit
        = 30; ///< level of an address over all schools, or of a network, from which it is refused
    int FirstDelay = 250; ///< ms the first attempt past the free ones waits; each further one twice that
    int MaxDelay = 4000; ///< ms
    int LevelTime = 10000; ///< ms in which a level falls by one
    int DerivationsPerSecond = 10; ///< the budget of key derivations for logins that do not succeed
    int DerivationBurst = 50; ///< derivations of that budget that may come at once
    int SchoolDerivationsPerSecond = 2; ///< one school's share of the budget, and all unregistered names'
    int SchoolDerivationBurst = 10; ///< derivations of a school's share that may come at once
    int RefusedMemory = 300000; ///< ms an address or network counts as having sent a refused login
    int LoginMemory = 24 * 3600 * 1000; ///< ms an address counts as having logged in for a school
    int LoginAddresses = 256; ///< addresses kept per school as having logged in for it
};

class TLoginThrottle
{
public:
    explicit TLoginThrottle(const TLoginThrottleLimits &limits);

    struct TVerdict
    {
        int Delay = 0; ///< ms to wait before the credentials are checked
        int RetryAfter = 0; ///< seconds; not 0: refused without a check
        bool OnKeptShare = false; ///< derived on the share kept for the school's own addresses
    };
    /// An attempt for school from address, registered telling whether a school is registered
    /// under its name: counted unless refused; one told to wait marks its address and network.
    TVerdict Attempt(const QHostAddress &address, TSchoolKey school, bool registered);
    /// The attempt for school (a registered one) from address, given verdict, succeeded: it no
    /// longer counts, and the address counts as the school's.
    void Succeeded(const QHostAddress &address, TSchoolKey school, const TVerdict &verdict);
    /// The attempt from address was refused.
    void Refused(const QHostAddress &address);

private:
    struct TLevel
    {
        double Value = 0;
        qint64 At = 0;
    };
    template <typename Key> double Level(const QHash<Key, TLevel> &levels, const Key &key) const;
    template <typename Key> void Raise(QHash<Key, TLevel> &levels, const Key &key, double by);
    double Now(const TLevel &level) const;
    void RaiseAll(const QHostAddress &address, TSchoolKey school, double by);

    TLoginThrottleLimits FLimits;
    QElapsedTimer FClock;
    QHash<std::pair<TSourceKey, TSchoolKey>, TLevel> FPairs;
    QHash<TSourceKey, TLevel> FAddresses;
    QHash<TSourceKey, TLevel> FNetworks;
    TRecentSources FRefused; // addresses by their last refused login
    TRecentSources FRefusedNetworks; // networks by the last refused login of one of their addresses
    TSchoolSources FLoggedIn; // per school, addresses by their last login that succeeded
    double FBudgetDue = 0; // ms on the clock at which the budget is spent up to now
    QHash<TSchoolKey, double> FSchoolDue; // the same for each registered school's share
    QHash<TSchoolKey, double> FKeptDue; // and for its share kept for its own addresses
    double FUnregisteredDue = 0; // and for the share of all names of no registered school
};
