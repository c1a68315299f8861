#include "Platform/System/ForkHold.h"

#include <condition_variable>
#include <mutex>
#include <pthread.h>

namespace {

// Held by a fork from before to after it, in parent and child; a plain mutex, which the
// child may unlock for its copy.
std::mutex gForkMutex;
std::mutex gStateMutex;
std::condition_variable gReleased;
int gHolds = 0;

void beforeFork()
{
    gForkMutex.lock();
    std::unique_lock lock(gStateMutex);
    gReleased.wait(lock, [] { return gHolds == 0; });
}

void afterFork()
{
    gForkMutex.unlock();
}

void registerOnce()
{
    static const bool registered = [] { return ::pthread_atfork(beforeFork, afterFork, afterFork) == 0; }();
    (void)registered;
}

} // namespace

TForkHold::TForkHold()
{
    registerOnce();
    const std::lock_guard fork(gForkMutex); // a fork under way ends first
    const std::lock_guard lock(gStateMutex);
    ++gHolds;
}

TForkHold::~TForkHold()
{
    {
        const std::lock_guard lock(gStateMutex);
        --gHolds;
    }
    gReleased.notify_all();
}
