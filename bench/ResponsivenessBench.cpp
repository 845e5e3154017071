// How quickly the windows answer the user while long work runs, on the bundled history, offscreen:
//   - a stop of the search over every rule: from the stop request to the search returning, in the engine
//     (RunSearch on a thread of its own) and in the back-test window's "Tối Ưu" tab (from a click on "Dừng" to
//     the tab showing the stop);
//   - "Bỏ qua" on the start-up splash while the start-up download waits for a result server on 127.0.0.1 that
//     answers slowly: from the press to the main window shown;
//   - a redraw of the main window while "Cập Nhật" downloads 3 missing days from that slow server (and then
//     reloads the store and runs the statistics again): from the request to the window painted;
//   - "Dừng" while "Cập Nhật" waits for those 3 pages from a server that takes 2 s a page: from the click to the
//     window free again ("Cập Nhật" usable, the days already written loaded, the statistics shown again).
// Each reported time is a wall-clock time measured around the one step (manual time).

#include "bench/BenchApplication.h"
#include "bench/BenchSupport.h"
#include "bench/MissingDaysFolder.h"
#include "stats/Search.h"
#include "tests/update/UpdateTestSupport.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/tansuat/TanSuatSearchTab.h"
#include "ui/tansuat/frmTanSuat_u.h"
#include "ui/thongke/frmThongKe_u.h"
#include "update/DebugChannel.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

