#include "Platform/Persistence/FbSilenceWatch.h"

#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/FbServerSockets.h"
#include "Platform/Persistence/Log.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class TAnswer { Answers, Silent, Unknown };

// The errors of a probe that tell of the workstation, not of the server: no descriptor, no
// buffer or memory, no local port.
bool isShortage(int error)
{
    switch (error) {
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    case EADDRNOTAVAIL:
    case EAGAIN:
        return true;
    default:
        return false;
    }
}

void putInt(std::vector<unsigned char> &packet, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        packet.push_back(static_cast<unsigned char>(value >> shift));
}

// The protocol's first packet, the connect (external data representation: 32-bit numbers, big
// endian): the server's listener answers it with an accept or a reject.
std::vector<unsigned char> connectPacket()
{
    constexpr std::uint32_t opConnect = 1, opAttach = 19, connectVersion3 = 3, archGeneric = 1;
    constexpr std::uint32_t protocolVersion10 = 10, ptypeRpc = 2, ptypeLazySend = 5, weight = 2;
    std::vector<unsigned char> packet;
    for (const std::uint32_t v : { opConnect, opAttach, connectVersion3, archGeneric })
        putInt(packet, v);
    putInt(packet, 0); // the database's name: none
    putInt(packet, 1); // one protocol offered
    putInt(packet, 0); // no user identification
    for (const std::uint32_t v : { protocolVersion10, archGeneric, ptypeRpc, ptypeLazySend, weight })
        putInt(packet, v);
    return packet;
}

// One address asked: its socket until it has answered or not.
struct TAsking
{
    int Fd = -1;
    bool Sent = false;
    bool Done = false;
    TAnswer Answer = TAnswer::Silent;
    int Error = 0; // the workstation's shortage that left it unknown

    void finish(TAnswer answer, int error = 0)
    {
        Answer = answer;
        Error = answer == TAnswer::Unknown ? error : 0;
        Done = true;
        if (Fd >= 0)
            ::close(Fd);
        Fd = -1;
    }
    void failed(int error) { finish(isShortage(error) ? TAnswer::Unknown : TAnswer::Silent, error); }
    // The connect packet on the connected socket; the other end closing it answers as well.
    void send(const std::vector<unsigned char> &packet)
    {
        if (::send(Fd, packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size())) {
            Sent = true;
            return;
        }
        const int error = errno;
        if (error == EPIPE || error == ECONNRESET)
            finish(TAnswer::Answers);
        else
            failed(error);
    }
};

