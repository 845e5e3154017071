// Position bridges on the bundled history: the live bridges of the newest base day for each kind, and both
// next-day hit-rate tables over the whole store (on one core and on every core).
#include "bench/BenchSupport.h"
#include "stats/BridgeRates.h"
#include "stats/Bridges.h"
#include "stats/LiveBridgesChance.h"
#include "stats/LoDays.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <chrono>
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

// What a fair draw makes of the live bridges: 1,000 draws of L + 1 fair days; arguments: the kind, L and the cores
// allowed (0 = all).
void BM_LiveBridgesChance(benchmark::State& state)
{
    const int cores = static_cast<int>(state.range(2));
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                    cores > 0 ? static_cast<std::size_t>(cores)
                                              : std::max(1U, std::thread::hardware_concurrency()));
    const int minDays = static_cast<int>(state.range(1));
    for (auto _ : state) {
        auto chance = SimulateLiveBridgesChance(KindOf(state), minDays);
        benchmark::DoNotOptimize(chance);
    }
    state.SetLabel(std::string(BridgeKindName(KindOf(state))) + " L " + std::to_string(minDays) +
                   (cores == 1 ? " one core" : " all cores"));
}
BENCHMARK(BM_LiveBridgesChance)
    ->ArgsProduct({{0, 5}, {3}, {1, 0}})
    ->Args({0, 1, 1})
    ->Args({5, 20, 1})
    ->Args({0, 99, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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

// How long a cancel takes to stop the whole-store scan: the scan starts on its own thread, is cancelled 20 ms
// later, and the time from the cancel to the scan's return is measured.
void BM_BridgeRatesCancel(benchmark::State& state)
{
    const auto rows = Data().Store->OptimizedRows();
    for (auto _ : state) {
        TBridgeRatesControl control;
        std::chrono::steady_clock::time_point returned;
        std::thread scan([&] {
            auto rates = ComputeBridgeRates(rows, Data().Lo, TBridgeKind::BachThu, 0, 0, false, 3, &control);
            returned = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(rates);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto cancelled = std::chrono::steady_clock::now();
        control.Cancel = true;
        scan.join();
        state.SetIterationTime(std::chrono::duration<double>(returned - cancelled).count());
    }
}
BENCHMARK(BM_BridgeRatesCancel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace morvanel::bench

BENCHMARK_MAIN();