namespace {

using namespace morvanel;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The search is stopped once a fifth of its work is done, so that every thread is deep in its work (on a quiet
// machine the whole search takes only a few hundred milliseconds).
constexpr int kStopAtPercent = 20;

TSearchParams WholeHistorySearch(std::span<const TKQXSOptimized> rows)
{
    TSearchParams params;
    params.FromDate = rows[31].Ngay;
    params.ToDate = rows.back().Ngay;
    params.LookBacks = {30};
    return params;
}

void BM_SearchStopEngine(benchmark::State& state)
{
    const auto store = bench::TBundledHistory::Instance().LoadStore();
    const auto rows = store->OptimizedRows();
    const TSearchParams params = WholeHistorySearch(rows);
    double worst = 0;
    for (auto _ : state) {
        std::atomic<bool> cancel{false};
        std::atomic<bool> underWay{false};
        TSearchResult result;
        std::thread search([&] {
            result = RunSearch(
                rows, params,
                [&underWay](int64_t done, int64_t total) {
                    if (done * 100 >= total * kStopAtPercent) {
                        underWay = true;
                    }
                },
                &cancel);
        });
        while (!underWay) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const auto stop = Clock::now();
        cancel = true;
        search.join();
        const double seconds = Seconds(Clock::now() - stop);
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        if (!result.Cancelled) {
            state.SkipWithError("the search ended before the stop");
            return;
        }
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_SearchStopEngine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SearchStopWindow(benchmark::State& state)
{
    const auto store = bench::TBundledHistory::Instance().LoadStore();
    const auto rows = store->OptimizedRows();
    TfrmTanSuat window;
    window.SetMemoryManager(store.get());
    window.DateTimePicker2->setDate(ToQDate(rows.back().Ngay));
    window.DateTimePicker1->setDate(ToQDate(rows[31].Ngay));
    window.show();
    auto* tab = window.findChild<TTanSuatSearchTab*>();
    if (!tab) {
        state.SkipWithError("no search tab");
        return;
    }
    tab->edtSoNgay->setText(QStringLiteral("30"));
    double worst = 0;
    for (auto _ : state) {
        tab->btnTim->click();
        while (tab->IsRunning() && tab->pbTim->value() < kStopAtPercent) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        if (!tab->IsRunning()) {
            state.SkipWithError("the search ended before the stop");
            return;
        }
        const auto stop = Clock::now();
        tab->btnDung->click();
        while (tab->IsRunning()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        const double seconds = Seconds(Clock::now() - stop);
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        if (!tab->Result().Cancelled) {
            state.SkipWithError("the tab did not show a stop");
            return;
        }
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_SearchStopWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The server takes 2 s per page, so the start-up is still waiting when "Bỏ qua" is pressed.
void BM_SkipSplashToWindowShown(benchmark::State& state)
{
    bench::TMissingDaysFolder folder("slow", std::chrono::milliseconds(2000), 20000);
    double worst = 0;
    for (auto _ : state) {
        std::atomic<bool> skip{false};
        std::atomic<int64_t> pressedAt{0};
        // The press comes from elsewhere at a moment of its own, as a click lands anywhere in the wait's polls.
        std::thread presser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(450));
            pressedAt = Clock::now().time_since_epoch().count();
            skip = true;
        });
        TThongKeOptions options;
        options.DataDir = folder.Dir();
        options.UpdaterClock = [&folder] { return folder.Clock(); };
        options.SkipUpdateWait = [&skip] { return skip.load(); };
        options.UpdateCancelWait = std::chrono::milliseconds(100);
        auto window = std::make_unique<TfrmThongKe>(options);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            state.SkipWithError("the main window was not exposed");
        }
        QApplication::processEvents();
        const auto shown = Clock::now();
        presser.join();
        const double seconds = Seconds(shown - Clock::time_point(Clock::duration(pressedAt.load())));
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        state.PauseTiming();
        window.reset();
        folder.ForgetNewestDays();
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_SkipSplashToWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The main window on the folder's copy of the history, without the start-up check, its updater's clock the
// folder's; null (and the benchmark marked skipped) when it is not exposed.
std::unique_ptr<TfrmThongKe> ShownWindowOn(bench::TMissingDaysFolder& folder, benchmark::State& state)
{
    TThongKeOptions options;
    options.DataDir = folder.Dir();
    options.UpdateCheck = false;
    options.UpdaterClock = [&folder] { return folder.Clock(); };
    auto window = std::make_unique<TfrmThongKe>(options);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        state.SkipWithError("the main window was not exposed");
        return nullptr;
    }
    return window;
}

// One iteration is one redraw: asked for from another thread every 20 ms, as the system asks for paints at
// moments of its own, and timed from the request to the window painted, so a redraw that has to wait behind work
// on the window's thread counts that wait. "Cập Nhật" is pressed again whenever the last update has ended (its
// days are then forgotten again), so every redraw happens while an update downloads or reloads its days and
// runs the statistics again.
void BM_RedrawWhileUpdating(benchmark::State& state)
{
    bench::TMissingDaysFolder folder("slow", std::chrono::milliseconds(300), 20000);
    auto window = ShownWindowOn(folder, state);
    if (!window) {
        return;
    }
    // The statistics are shown, so the end of each update also runs them again.
    window->btnThongKeClick();
    QApplication::processEvents();

    std::vector<double> times; // filled on the window's thread only
    std::atomic<bool> asking{true};
    std::atomic<bool> paused{false}; // while the harness itself resets the store between updates
    std::atomic<int> posted{0};
    TfrmThongKe* target = window.get();
    std::thread asker([&] {
        while (asking) {
            if (paused) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const auto asked = Clock::now();
            ++posted;
            QMetaObject::invokeMethod(
                target,
                [&times, target, asked] {
                    target->repaint();
                    times.push_back(Seconds(Clock::now() - asked));
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    int updates = 0;
    std::size_t used = 0;
    for (auto _ : state) {
        if (window->btnCapNhat->isEnabled()) { // the last update and its reload have ended
            // Forgetting the days is the harness's work, not the window's: no redraw is asked for meanwhile.
            paused = true;
            while (static_cast<int>(times.size()) < posted) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            folder.ForgetNewestDays();
            paused = false;
            window->btnCapNhatClick();
            ++updates;
        }
        while (times.size() <= used) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        state.SetIterationTime(times[used++]);
    }
    asking = false;
    asker.join();
    QCoreApplication::processEvents();
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2] * 1000;
        state.counters["p95_ms"] = times[times.size() * 95 / 100] * 1000;
        state.counters["worst_ms"] = times.back() * 1000;
    }
    state.counters["updates"] = updates;
    // Lets the last update end before the server goes.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!window->btnCapNhat->isEnabled() && Clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}
BENCHMARK(BM_RedrawWhileUpdating)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// The click lands 300 ms into the download, while all 3 pages are still awaited.
void BM_DungStopsDownload(benchmark::State& state)
{
    bench::TMissingDaysFolder folder("dung", std::chrono::milliseconds(2000), 20000);
    auto window = ShownWindowOn(folder, state);
    if (!window) {
        return;
    }
    window->btnThongKeClick(); // shown statistics are worked out again after the stop
    QApplication::processEvents();
    double worst = 0;
    for (auto _ : state) {
        window->btnCapNhatClick();
        const auto until = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (window->btnCapNhat->isEnabled() || !window->btnDung->isVisible()) {
            state.SkipWithError("the download was not running when Dừng was pressed");
            break;
        }
        const auto clicked = Clock::now();
        QTest::mouseClick(window->btnDung, Qt::LeftButton);
        while (!window->btnCapNhat->isEnabled()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        QApplication::processEvents();
        const double seconds = Seconds(Clock::now() - clicked);
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        state.PauseTiming();
        // The pages already asked for still arrive and their days are still written; then they are forgotten.
        const auto settled = Clock::now() + std::chrono::milliseconds(2500);
        while (Clock::now() < settled) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        folder.ForgetNewestDays();
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_DungStopsDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    bench::TBundledHistory::Instance(); // the import is not part of any measurement
    bench::TBenchApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (app.Messages() > 0) {
        std::fprintf(stderr, "%d message box(es) were shown\n", app.Messages());
    }
    return 0;
}