// Asks every address at once whether a server answers the protocol's first exchange there, each
// within the time given: the listener's accept or reject, or a connection it closes, is an
// answer; a refused or unreachable address, or one that says nothing in time, is silent; one
// that could not be asked for a shortage of the workstation is unknown.
std::vector<TAsking> askAll(const std::vector<TFbEndpoint> &addresses, std::chrono::milliseconds within)
{
    const std::vector<unsigned char> packet = connectPacket();
    const Clock::time_point deadline = Clock::now() + within;
    std::vector<TAsking> asked(addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        TAsking &a = asked[i];
        const TFbEndpoint &address = addresses[i];
        a.Fd = ::socket(address.Storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const bool connected = a.Fd >= 0
            && ::connect(a.Fd, reinterpret_cast<const sockaddr *>(&address.Storage), address.Length) == 0;
        if (connected)
            a.send(packet);
        else if (a.Fd < 0 || errno != EINPROGRESS)
            a.failed(errno); // no socket, or a connect refused at once
    }
    std::vector<pollfd> polled;
    std::vector<TAsking *> waiting;
    for (;;) {
        polled.clear();
        waiting.clear();
        for (TAsking &a : asked)
            if (!a.Done) {
                polled.push_back({ a.Fd, static_cast<short>(a.Sent ? POLLIN : POLLOUT), 0 });
                waiting.push_back(&a);
            }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (polled.empty() || left <= 0)
            break;
        if (::poll(polled.data(), polled.size(), static_cast<int>(left)) < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            for (TAsking *a : waiting)
                a->finish(TAnswer::Unknown, error);
            break;
        }
        for (std::size_t k = 0; k < polled.size(); ++k) {
            if (polled[k].revents == 0)
                continue;
            TAsking &a = *waiting[k];
            if (!a.Sent) {
                int error = 0;
                socklen_t length = sizeof error;
                if (::getsockopt(a.Fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
                if (error != 0)
                    a.failed(error);
                else
                    a.send(packet);
                continue;
            }
            std::array<char, 64> buffer {};
            if (::recv(a.Fd, buffer.data(), buffer.size(), 0) >= 0 || errno == ECONNRESET)
                a.finish(TAnswer::Answers);
            else if (errno != EAGAIN && errno != EINTR)
                a.failed(errno);
        }
    }
    for (TAsking &a : asked)
        if (!a.Done)
            a.finish(TAnswer::Silent);
    return asked;
}

QString texts(const std::vector<TFbEndpoint> &addresses)
{
    QStringList list;
    for (const TFbEndpoint &a : addresses)
        list << a.Text();
    return list.join(QStringLiteral(", "));
}

} // namespace

bool FbServerAddress(const QString &databaseName, QString &host, QString &port)
{
    const TFbServiceTarget target = FbServiceTarget(databaseName);
    if (!target.Remote)
        return false;
    QString server = target.ServiceManager.chopped(static_cast<qsizetype>(std::strlen(":service_mgr")));
    port = QStringLiteral("3050");
    if (server.startsWith(u'[')) {
        const qsizetype close = server.indexOf(u']');
        if (close < 0)
            return false;
        host = server.mid(1, close - 1);
        if (server.mid(close + 1).startsWith(u'/'))
            port = server.mid(close + 2);
        return true;
    }
    const qsizetype slash = server.indexOf(u'/');
    host = slash < 0 ? server : server.left(slash);
    if (slash >= 0 && slash + 1 < server.size())
        port = server.mid(slash + 1);
    return !host.isEmpty();
}

bool FbServerAnswers(const QString &host, const QString &port, std::chrono::milliseconds within)
{
    const std::vector<TAsking> asked = askAll(FbResolve(host, port), within);
    return std::any_of(
        asked.begin(), asked.end(), [](const TAsking &a) { return a.Answer == TAnswer::Answers; });
}

struct TFbSilenceWatch::TState
{
    struct TServer
    {
        QString Host, Port;
        // what its name stood for at the last connect: a probe of a network that is gone finds no
        // name server either, and a working server is not cut for that
        std::vector<TFbEndpoint> Resolved;
        // every address it had: the peers of the process's connections to it
        std::vector<TFbEndpoint> Known;
        std::int64_t AnsweredAt = 0; // the last probe answered
        std::int64_t SilentAt = 0; // the last probe found it silent, with a bound of
        int SilentSeconds = 0;
        bool Probing = false;
    };
    struct TEntry
    {
        TFbWaiter *Waiter;
        QString Server;
        std::int64_t Bound; // nanoseconds
    };
    // One probe of a server, begun at a moment, and what it found.
    struct TRound
    {
        QString Server;
        std::vector<TFbEndpoint> Known, Resolved;
        std::int64_t Bound;
        std::int64_t Begun;
    };
    struct TFinding
    {
        std::vector<TFbEndpoint> Asked, Silent;
        bool Answered = false;
        QString Unknown; // why the probe says nothing; empty when it was made
    };
    static constexpr std::chrono::milliseconds Step { 200 };

    std::mutex Mutex;
    std::condition_variable Wake;
    std::vector<TEntry> Entries;
    QHash<QString, TServer> Servers;
    bool Started = false;
    bool ShortageTold = false;
    // The connections that have the kernel's bounds, by their sockets' inodes, with their server.
    std::mutex BoundMutex;
    std::unordered_map<ino_t, QString> Bounded;

    // Under Mutex.
    void start()
    {
        if (Started)
            return;
        try {
            std::thread([this] { run(); }).detach();
            Started = true;
        } catch (const std::system_error &e) {
            noteShortage(QStringLiteral("no thread for the watch: %1").arg(QString::fromLocal8Bit(e.what())));
        }
    }

    // Under Mutex: said once until a probe is made again.
    void noteShortage(const QString &why)
    {
        if (std::exchange(ShortageTold, true))
            return;
        LogError(QStringLiteral("The database server cannot be asked from this workstation (%1): the calls "
                                "wait on, bounded by the kernel")
                     .arg(why));
    }

    void run()
    {
        std::unique_lock lock(Mutex);
        for (;;) {
            Wake.wait_for(lock, Step);
            std::vector<TRound> rounds;
            try {
                const std::int64_t now = TFbSilenceWatch::Now();
                for (const TEntry &e : Entries) {
                    const std::int64_t since = e.Waiter->WaitingSince();
                    TServer &server = Servers[e.Server];
                    if (since == 0 || server.Probing
                        || now - std::max(since, server.AnsweredAt) < e.Bound / 2)
                        continue;
                    server.Probing = true;
                    rounds.push_back({ e.Server, server.Known, server.Resolved, e.Bound, now });
                }
                if (rounds.empty())
                    continue;
                // outside the lock, which the connections' own threads take
                lock.unlock();
                std::vector<TFinding> findings;
                for (const TRound &round : rounds)
                    findings.push_back(ask(round));
                lock.lock();
                for (std::size_t i = 0; i < rounds.size(); ++i)
                    conclude(rounds[i], findings[i]);
            } catch (const std::exception &e) {
                if (!lock.owns_lock())
                    lock.lock();
                for (const TRound &round : rounds)
                    Servers[round.Server].Probing = false;
                noteShortage(QString::fromLocal8Bit(e.what()));
            }
        }
    }

    // Bounds the connections to known that have no bounds yet (a connection made inside a call
    // is found here); peers receives their peers. False when they cannot be listed.
    bool bound(const QString &server, const std::vector<TFbEndpoint> &known, int seconds,
        std::vector<TFbEndpoint> *peers)
    {
        const std::lock_guard lock(BoundMutex);
        std::vector<ino_t> seen;
        const bool listed = FbForEachConnection(known, [&](int fd, const TFbEndpoint &peer, ino_t inode) {
            seen.push_back(inode);
            if (peers && std::find(peers->begin(), peers->end(), peer) == peers->end())
                peers->push_back(peer);
            if (Bounded.contains(inode))
                return;
            if (!FbBoundConnection(fd, seconds))
                LogError(QStringLiteral("%1: the kernel refused the bounds of a connection to %2: %3")
                             .arg(server, peer.Text(), QString::fromLocal8Bit(std::strerror(errno))));
            Bounded.emplace(inode, server);
        });
        if (listed)
            std::erase_if(Bounded, [&](const auto &b) {
                return b.second == server && std::find(seen.begin(), seen.end(), b.first) == seen.end();
            });
        return listed;
    }

    TFinding ask(const TRound &round)
    {
        TFinding finding;
        const auto seconds = static_cast<int>(round.Bound / 1000000000);
        if (!bound(round.Server, round.Known, seconds, &finding.Asked)) {
            finding.Unknown = QStringLiteral("its connections cannot be listed");
            return finding;
        }
        for (const TFbEndpoint &address : round.Resolved)
            if (std::find(finding.Asked.begin(), finding.Asked.end(), address) == finding.Asked.end())
                finding.Asked.push_back(address);
        if (finding.Asked.empty()) {
            finding.Unknown = QStringLiteral("no address of it is known");
            return finding;
        }
        const std::vector<TAsking> asked = askAll(finding.Asked,
            std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::nanoseconds(round.Bound - round.Bound / 2)));
        for (std::size_t i = 0; i < asked.size(); ++i) {
            if (asked[i].Answer == TAnswer::Answers)
                finding.Answered = true;
            else if (asked[i].Answer == TAnswer::Silent)
                finding.Silent.push_back(finding.Asked[i]);
            else if (finding.Unknown.isEmpty())
                finding.Unknown = QStringLiteral("a probe of %1: %2")
                                      .arg(finding.Asked[i].Text(),
                                          QString::fromLocal8Bit(std::strerror(asked[i].Error)));
        }
        return finding;
    }

    // Under Mutex: a server that answered at any address works, and the connections to its
    // addresses that did not answer are cut; one that answered at none is silent.
    void conclude(const TRound &round, const TFinding &finding)
    {
        TServer &server = Servers[round.Server];
        server.Probing = false;
        const auto within = (round.Bound - round.Bound / 2) / 1000000;
        if (finding.Answered) {
            server.AnsweredAt = TFbSilenceWatch::Now();
            server.SilentAt = 0;
            if (finding.Unknown.isEmpty())
                ShortageTold = false;
            if (const int cut = cutConnectionsTo(finding.Silent))
                LogError(QStringLiteral(
                    "The database server %1 answers, but not at %2 within %3 ms: %4 connections "
                    "to there are cut")
                             .arg(round.Server, texts(finding.Silent))
                             .arg(within)
                             .arg(cut));
            return;
        }
        if (!finding.Unknown.isEmpty()) {
            noteShortage(finding.Unknown);
            return;
        }
        ShortageTold = false;
        bool waited = false;
        for (const TEntry &e : Entries) {
            const std::int64_t since = e.Waiter->WaitingSince();
            if (e.Server == round.Server && since != 0 && since <= round.Begun) {
                e.Waiter->Silenced();
                waited = true;
            }
        }
        if (!waited)
            return;
        server.SilentAt = TFbSilenceWatch::Now();
        server.SilentSeconds = static_cast<int>(round.Bound / 1000000000);
        const int cut = cutConnectionsTo(finding.Silent);
        LogError(
            QStringLiteral("The database server %1 is silent: no answer at %2 within %3 ms; %4 connections "
                           "to it are cut")
                .arg(round.Server, texts(finding.Silent))
                .arg(within)
                .arg(cut));
    }

    // Shuts down every connection of the process to peers: calls waiting on them, the client
    // library's included, return at once with an error, and the library closes them itself.
    static int cutConnectionsTo(const std::vector<TFbEndpoint> &peers)
    {
        int count = 0;
        if (!peers.empty())
            FbForEachConnection(peers, [&](int fd, const TFbEndpoint &, ino_t) {
                if (::shutdown(fd, SHUT_RDWR) == 0)
                    ++count;
            });
        return count;
    }
};

TFbSilenceWatch &TFbSilenceWatch::Instance()
{
    static auto *const watch = new TFbSilenceWatch; // waits idle at the process's end
    return *watch;
}

TFbSilenceWatch::TState &TFbSilenceWatch::state()
{
    static auto *const s = new TState;
    return *s;
}

namespace {
QString serverKey(const QString &host, const QString &port)
{
    return host + u'/' + port;
}
} // namespace

void TFbSilenceWatch::Resolve(const QString &databaseName)
{
    QString host, port;
    if (!FbServerAddress(databaseName, host, port))
        return;
    TState &s = state();
    try {
        std::vector<TFbEndpoint> resolved
            = FbResolve(host, port); // outside the lock: it may ask a name server
        const std::lock_guard lock(s.Mutex);
        TState::TServer &server = s.Servers[serverKey(host, port)];
        server.Host = host;
        server.Port = port;
        if (resolved.empty())
            return;
        for (const TFbEndpoint &address : resolved)
            if (std::find(server.Known.begin(), server.Known.end(), address) == server.Known.end())
                server.Known.push_back(address);
        server.Resolved = std::move(resolved);
    } catch (const std::exception &e) {
        const std::lock_guard lock(s.Mutex);
        s.noteShortage(QString::fromLocal8Bit(e.what()));
    }
}

void TFbSilenceWatch::Add(TFbWaiter *waiter, const QString &databaseName, int seconds)
{
    QString host, port;
    if (!FbServerAddress(databaseName, host, port))
        return;
    TState &s = state();
    const std::lock_guard lock(s.Mutex);
    try {
        const QString key = serverKey(host, port);
        TState::TServer &server = s.Servers[key];
        server.Host = host;
        server.Port = port;
        s.Entries.push_back({ waiter, key, std::int64_t { std::max(1, seconds) } * 1000000000 });
        s.start();
    } catch (const std::exception &e) {
        s.noteShortage(QString::fromLocal8Bit(e.what())); // unwatched: bounded by the kernel alone
    }
}

void TFbSilenceWatch::Remove(TFbWaiter *waiter)
{
    TState &s = state();
    const std::lock_guard lock(s.Mutex);
    std::erase_if(s.Entries, [&](const TState::TEntry &e) { return e.Waiter == waiter; });
}

void TFbSilenceWatch::BoundConnections(const QString &databaseName, int seconds)
{
    QString host, port;
    if (!FbServerAddress(databaseName, host, port))
        return;
    TState &s = state();
    const QString key = serverKey(host, port);
    std::vector<TFbEndpoint> known;
    try {
        {
            const std::lock_guard lock(s.Mutex);
            const auto found = s.Servers.constFind(key);
            if (found == s.Servers.cend())
                return;
            known = found->Known;
        }
        // a connection not listed now is bounded when a call on it waits for half its bound
        s.bound(key, known, seconds, nullptr);
    } catch (const std::exception &e) {
        const std::lock_guard lock(s.Mutex);
        s.noteShortage(QString::fromLocal8Bit(e.what()));
    }
}

int TFbSilenceWatch::FoundSilent(const QString &databaseName)
{
    QString host, port;
    if (!FbServerAddress(databaseName, host, port))
        return 0;
    TState &s = state();
    const std::lock_guard lock(s.Mutex);
    const auto found = s.Servers.constFind(serverKey(host, port));
    if (found == s.Servers.cend() || found->SilentAt == 0)
        return 0;
    const bool recent
        = TFbSilenceWatch::Now() - found->SilentAt < std::int64_t { found->SilentSeconds } * 1000000000;
    return recent ? found->SilentSeconds : 0;
}

void TFbSilenceWatch::NoteSilent(const QString &databaseName, int seconds, std::int64_t since)
{
    QString host, port;
    if (!FbServerAddress(databaseName, host, port) || seconds < 1)
        return;
    TState &s = state();
    const std::lock_guard lock(s.Mutex);
    try {
        TState::TServer &server = s.Servers[serverKey(host, port)];
        if (since != 0 && server.AnsweredAt > since)
            return;
        server.SilentAt = TFbSilenceWatch::Now();
        server.SilentSeconds = seconds;
    } catch (const std::exception &e) {
        s.noteShortage(QString::fromLocal8Bit(e.what()));
    }
    LogError(QStringLiteral("The database server of %1 left a connect unanswered for %2 s")
                 .arg(databaseName)
                 .arg(seconds));
}

TFbWatchedCall::TFbWatchedCall(const QString &databaseName, int seconds)
    : FDatabaseName(databaseName)
    , FSeconds(std::max(1, seconds))
    , FSince(0)
{
    TFbSilenceWatch &watch = TFbSilenceWatch::Instance();
    watch.Resolve(databaseName); // as the client library does at its connect
    FSince.store(TFbSilenceWatch::Now(), std::memory_order_relaxed);
    watch.Add(this, databaseName, FSeconds);
}

TFbWatchedCall::~TFbWatchedCall()
{
    TFbSilenceWatch::Instance().Remove(this);
}

void TFbWatchedCall::ConnectUnanswered(int seconds)
{
    // a refusal comes at once; a little less than the timeout for the clocks' steps
    constexpr std::int64_t Slack = 500000000;
    if (seconds > 0 && !WasSilenced()
        && TFbSilenceWatch::Now() - WaitingSince() >= std::int64_t { seconds } * 1000000000 - Slack)
        TFbSilenceWatch::Instance().NoteSilent(FDatabaseName, seconds, WaitingSince());
}
