/*
 * Builds a routed network from Linux network namespaces by running unshare, ip and nsenter, and
 * rewrites a hosts file so that names lead into it. Two sleeping processes hold the router's and
 * the server's namespaces, and later commands enter them by process id. A listening socket made
 * inside the server's namespace is handed to a proxy in this process, which joins the two sides.
 * Once the network stands, faults are added as rules or routes in the router, and they last until
 * its namespace ends. A failed step leaves its reason in FWhy.
 */
#include "RoutedNetwork.h"

#include "Platform/Persistence/FbServerSockets.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// What /proc names the network namespace of pid by ("net:[4026531840]").
QByteArray networkOf(qint64 pid)
{
    // readlink writes no terminating zero, so the length comes from its return value. A process
    // that is gone gives an empty array.
    std::array<char, 64> target {};
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/ns/net";
    const ssize_t n = ::readlink(link.constData(), target.data(), target.size() - 1);
    return n > 0 ? QByteArray(target.data(), n) : QByteArray();
}

// A sleeping process in a network namespace of its own, which lives as long as it does.
std::unique_ptr<QProcess> startNamespace(QString &why)
{
    auto process = std::make_unique<QProcess>();
    // unshare replaces itself with sleep without forking, so processId() stays the id of the
    // process that owns the namespace. The sleep also limits the network's life to ten minutes.
    process->start(u"unshare"_s, { u"--net"_s, u"sleep"_s, u"600"_s });
    if (!process->waitForStarted()) {
        why = u"unshare --net cannot be started"_s;
        return nullptr;
    }
    // the process makes its namespace once it runs
    const QByteArray own = networkOf(QCoreApplication::applicationPid());
    // Until unshare has done its work, the child still shows this process's namespace, so a link
    // that merely exists is not enough: it must differ from our own.
    for (QDeadlineTimer made(30000); !made.hasExpired(); QThread::msleep(10)) {
        const QByteArray its = networkOf(process->processId());
        if (!its.isEmpty() && its != own)
            return process;
    }
    why = u"unshare --net made no network namespace"_s;
    return nullptr;
}

// A socket listening on every address of the network namespace of pid, made by a thread that
// enters that namespace (the socket stays there); -1 when none could be made.
int listenIn(qint64 pid)
{
    int listener = -1;
    // setns moves only the calling thread, so a short-lived thread enters the namespace and the
    // rest of the process stays where it is. The join makes the captured references valid
    // throughout and the result ready at the return.
    std::thread([&] {
        const int ns
            = ::open(("/proc/" + QByteArray::number(pid) + "/ns/net").constData(), O_RDONLY | O_CLOEXEC);
        if (ns < 0)
            return;
        // The descriptor is needed only for the switch; the thread stays in the namespace after it
        // is closed.
        const bool entered = ::setns(ns, CLONE_NEWNET) == 0;
        ::close(ns);
        const int s = entered ? ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
        if (s < 0)
            return;
        // With IPV6_V6ONLY off, one listener serves the IPv4 and IPv6 addresses of the server's
        // machine.
        const int both = 0; // IPv4 as well
        ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &both, sizeof both);
        // The port stays 0, so the kernel chooses one.
        sockaddr_in6 any {};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        if (::bind(s, reinterpret_cast<const sockaddr *>(&any), sizeof any) == 0 && ::listen(s, 16) == 0)
            listener = s;
        else
            ::close(s);
    }).join();
    return listener;
}

} // namespace

