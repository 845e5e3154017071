// The replay of each strategy on a bet over the whole bundled history, as `backtest --bet --strategy` runs it:
// the player waits for these.
#include "bench/BenchSupport.h"
#include "stats/Replay.h"

#include <benchmark/benchmark.h>

namespace morvanel::bench {
namespace {

// Replays one strategy on one bet from the store's oldest row to its newest, priced with the bet's
// default prices; a refused replay marks the benchmark with the refusal's text.
void Replay(benchmark::State& state, TStrategy strategy, TBetKind bet)
{
    const auto rows = BundledStore().OptimizedRows();
    TReplayParams params;
    params.From = rows.front().Ngay;
    params.To = rows.back().Ngay;
    params.Bet = bet;
    params.Prices = DefaultPrices(bet);
    params.Strategy = std::move(strategy);
    for (auto _ : state) {
        // Each iteration runs the whole replay afresh, so the time covers every day of the
        // history.
        const TReplayResult result = RunReplay(rows, BundledLo(), params);
        if (!result.Ok) {
            state.SkipWithError(result.Refusal.c_str());
        }
        // Keeps the total alive, so the replay is not dropped as unused.
        benchmark::DoNotOptimize(result.Total);
    }
}

// Every strategy made here carries the set 13, 54, 83 whatever its kind; top defaults to 0.
TStrategy Of(TStrategyKind kind, int top = 0)
{
    TStrategy s;
    s.Kind = kind;
    s.Top = top;
    s.Set = {13, 54, 83};
    return s;
}

// One registration per strategy and bet pair; the captured strategy is copied into each run's
// params.
BENCHMARK_CAPTURE(Replay, RuleOnLo, Of(TStrategyKind::Rule), TBetKind::Lo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Replay, SetOnXien2, Of(TStrategyKind::Set), TBetKind::Xien2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Replay, CauTop5OnLo, Of(TStrategyKind::Cau, 5), TBetKind::Lo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Replay, GanTop10OnLo, Of(TStrategyKind::Gan, 10), TBetKind::Lo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Replay, RoiOnDe, Of(TStrategyKind::Roi), TBetKind::De)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvanel::bench

BENCHMARK_MAIN();
