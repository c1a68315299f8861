#pragma once
// Times an operation of ours and the same work done by its peer, alternately in every
// iteration of one run, so that both meet the same machine state. The benchmark's time
// is ours; the counters give the medians of both and their ratio side by side.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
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

template <typename F> double SecondsOf(F &f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Runs ours and peer once per iteration, in turns first, each after an untimed prepare;
/// register with UseManualTime().
template <typename Ours, typename Peer, typename Prepare>
void AgainstPeer(benchmark::State &state, Ours ours, Peer peer, Prepare prepare)
{
    std::vector<double> oursTimes, peerTimes;
    bool oursFirst = true;
    for (auto _ : state) {
        double o = 0, p = 0;
        prepare();
        if (oursFirst) {
            o = SecondsOf(ours);
            p = SecondsOf(peer);
        } else {
            p = SecondsOf(peer);
            o = SecondsOf(ours);
        }
        oursFirst = !oursFirst;
        oursTimes.push_back(o);
        peerTimes.push_back(p);
        state.SetIterationTime(o);
    }
    const double o = Median(oursTimes), p = Median(peerTimes);
    state.counters["ours_ms"] = o * 1e3;
    state.counters["peer_ms"] = p * 1e3;
    state.counters["ratio"] = p > 0 ? o / p : 0;
}

template <typename Ours, typename Peer> void AgainstPeer(benchmark::State &state, Ours ours, Peer peer)
{
    AgainstPeer(state, ours, peer, [] {});
}

} // namespace Bench
