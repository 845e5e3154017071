// The update orchestrator end to end: a real RODA.db in a temp dir, a real HTTP server on 127.0.0.1, the queue
// dispatcher pumped by the test thread (which plays the user-interface thread), and a fake clock.

#include "tests/TestSupport.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/DebugChannel.h"
#include "update/Dispatcher.h"
#include "update/KQXSAutoUpdater_u.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>
#include <tuple>

namespace morvanel {
namespace {

using test::MakeDatabase;
using test::MakeRandomDays;
using test::MakeResultPage;
using test::PublishedDraw;
using test::ReadFile;
using test::TScriptedServer;
using test::TSeenRequest;
using test::TTempDir;
using test::WaitUntil;

struct TProgress
{
    TDateValue Date;
    int32_t Processed;
    int32_t Total;
    std::string Message;
    bool operator==(const TProgress&) const = default;
};

struct TCompletion
{
    bool Success;
    int32_t Count;
    std::string Message;
    bool operator==(const TCompletion&) const = default;
};

void PrintTo(const TCompletion& c, std::ostream* os)
{
    *os << "(" << c.Success << ", " << c.Count << ", \"" << c.Message << "\")";
}

TDateValue At(TDateValue day, int hour, int minute, int second = 0)
{
    return day + (hour * 3600 + minute * 60 + second) / 86400.0;
}

class AutoUpdaterTest : public ::testing::Test
{
protected:
    AutoUpdaterTest() { ServePages(); }

    // Pages for every day on source 1; the other sources are never needed.
    void ServePages()
    {
        FServer.SetHandler([](const TSeenRequest& r, httplib::Response& res) {
            if (r.Source == 1 && r.Date != 0) {
                res.set_content(MakeResultPage(PublishedDraw(r.Date)), "text/html; charset=utf-8");
            } else {
                res.status = 404;
            }
        });
    }

    // Settings that point every source at the test server and keep failures quick.
    void WriteSettings(const std::string& extra = {})
    {
        std::ofstream ini(FDir / "DAVARurezav.ini", std::ios::binary);
        ini << "[HTTP]\nTimeoutMs=3000\nRetryCount=1\nRetryDelayMs=0\n[Sources]\n";
        for (int i = 1; i <= 3; ++i) {
            ini << "Source" << i << "=" << FServer.Base() << "\n";
        }
        ini << extra;
    }

    std::unique_ptr<TKQXSAutoUpdater> MakeUpdater(std::shared_ptr<TDBConnection> connection, TDateValue now,
                                                  std::chrono::milliseconds cancelWait = std::chrono::seconds(5))
    {
        TUpdaterEnvironment env;
        env.Directory = FDir.Path();
        env.Clock = [now] { return now; };
        env.CancelWait = cancelWait;
        auto updater = std::make_unique<TKQXSAutoUpdater>(std::move(connection), FDispatcher, env);
        updater->SetOnProgress([this](TDateValue d, int32_t n, int32_t total, const std::string& m) {
            FProgress.push_back({d, n, total, m});
        });
        updater->SetOnComplete([this](bool ok, int32_t count, const std::string& m) {
            FCompletions.push_back({ok, count, m});
        });
        return updater;
    }

    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            FDispatcher->WaitAndPump(std::chrono::milliseconds(10));
        }
        return true;
    }

    int ProcessedReports() const
    {
        int n = 0;
        for (const TProgress& p : FProgress) {
            n += p.Message.find("Processed ") == 0 ? 1 : 0;
        }
        return n;
    }

    TTempDir FDir;
    TQuietDebugChannel FQuiet; // keeps the updater's lines off the test's output
    TScriptedServer FServer;
    std::shared_ptr<TQueueDispatcher> FDispatcher = std::make_shared<TQueueDispatcher>();
    std::vector<TProgress> FProgress;
    std::vector<TCompletion> FCompletions;
    const TDateValue FToday = EncodeDate(2024, 1, 5);
};

TEST_F(AutoUpdaterTest, LatestResultDayTurnsAtTheConfiguredMinute)
{
    WriteSettings();
    const std::tuple<int, int, TDateValue> cases[] = {
        {18, 44, FToday - 1}, {18, 45, FToday}, {0, 0, FToday - 1}, {23, 59, FToday}, {19, 0, FToday}};
    for (const auto& [hour, minute, expected] : cases) {
        SCOPED_TRACE(std::to_string(hour) + ":" + std::to_string(minute));
        auto updater = MakeUpdater(nullptr, At(FToday, hour, minute));
        EXPECT_EQ(updater->GetLatestResultDate(), expected);
    }
}

TEST_F(AutoUpdaterTest, NothingMissingCompletesBeforeTheCallReturns)
{
    WriteSettings();
    const std::pair<TDateValue, TDateValue> cases[] = {
        {FToday, At(FToday, 18, 45)},     // today stored, today's draw is out
        {FToday - 1, At(FToday, 18, 44)}, // yesterday stored, today's is not out yet
    };
    for (const auto& [lastStored, now] : cases) {
        TTempDir dbDir;
        // Every day from the first stored one is stored.
        auto updater = MakeUpdater(MakeDatabase(dbDir.Path(), MakeRandomDays(lastStored - 60, 61)), now);
        FCompletions.clear();
        updater->UpdateMissingDates();
        // No pump: the completion ran on this thread inside the call.
        ASSERT_EQ(FCompletions, (std::vector<TCompletion>{{true, 0, "No missing dates found"}}));
        EXPECT_FALSE(updater->IsUpdateRunning());
        EXPECT_EQ(FServer.SeenCount(), 0);
    }
}

