#pragma once
// Floods of connections against a server on 127.0.0.1, played from many loopback addresses in
// a thread of their own: each connection that the server closes is opened again at once, at a
// pace that leaves a small machine's processors to the server, which an attacker elsewhere
// would not share.
#include "ExportServer/u_ExportServerListener.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <poll.h>
#include <thread>
#include <vector>

/// The longest a good client may wait for its answer while a flood holds the server's bounds.
/// The server makes room for it at once; a server that let it wait until a held connection's
/// head deadline ran out, or never took it, would take longer. What is left is for the delays a
/// loaded machine adds to the handshake and the key derivation.
inline qint64 AnsweredDuringAFloodMs()
{
    return TExportServerLimits().HeadTimeout / 2;
}

/// The longest a client's answer may take while the server is attacked on a loaded 2-core
/// machine: a client locked out, pushed out or left waiting for a deadline is refused or waits
/// longer; what is left is for the delays of the machine's load.
constexpr qint64 AnsweredUnderLoadMs = 5000;

/// How long a flood may take to reach its count: its pace, and the server's handshakes, depend
/// on the machine's load.
constexpr qint64 FloodReadyMs = 60000;

/// Connection i comes from addresses[i % addresses.size()] and sends payloads[i %
/// payloads.size()] once connected (nothing for an empty one), then waits.
class TFlood
{
public:
    TFlood(int port, int count, std::vector<QByteArray> addresses, std::vector<QByteArray> payloads);
    ~TFlood();
    TFlood(const TFlood &) = delete;
    TFlood &operator=(const TFlood &) = delete;
    /// Connections the server closed and the flood opened again.
    int Reopened() const { return FReopened; }

private:
    void Open(std::size_t i);
    void Run();

    int FPort;
    std::vector<QByteArray> FAddresses;
    std::vector<QByteArray> FPayloads;
    std::vector<pollfd> FWatch;
    std::atomic<bool> FStop = false;
    std::atomic<int> FReopened = 0;
    std::thread FThread;
};

/// Connections from the addresses in turn that complete a TLS handshake, send payload (when
/// not empty) and then wait.
class TTlsFlood
{
public:
    TTlsFlood(int port, int count, std::vector<QByteArray> addresses, QByteArray payload = {});
    ~TTlsFlood();
    TTlsFlood(const TTlsFlood &) = delete;
    TTlsFlood &operator=(const TTlsFlood &) = delete;
    /// Handshakes completed so far.
    int Handshakes() const { return FHandshakes; }

private:
    std::atomic<bool> FStop = false;
    std::atomic<int> FHandshakes = 0;
    std::thread FThread;
};

/// The first record of a TLS client's handshake (its ClientHello), as a client sends it.
QByteArray RecordedClientHello();

/// Addresses: inOwnNetwork in 127.0.0.0/24 from 127.0.0.2 on, and perNetwork in each of
/// networks further /24 networks, from 127.0.2.0/24 on (past 127.0.255.0/24 in 127.1.0.0/16).
std::vector<QByteArray> FloodAddresses(int inOwnNetwork, int networks, int perNetwork);
