// Timing harness of the window application on the bundled history, imported into a RODA.db in a temp dir that
// stands in for the program's folder:
//   - from the application's start to the main window shown (measured once, since an application starts once);
//   - the main window's start-up (open, load, tables) up to the window shown, repeated;
//   - the store's load as the window runs it, pumping the event loop every 100 rows;
//   - a press of "Thống Kê" on the whole history with N = 30, up to the repainted window;
//   - resident memory with the whole history loaded;
//   - the start-up to the window shown when the newest 3 days are missing and a result server on 127.0.0.1
//     serves them (the start-up update check downloads them before the load);
//   - the start-up to the window shown with no network: 114 days missing and no source answering (names that do
//     not resolve, or a refused port).
// Everywhere else the updater's clock is set to the newest stored day, so that the check finds nothing missing and
// never reaches for the real result websites.
// Runs offscreen unless a platform is chosen through QT_QPA_PLATFORM.

#include "bench/BenchApplication.h"
#include "bench/BenchSupport.h"
#include "bench/MissingDaysFolder.h"
#include "data/KQXSMemoryManager_u.h"
#include "tests/update/UpdateTestSupport.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/thongke/frmThongKe_u.h"
#include "update/DebugChannel.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

using namespace morvanel;
using Clock = std::chrono::steady_clock;

double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return 0;
}

// Noon on the day after the newest stored day: its draw is not out yet, so nothing is missing.
TDateValue NothingMissingClock()
{
    static const TDateValue last = bench::TBundledHistory::Instance().LoadStore()->GetLastUpdateDate();
    return last + 1.5;
}

std::unique_ptr<TfrmThongKe> OpenShownWindow(std::filesystem::path dataDir = {},
                                             std::function<TDateValue()> updaterClock = NothingMissingClock,
                                             bool updateCheck = true)
{
    TThongKeOptions options;
    options.UpdateCheck = updateCheck;
    options.DataDir =
        dataDir.empty() ? bench::TBundledHistory::Instance().Connection()->Path().parent_path() : std::move(dataDir);
    options.UpdaterClock = std::move(updaterClock);
    auto window = std::make_unique<TfrmThongKe>(options);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        std::fprintf(stderr, "The main window was not exposed\n");
    }
    QApplication::processEvents();
    return window;
}

// Argument 1: with the start-up update check (nothing missing); 0: without it, for comparison.
void BM_WindowStartupToShown(benchmark::State& state)
{
    for (auto _ : state) {
        auto window = OpenShownWindow({}, NothingMissingClock, state.range(0) != 0);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowStartupToShown)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_LoadStoreWithPumps(benchmark::State& state)
{
    const auto& connection = bench::TBundledHistory::Instance().Connection();
    for (auto _ : state) {
        TKQXSMemoryManager store(connection);
        store.OnPump = [] { QCoreApplication::processEvents(); };
        store.LoadFromDatabase();
        benchmark::DoNotOptimize(store.GetOptimizedCount());
    }
}
BENCHMARK(BM_LoadStoreWithPumps)->Unit(benchmark::kMillisecond);

void BM_ThongKeClickRepainted(benchmark::State& state)
{
    auto window = OpenShownWindow();
    const TDateValue dayAfterNewest = window->MemoryManager()->GetLastUpdateDate() + 1;
    window->dtpNgayTK->setDate(ToQDate(dayAfterNewest));
    window->edtSoNgayTK->setText(QString::number(state.range(0)));
    for (auto _ : state) {
        window->btnThongKeClick();
        window->repaint(); // paints the window and every grid now, not at the next pass of the event loop
    }
    state.counters["rows"] = window->grViTri->model()->rowCount();
    state.counters["rss_MB"] = ResidentMegabytes();
}
BENCHMARK(BM_ThongKeClickRepainted)->Arg(30)->Arg(7804)->Unit(benchmark::kMillisecond);

void BM_WindowStartupThreeMissingDaysToShown(benchmark::State& state)
{
    bench::TMissingDaysFolder missing("missing", std::chrono::milliseconds(0), 5000);
    int stored = 0;
    for (auto _ : state) {
        auto window = OpenShownWindow(missing.Dir(), [&missing] { return missing.Clock(); });
        state.PauseTiming();
        stored = window->MemoryManager()->GetOptimizedCount();
        if (stored != missing.ExpectedRows()) {
            state.SkipWithError("the start-up did not load the 3 downloaded days");
        }
        window.reset();
        missing.ForgetNewestDays();
        state.ResumeTiming();
    }
    state.counters["rows_loaded"] = stored;
}
BENCHMARK(BM_WindowStartupThreeMissingDaysToShown)->Unit(benchmark::kMillisecond)->Iterations(10);

// The start-up with the network unplugged, as a player who installs the program and starts it offline: 114 days
// are missing and none of the three sources answers. Argument: 0, names that do not resolve; 1, a refused
// connection. (A route that swallows the connection waits for the probe's own limit, 1.5 s; it cannot be made on
// loopback, and some sandboxes answer every outside address themselves.)
void BM_WindowStartupNoNetworkToShown(benchmark::State& state)
{
    static const char* const kDeadSources[] = {"http://morvanel-no-such-host.invalid/", "http://127.0.0.1:1/"};
    const std::string dead = kDeadSources[state.range(0)];
    const auto dir = std::filesystem::temp_directory_path() /
                     ("morvanel-bench-no-network-" + std::to_string(state.range(0)) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(bench::TBundledHistory::Instance().Connection()->Path(), dir / "RODA.db");
    {
        std::ofstream ini(dir / "DAVARurezav.ini", std::ios::binary);
        ini << "[Sources]\n";
        for (int i = 1; i <= 3; ++i) {
            ini << "Source" << i << "=" << dead << "\n";
        }
    }
    const TDateValue newest = bench::TBundledHistory::Instance().LoadStore()->GetLastUpdateDate();
    const auto clock = [newest] { return newest + 114 + 20.0 / 24.0; };
    QString status;
    for (auto _ : state) {
        auto window = OpenShownWindow(dir, clock);
        state.PauseTiming();
        status = window->StatusText();
        window.reset(); // waits for the background download it started, which also finds no network
        state.ResumeTiming();
    }
    state.SetLabel(status.toStdString());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_WindowStartupNoNetworkToShown)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    const auto start = Clock::now();
    bench::TBundledHistory::Instance(); // the import is not part of any start-up
    const auto imported = Clock::now();
    bench::TBenchApplication app(argc, argv);

    {
        auto first = OpenShownWindow();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - imported).count();
        std::printf("Import of the bundled history into the temp dir: %.1f ms (not counted below)\n",
                    std::chrono::duration<double, std::milli>(imported - start).count());
        std::printf("Application start to main window shown: %.1f ms (%d rows, status \"%s\")\n", ms,
                    first->MemoryManager()->GetOriginalCount(), first->StatusText().toStdString().c_str());
        std::printf("Resident memory with the history loaded and the window shown: %.1f MB\n", ResidentMegabytes());
    }
    if (app.Messages() > 0) {
        std::fprintf(stderr, "Start-up showed %d message box(es)\n", app.Messages());
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
