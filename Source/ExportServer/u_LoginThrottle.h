#pragma once
// How long a login attempt waits before its key derivation, or whether it is refused without
// one. Refused logins raise levels that time lowers: per school and address, per address and
// per network (/24 of IPv4, /64 of IPv6).
// - Past a few refused logins for one school from one address, each further one waits, twice
//   as long as the one before; past the limit that pair is told to wait (429, Retry-After).
//   Another school asked from the same address is slowed only by the address's level.
// - An address is bounded over all schools, on the network's scale.
// - The network's level slows only the addresses that sent refused logins themselves: a clean
//   address of a busy network waits for nothing.
// - All derivations together keep to a budget per second and a burst, of which addresses that
//   sent refused logins may take only half; an attempt beyond it is told to wait.
// A login that succeeds gives its attempt back, and its share of the budget. Credentials confirmed a short
// while ago are known without a derivation and never come here.
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QString>

#include <utility>

/// An address or a network as 128 bits, an IPv4 one in its IPv4-mapped IPv6 form.
using TSourceKey = std::pair<quint64, quint64>;
/// The address itself.
TSourceKey AddressKey(const QHostAddress &address);
/// Its network: the first 24 bits of an IPv4 address, the first 64 of an IPv6 one.
TSourceKey NetworkKey(const QHostAddress &address);
/// The school that "Basic" credentials name (the user before the colon), else empty; the
/// password is not kept.
QString ClaimedSchool(const QByteArray &authorization);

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
};

class TLoginThrottle
{
public:
    explicit TLoginThrottle(const TLoginThrottleLimits &limits);

    struct TVerdict
    {
        int Delay = 0; ///< ms to wait before the credentials are checked
        int RetryAfter = 0; ///< seconds; not 0: refused without a check
    };
    /// An attempt for school from address: counted unless refused.
    TVerdict Attempt(const QHostAddress &address, const QString &school);
    /// The attempt for school from address succeeded: it no longer counts.
    void Succeeded(const QHostAddress &address, const QString &school);

private:
    struct TLevel
    {
        double Value = 0;
        qint64 At = 0;
    };
    template <typename Key> double Level(const QHash<Key, TLevel> &levels, const Key &key) const;
    template <typename Key> void Raise(QHash<Key, TLevel> &levels, const Key &key, double by);
    double Now(const TLevel &level) const;
    double Share() const; ///< ms of the budget one derivation takes
    void RaiseAll(const QHostAddress &address, const QString &school, double by);

    TLoginThrottleLimits FLimits;
    QElapsedTimer FClock;
    QHash<std::pair<TSourceKey, QString>, TLevel> FPairs;
    QHash<TSourceKey, TLevel> FAddresses;
    QHash<TSourceKey, TLevel> FNetworks;
    double FBudgetDue = 0; // ms on the clock at which the budget is spent up to now
};
