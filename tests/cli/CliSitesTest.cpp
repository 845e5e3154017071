// morvanel-cli update against a loopback server that answers in each result website's own address form and page
// structure, run as the user runs it: a day that cannot be read is not stored and is fetched by the next run, and a
// database that cannot be written fails the update with its reason in the log.

#include "data/DrawClock.h"
#include "tests/TestSupport.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/UpdaterFiles.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>

namespace morvanel {
namespace {

using test::JunkPage;
using test::MakeDatabase;
using test::MakeRandomDays;
using test::MakeSourcePage;
using test::PublishedDraw;
using test::ReadFile;
using test::RunCli;
using test::StoredDay;
using test::TReadOnlyFile;
using test::TRun;
using test::TScriptedServer;
using test::TSeenRequest;
using test::TTempDir;

// The update run in the test's folder.
TRun RunCliIn(const TTempDir& dir, std::vector<std::string> arguments)
{
    // --dir and the folder go after the command's own arguments, and the same folder is also the
    // run's working folder.
    arguments.insert(arguments.end(), {"--dir", test::Utf8(dir.Path())});
    return RunCli(dir, arguments);
}

// Each test gets its own data folder and its own loopback server, and WriteSettings points the
// tool at that server.
class SitesCliTest : public ::testing::Test
{
protected:
    void WriteSettings()
    {
        // All three sources are the same loopback server. The 3 s timeout and zero retry delay
        // keep a failing day short.
        std::ofstream ini(FDir / "DAVARurezav.ini", std::ios::binary);
        ini << "[HTTP]\nTimeoutMs=3000\nRetryCount=1\nRetryDelayMs=0\n[Sources]\n";
        for (int i = 1; i <= 3; ++i) {
            ini << "Source" << i << "=" << FServer.Base() << "\n";
        }
    }

    std::string Log() const { return ReadFile(FDir / "DAVARurezav.log"); }

    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the tool's threads are covered by the library tests; this one runs the uninstrumented way";
#endif
    }

    // The latest published day by the real clock, as the tool sees it.
    static TDateValue Latest()
    {
        const TDateValue now = VietnamNow();
        // 18:45 is 1125 minutes, which is 0.78125 of a day. Before that moment the newest draw is
        // yesterday's; from then on it is today's.
        return now - DateOf(now) >= (18 * 60 + 45) / 1440.0 ? DateOf(now) : DateOf(now) - 1;
    }

    TTempDir FDir;
    TScriptedServer FServer;
};

TEST_F(SitesCliTest, UnreadableDayIsNotStoredExitsTwoAndIsFetchedByTheNextRun)
{
    const TDateValue latest = Latest();
    const TDateValue broken = latest - 2;
    std::vector<TKQXSRecord> stored;
    // Days from latest−70 to latest−3 are stored, so the run owes latest−2, latest−1 and latest.
    // Those are the "of 3" below.
    for (TDateValue day = latest - 70; day <= latest - 3; day += 1) {
        stored.push_back(PublishedDraw(day));
    }
    auto connection = MakeDatabase(FDir.Path(), stored);
    WriteSettings();
    // Atomic because the handler runs on the server's threads while the test body flips it between
    // the two runs.
    std::atomic<bool> repaired{false};
    // The broken day gets a junk page from every source until repaired. Every other request gets a
    // page in its own source's form.
    FServer.SetHandler([&](const TSeenRequest& r, httplib::Response& res) {
        if (r.Date == broken && !repaired) {
            res.set_content(JunkPage(), "text/html");
        } else {
            res.set_content(MakeSourcePage(r.Source, PublishedDraw(r.Date)), "text/html");
        }
    });

    TRun run = RunCliIn(FDir, {"update"});
    // If the clock passed 18:45 during the run, the owed days changed and the counts below no
    // longer hold.
    if (Latest() != latest) {
        GTEST_SKIP() << "ran across 18:45";
    }
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_NE(run.Out.find("Stored 2 of 3 days\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find(FormatDateDMY(broken)), std::string::npos) << run.Out;
    EXPECT_FALSE(StoredDay(*connection, broken).has_value());
    EXPECT_EQ(StoredDay(*connection, latest), PublishedDraw(latest));
    EXPECT_NE(Log().find("Failed " + FormatShortDate(broken) + ": Error: All 3 sources failed: source 1: "),
              std::string::npos)
        << Log();

    // The second run owes only the broken day.
    repaired = true;
    run = RunCliIn(FDir, {"update"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("Stored 1 of 1 days\n"), std::string::npos) << run.Out;
    EXPECT_EQ(StoredDay(*connection, broken), PublishedDraw(broken));
}

TEST_F(SitesCliTest, ReadOnlyDatabaseFailsTheUpdateWithTheReasonInTheLog)
{
    // An empty store and a server that answers every day correctly, so the only thing left to fail
    // is the write.
    MakeDatabase(FDir.Path(), {});
    WriteSettings();
    FServer.SetHandler([](const TSeenRequest& r, httplib::Response& res) {
        res.set_content(MakeSourcePage(r.Source, PublishedDraw(r.Date)), "text/html");
    });
    const TReadOnlyFile readOnly(FDir / "RODA.db");
    if (!readOnly.Ok()) {
        GTEST_SKIP() << "this file system cannot make RODA.db read-only";
    }
    // One fixed day is asked for, so exactly one write is tried, and the read-only file refuses
    // it.
    const TRun run = RunCliIn(FDir, {"update", "--date", "2026-08-22"});
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_NE(run.Out.find("Stored 0 of 1 days\n"), std::string::npos) << run.Out;
    EXPECT_NE(Log().find("Write failed for 22/08/2026: Error: not written: attempt to write a readonly database"),
              std::string::npos)
        << Log();
}

} // namespace
} // namespace morvanel
