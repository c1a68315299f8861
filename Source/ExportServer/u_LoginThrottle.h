#pragma once
// Refused logins slow down their source before they cost a key derivation: per address and
// per network (/24 of IPv4, /64 of IPv6) a level that each attempt raises and time lowers.
// Past a few attempts each one waits, twice as long as the one before; past the limit the
// source is refused until its level has fallen. A login that succeeds gives its attempt back.
// A source told to wait (429, Retry-After) is closed to new connections until then; a network
// only when its own level crossed its bound.
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>

#include <utility>

/// An address or a network as 128 bits, an IPv4 one in its IPv4-mapped IPv6 form.
using TSourceKey = std::pair<quint64, quint64>;
/// The address itself.
TSourceKey AddressKey(const QHostAddress &address);
/// Its network: the first 24 bits of an IPv4 address, the first 64 of an IPv6 one.
TSourceKey NetworkKey(const QHostAddress &address);

struct TLoginThrottleLimits
{
    int FreeAttempts = 3; ///< attempts of an address that wait for nothing
    int AddressLimit = 10; ///< level of an address from which it is refused
    int NetworkLimit = 30; ///< level of a network from which it is refused
    int FirstDelay = 250; ///< ms the first attempt past the free ones waits; each further one twice that
    int MaxDelay = 4000; ///< ms
    int LevelTime = 10000; ///< ms in which a level falls by one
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
    /// An attempt from address: counted unless refused.
    TVerdict Attempt(const QHostAddress &address);
    /// The attempt from address succeeded: it no longer counts.
    void Succeeded(const QHostAddress &address);
    /// Whether address or its network was refused and its wait has not passed: a new
    /// connection from it is closed before it costs anything.
    bool Closed(const QHostAddress &address) const;

private:
    struct TLevel
    {
        double Value = 0;
        qint64 At = 0;
    };
    double Now(const TLevel &level) const;
    double Level(const QHash<TSourceKey, TLevel> &levels, const TSourceKey &key) const;
    void Raise(QHash<TSourceKey, TLevel> &levels, const TSourceKey &key, double by);
    void Close(QHash<TSourceKey, qint64> &closed, const TSourceKey &key, qint64 until);

    TLoginThrottleLimits FLimits;
    QElapsedTimer FClock;
    QHash<TSourceKey, TLevel> FAddresses;
    QHash<TSourceKey, TLevel> FNetworks;
    QHash<TSourceKey, qint64> FClosedAddresses; // until, ms on the clock
    QHash<TSourceKey, qint64> FClosedNetworks;
};