// Each early return leaves FProxy null, so Port() gives 0 and Why() names the step that failed.
TRoutedNetwork::TRoutedNetwork(std::uint16_t serverPort)
{
    if (::geteuid() != 0) {
        FWhy = u"the test's network needs root"_s;
        return;
    }
    if (qEnvironmentVariable("LENZORA_FB_SERVER_NETNS").isEmpty()) {
        FWhy = u"the run has no network of its own (scripts/ci-firebird-server.sh as root)"_s;
        return;
    }
    // The second namespace is tried only after the first succeeded, so the check of FServer below
    // covers both.
    FRouter = startNamespace(FWhy);
    if (FRouter)
        FServer = startNamespace(FWhy);
    if (!FServer)
        return;
    const QString router = QString::number(FRouter->processId());
    const QString server = QString::number(FServer->processId());
    // The process id keeps the link names of test processes that share the run's namespace apart.
    FLink = u"lzw"_s + QString::number(QCoreApplication::applicationPid());
    const bool built = run({ u"ip"_s, u"link"_s, u"add"_s, FLink, u"type"_s, u"veth"_s, u"peer"_s, u"name"_s,
                           u"w0"_s, u"netns"_s, router })
        && run({ u"ip"_s, u"addr"_s, u"add"_s, u"10.89.1.1/24"_s, u"dev"_s, FLink })
        && run({ u"ip"_s, u"-6"_s, u"addr"_s, u"add"_s, u"fd89:1::1/64"_s, u"dev"_s, FLink, u"nodad"_s })
        && run({ u"ip"_s, u"link"_s, u"set"_s, FLink, u"up"_s })
        && inRouter(u"ip link set lo up && ip addr add 10.89.1.2/24 dev w0 "
                    u"&& ip -6 addr add fd89:1::2/64 dev w0 nodad && ip link set w0 up "
                    u"&& ip link add s0 type veth peer name r0 netns %1 "
                    u"&& ip addr add 10.89.2.1/24 dev s0 && ip -6 addr add fd89:2::1/64 dev s0 nodad "
                    u"&& ip link set s0 up && echo 1 >/proc/sys/net/ipv4/ip_forward "
                    u"&& echo 1 >/proc/sys/net/ipv6/conf/all/forwarding"_s.arg(server))
        && inServer(
            u"ip link set lo up && ip addr add 10.89.2.2/24 dev r0 && ip addr add 10.89.2.3/24 dev r0 "
            u"&& ip -6 addr add fd89:2::2/64 dev r0 nodad && ip -6 addr add fd89:2::3/64 dev r0 nodad "
            u"&& ip link set r0 up && ip route add default via 10.89.2.1 "
            u"&& ip -6 route add default via fd89:2::1"_s)
        && run({ u"ip"_s, u"route"_s, u"add"_s, u"10.89.2.0/24"_s, u"via"_s, u"10.89.1.2"_s })
        && run({ u"ip"_s, u"-6"_s, u"route"_s, u"add"_s, u"fd89:2::/64"_s, u"via"_s, u"fd89:1::2"_s });
    if (!built)
        return;
    const int listener = listenIn(FServer->processId());
    if (listener < 0) {
        FWhy = u"no socket listens in the server's namespace"_s;
        return;
    }
    FProxy = std::make_unique<TTcpProxy>(serverPort, listener);
}

TRoutedNetwork::~TRoutedNetwork()
{
    // An open socket keeps its network namespace alive, so the proxy that was given the listener
    // ends before the processes are killed.
    FProxy.reset();
    // the links go with the namespaces
    for (const auto *process : { &FRouter, &FServer })
        if (*process) {
            (*process)->kill();
            (*process)->waitForFinished();
        }
}

