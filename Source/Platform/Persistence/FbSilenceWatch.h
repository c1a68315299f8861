#pragma once
// Tells a server that works from one that is silent. The client library waits for a server's
// answer without a bound of its own (also inside the attach and the service manager's calls),
// and the length of a call says nothing: a healthy server may compute a query for minutes. So a
// call that has heard nothing for half its bound has the server asked on a connection of its own
// (the protocol's first exchange, answered by the server's listener at once, also while it works
// for others); a server that answers that works, and the call waits on. One that does not answer
// within the other half is silent (network cut, server stopped or hung): every connection of the
// process to it is shut down, and the calls waiting on them return with a network error.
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
    /// Watches waiter, which waits for the server of databaseName ("host:path", "host/port:path"),
    /// with a bound of seconds of silence (1 or more).
    void Add(TFbWaiter *waiter, const QString &databaseName, int seconds);
    /// After it returns, the watch no longer touches waiter.
    void Remove(TFbWaiter *waiter);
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

/// A call, or a run of calls, to the server of a database that waits while it lives: the watch is
/// armed before the first call. Answered notes an answer.
class TFbWatchedCall final : public TFbWaiter
{
public:
    TFbWatchedCall(const QString &databaseName, int seconds);
    ~TFbWatchedCall();
    TFbWatchedCall(const TFbWatchedCall &) = delete;
    TFbWatchedCall &operator=(const TFbWatchedCall &) = delete;

    void Answered() { FSince.store(TFbSilenceWatch::Now(), std::memory_order_relaxed); }
    /// The server stayed silent and the connections to it were cut.
    bool WasSilenced() const { return FSilenced.load(std::memory_order_relaxed); }
    int Seconds() const { return FSeconds; }

    std::int64_t WaitingSince() const override { return FSince.load(std::memory_order_relaxed); }
    void Silenced() override { FSilenced.store(true, std::memory_order_relaxed); }

private:
    int FSeconds;
    std::atomic<std::int64_t> FSince;
    std::atomic<bool> FSilenced { false };
};

/// Whether the server named host and port (a number or a service name) answers the protocol's
/// first exchange on a new connection within the time given.
bool FbServerAnswers(const QString &host, const QString &port, std::chrono::milliseconds within);

/// The host and port of a server's database name ("host:path", "host/port:path",
/// "[v6-address]/port:path"); the port is "3050" when the name gives none. False for a file.
bool FbServerAddress(const QString &databaseName, QString &host, QString &port);
