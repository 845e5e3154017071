// The missing days of a range downloaded from a loopback server that answers each page after 300 ms, as a slow
// result website does: the days run MaxParallelFetches at a time, so 114 days take about 114 / 4 × 0.3 s.

#include "tests/TestSupport.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/DebugChannel.h"
#include "update/Dispatcher.h"
#include "update/KQXSAutoUpdater_u.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <thread>

namespace morvanel {
namespace {

void BM_MissingDaysFromASlowServer(benchmark::State& state)
{
    const int days = static_cast<int>(state.range(0));
    const TQuietDebugChannel quiet; // the lines are not the point here
    test::TScriptedServer server;
    server.SetHandler([](const test::TSeenRequest& r, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content(test::MakeResultPage(test::PublishedDraw(r.Date)), "text/html");
    });
    const TDateValue today = EncodeDate(2026, 12, 14);
    for (auto _ : state) {
        state.PauseTiming();
        test::TTempDir dir;
        {
            std::ofstream ini(dir / "DAVARurezav.ini", std::ios::binary);
            ini << "[Logging]\nEnabled=0\n[Sources]\n";
            for (int i = 1; i <= 3; ++i) {
                ini << "Source" << i << "=" << server.Base() << "\n";
            }
        }
        auto connection = test::MakeDatabase(dir.Path(), {});
        auto dispatcher = std::make_shared<TQueueDispatcher>();
        TUpdaterEnvironment env;
        env.Directory = dir.Path();
        env.Clock = [today] { return today + 0.9; };
        TKQXSAutoUpdater updater(connection, dispatcher, env);
        bool done = false;
        int stored = 0;
        updater.SetOnComplete([&](bool, int32_t count, const std::string&) {
            done = true;
            stored = count;
        });
        state.ResumeTiming();
        updater.UpdateDateRange(today - days + 1, today);
        while (!done) {
            dispatcher->WaitAndPump(std::chrono::milliseconds(5));
        }
        state.PauseTiming();
        if (stored != days) {
            state.SkipWithError("not every day was stored");
        }
        state.counters["days"] = stored;
        state.counters["most_in_flight"] = server.MaxInFlight();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MissingDaysFromASlowServer)->Arg(114)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace morvanel

BENCHMARK_MAIN();
