// Preloaded into the program by a test (LD_PRELOAD): a signal comes exactly while the database
// client library puts its handler of SIGTERM in place, between its replacing the handler before
// and taking that one into its chain. The signal is raised in the thread that puts the handler in
// place, once, and LENZORA_SIGNAL_WINDOW_MARK names a file made when it was.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

extern "C" int sigaction(int sig, const struct sigaction *action, struct sigaction *former)
{
    using TSigaction = int (*)(int, const struct sigaction *, struct sigaction *);
    static const auto real = reinterpret_cast<TSigaction>(::dlsym(RTLD_NEXT, "sigaction"));
    static bool raised = false;
    const int result = real(sig, action, former);
    Dl_info info {};
    if (sig == SIGTERM && action && (action->sa_flags & SA_SIGINFO) && !raised
        && ::dladdr(reinterpret_cast<void *>(action->sa_sigaction), &info) != 0 && info.dli_fname
        && std::strstr(info.dli_fname, "fbclient")) {
        raised = true;
        if (const char *mark = std::getenv("LENZORA_SIGNAL_WINDOW_MARK")) {
            const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        }
        ::raise(SIGTERM);
    }
    return result;
}
