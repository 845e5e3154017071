// The first start of an installed window application: RODA.db made in an empty user data folder from the bundled
// history, then the main window's start-up (open, update check with nothing missing, load, tables) up to the window
// shown. Measured once from the program's start (the application object included), then repeated.
// Runs offscreen unless a platform is chosen through QT_QPA_PLATFORM.

#include "bench/BenchApplication.h"
#include "data/DataFolder.h"
#include "data/DateValue.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/thongke/frmThongKe_u.h"
#include "update/DebugChannel.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

using namespace morvanel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kBundledHistory = fs::path(MORVANEL_SOURCE_DIR) / "resources" / "xsmb.csv";

// A user data folder that does not exist yet, under a temp dir removed at the end.
class TEmptyDataFolder
{
public:
    TEmptyDataFolder()
    {
        FRoot = fs::temp_directory_path() / ("morvanel-bench-first-start-" + std::to_string(std::random_device{}()));
        fs::remove_all(FRoot);
    }
    ~TEmptyDataFolder()
    {
        std::error_code ec;
        fs::remove_all(FRoot, ec);
    }
    fs::path Folder() const { return FRoot / "morvanel"; }
    void Reset() const { fs::remove_all(FRoot); }

private:
    fs::path FRoot;
};

// Noon on the day after the newest day of the bundled history: its draw is not out yet, so nothing is missing.
TDateValue NothingMissingClock()
{
    static const TDateValue newest = [] {
        std::ifstream in(kBundledHistory, std::ios::binary);
        std::string line;
        std::string last;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] >= '0' && line[0] <= '9') { // not the header
                last = std::max(last, line.substr(0, line.find(',')));
            }
        }
        TDateValue value = 0;
        if (!TryParseNgayText(last, value)) {
            std::fprintf(stderr, "No newest day in %s\n", kBundledHistory.string().c_str());
            std::exit(1);
        }
        return value;
    }();
    return newest + 1.5;
}

// The first start as the application runs it: RODA.db made, then the window built and shown. The updater's clock
// is NothingMissingClock, so the check finds nothing missing and stays off the network.
std::unique_ptr<TfrmThongKe> FirstStartShown(const fs::path& folder)
{
    EnsureDatabase(folder, kBundledHistory);
    TThongKeOptions options;
    options.DataDir = folder;
    options.UpdaterClock = NothingMissingClock;
    auto window = std::make_unique<TfrmThongKe>(options);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        std::fprintf(stderr, "The main window was not exposed\n");
    }
    QApplication::processEvents();
    return window;
}

void BM_FirstStartMakeRodaDbToShown(benchmark::State& state)
{
    TEmptyDataFolder data;
    int rows = 0;
    for (auto _ : state) {
        auto window = FirstStartShown(data.Folder());
        state.PauseTiming();
        rows = window->MemoryManager()->GetOriginalCount();
        window.reset();
        data.Reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_FirstStartMakeRodaDbToShown)->Unit(benchmark::kMillisecond);

void BM_MakeRodaDbFromBundledHistory(benchmark::State& state)
{
    TEmptyDataFolder data;
    for (auto _ : state) {
        EnsureDatabase(data.Folder(), kBundledHistory);
        state.PauseTiming();
        data.Reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MakeRodaDbFromBundledHistory)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const auto start = Clock::now();
    bench::TBenchApplication app(argc, argv);

    {
        TEmptyDataFolder data;
        auto first = FirstStartShown(data.Folder());
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::printf("Program start to main window shown, RODA.db made from the bundled history: %.1f ms (%d rows, "
                    "status \"%s\")\n",
                    ms, first->MemoryManager()->GetOriginalCount(), first->StatusText().toStdString().c_str());
    }
    if (app.Messages() > 0) {
        std::fprintf(stderr, "The first start showed %d message box(es)\n", app.Messages());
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
