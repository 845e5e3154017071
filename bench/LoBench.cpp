// The lô tables over the whole bundled history, one core: each item at its dearest (the newest base day, the
// window as long as the store), lô xiên 3 also over 1,000 draws.
#include "bench/BenchSupport.h"
#include "stats/DacBiet.h"
#include "stats/GanDan.h"
#include "stats/LoKep.h"
#include "stats/LoRoi.h"
#include "stats/LoXien.h"

#include <benchmark/benchmark.h>

namespace morvanel::bench {
namespace {

const TKQXSMemoryManager& Store()
{
    static const auto store = TBundledHistory::Instance().LoadStore();
    return *store;
}

const std::vector<TLoDay>& Lo()
{
    static const std::vector<TLoDay> lo = BuildLoDays(Store().OptimizedRows());
    return lo;
}

TLoQuery Whole(int days = 1000000)
{
    return {Store().OptimizedRows().back().Ngay + 1, days, 0};
}

void BM_BuildLoDays(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildLoDays(Store().OptimizedRows()));
    }
}
BENCHMARK(BM_BuildLoDays)->Unit(benchmark::kMillisecond);

void BM_LoRoi(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeLoRoi(Store().OptimizedRows(), Lo(), Whole()));
    }
}
BENCHMARK(BM_LoRoi)->Unit(benchmark::kMillisecond);

void BM_LoKep(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeLoKep(Store().OptimizedRows(), Lo(), Whole()));
    }
}
BENCHMARK(BM_LoKep)->Unit(benchmark::kMillisecond);

// Arguments: size, window draws.
void BM_LoXien(benchmark::State& state)
{
    const TLoXienQuery query{Whole(static_cast<int>(state.range(1))), static_cast<int>(state.range(0)), 30, {}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeLoXien(Store().OptimizedRows(), Lo(), query));
    }
}
BENCHMARK(BM_LoXien)->Args({2, 1000000})->Args({3, 1000})->Args({3, 1000000})->Unit(benchmark::kMillisecond);

void BM_GanDan(benchmark::State& state)
{
    const TGanDanQuery query{Whole().ChosenDate, 0, {0, 11, 22, 33, 44}, false};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeGanDan(Store().OptimizedRows(), Lo(), query));
    }
}
BENCHMARK(BM_GanDan)->Unit(benchmark::kMillisecond);

void BM_DacBiet(benchmark::State& state)
{
    const auto rows = Store().OptimizedRows();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeDeCounts(rows, Lo(), Whole()));
        benchmark::DoNotOptimize(ComputeDeYear(rows, Lo(), 2020));
        benchmark::DoNotOptimize(ComputeDeWeeks(rows, Lo(), 2025, 9, 2026, 8));
    }
}
BENCHMARK(BM_DacBiet)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvanel::bench

BENCHMARK_MAIN();
