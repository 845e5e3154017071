// Position bridges on the bundled history: the live bridges of the newest base day for each kind, and both
// next-day hit-rate tables over the whole store (on one core and on every core).
#include "bench/BenchSupport.h"
#include "stats/BridgeRates.h"
#include "stats/Bridges.h"
#include "stats/LoDays.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <thread>

namespace morvanel::bench {
namespace {

struct TBridgeData
{
    std::unique_ptr<TKQXSMemoryManager> Store = TBundledHistory::Instance().LoadStore();
    std::vector<TLoDay> Lo = BuildLoDays(Store->OptimizedRows());
};

const TBridgeData& Data()
{
    static const TBridgeData data;
    return data;
}

TBridgeKind KindOf(const benchmark::State& state)
{
    return kBridgeKinds[static_cast<std::size_t>(state.range(0))];
}

void BM_BuildLoDays(benchmark::State& state)
{
    const auto rows = Data().Store->OptimizedRows();
    for (auto _ : state) {
        auto lo = BuildLoDays(rows);
        benchmark::DoNotOptimize(lo);
    }
}
BENCHMARK(BM_BuildLoDays)->Unit(benchmark::kMillisecond);

// One base day, any kind: the chance share over the whole store is part of the answer.
void BM_LiveBridges(benchmark::State& state)
{
    const tbb::global_control oneCore(tbb::global_control::max_allowed_parallelism, 1);
    const auto rows = Data().Store->OptimizedRows();
    const bool weekday = state.range(1) != 0;
    for (auto _ : state) {
        auto live = FindLiveBridges(rows, Data().Lo, rows.back().Ngay + 1, KindOf(state), 3, weekday);
        benchmark::DoNotOptimize(live);
    }
    state.SetLabel(std::string(BridgeKindName(KindOf(state))) + (weekday ? " weekday" : ""));
}
BENCHMARK(BM_LiveBridges)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->Unit(benchmark::kMillisecond);

// Both tables over the whole store; second argument: the cores allowed (0 = all).
void BM_BridgeRatesWholeStore(benchmark::State& state)
{
    const int cores = static_cast<int>(state.range(1));
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                    cores > 0 ? static_cast<std::size_t>(cores)
                                              : std::max(1U, std::thread::hardware_concurrency()));
    const auto rows = Data().Store->OptimizedRows();
    int64_t tests = 0;
    for (auto _ : state) {
        auto rates = ComputeBridgeRates(rows, Data().Lo, KindOf(state), 0, 0, false);
        tests = rates.Tests;
        benchmark::DoNotOptimize(rates);
    }
    state.counters["tests"] = static_cast<double>(tests);
    state.SetLabel(std::string(BridgeKindName(KindOf(state))) + (cores == 1 ? " one core" : " all cores"));
}
BENCHMARK(BM_BridgeRatesWholeStore)->ArgsProduct({{0, 1, 5}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace morvanel::bench

BENCHMARK_MAIN();
