#include "Platform/System/TerminationSignals.h"

#include <QSocketNotifier>

#include <firebird/Interface.h>
#include <ibase.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> Signals = { SIGTERM, SIGINT, SIGHUP };
// The self-pipe: the handler writes the signal number, the notifier reads it in the loop.
int gSockets[2] = { -1, -1 };
struct sigaction gFormer[Signals.size()];
bool gFormerSaved = false;
volatile std::sig_atomic_t gReceived = 0;

bool openSockets()
{
    if (gSockets[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSockets) != 0)
        return false;
    ::fcntl(gSockets[0], F_SETFL, O_NONBLOCK);
    ::fcntl(gSockets[1], F_SETFL, O_NONBLOCK);
    return true;
}

void onSignal(int sig)
{
    gReceived = 1;
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n
        = ::write(gSockets[0], &byte, 1); // a full pipe loses nothing: one is enough
    errno = saved;
}

// The client library runs its own shutdown of every connection on SIGINT and SIGTERM and
// leaves the program running without them. Refusing it lets the program detach in order.
int onClientShutdown(const int reason, const int, void *)
{
    if (reason != fb_shutrsn_signal || gSockets[0] < 0)
        return 0;
    onSignal(SIGTERM);
    return 1;
}

// Once per process, before the client library's first connection, which may be made early.
void leaveClientShutdownToUs()
{
    static const bool registered = [] {
        ISC_STATUS_ARRAY status = {};
        return fb_shutdown_callback(status, onClientShutdown, fb_shut_confirmation, nullptr) == 0;
    }();
    Q_UNUSED(registered);
}

// The client library puts its own handlers of SIGINT and SIGTERM in place at the first call into
// its dispatcher: it replaces the handler in place, and only then takes it into its chain of
// handlers. A signal in between finds neither and is lost. That first call is made here, one
// that fails at once (no database named) and loads nothing.
void letClientPutItsHandlersInPlace()
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    IStatus *status = master->getStatus();
    CheckStatusWrapper wrapper(status);
    IProvider *dispatcher = master->getDispatcher();
    if (IAttachment *attachment = dispatcher->attachDatabase(&wrapper, nullptr, 0, nullptr))
        attachment->release();
    dispatcher->release();
    status->dispose();
}

} // namespace

void TTerminationSignals::CatchEarly()
{
    if (!openSockets())
        return;
    // The process's only thread holds the three signals back meanwhile (and so does the thread the
    // client library starts for its own shutdown): one that arrives now waits, and comes to our
    // handlers, which are put over the client library's. The handlers before ours, which the
    // object below gives back at its end, are the process's own, not the library's.
    sigset_t held, former;
    sigemptyset(&held);
    for (const int sig : Signals)
        sigaddset(&held, sig);
    ::pthread_sigmask(SIG_BLOCK, &held, &former);
    leaveClientShutdownToUs();
    Install();
    letClientPutItsHandlersInPlace();
    Install();
    ::pthread_sigmask(SIG_SETMASK, &former, nullptr);
}

bool TTerminationSignals::Caught()
{
    return gReceived != 0;
}

TTerminationSignals::TTerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (!openSockets())
        return;
    FNotifier = new QSocketNotifier(gSockets[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::ReadPending);
    leaveClientShutdownToUs();
    Install();
}

TTerminationSignals::~TTerminationSignals()
{
    if (gFormerSaved)
        for (size_t i = 0; i < Signals.size(); ++i)
            ::sigaction(Signals[i], &gFormer[i], nullptr);
    gFormerSaved = false;
    gReceived = 0;
    delete FNotifier;
    for (int &s : gSockets) {
        if (s >= 0)
            ::close(s);
        s = -1;
    }
}

void TTerminationSignals::Install()
{
    if (gSockets[0] < 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < Signals.size(); ++i)
        ::sigaction(Signals[i], &action, gFormerSaved ? nullptr : &gFormer[i]);
    gFormerSaved = true;
}

void TTerminationSignals::TakeOverFromDatabaseClient()
{
    Install();
}

void TTerminationSignals::ReadPending()
{
    unsigned char bytes[16];
    ssize_t n;
    while ((n = ::read(gSockets[1], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            Q_EMIT Received(bytes[i]);
}
