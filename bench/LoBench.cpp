// The lô tables over the whole bundled history, one core: each item at its dearest (the newest base day, the
// window as long as the store), lô xiên 3 also over 1,000 draws.
#include "bench/BenchSupport.h"
#include "stats/DacBiet.h"
#include "stats/Gan.h"
#include "stats/GanDan.h"
#include "stats/LoKep.h"
#include "stats/LoRoi.h"
#include "stats/LoXien.h"

#include <benchmark/benchmark.h>

namespace morvanel::bench {
namespace {

TLoQuery Whole(int days = 1000000)
{
    return {BundledStore().OptimizedRows().back().Ngay + 1, days, 0};
}

void BM_BuildLoDays(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildLoDays(BundledStore().OptimizedRows()));
    }
}
BENCHMARK(BM_BuildLoDays)->Unit(benchmark::kMillisecond);

void BM_LoRoi(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeLoRoi(BundledStore().OptimizedRows(), BundledLo(), Whole()));
    }
}
BENCHMARK(BM_LoRoi)->Unit(benchmark::kMillisecond);

void BM_LoKep(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeLoKep(BundledStore().OptimizedRows(), BundledLo(), Whole()));
    }
}
BENCHMARK(BM_LoKep)->Unit(benchmark::kMillisecond);

// Arguments: size, window draws.
void BM_LoXien(benchmark::State& state)
{
    const TLoXienQuery query{Whole(static_cast<int>(state.range(1))), static_cast<int>(state.range(0)), 30, {}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeLoXien(BundledStore().OptimizedRows(), BundledLo(), query));
    }
}
BENCHMARK(BM_LoXien)->Args({2, 1000000})->Args({3, 1000})->Args({3, 1000000})->Unit(benchmark::kMillisecond);

void BM_GanDan(benchmark::State& state)
{
    const TGanDanQuery query{Whole().ChosenDate, 0, {0, 11, 22, 33, 44}, false};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeGanDan(BundledStore().OptimizedRows(), BundledLo(), query));
    }
}
BENCHMARK(BM_GanDan)->Unit(benchmark::kMillisecond);

void BM_DacBiet(benchmark::State& state)
{
    const auto rows = BundledStore().OptimizedRows();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeDeCounts(rows, BundledLo(), Whole()));
        benchmark::DoNotOptimize(ComputeDeYear(rows, BundledLo(), 2020));
        benchmark::DoNotOptimize(ComputeDeWeeks(rows, BundledLo(), 2025, 9, 2026, 8));
        benchmark::DoNotOptimize(ComputeDeGan(rows, BundledLo(), Whole()));
    }
}
BENCHMARK(BM_DacBiet)->Unit(benchmark::kMillisecond);

// What chance makes of each table's top, computed afresh each time (the tables remember it within a session).
// Arguments: the table (0 lô rơi, 1 lô kép, 2 xiên 2, 3 xiên 3, 4 đầu/đuôi/tổng, 5 the gan table's six columns, 6 the
// gan of each đầu and đuôi), the window's draws; the gan tables read the whole store whatever the window.
void BM_ChanceTop(benchmark::State& state)
{
    const auto rows = BundledStore().OptimizedRows();
    const TLoQuery query = Whole(static_cast<int>(state.range(1)));
    const TLoRoiResult roi = ComputeLoRoi(rows, BundledLo(), query);
    const TLoKepResult kep = ComputeLoKep(rows, BundledLo(), query);
    const TLoXienResult pairs = ComputeLoXien(rows, BundledLo(), {query, 2, 30, {}});
    const TLoXienResult triples = ComputeLoXien(rows, BundledLo(), {query, 3, 30, {}});
    const TDeCounts counts = ComputeDeCounts(rows, BundledLo(), query);
    const TGanTable gan = ComputeGan(rows, query.ChosenDate, query.Days);
    const TDeGanResult deGan = ComputeDeGan(rows, BundledLo(), query);
    for (auto _ : state) {
        ForgetChanceTops();
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(LoRoiChanceTop(roi));
            break;
        case 1:
            benchmark::DoNotOptimize(LoKepChanceTop(kep));
            break;
        case 2:
            benchmark::DoNotOptimize(LoXienChanceTop(pairs));
            break;
        case 3:
            benchmark::DoNotOptimize(LoXienChanceTop(triples));
            break;
        case 4:
            benchmark::DoNotOptimize(DeCountsChanceTop(counts));
            break;
        case 5:
            benchmark::DoNotOptimize(GanChanceTops(gan));
            break;
        default:
            benchmark::DoNotOptimize(DeGanChanceTops(deGan));
        }
    }
}
BENCHMARK(BM_ChanceTop)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {30, 365, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace
} // namespace morvanel::bench

BENCHMARK_MAIN();
