#pragma once
// A network of the test's own between this process, the workstation, and a server's machine,
// joined by a router: three network namespaces (this process's and two kept by sleeping
// processes), linked by veth pairs. The router drops what a test asks it to: the packets of one
// connection both ways, as a firewall or NAT that forgot the connection does while new ones pass,
// or every packet to an address, a host that is silent. The server's machine carries each
// connection on to the Firebird server of the run (TTcpProxy), so that its kernel acknowledges
// what reaches it, as a server's does. Needs root in a network namespace of the run's own
// (scripts/ci-firebird-server.sh as root); Why() says what is missing.
#include "TcpProxy.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class TRoutedNetwork
{
public:
    /// The server's machine's addresses; the workstation's are 10.89.1.1 and fd89:1::1.
    static constexpr char ServerV4[] = "10.89.2.2";
    static constexpr char SecondServerV4[] = "10.89.2.3";
    static constexpr char ServerV6[] = "fd89:2::2";
    static constexpr char SecondServerV6[] = "fd89:2::3";

    /// Builds the network; the server's machine carries its connections to 127.0.0.1:serverPort.
    explicit TRoutedNetwork(std::uint16_t serverPort);
    ~TRoutedNetwork();
    TRoutedNetwork(const TRoutedNetwork &) = delete;
    TRoutedNetwork &operator=(const TRoutedNetwork &) = delete;

    /// Empty when the network stands, else why it does not.
    const QString &Why() const { return FWhy; }
    /// The port the server's machine takes connections on, at each of its addresses.
    std::uint16_t Port() const { return FProxy ? FProxy->Port() : 0; }

    /// The router drops every packet of the TCP connection whose workstation end has localPort
    /// (or a port from localPort to lastPort), both ways; other connections pass.
    bool DropConnection(std::uint16_t localPort, std::uint16_t lastPort = 0);
    /// The router drops every packet to address: a host that hears nothing.
    bool Silence(const QString &address);

private:
    bool run(const QStringList &command);
    bool inRouter(const QString &script);
    bool inServer(const QString &script);
    std::unique_ptr<QProcess> FRouter, FServer;
    QString FLink;
    QString FWhy;
    std::unique_ptr<TTcpProxy> FProxy;
};

/// The local port of the process's TCP connection to address and port, also while it connects; 0
/// when there is none.
std::uint16_t LocalPortOfConnectionTo(const QString &address, std::uint16_t port);

/// A name of the test's own in the hosts file that the resolver reads: the copy of /etc/hosts that
/// scripts/ci-firebird-server.sh (as root) puts in its place in a mount namespace of its own and
/// names in LENZORA_TEST_HOSTS. Its lines go again at the end.
class TTestHostName
{
public:
    explicit TTestHostName(QString name);
    ~TTestHostName();
    TTestHostName(const TTestHostName &) = delete;
    TTestHostName &operator=(const TTestHostName &) = delete;

    /// Empty when the hosts file is the run's own, else why it is not.
    QString Why() const;
    const QString &Name() const { return FName; }
    /// The name stands for addresses from now on, in their order.
    bool Set(const QStringList &addresses);

private:
    QString FName;
};
