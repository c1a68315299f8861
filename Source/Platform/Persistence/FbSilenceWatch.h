#pragma once
// Tells a server that works from one that is silent. The client library waits for a server's
// answer without a bound of its own (also inside the attach and the service manager's calls),
// and the length of a call says nothing: a healthy server may compute a query for minutes.
//
// Two things bound the wait. The kernel ends a connection whose data or keepalive probes the
// server's machine does not acknowledge (FbBoundConnection, put on each connection when it is
// made or found, also while it still connects): one connection whose packets are lost is ended
// so, also when the server answers every other one. A server that is silent as a whole, whose machine still
// acknowledges (a server stopped or hung), is found by a probe: a call that has heard nothing for half its
// bound has the addresses of the server asked on connections of their own, all at once, each
// with the other half as its own time (the protocol's first exchange, answered by the server's
// listener at once, also while it works for others). Asked are the peers of the process's
// connections to the server and the addresses its name had at the last connect. An address that
// answers works; the connections to an address that does not are cut (and none whose own peer
// answered); when none answers, the server is silent: the calls that waited since before the
// probe are told (TFbWaiter::Silenced), and the verdict holds for a bound (FoundSilent), as it
// does after a connect that the server left unanswered for the client library's connect timeout.
//
// Assumes that the server's name stands for the addresses the resolver gives at a connect
// (resolved anew at each), and that a probe that cannot be made (no descriptor, no memory, no
// port, no thread on the workstation) says nothing of the server: the call waits on, bounded by
// the kernel, and the shortage is logged once.
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>

/// Seconds a database server may stay silent before a call to it is cut: it answers neither the
/// call nor a probe on a connection of its own.
inline constexpr int DefaultResponseTimeout = 20;

/// Something that waits for a server's answers, watched by TFbSilenceWatch.
class TFbWaiter
{
public:
    /// The steady clock's nanoseconds since which it waits for an answer; 0 while it waits for none.
    virtual std::int64_t WaitingSince() const = 0;
    /// The server stayed silent for the bound: its connections are shut down right after. Called
    /// on the watch's thread, under its lock: it only takes note.
    virtual void Silenced() = 0;

protected:
    ~TFbWaiter() = default;
};

class TFbSilenceWatch
{
public:
    static TFbSilenceWatch &Instance();
    /// Resolves the server's name of databaseName ("host:path", "host/port:path") anew, as the
    /// client library does at each connect: the addresses the watch asks from now on.
    void Resolve(const QString &databaseName);
    /// Watches waiter, which waits for the server of databaseName, with a bound of seconds of
    /// silence (1 or more).
    void Add(TFbWaiter *waiter, const QString &databaseName, int seconds);
    /// After it returns, the watch no longer touches waiter.
    void Remove(TFbWaiter *waiter);
    /// Puts the kernel's bounds for seconds (FbBoundConnection) on the process's connections to
    /// the server of databaseName that have none yet: called right after a connection was made.
    void BoundConnections(const QString &databaseName, int seconds);
    /// The bound in seconds when the server of databaseName was found silent less than that bound
    /// ago and has answered no probe since; 0 otherwise.
    int FoundSilent(const QString &databaseName);
    /// The server of databaseName left a connect unanswered for seconds: found silent for as long,
    /// unless a probe found it answering after since (the steady clock's nanoseconds): then only
    /// that connection's packets were lost.
    void NoteSilent(const QString &databaseName, int seconds, std::int64_t since = 0);
    /// The steady clock's nanoseconds.
    static std::int64_t Now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    TFbSilenceWatch() = default;
    struct TState;
    TState &state();
};

/// A call, or a run of calls, to the server of a database that waits while it lives, the connect
/// of an attachment or a service's included: the server's name is resolved anew, and the watch is
/// armed before the first call. Answered notes an answer.
class TFbWatchedCall final : public TFbWaiter
{
public:
    TFbWatchedCall(const QString &databaseName, int seconds);
    ~TFbWatchedCall();
    TFbWatchedCall(const TFbWatchedCall &) = delete;
    TFbWatchedCall &operator=(const TFbWatchedCall &) = delete;

    void Answered() { FSince.store(TFbSilenceWatch::Now(), std::memory_order_relaxed); }
    /// The connect failed for the network: when it waited for the server in vain for seconds (the
    /// client library's connect timeout) since the last answer, the server was found silent.
    void ConnectUnanswered(int seconds);
    /// The server stayed silent and the connections to it were cut.
    bool WasSilenced() const { return FSilenced.load(std::memory_order_relaxed); }
    int Seconds() const { return FSeconds; }

    std::int64_t WaitingSince() const override { return FSince.load(std::memory_order_relaxed); }
    void Silenced() override { FSilenced.store(true, std::memory_order_relaxed); }

private:
    QString FDatabaseName;
    int FSeconds;
    std::atomic<std::int64_t> FSince;
    std::atomic<bool> FSilenced { false };
};

/// Whether a server answers the protocol's first exchange on a new connection within the time
/// given, at any address of host and port (a number or a service name), each asked at once.
bool FbServerAnswers(const QString &host, const QString &port, std::chrono::milliseconds within);

/// The host and port of a server's database name ("host:path", "host/port:path",
/// "[v6-address]/port:path"); the port is "3050" when the name gives none. False for a file.
bool FbServerAddress(const QString &databaseName, QString &host, QString &port);