TEST_F(AutoUpdaterTest, MissingDaysAreFetchedInBatchesAndStored)
{
    struct TCase
    {
        int Missing;
        int BatchSize;
        bool Served;
        std::vector<int> ProcessedReports; // the n of each "Processed n/N dates"
    };
    const TCase cases[] = {
        {7, 4, true, {5}},      {7, 4, false, {5}}, // every day failing still completes with success
        {3, 4, true, {}},       {3, 0, true, {}},   // a batch size below 1 counts as 1
        {12, 5, true, {5, 10}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Missing) + " days, batch " + std::to_string(c.BatchSize) +
                     (c.Served ? "" : ", nothing served"));
        TTempDir dbDir;
        const TDateValue lastStored = FToday - c.Missing;
        auto connection = MakeDatabase(dbDir.Path(), MakeRandomDays(lastStored - 60, 61));
        if (c.Served) {
            ServePages();
        } else {
            FServer.SetHandler([](const TSeenRequest&, httplib::Response& res) { res.status = 404; });
        }
        WriteSettings("[Performance]\nMaxParallelFetches=" + std::to_string(c.BatchSize) + "\n");
        FProgress.clear();
        FCompletions.clear();
        auto updater = MakeUpdater(connection, At(FToday, 18, 45));
        updater->UpdateMissingDates();
        ASSERT_TRUE(PumpUntil([&] { return !FCompletions.empty(); }));

        const std::string total = std::to_string(c.Missing);
        const int stored = c.Served ? c.Missing : 0;
        EXPECT_EQ(FCompletions, (std::vector<TCompletion>{{true, stored,
                                                           "Date range update completed. Stored " +
                                                               std::to_string(stored) + " of " + total + " dates"}}));
        ASSERT_GE(FProgress.size(), 2u);
        EXPECT_EQ(FProgress.front(), (TProgress{0, 0, c.Missing, "Found " + total + " missing dates to process"}));
        EXPECT_EQ(FProgress.back(), (TProgress{0, c.Missing, c.Missing, "Flushing to database..."}));
        std::vector<int> reports;
        for (const TProgress& p : FProgress) {
            if (p.Message.rfind("Processed ", 0) == 0) {
                reports.push_back(p.Processed);
                EXPECT_EQ(p.Message, "Processed " + std::to_string(p.Processed) + "/" + total + " dates");
                EXPECT_GT(p.Date, lastStored);
            }
        }
        EXPECT_EQ(reports, c.ProcessedReports);
        EXPECT_FALSE(updater->IsUpdateRunning());

        const int rows =
            connection->Use([](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM RODA").getInt(); });
        EXPECT_EQ(rows, 61 + stored);
        if (c.Served) {
            for (int i = 1; i <= c.Missing; ++i) {
                const TKQXSRecord expected = PublishedDraw(lastStored + i);
                connection->Use([&](SQLite::Database& db) {
                    SQLite::Statement q(db, "SELECT * FROM RODA WHERE Ngay = :Ngay");
                    q.bind(":Ngay", expected.Ngay);
                    ASSERT_TRUE(q.executeStep()) << expected.Ngay;
                    EXPECT_EQ(q.getColumn("Thu").getString(), expected.Thu);
                    for (const TPrizeInfo& p : kPrizes) {
                        EXPECT_EQ(q.getColumn(std::string(p.Column).c_str()).getString(), expected.*p.Field);
                    }
                });
            }
        }
    }
}

TEST_F(AutoUpdaterTest, RunningUpdateIgnoresOtherRequestsAndCancelBreaksOffTheDownloads)
{
    WriteSettings("[Performance]\nMaxParallelFetches=4\n");
    TTempDir dbDir;
    auto connection = MakeDatabase(dbDir.Path(), {});
    auto updater = MakeUpdater(connection, At(FToday, 12, 0), std::chrono::milliseconds(200));
    FServer.CloseGate();
    FServer.SetHandler([this](const TSeenRequest& r, httplib::Response& res) {
        FServer.WaitAtGate();
        res.set_content(MakeResultPage(PublishedDraw(r.Date)), "text/html");
    });
    const TDateValue first = FToday - 20;
    updater->UpdateDateRange(first, first + 11); // 12 days, 4 at a time
    ASSERT_TRUE(PumpUntil([&] { return FServer.SeenCount() == 4; }));
    ASSERT_TRUE(updater->IsUpdateRunning());

    updater->UpdateSingleDate(FToday);
    updater->UpdateDateRange(FToday - 3, FToday);
    updater->UpdateMissingDates();
    // Ignored: no completion of their own, and none of their days asked for (checked below).
    EXPECT_TRUE(updater->IsUpdateRunning());
    EXPECT_TRUE(FCompletions.empty());

    // The cancel does not wait for the hanging answers: the downloads under way are broken off.
    updater->CancelUpdate();
    ASSERT_TRUE(PumpUntil([&] { return !FCompletions.empty(); }));
    FServer.OpenGate();
    ASSERT_EQ(FCompletions.size(), 1u);
    EXPECT_EQ(FCompletions[0], (TCompletion{false, 0, "Update cancelled. Processed 0/12 dates"}));
    const TUpdateReport report = updater->LastReport();
    EXPECT_EQ(report.Sought, 12);
    EXPECT_EQ(report.NotDone.size(), 12u);
    EXPECT_TRUE(report.Failed.empty());
    // Only the first four days were asked for, all at the same time.
    EXPECT_EQ(FServer.MaxInFlight(), 4);
    for (const TSeenRequest& r : FServer.Seen()) {
        EXPECT_LT(r.Date, first + 4);
    }
    EXPECT_EQ(connection->Use([](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM RODA").getInt(); }),
              0);
    EXPECT_FALSE(updater->IsUpdateRunning());

    // The cancellation lived only until that completion: the next update runs to its end.
    updater->UpdateSingleDate(first + 5);
    ASSERT_TRUE(PumpUntil([&] { return FCompletions.size() == 2; }));
    EXPECT_EQ(FCompletions[1], (TCompletion{true, 1, "Single date update completed successfully"}));
}

TEST_F(AutoUpdaterTest, CompletionCallbackMayStartTheNextUpdate)
{
    WriteSettings();
    TTempDir dbDir;
    auto connection = MakeDatabase(dbDir.Path(), {});
    auto updater = MakeUpdater(connection, At(FToday, 20, 0));
    bool acceptedInside = false;
    updater->SetOnComplete([&](bool ok, int32_t count, const std::string& m) {
        FCompletions.push_back({ok, count, m});
        if (FCompletions.size() == 1) {
            EXPECT_FALSE(updater->IsUpdateRunning());
            updater->UpdateSingleDate(FToday - 1);
            acceptedInside = updater->IsUpdateRunning();
        }
    });
    updater->UpdateSingleDate(FToday);
    ASSERT_TRUE(PumpUntil([&] { return FCompletions.size() == 2; }));
    EXPECT_TRUE(acceptedInside);
    EXPECT_EQ(FCompletions[1], (TCompletion{true, 1, "Single date update completed successfully"}));
    EXPECT_EQ(FProgress, (std::vector<TProgress>{{FToday, 0, 1, "Starting update..."},
                                                 {FToday, 1, 1, "Flushing to database..."},
                                                 {FToday - 1, 0, 1, "Starting update..."},
                                                 {FToday - 1, 1, 1, "Flushing to database..."}}));
    EXPECT_EQ(connection->Use([](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM RODA").getInt(); }),
              2);
}

TEST_F(AutoUpdaterTest, SingleDayFailingEverywhereCompletesWithTheNestedError)
{
    WriteSettings();
    FServer.SetHandler([](const TSeenRequest&, httplib::Response& res) { res.status = 404; });
    TTempDir dbDir;
    auto updater = MakeUpdater(MakeDatabase(dbDir.Path(), {}), At(FToday, 20, 0));
    updater->UpdateSingleDate(FToday);
    ASSERT_TRUE(PumpUntil([&] { return !FCompletions.empty(); }));
    EXPECT_EQ(FCompletions[0],
              (TCompletion{false, 0,
                           "Single date update failed: Error: All 3 sources failed: source 1: Download failed after "
                           "1 attempts. Last error: HTTP 404: Not Found; source 2: Download failed after 1 attempts. "
                           "Last error: HTTP 404: Not Found; source 3: Download failed after 1 attempts. Last error: "
                           "HTTP 404: Not Found"}));
    // The line the player is told to read in the log.
    EXPECT_NE(ReadFile(FDir / "DAVARurezav.log").find("] Error processing date 05/01/2024: All 3 sources failed: "),
              std::string::npos);
    EXPECT_EQ(FServer.SeenCount(), 3);
}

TEST_F(AutoUpdaterTest, SingleDayWithoutADrawIsRefusedWithoutAsking)
{
    WriteSettings();
    const std::pair<TDateValue, const char*> cases[] = {
        {EncodeDate(2023, 1, 22), "22/01/2023: Không quay (Tết), no draw that day"},
        {EncodeDate(2020, 4, 10), "10/04/2020: Không quay, no draw that day"},
    };
    TTempDir dbDir;
    auto connection = MakeDatabase(dbDir.Path(), {});
    auto updater = MakeUpdater(connection, At(FToday, 20, 0));
    for (const auto& [day, why] : cases) {
        SCOPED_TRACE(why);
        FCompletions.clear();
        updater->UpdateSingleDate(day);
        ASSERT_TRUE(PumpUntil([&] { return !FCompletions.empty(); }));
        EXPECT_EQ(FCompletions[0], (TCompletion{false, 0, std::string("Single date update failed: ") + why}));
        const TUpdateReport report = updater->LastReport();
        EXPECT_EQ(report.Failed, (std::vector<std::pair<TDateValue, std::string>>{{day, why}}));
    }
    EXPECT_EQ(FServer.SeenCount(), 0);
    EXPECT_EQ(connection->Use([](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM RODA").getInt(); }),
              0);
}

TEST_F(AutoUpdaterTest, WithoutADatabaseEveryUpdateFailsSayingWhy)
{
    WriteSettings();
    auto updater = MakeUpdater(nullptr, At(FToday, 20, 0));
    EXPECT_EQ(updater->GetLastError(), "");
    updater->StartAutoUpdate();
    EXPECT_FALSE(updater->IsUpdateRunning());
    updater->UpdateMissingDates();
    // Delivered before the call returned: nothing could be asked for.
    ASSERT_EQ(FCompletions.size(), 1u);
    EXPECT_EQ(FCompletions[0],
              (TCompletion{false, 0, "Missing dates update error: cannot read RODA: Database not connected"}));
    EXPECT_NE(ReadFile(FDir / "DAVARurezav.log")
                  .find("] Missing dates update error: cannot read RODA: Database not connected\r\n"),
              std::string::npos);
    EXPECT_EQ(FServer.SeenCount(), 0);
}

// The days the store lacks are owed from its first day on: a day that failed is asked for again at every run,
// however far behind the newest stored day it lies, until it comes.
TEST_F(AutoUpdaterTest, DayThatFailedFarBehindTheNewestIsSoughtUntilItComes)
{
    WriteSettings();
    TTempDir dbDir;
    std::vector<TKQXSRecord> stored;
    for (TDateValue day = FToday - 80; day <= FToday - 70; day += 1) {
        stored.push_back(PublishedDraw(day));
    }
    auto connection = MakeDatabase(dbDir.Path(), stored);
    const TDateValue flaky = FToday - 65;
    // First run: every website answers that day with a page without a result.
    FServer.SetHandler([flaky](const TSeenRequest& r, httplib::Response& res) {
        if (r.Date == flaky) {
            res.set_content(test::JunkPage(), "text/html");
        } else if (r.Source == 1 && r.Date != 0) {
            res.set_content(MakeResultPage(PublishedDraw(r.Date)), "text/html");
        } else {
            res.status = 404;
        }
    });
    const auto run = [&] {
        FCompletions.clear();
        auto updater = MakeUpdater(connection, At(FToday, 20, 0));
        updater->UpdateMissingDates();
        EXPECT_TRUE(PumpUntil([&] { return !FCompletions.empty(); }));
        return updater->LastReport();
    };
    TUpdateReport report = run();
    EXPECT_EQ(report.Sought, 70);
    EXPECT_EQ(report.Stored, 69);
    ASSERT_EQ(report.Failed.size(), 1u);
    EXPECT_EQ(report.Failed[0].first, flaky);
    EXPECT_EQ(report.Owed, 1);
    EXPECT_EQ(report.OldestOwed, flaky);

    // Second run, every day served: the day 65 days behind the newest is asked for again and stored.
    ServePages();
    const int seenBefore = FServer.SeenCount();
    report = run();
    EXPECT_EQ(FCompletions[0], (TCompletion{true, 1, "Date range update completed. Stored 1 of 1 dates"}));
    EXPECT_EQ(report.StoredDays, std::vector<TDateValue>{flaky});
    EXPECT_EQ(report.Owed, 0);
    EXPECT_EQ(FServer.SeenCount(), seenBefore + 1);
    EXPECT_EQ(test::StoredDay(*connection, flaky), PublishedDraw(flaky));

    // Nothing owed any more: the third run asks for nothing and says so before it returns.
    FCompletions.clear();
    auto updater = MakeUpdater(connection, At(FToday, 20, 0));
    updater->UpdateMissingDates();
    EXPECT_EQ(FCompletions, (std::vector<TCompletion>{{true, 0, "No missing dates found"}}));
}

// A run asks for at most MaxDaysPerRun owed days, the newest first, so the limit never holds up the latest result;
// the older ones come in the runs after it.
TEST_F(AutoUpdaterTest, LimitedRunsTakeTheNewestOwedDaysFirst)
{
    WriteSettings("[Performance]\nMaxParallelFetches=1\nMaxDaysPerRun=4\n");
    TTempDir dbDir;
    auto connection = MakeDatabase(dbDir.Path(), MakeRandomDays(FToday - 20, 12)); // up to FToday - 9
    struct TRun
    {
        std::vector<TDateValue> Asked; // in the order asked
        int Owed;                      // after the run
        int LeftForLater;
    };
    const TRun runs[] = {
        {{FToday, FToday - 1, FToday - 2, FToday - 3}, 5, 5},
        {{FToday - 4, FToday - 5, FToday - 6, FToday - 7}, 1, 1},
        {{FToday - 8}, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(runs); ++i) {
        SCOPED_TRACE("run " + std::to_string(i + 1));
        const int seenBefore = FServer.SeenCount();
        FCompletions.clear();
        auto updater = MakeUpdater(connection, At(FToday, 20, 0));
        EXPECT_EQ(updater->MaxDaysPerRun(), 4);
        updater->UpdateMissingDates();
        ASSERT_TRUE(PumpUntil([&] { return !FCompletions.empty(); }));
        std::vector<TDateValue> asked;
        const std::vector<TSeenRequest> seen = FServer.Seen();
        for (std::size_t k = static_cast<std::size_t>(seenBefore); k < seen.size(); ++k) {
            asked.push_back(seen[k].Date);
        }
        EXPECT_EQ(asked, runs[i].Asked);
        const TUpdateReport report = updater->LastReport();
        EXPECT_EQ(report.Stored, static_cast<int>(runs[i].Asked.size()));
        EXPECT_EQ(report.Owed, runs[i].Owed);
        EXPECT_EQ(report.OldestOwed, runs[i].Owed > 0 ? FToday - 8 : 0);
        EXPECT_EQ(report.LeftForLater, runs[i].LeftForLater);
    }
}

TEST_F(AutoUpdaterTest, DeadlineOfTheSettingsBreaksOffARunAndReportsTheDaysNotDone)
{
    WriteSettings("[Performance]\nDeadlineSeconds=1\n");
    TTempDir dbDir;
    auto connection = MakeDatabase(dbDir.Path(), MakeRandomDays(FToday - 10, 8)); // up to FToday - 3
    FServer.CloseGate();
    FServer.SetHandler([this](const TSeenRequest& r, httplib::Response& res) {
        FServer.WaitAtGate(); // accepts, then answers only when the test is done
        res.set_content(MakeResultPage(PublishedDraw(r.Date)), "text/html");
    });
    auto updater = MakeUpdater(connection, At(FToday, 20, 0));
    updater->UpdateMissingDates();
    ASSERT_TRUE(PumpUntil([&] { return !FCompletions.empty(); }));
    FServer.OpenGate();
    EXPECT_EQ(FCompletions[0], (TCompletion{false, 0, "Deadline of 1 s passed. Processed 0/3 dates"}));
    const TUpdateReport report = updater->LastReport();
    EXPECT_TRUE(report.DeadlinePassed);
    EXPECT_EQ(report.NotDone, (std::vector<TDateValue>{FToday - 2, FToday - 1, FToday}));
    EXPECT_EQ(report.Owed, 3);
    EXPECT_NE(
        ReadFile(FDir / "DAVARurezav.log").find("] Deadline of 1 s passed: the downloads under way are broken off"),
        std::string::npos);
}

// MaxParallelFetches is used within 1 to 16, whatever the file says: each day in progress has a thread of its own.
TEST_F(AutoUpdaterTest, ParallelFetchesAreKeptWithinOneToSixteen)
{
    struct TCase
    {
        int Set;
        int InFlight; // requests held at the server at once
        const char* Logged;
    };
    const TCase cases[] = {
        {400, 16, "] MaxParallelFetches=400 is outside 1 to 16; 16 is used\r\n"},
        {0, 1, "] MaxParallelFetches=0 is outside 1 to 16; 1 is used\r\n"},
        {-3, 1, "] MaxParallelFetches=-3 is outside 1 to 16; 1 is used\r\n"},
        {16, 16, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Set);
        WriteSettings("[Performance]\nMaxParallelFetches=" + std::to_string(c.Set) + "\n");
        std::filesystem::remove(FDir / "DAVARurezav.log");
        TScriptedServer server; // a server of its own per case, for its count of requests at once
        server.CloseGate();
        server.SetHandler([&server](const TSeenRequest& r, httplib::Response& res) {
            server.WaitAtGate();
            res.set_content(MakeResultPage(PublishedDraw(r.Date)), "text/html");
        });
        {
            std::ofstream ini(FDir / "DAVARurezav.ini", std::ios::app);
            ini << "[Sources]\nSource1=" << server.Base() << "\n";
        }
        TTempDir dbDir;
        auto connection = MakeDatabase(dbDir.Path(), MakeRandomDays(FToday - 30, 10)); // 21 days owed
        FCompletions.clear();
        auto updater = MakeUpdater(connection, At(FToday, 20, 0));
        EXPECT_EQ(updater->MaxParallelFetches(), c.Set); // kept as the player wrote it
        updater->UpdateMissingDates();
        // The gate holds every request: once as many as allowed are in, no further day can start.
        ASSERT_TRUE(PumpUntil([&] { return server.SeenCount() >= c.InFlight; }));
        server.OpenGate();
        ASSERT_TRUE(PumpUntil([&] { return !FCompletions.empty(); }));
        EXPECT_EQ(FCompletions[0], (TCompletion{true, 21, "Date range update completed. Stored 21 of 21 dates"}));
        EXPECT_EQ(server.MaxInFlight(), c.InFlight);
        const std::string log = ReadFile(FDir / "DAVARurezav.log");
        if (c.Logged) {
            EXPECT_NE(log.find(c.Logged), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("is outside 1 to 16"), std::string::npos) << log;
        }
    }
}

// A store that cannot be read is a failure of every update, told in the completion and the log, never "nothing
// missing".
TEST_F(AutoUpdaterTest, StoreThatCannotBeReadFailsEveryUpdate)
{
    WriteSettings();
    struct TCase
    {
        const char* Name;
        const char* Sql;
        const char* Why;
    };
    const TCase tables[] = {
        {"a prize column missing", "ALTER TABLE RODA DROP COLUMN G7_4", "cannot read RODA: no such column: G7_4"},
        {"no table", "DROP TABLE RODA", "cannot read RODA: no such table: RODA"},
    };
    const std::pair<const char*, std::function<void(TKQXSAutoUpdater&)>> updates[] = {
        {"Missing dates update error: ", [](TKQXSAutoUpdater& u) { u.UpdateMissingDates(); }},
        {"Date range update error: ", [this](TKQXSAutoUpdater& u) { u.UpdateDateRange(FToday - 3, FToday); }},
        {"Single date update error: ", [this](TKQXSAutoUpdater& u) { u.UpdateSingleDate(FToday); }},
    };
    for (const TCase& table : tables) {
        for (const auto& [prefix, start] : updates) {
            SCOPED_TRACE(std::string(table.Name) + ", " + prefix);
            TTempDir dbDir;
            auto connection = MakeDatabase(dbDir.Path(), MakeRandomDays(FToday - 10, 5));
            connection->Use([&](SQLite::Database& db) { db.exec(table.Sql); });
            std::filesystem::remove(FDir / "DAVARurezav.log");
            FCompletions.clear();
            auto updater = MakeUpdater(connection, At(FToday, 20, 0));
            start(*updater);
            ASSERT_TRUE(PumpUntil([&] { return !FCompletions.empty(); }));
            const std::string message = std::string(prefix) + table.Why;
            EXPECT_EQ(FCompletions, (std::vector<TCompletion>{{false, 0, message}}));
            EXPECT_NE(ReadFile(FDir / "DAVARurezav.log").find("] " + message + "\r\n"), std::string::npos);
            EXPECT_EQ(updater->LastReport().Sought, 0);
        }
    }
    EXPECT_EQ(FServer.SeenCount(), 0);
}

// The test's queue, counting the deliveries that arrive, so that the test knows when the task waits in one.
class TCountingDispatcher final : public TDispatcher
{
public:
    explicit TCountingDispatcher(std::shared_ptr<TQueueDispatcher> AQueue) : FQueue(std::move(AQueue)) {}
    void RunOnUiThreadAndWait(std::function<void()> AWork) override
    {
        ++Arrived;
        FQueue->RunOnUiThreadAndWait(std::move(AWork));
    }
    void Pump() override { FQueue->Pump(); }
    void Shutdown() override { FQueue->Shutdown(); }
    bool IsShutDown() const override { return FQueue->IsShutDown(); }

    std::atomic<int> Arrived{0};

private:
    std::shared_ptr<TQueueDispatcher> FQueue;
};

TEST_F(AutoUpdaterTest, TaskOutlivingDestructionFindsNothingFreedAndDeliversNothing)
{
    WriteSettings();
    TTempDir dbDir;
    auto connection = MakeDatabase(dbDir.Path(), {});
    auto counting = std::make_shared<TCountingDispatcher>(FDispatcher);
    std::shared_future<void> task;
    {
        TUpdaterEnvironment env;
        env.Directory = FDir.Path();
        env.Clock = [now = At(FToday, 20, 0)] { return now; };
        env.CancelWait = std::chrono::milliseconds(100);
        TKQXSAutoUpdater updater(connection, counting, env);
        updater.SetOnProgress([this](TDateValue d, int32_t n, int32_t total, const std::string& m) {
            FProgress.push_back({d, n, total, m});
        });
        updater.SetOnComplete([this](bool ok, int32_t count, const std::string& m) {
            FCompletions.push_back({ok, count, m});
        });
        updater.UpdateSingleDate(FToday);
        ASSERT_TRUE(PumpUntil([&] { return FProgress.size() == 1; })); // "Starting update..."
        // The day is downloaded and queued; the task waits for its next delivery, which nobody pumps.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (counting->Arrived < 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(counting->Arrived, 2);
        task = updater.LastTask();
    } // destroyed while the task waits
    EXPECT_EQ(task.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    FDispatcher->Pump(); // lets the task go on: the delivery finds the window gone and delivers nothing
    ASSERT_EQ(task.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    FDispatcher->Pump();
    EXPECT_TRUE(FCompletions.empty());
    EXPECT_EQ(FProgress.size(), 1u);
    // The day queued before the destruction is still written, and the task let go of the writer (and with it
    // the connection) when it ended.
    EXPECT_EQ(connection->Use([](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM RODA").getInt(); }),
              1);
    EXPECT_EQ(connection.use_count(), 1);
}

TEST_F(AutoUpdaterTest, OneHundredMissingDaysAreStoredInFewBatches)
{
    WriteSettings();
    TTempDir dbDir;
    // The 61 days up to FToday - 100 are stored: the 100 days after them are owed.
    auto connection = MakeDatabase(dbDir.Path(), MakeRandomDays(FToday - 160, 61));
    auto updater = MakeUpdater(connection, At(FToday, 20, 0));
    // Every writer batch is one transaction on this connection; the update's reads commit nothing.
    std::atomic<int> batches{0};
    connection->Use([&](SQLite::Database& db) {
        sqlite3_commit_hook(
            db.getHandle(),
            [](void* count) {
                ++*static_cast<std::atomic<int>*>(count);
                return 0;
            },
            &batches);
    });
    const auto started = std::chrono::steady_clock::now();
    updater->UpdateMissingDates();
    // Once the downloads run (the update's reads are done), hold the connection while most days arrive, as a
    // slow disk would. Whether the writer keeps up on its own depends on the machine's load; with the connection
    // held it must find the waiting days in its queue and write them together, not one transaction per day.
    ASSERT_TRUE(PumpUntil([&] { return FServer.SeenCount() > 0; }));
    std::promise<void> release;
    std::promise<void> holding;
    std::thread holder([&] {
        connection->Use([&](SQLite::Database&) {
            holding.set_value();
            release.get_future().wait_for(std::chrono::seconds(30));
        });
    });
    holding.get_future().wait();
    const bool arrived = PumpUntil([&] { return FServer.SeenCount() >= 60; });
    release.set_value();
    holder.join();
    ASSERT_TRUE(arrived);
    ASSERT_TRUE(PumpUntil([&] { return !FCompletions.empty(); }));
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_EQ(FCompletions[0], (TCompletion{true, 100, "Date range update completed. Stored 100 of 100 dates"}));
    EXPECT_EQ(connection->Use([](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM RODA").getInt(); }),
              161);
    EXPECT_GE(batches.load(), 1);
    EXPECT_LT(batches.load(), 100);
    // Reported for the record; speed is not asserted here.
    RecordProperty("elapsed_ms", static_cast<int>(elapsed.count()));
    RecordProperty("writer_batches", batches.load());
    std::cout << "[ info ] 100 missing days: " << elapsed.count() << " ms, " << batches << " writer batches\n";
}

TEST_F(AutoUpdaterTest, SettingsAreReadLeniently)
{
    struct TCase
    {
        const char* Text;
        bool Enabled;
        int Hour, Minute, Parallel;
        bool LogToFile;
        int Timeout, Retries, Delay;
    };
    const TCase cases[] = {
        {"", false, 18, 45, 4, true, 30000, 3, 2000},
        {"[AutoUpdate]\nHour=20\n", false, 20, 45, 4, true, 30000, 3, 2000},
        {"[HTTP]\nRetryCount=abc\n[Performance]\nMaxParallelFetches=0x10\n[AutoUpdate]\nEnabled=2\n", true, 18, 45, 16,
         true, 30000, 3, 2000},
        {"[autoupdate]\nHOUR = 7\nminute=-1\n[http]\nretrydelayms=-5\ntimeoutms=99999999999\n", false, 7, -1, 4, true,
         30000, 3, -5},
        {"[Logging]\nEnabled=0\n[HTTP]\nTimeoutMs= 1500 \nRetryCount=0x\nRetryDelayMs=12.5\n", false, 18, 45, 4, false,
         1500, 3, 2000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TTempDir dir;
        {
            std::ofstream ini(dir / "DAVARurezav.ini", std::ios::binary);
            ini << c.Text;
        }
        TUpdaterEnvironment env;
        env.Directory = dir.Path();
        env.Clock = [] { return 0.0; };
        TKQXSAutoUpdater updater(nullptr, FDispatcher, env);
        EXPECT_EQ(updater.AutoUpdateEnabled(), c.Enabled);
        EXPECT_EQ(updater.AutoUpdateHour(), c.Hour);
        EXPECT_EQ(updater.AutoUpdateMinute(), c.Minute);
        EXPECT_EQ(updater.MaxParallelFetches(), c.Parallel);
        EXPECT_EQ(updater.LogToFile(), c.LogToFile);
        EXPECT_EQ(updater.Fetcher().TimeoutMs(), c.Timeout);
        EXPECT_EQ(updater.Fetcher().RetryCount(), c.Retries);
        EXPECT_EQ(updater.Fetcher().RetryDelayMs(), c.Delay);
    }
}

// UTF-16 of an ASCII text, with its byte-order mark.
std::string Utf16(const std::string& AText, bool ABigEndian)
{
    std::string out = ABigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (const char c : AText) {
        out += ABigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return out;
}

TEST_F(AutoUpdaterTest, SettingsFileThatIsNotUtf8IsNeverWrittenOverAndUtf16IsReadInItsOwnForm)
{
    const std::string text = "; mine\r\n[AutoUpdate]\r\nHour=20\r\n[Mine]\r\nKey=kept\r\n";
    struct TCase
    {
        const char* Name;
        std::string Bytes;
        bool Read;           // Hour=20 is taken
        const char* Why;     // in the log's line about the file when not read
        bool Utf16BigEndian; // when read as UTF-16: the form it is written back in
    };
    const TCase cases[] = {
        {"UTF-16 little-endian with BOM", Utf16(text, false), true, "", false},
        {"UTF-16 big-endian with BOM", Utf16(text, true), true, "", true},
        {"UTF-16 with half a surrogate pair", Utf16(text, false) + std::string("\x3D\xD8", 2), false,
         "broken surrogate pair", false},
        {"a NUL byte", text + std::string("\0x", 2), false, "a NUL byte at offset", false},
        {"Latin-1, not UTF-8", text + "Ghi ch\xFA\r\n", false, "not UTF-8 text (byte 250", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const auto file = dir / "DAVARurezav.ini";
        {
            std::ofstream ini(file, std::ios::binary);
            ini << c.Bytes;
        }
        TUpdaterEnvironment env;
        env.Directory = dir.Path();
        env.Clock = [] { return 0.0; };
        {
            TKQXSAutoUpdater updater(nullptr, FDispatcher, env);
            EXPECT_EQ(updater.AutoUpdateHour(), c.Read ? 20 : 18);
            updater.SetAutoUpdateMinute(30);
        } // saves
        const std::string after = ReadFile(file);
        const std::string log = ReadFile(dir / "DAVARurezav.log");
        const std::string refused = "Config file \"" + file.string() + "\" is not text this program can read (";
        if (!c.Read) {
            EXPECT_EQ(after, c.Bytes); // not a byte changed
            const std::size_t line = log.find(refused);
            ASSERT_NE(line, std::string::npos) << log;
            EXPECT_NE(log.find(c.Why, line), std::string::npos) << log;
            EXPECT_NE(log.find("left as it is", line), std::string::npos) << log;
            continue;
        }
        EXPECT_EQ(log.find(refused), std::string::npos) << log;
        // Written back as UTF-16 of the same byte order, the player's lines kept and the new value in.
        ASSERT_GE(after.size(), 2u);
        EXPECT_EQ(after.substr(0, 2), c.Utf16BigEndian ? "\xFE\xFF" : "\xFF\xFE");
        std::string narrow;
        for (std::size_t i = 2; i + 1 < after.size(); i += 2) {
            narrow += c.Utf16BigEndian ? after[i + 1] : after[i];
        }
        for (const char* kept : {"; mine", "[Mine]", "Key=kept", "Hour=20", "Minute=30"}) {
            EXPECT_NE(narrow.find(kept), std::string::npos) << kept << " in " << narrow;
        }
    }
}

TEST_F(AutoUpdaterTest, FirstRunLogsAndWritesAllEightKeysKeepingOthers)
{
    const TDateValue now = At(EncodeDate(2024, 1, 5), 18, 45, 3);
    TUpdaterEnvironment env;
    env.Directory = FDir.Path();
    env.Clock = [now] { return now; };
    {
        TKQXSAutoUpdater updater(nullptr, FDispatcher, env);
    }
    const std::string log = ReadFile(FDir / "DAVARurezav.log");
    EXPECT_EQ(log.rfind("[2024-01-05 18:45:03] Config file not found, using defaults\r\n", 0), 0u) << log;
    EXPECT_NE(log.find("[2024-01-05 18:45:03] Settings saved to config file\r\n"), std::string::npos);
    EXPECT_EQ(log.find('\n'), log.find("\r\n") + 1); // CR LF endings, no byte-order mark
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");

    // A file that sets one key and carries other sections: all eight keys afterwards, the others kept.
    {
        std::ofstream ini(FDir / "DAVARurezav.ini", std::ios::binary | std::ios::trunc);
        ini << "[AutoUpdate]\n; the draw is out late here\nHour=20\n[Sources]\nSource2=http://127.0.0.1:1\n[Custom]\n"
               "Note=giữ nguyên\n";
    }
    {
        TKQXSAutoUpdater updater(nullptr, FDispatcher, env);
        EXPECT_EQ(updater.Fetcher().SourceBase(1), "http://127.0.0.1:1");
        updater.Fetcher().SetRetryDelayMs(-5);
    }
    const std::string text = ReadFile(FDir / "DAVARurezav.ini");
    // One key=value line per key, the user's comment kept above its key, nothing left of the temporary file.
    for (const char* expected :
         {"\nEnabled=0", "; the draw is out late here\nHour=20\n", "\nMinute=45", "\nMaxParallelFetches=4",
          "\nEnabled=1", "\nTimeoutMs=30000", "\nRetryCount=3", "\nRetryDelayMs=-5", "\nSource2=http://127.0.0.1:1",
          "\nNote=giữ nguyên", "[Logging]", "[Performance]"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_EQ(text.find(" = "), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(FDir / "DAVARurezav.ini.tmp"));
}

TEST_F(AutoUpdaterTest, SettingsFileWrittenAnewKeepsItsLayoutAndEveryValueReadsBack)
{
    TUpdaterEnvironment env;
    env.Directory = FDir.Path();
    env.Clock = [] { return 0.0; };
    {
        TKQXSAutoUpdater updater(nullptr, FDispatcher, env);
    }
    EXPECT_EQ(
        ReadFile(FDir / "DAVARurezav.ini"),
        "[AutoUpdate]\nEnabled=0\nHour=18\nMinute=45\n\n[Performance]\nMaxParallelFetches=4\nMaxDaysPerRun=0\n"
        "DeadlineSeconds=600\n\n[Logging]\nEnabled=1\n\n[HTTP]\nTimeoutMs=30000\nRetryCount=3\nRetryDelayMs=2000\n");

    // Every key away from its default, saved and read again: each value comes back to its own property.
    {
        TKQXSAutoUpdater updater(nullptr, FDispatcher, env);
        updater.SetAutoUpdateEnabled(true);
        updater.SetAutoUpdateHour(7);
        updater.SetAutoUpdateMinute(8);
        updater.SetMaxParallelFetches(9);
        updater.SetMaxDaysPerRun(10);
        updater.SetDeadlineSeconds(14);
        updater.SetLogToFile(false);
        updater.Fetcher().SetTimeoutMs(1100);
        updater.Fetcher().SetRetryCount(12);
        updater.Fetcher().SetRetryDelayMs(1300);
    }
    TKQXSAutoUpdater updater(nullptr, FDispatcher, env);
    EXPECT_TRUE(updater.AutoUpdateEnabled());
    EXPECT_EQ(updater.AutoUpdateHour(), 7);
    EXPECT_EQ(updater.AutoUpdateMinute(), 8);
    EXPECT_EQ(updater.MaxParallelFetches(), 9);
    EXPECT_EQ(updater.MaxDaysPerRun(), 10);
    EXPECT_EQ(updater.DeadlineSeconds(), 14);
    EXPECT_FALSE(updater.LogToFile());
    EXPECT_EQ(updater.Fetcher().TimeoutMs(), 1100);
    EXPECT_EQ(updater.Fetcher().RetryCount(), 12);
    EXPECT_EQ(updater.Fetcher().RetryDelayMs(), 1300);
}

// The settings file is the player's: a save changes only the values that differ from what the file says, each in
// its place, adds what is missing where it belongs, and keeps every other byte.
TEST_F(AutoUpdaterTest, SavingKeepsEveryByteOfThePlayersFileButTheValuesItChanges)
{
    const std::string mine = "\xEF\xBB\xBF; Cài đặt của tôi\r\n"
                             "[AutoUpdate]\r\n"
                             "Enabled=0\r\n"
                             "Hour = 20\r\n"
                             "hour=19   ; the later line counts\r\n"
                             "Minute=45\r\n"
                             "a line without an equals sign\r\n"
                             "\r\n"
                             "[HTTP]\r\n"
                             "RetryCount = 2 ; x\r\n"
                             "TimeoutMs=abc\r\n"
                             "[Mine]\r\n"
                             "Note=giữ nguyên\r\n"
                             "[http]\r\n"
                             "RetryDelayMs = 1500\r\n"
                             "[Performance]\r\n"
                             "MaxParallelFetches=400\r\n"
                             "MaxDaysPerRun=0\r\n"
                             "DeadlineSeconds=600\r\n"
                             "[Logging]\r\n"
                             "Enabled=1\r\n"
                             "; the end\r\n";
    // The same file with one text replaced by another.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string text = mine;
        return text.replace(text.find(from), from.size(), to);
    };
    struct TCase
    {
        const char* Name;
        std::string Before;
        std::function<void(TKQXSAutoUpdater&)> Change;
        std::string After;
        const char* Logged = "] Settings saved to config file\r\n";
    };
    const TCase cases[] = {
        {"nothing changed", mine, [](TKQXSAutoUpdater&) {}, mine,
         "] Settings unchanged; config file left as it is\r\n"},
        {"a value after a blank and before a comment", mine, [](TKQXSAutoUpdater& u) { u.Fetcher().SetRetryCount(5); },
         with("RetryCount = 2 ; x", "RetryCount = 5 ; x")},
        {"the later of two lines of a key", mine, [](TKQXSAutoUpdater& u) { u.SetAutoUpdateHour(7); },
         with("hour=19   ;", "hour=7   ;")},
        {"a value that could not be read, changed", mine, [](TKQXSAutoUpdater& u) { u.Fetcher().SetTimeoutMs(900); },
         with("TimeoutMs=abc", "TimeoutMs=900")},
        {"keys and sections missing", "[AutoUpdate]\r\nHour=20\r\n; about the next section\r\n[Mine]\r\nNote=x",
         [](TKQXSAutoUpdater&) {},
         "[AutoUpdate]\r\nHour=20\r\nEnabled=0\r\nMinute=45\r\n; about the next section\r\n[Mine]\r\nNote=x\r\n\r\n"
         "[Performance]\r\nMaxParallelFetches=4\r\nMaxDaysPerRun=0\r\nDeadlineSeconds=600\r\n\r\n"
         "[Logging]\r\nEnabled=1\r\n\r\n[HTTP]\r\nTimeoutMs=30000\r\nRetryCount=3\r\nRetryDelayMs=2000\r\n"},
        // The reader takes a '[' alone on a line, and the lines after it, for one section header: what would be
        // added there would not read back, so the file is not changed into one that lies.
        {"a lone '[' before the end", "[AutoUpdate]\nHour=20\n[\n",
         [](TKQXSAutoUpdater& u) { u.SetMaxParallelFetches(7); }, "[AutoUpdate]\nHour=20\n[\n",
         "holds lines that would make the new values read otherwise; left as it is\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        std::ofstream(dir / "DAVARurezav.ini", std::ios::binary) << c.Before;
        TUpdaterEnvironment env;
        env.Directory = dir.Path();
        env.Clock = [] { return 0.0; };
        {
            TKQXSAutoUpdater updater(nullptr, FDispatcher, env);
            if (c.Before == mine) {
                // What the reader took: the later of two lines, the number before its comment, a repeated section.
                EXPECT_EQ(updater.AutoUpdateHour(), 19);
                EXPECT_EQ(updater.Fetcher().RetryCount(), 2);
                EXPECT_EQ(updater.Fetcher().TimeoutMs(), 30000);
                EXPECT_EQ(updater.Fetcher().RetryDelayMs(), 1500);
                EXPECT_EQ(updater.MaxParallelFetches(), 400);
            }
            c.Change(updater);
        }
        EXPECT_EQ(ReadFile(dir / "DAVARurezav.ini"), c.After);
        EXPECT_NE(ReadFile(dir / "DAVARurezav.log").find(c.Logged), std::string::npos)
            << ReadFile(dir / "DAVARurezav.log");
    }
}

TEST_F(AutoUpdaterTest, ReadOnlySettingsFileIsNeverReplaced)
{
    const auto file = FDir / "DAVARurezav.ini";
    const std::string mine = "[AutoUpdate]\nHour=20\n";
    std::ofstream(file, std::ios::binary) << mine;
    const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::group_read;
    std::filesystem::permissions(file, readOnly);
    TUpdaterEnvironment env;
    env.Directory = FDir.Path();
    env.Clock = [] { return 8.0 / 24.0; }; // 08:00 of day 0
    {
        TKQXSAutoUpdater updater(nullptr, FDispatcher, env);
        updater.SetAutoUpdateHour(7);
        EXPECT_EQ(updater.GetLatestResultDate(), 0); // the program goes on with its own values
    }
    EXPECT_EQ(ReadFile(file), mine);
    // Windows keeps one read-only flag, not a bit per group, so only the absence of write rights is compared.
    const auto writeBits =
        std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write;
    EXPECT_EQ(std::filesystem::status(file).permissions() & writeBits, std::filesystem::perms::none);
    EXPECT_NE(ReadFile(FDir / "DAVARurezav.log")
                  .find("] Error saving settings: \"" + file.string() +
                        "\" is read-only; left as it is, the values of this run are not saved\r\n"),
              std::string::npos)
        << ReadFile(FDir / "DAVARurezav.log");
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

TEST_F(AutoUpdaterTest, LoggingSwitchedOffKeepsLinesOffTheFile)
{
    {
        std::ofstream ini(FDir / "DAVARurezav.ini", std::ios::binary);
        ini << "[Logging]\nEnabled=0\n";
    }
    TUpdaterEnvironment env;
    env.Directory = FDir.Path();
    {
        TKQXSAutoUpdater updater(nullptr, FDispatcher, env);
        EXPECT_FALSE(updater.LogToFile());
    }
    EXPECT_FALSE(std::filesystem::exists(FDir / "DAVARurezav.log"));
}

TEST_F(AutoUpdaterTest, UnwritableSettingsFileIsIgnored)
{
    TUpdaterEnvironment env;
    env.Directory = FDir / "no-such-folder";
    // The destructor's failed save neither throws nor makes the folder.
    EXPECT_NO_THROW({ TKQXSAutoUpdater updater(nullptr, FDispatcher, env); });
    EXPECT_FALSE(std::filesystem::exists(env.Directory));
}

} // namespace
} // namespace morvanel
