// How long the "Thống Kê Lô" window blocks when it recomputes a tab on the bundled history (a month's look-back,
// then the longest the window can be given), tab by tab: only the tab shown is recomputed.
#include "bench/BenchApplication.h"
#include "bench/BenchSupport.h"
#include "ui/lo/ThongKeLo.h"

#include <QTabWidget>

#include <benchmark/benchmark.h>

namespace morvanel::bench {
namespace {

// Arguments: the tab shown (0 Lô Rơi .. 4 Đặc Biệt), the look-back.
void BM_ThongKeLoRecompute(benchmark::State& state)
{
    static const auto store = TBundledHistory::Instance().LoadStore();
    TfrmThongKeLo window;
    window.SetStore(store.get());
    window.tabLo->setCurrentIndex(static_cast<int>(state.range(0)));
    window.SetInputs(store->OptimizedRows().back().Ngay + 1, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        window.Recompute();
    }
}
BENCHMARK(BM_ThongKeLoRecompute)->ArgsProduct({{0, 1, 2, 3, 4}, {30, 100000}})->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvanel::bench

int main(int argc, char** argv)
{
    morvanel::bench::TBundledHistory::Instance(); // the import is not part of any measurement
    morvanel::bench::TBenchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
