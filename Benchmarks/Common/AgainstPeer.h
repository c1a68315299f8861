#pragma once
// Times an operation of ours and the same work done by its peer, alternately in every
// iteration of one run, so that both meet the same machine state. The benchmark's time
// is ours; the counters give the medians of both and their ratio side by side, by the clock
// and by the process's CPU time (which a loaded machine disturbs less).
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace Bench {

/// A benchmark's size from the environment variable name, else fallback.
inline int SizeFromEnvironment(const char *name, int fallback)
{
    const char *value = std::getenv(name);
    const int size = value ? std::atoi(value) : 0;
    return size > 0 ? size : fallback;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

/// CPU seconds so far of the whole process, its threads (the embedded engine's) included, and
/// of the child processes it has waited for (the start's programs).
inline double ProcessCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    rusage children {};
    getrusage(RUSAGE_CHILDREN, &children);
    auto seconds = [](const timeval &v) {
        return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) * 1e-6;
    };
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9 + seconds(children.ru_utime)
        + seconds(children.ru_stime);
}

struct Timing
{
    double Wall = 0;
    double Cpu = 0;
};

template <typename F> Timing TimingOf(F &f)
{
    const double cpu = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    f();
    return { std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
        ProcessCpuSeconds() - cpu };
}

template <typename F> double SecondsOf(F &f)
{
    return TimingOf(f).Wall;
}

/// Runs ours and peer once per iteration, in turns first, each after an untimed prepare;
/// register with UseManualTime().
template <typename Ours, typename Peer, typename Prepare>
void AgainstPeer(benchmark::State &state, Ours ours, Peer peer, Prepare prepare)
{
    std::vector<double> oursTimes, peerTimes, oursCpu, peerCpu;
    bool oursFirst = true;
    for (auto _ : state) {
        Timing o, p;
        prepare();
        if (oursFirst) {
            o = TimingOf(ours);
            p = TimingOf(peer);
        } else {
            p = TimingOf(peer);
            o = TimingOf(ours);
        }
        oursFirst = !oursFirst;
        oursTimes.push_back(o.Wall);
        peerTimes.push_back(p.Wall);
        oursCpu.push_back(o.Cpu);
        peerCpu.push_back(p.Cpu);
        state.SetIterationTime(o.Wall);
    }
    const double o = Median(oursTimes), p = Median(peerTimes);
    state.counters["ours_ms"] = o * 1e3;
    state.counters["peer_ms"] = p * 1e3;
    state.counters["ratio"] = p > 0 ? o / p : 0;
    const double oc = Median(oursCpu), pc = Median(peerCpu);
    state.counters["ours_cpu_ms"] = oc * 1e3;
    state.counters["peer_cpu_ms"] = pc * 1e3;
    state.counters["cpu_ratio"] = pc > 0 ? oc / pc : 0;
}

template <typename Ours, typename Peer> void AgainstPeer(benchmark::State &state, Ours ours, Peer peer)
{
    AgainstPeer(state, ours, peer, [] {});
}

/// What a pair compares, printed as the benchmark's label on its line of results.
struct Compared
{
    const char *Ours;
    const char *Peer;
};

template <typename Ours, typename Peer, typename Prepare>
void AgainstPeer(benchmark::State &state, Compared what, Ours ours, Peer peer, Prepare prepare)
{
    state.SetLabel(std::string("ours: ") + what.Ours + "; peer: " + what.Peer);
    AgainstPeer(state, ours, peer, prepare);
}

template <typename Ours, typename Peer>
void AgainstPeer(benchmark::State &state, Compared what, Ours ours, Peer peer)
{
    AgainstPeer(state, what, ours, peer, [] {});
}

} // namespace Bench
