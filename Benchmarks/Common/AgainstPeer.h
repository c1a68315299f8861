#pragma once
// Times an operation of ours and the same work done by its peer, alternately in every
// iteration of one run, so that both meet the same machine state. The benchmark's time
// is ours; the counters give the medians of both and their ratio side by side, in wall
// time and in the process's CPU time (all its threads: steadier on a loaded machine).
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <vector>

namespace Bench {

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

inline double ProcessCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename F> double SecondsOf(F &f, double *cpu = nullptr)
{
    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    f();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cpu)
        *cpu = ProcessCpuSeconds() - cpuStart;
    return wall;
}

/// Runs ours and peer once per iteration, in turns first, each after an untimed prepare;
/// register with UseManualTime().
template <typename Ours, typename Peer, typename Prepare>
void AgainstPeer(benchmark::State &state, Ours ours, Peer peer, Prepare prepare)
{
    std::vector<double> oursTimes, peerTimes, oursCpu, peerCpu;
    bool oursFirst = true;
    for (auto _ : state) {
        double o = 0, p = 0, oc = 0, pc = 0;
        prepare();
        if (oursFirst) {
            o = SecondsOf(ours, &oc);
            p = SecondsOf(peer, &pc);
        } else {
            p = SecondsOf(peer, &pc);
            o = SecondsOf(ours, &oc);
        }
        oursFirst = !oursFirst;
        oursTimes.push_back(o);
        peerTimes.push_back(p);
        oursCpu.push_back(oc);
        peerCpu.push_back(pc);
        state.SetIterationTime(o);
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

} // namespace Bench