// The first element is the program and the rest are its arguments, passed without a shell. A
// failure overwrites FWhy, so after a failed DropConnection or Silence, Why() is no longer empty
// either.
bool TRoutedNetwork::run(const QStringList &command)
{
    QProcess p;
    p.start(command.first(), command.mid(1));
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    FWhy = u"%1 failed: %2"_s.arg(
        command.join(u' '), QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    return false;
}

// Only the network namespace is entered; files and programs stay those of this process. sh is
// there for the && chains and redirections of the scripts. FRouter must not be null, which the
// callers check.
bool TRoutedNetwork::inRouter(const QString &script)
{
    return run(
        { u"nsenter"_s, u"-t"_s, QString::number(FRouter->processId()), u"-n"_s, u"sh"_s, u"-c"_s, script });
}

bool TRoutedNetwork::inServer(const QString &script)
{
    return run(
        { u"nsenter"_s, u"-t"_s, QString::number(FServer->processId()), u"-n"_s, u"sh"_s, u"-c"_s, script });
}

bool TRoutedNetwork::DropConnection(std::uint16_t localPort, std::uint16_t lastPort)
{
    // 40000 with lastPort 40002 gives "40000-40002"; a lastPort of 0, or one not above localPort,
    // gives the single port.
    const QString ports
        = lastPort > localPort ? u"%1-%2"_s.arg(localPort).arg(lastPort) : QString::number(localPort);
    // Four rules result: sport catches the packets from the workstation and dport those coming
    // back, each for IPv4 and IPv6. They match by port alone, whatever the addresses, and a
    // blackhole sends no error to the sender.
    QStringList rules;
    for (const char *family : { "-4", "-6" })
        for (const char *end : { "sport", "dport" })
            rules << u"ip %1 rule add ipproto tcp %2 %3 blackhole"_s.arg(
                QLatin1String(family), QLatin1String(end), ports);
    return FRouter && inRouter(rules.join(u" && "_s));
}

bool TRoutedNetwork::Silence(const QString &address)
{
    const bool v6 = address.contains(u':');
    return FRouter
        && inRouter(u"ip %1 route add blackhole %2/%3"_s.arg(
            v6 ? u"-6"_s : u"-4"_s, address, v6 ? u"128"_s : u"32"_s));
}

std::uint16_t LocalPortOfConnectionTo(const QString &address, std::uint16_t port)
{
    TFbEndpoint peer;
    const QByteArray text = address.toLatin1();
    // Both references view the same storage; the family is set by whichever form of address
    // parses. A host name parses as neither and gives 0.
    auto &v4 = reinterpret_cast<sockaddr_in &>(peer.Storage);
    auto &v6 = reinterpret_cast<sockaddr_in6 &>(peer.Storage);
    if (::inet_pton(AF_INET, text.constData(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        peer.Length = sizeof v4;
    } else if (::inet_pton(AF_INET6, text.constData(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        peer.Length = sizeof v6;
    } else {
        return 0;
    }
    // When several connections lead to the same peer, the last one visited decides.
    std::uint16_t local = 0;
    FbForEachConnection({ peer }, [&](int fd, const TFbEndpoint &, ino_t) {
        sockaddr_storage own {};
        socklen_t length = sizeof own;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&own), &length) == 0)
            local = ntohs(own.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6 &>(own).sin6_port
                                                    : reinterpret_cast<const sockaddr_in &>(own).sin_port);
    });
    return local;
}

namespace {

QString hostsFile()
{
    return qEnvironmentVariable("LENZORA_TEST_HOSTS");
}

// Writes the hosts file anew in place (where the run put it), name's lines replaced by lines.
bool rewriteHosts(const QString &name, const QStringList &lines)
{
    // ReadWrite does not empty the file at opening. Truncation has to wait until the lock is held
    // and the content read, or lines written by others would be lost.
    QFile file(hostsFile());
    if (!file.open(QIODevice::ReadWrite))
        return false;
    ::flock(file.handle(), LOCK_EX); // other cases of the run write theirs; let go at the close
    QByteArrayList kept;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArrayList fields = line.simplified().split(' ');
        if (!line.trimmed().isEmpty() && !(fields.size() > 1 && fields.mid(1).contains(name.toLatin1())))
            kept << line;
    }
    for (const QString &line : lines)
        kept << line.toLatin1();
    // Reading left the position at the end, hence the seek after the truncation.
    return file.resize(0) && file.seek(0) && file.write(kept.join('\n') + '\n') > 0 && file.flush();
}

} // namespace

TTestHostName::TTestHostName(QString name)
    : FName(std::move(name))
{
}

TTestHostName::~TTestHostName()
{
    // An empty list only removes the name's lines. Without a hosts file of the run's own there is
    // nothing to undo.
    if (Why().isEmpty())
        rewriteHosts(FName, {});
}

QString TTestHostName::Why() const
{
    return hostsFile().isEmpty()
        ? u"the run has no hosts file of its own (scripts/ci-firebird-server.sh as root)"_s
        : QString();
}

// Each call replaces the addresses of the one before; two addresses become two lines with the same
// name, and an empty list takes the name out.
bool TTestHostName::Set(const QStringList &addresses)
{
    QStringList lines;
    for (const QString &address : addresses)
        lines << address + u' ' + FName;
    return Why().isEmpty() && rewriteHosts(FName, lines);
}
