// Statistics run, selection summary, number sets and back-test on the bundled history (all 107 positions,
// counts 1,1,1,1).
#include "bench/BenchSupport.h"
#include "stats/BackTestRun.h"
#include "stats/Equity.h"
#include "stats/Gan.h"
#include "stats/Search.h"
#include "stats/Selection.h"
#include "stats/Statistics.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

namespace morvanel::bench {
namespace {

void BM_StatisticsNewestDay(benchmark::State& state)
{
    // The rows are fetched once, outside the timed loop, so only CalculateStatistics is measured;
    // rows.back() needs the bundled store to hold at least one day.
    const auto rows = BundledStore().OptimizedRows();
    const TDateValue newest = rows.back().Ngay;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto result = CalculateStatistics(rows, newest, n);
        benchmark::DoNotOptimize(result);
    }
    // Reports the number of stored days, so each argument N can be set against the real history
    // length.
    state.counters["days"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_StatisticsNewestDay)->Arg(30)->Arg(7804)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The gan table counts every prize of every stored day up to the base day: the newest day is the dearest.
void BM_GanWholeHistory(benchmark::State& state)
{
    const auto rows = BundledStore().OptimizedRows();
    // The base day is one past the newest stored day, so that counting up to the base day takes in
    // every stored day, the newest included.
    const TDateValue afterNewest = rows.back().Ngay + 1;
    for (auto _ : state) {
        auto table = ComputeGan(rows, afterNewest, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(table);
    }
    state.counters["days"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_GanWholeHistory)->Arg(30)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_UpdateSelectionSummary(benchmark::State& state)
{
    const auto rows = BundledStore().OptimizedRows();
    // The statistics for N = 30 are computed once before the loop; only the summary over their
    // ViTri rows is timed.
    const auto run = CalculateStatistics(rows, rows.back().Ngay, 30);
    for (auto _ : state) {
        auto summary = UpdateSelectionSummary(run.ViTri);
        benchmark::DoNotOptimize(summary);
    }
    state.counters["rows"] = static_cast<double>(run.ViTri.size());
}
BENCHMARK(BM_UpdateSelectionSummary)->Unit(benchmark::kMicrosecond);

void BM_FilterAndSummary(benchmark::State& state)
{
    const auto rows = BundledStore().OptimizedRows();
    const auto run = CalculateStatistics(rows, rows.back().Ngay, 30);
    // The ten positions are parsed once, but VisibleRows runs inside the loop, so each iteration
    // times both the filtering and the summary.
    const std::vector<int> positions = ParsePositions("1,2,3,4,5,17,40,77,106,107");
    for (auto _ : state) {
        auto summary = UpdateSelectionSummary(VisibleRows(run.ViTri, positions));
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_FilterAndSummary)->Unit(benchmark::kMicrosecond);

void BM_BuildNumberSets(benchmark::State& state)
{
    // The memo is built once from the four picks; only BuildNumberSets is timed.
    const std::string memo = BuildPickMemo({"059", "3", "0", "7"});
    for (auto _ : state) {
        auto sets = BuildNumberSets(memo);
        benchmark::DoNotOptimize(sets);
    }
}
BENCHMARK(BM_BuildNumberSets)->Unit(benchmark::kMicrosecond);

// The span runs from the first row's day to the last row's day, so rows must not be empty.
TBackTestParams WholeHistory(std::span<const TKQXSOptimized> rows, int lookBack)
{
    TBackTestParams params;
    params.FromDate = rows.front().Ngay;
    params.ToDate = rows.back().Ngay;
    params.LookBack = lookBack;
    return params; // all positions, Loại, Tăng, counts 1,1,1,1
}

void BM_BackTestWholeHistoryOneCore(benchmark::State& state)
{
    const auto rows = BundledStore().OptimizedRows();
    const auto params = WholeHistory(rows, static_cast<int>(state.range(0)));
    // While this object lives, TBB runs on one thread. That covers the timed loop and the extra
    // run for the counter.
    tbb::global_control oneCore(tbb::global_control::max_allowed_parallelism, 1);
    for (auto _ : state) {
        auto result = RunBackTest(rows, params);
        benchmark::DoNotOptimize(result);
    }
    // RunBackTest runs once more after the loop, which Google Benchmark leaves out of the timing,
    // just to count the tested days.
    state.counters["test_days"] = static_cast<double>(RunBackTest(rows, params).Rows.size());
}
BENCHMARK(BM_BackTestWholeHistoryOneCore)->Arg(30)->Arg(7804)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Frames of three days at a payout of 1 to 80, judged outside a chosen part: the extra passes over the scored days.
void BM_BackTestWholeHistoryFramePayoutOneCore(benchmark::State& state)
{
    const auto rows = BundledStore().OptimizedRows();
    auto params = WholeHistory(rows, 30);
    params.Frame = 3;
    params.Payout = 80;
    // The chosen part ends at the row 70% of the way through, by integer division. For example,
    // with 1,000 rows it ends at rows[700].Ngay.
    params.Chosen = {true, rows.front().Ngay, rows[rows.size() * 7 / 10].Ngay, kSearchRulesPerLookBack};
    tbb::global_control oneCore(tbb::global_control::max_allowed_parallelism, 1);
    for (auto _ : state) {
        auto result = RunBackTest(rows, params);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_BackTestWholeHistoryFramePayoutOneCore)->Unit(benchmark::kMillisecond);

void BM_BackTestWholeHistoryAllCores(benchmark::State& state)
{
    const auto rows = BundledStore().OptimizedRows();
    const auto params = WholeHistory(rows, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto result = RunBackTest(rows, params);
        benchmark::DoNotOptimize(result);
    }
}
// The back-test spreads over several threads, so wall-clock time is reported; the main thread's
// CPU time alone would undercount the work.
BENCHMARK(BM_BackTestWholeHistoryAllCores)->Arg(30)->Arg(7804)->Unit(benchmark::kMillisecond)->UseRealTime();

// The literal per-day scan over the last 30 days, for scale: its cost grows with N.
void BM_BackTestLiteralLastMonth(benchmark::State& state)
{
    const auto rows = BundledStore().OptimizedRows();
    auto params = WholeHistory(rows, static_cast<int>(state.range(0)));
    // With both ends counted, ToDate − 29 spans 30 calendar days. The stored draw days inside them
    // may be fewer.
    params.FromDate = params.ToDate - 29;
    for (auto _ : state) {
        auto result = RunBackTestLiteral(rows, params);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_BackTestLiteralLastMonth)->Arg(30)->Arg(7804)->Unit(benchmark::kMillisecond);

// The search over every rule (58,564 per look-back) over the whole history, on every core the pool has.
void BM_SearchWholeHistory(benchmark::State& state)
{
    const auto rows = BundledStore().OptimizedRows();
    TSearchParams params;
    params.FromDate = rows.front().Ngay;
    params.ToDate = rows.back().Ngay;
    // Each run searches a single look-back, taken from the argument, so the cost per look-back
    // shows directly.
    params.LookBacks = {static_cast<int>(state.range(0))};
    for (auto _ : state) {
        auto result = RunSearch(rows, params);
        benchmark::DoNotOptimize(result);
    }
    state.counters["rules"] = static_cast<double>(kSearchRulesPerLookBack);
}
BENCHMARK(BM_SearchWholeHistory)->Arg(30)->Arg(7804)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchWholeHistoryOneCore(benchmark::State& state)
{
    const auto rows = BundledStore().OptimizedRows();
    TSearchParams params;
    params.FromDate = rows.front().Ngay;
    params.ToDate = rows.back().Ngay;
    // LookBacks keeps its default here. Unlike BM_SearchWholeHistory, the pool is capped at one
    // thread, which gives the serial baseline.
    tbb::global_control oneCore(tbb::global_control::max_allowed_parallelism, 1);
    for (auto _ : state) {
        auto result = RunSearch(rows, params);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SearchWholeHistoryOneCore)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvanel::bench

// Google Benchmark's own main parses its flags and runs every benchmark registered above.
BENCHMARK_MAIN();
