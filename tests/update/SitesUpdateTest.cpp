// Updates against a loopback server that answers in each result website's own address form and page structure:
// only whole, right days are stored, a stored day is never made worse, and every failure is told and sought again.

#include "tests/TestSupport.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/DebugChannel.h"
#include "update/Dispatcher.h"
#include "update/KQXSAutoUpdater_u.h"
#include "update/UpdaterFiles.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <fstream>

namespace morvanel {
namespace {

using test::JunkPage;
using test::MakeDatabase;
using test::MakeRandomDays;
using test::MakeSourcePage;
using test::PublishedDraw;
using test::ReadFile;
using test::StoredDay;
using test::TScriptedServer;
using test::TSeenRequest;
using test::TTempDir;

// Each Run rewrites the settings file from FBases and FServer, builds a fresh updater over the
// given connection and pumps FDispatcher until completion. Tests that loop over cases must clear
// the database and log themselves, as the table-driven test below does.
class SitesUpdateTest : public ::testing::Test
{
protected:
    void WriteSettings()
    {
        std::ofstream ini(FDir / "DAVARurezav.ini", std::ios::binary);
        // One attempt with no delay and a 3000 ms timeout make a failing source fail fast. The
        // fetcher's message "after 1 attempts" in the last test follows from this RetryCount.
        ini << "[HTTP]\nTimeoutMs=3000\nRetryCount=1\nRetryDelayMs=0\n[Sources]\n";
        for (int i = 1; i <= 3; ++i) {
            const std::string& base = FBases[static_cast<std::size_t>(i - 1)];
            // An empty FBases slot falls back to the scripted server's own address, so a test sets
            // only the slots that must point at another server.
            ini << "Source" << i << "=" << (base.empty() ? FServer.Base() : base) << "\n";
        }
    }

    // Runs one update to its completion, the test thread playing the user-interface thread.
    TUpdateReport Run(const std::shared_ptr<TDBConnection>& connection, TDateValue now,
                      const std::function<void(TKQXSAutoUpdater&)>& start)
    {
        WriteSettings();
        TUpdaterEnvironment env;
        env.Directory = FDir.Path();
        // The clock is a date value plus a fraction of a day. For example, FDay + 0.9 is 21:36 and
        // FDay + 0.75 is 18:00 on 22 August 2026.
        env.Clock = [now] { return now; };
        TKQXSAutoUpdater updater(connection, FDispatcher, env);
        bool done = false;
        TUpdateReport report;
        // The callback copies LastReport at completion and checks that the count it is handed
        // equals report.Stored, so the two can never silently diverge.
        updater.SetOnComplete([&](bool, int32_t count, const std::string& message) {
            done = true;
            FMessage = message;
            report = updater.LastReport();
            EXPECT_EQ(count, report.Stored);
        });
        start(updater);
        // The loop pumps in 10 ms slices for at most 60 s. If completion never comes, EXPECT_TRUE
        // fails and a default report is returned, so the test fails instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            FDispatcher->WaitAndPump(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(done);
        return report;
    }

    std::string Log() const { return ReadFile(FDir / "DAVARurezav.log"); }

    TTempDir FDir;
    TQuietDebugChannel FQuiet; // keeps the updater's lines off the test's output
    TScriptedServer FServer;
    std::shared_ptr<TQueueDispatcher> FDispatcher = std::make_shared<TQueueDispatcher>();
    std::string FMessage;
    std::array<std::string, 3> FBases; // per source; empty: the server's own address
    // FDay is 22/08/2026, the date the log lines and source 2's paths below spell as day, month,
    // year.
    const TDateValue FDay = EncodeDate(2026, 8, 22);
};

TEST_F(SitesUpdateTest, SourceOneFailingFallsOverToSourceTwoInItsRealAddressForm)
{
    FServer.SetHandler([](const TSeenRequest& r, httplib::Response& res) {
        // Sources 1 and 3 always answer 500, and source 2 does so for date 0. Both days can
        // therefore only come from source 2.
        if (r.Source == 2 && r.Date != 0) {
            res.set_content(MakeSourcePage(2, PublishedDraw(r.Date)), "text/html");
        } else {
            res.status = 500;
        }
    });
    auto connection = MakeDatabase(FDir.Path(), {});
    const TUpdateReport report =
        Run(connection, FDay + 0.9, [&](TKQXSAutoUpdater& u) { u.UpdateDateRange(FDay - 1, FDay); });

    EXPECT_EQ(report.Stored, 2);
    EXPECT_TRUE(report.Failed.empty());
    EXPECT_EQ(FMessage, "Date range update completed. Stored 2 of 2 dates");
    for (TDateValue day : {FDay - 1, FDay}) {
        EXPECT_EQ(StoredDay(*connection, day), PublishedDraw(day));
    }
    std::vector<std::string> sourceTwoPaths;
    for (const TSeenRequest& seen : FServer.Seen()) {
        if (seen.Source == 2) {
            sourceTwoPaths.push_back(seen.Path);
        }
    }
    // The paths are sorted because the order of fetches is not fixed. Exactly two paths means each
    // day was asked of source 2 once, in that source's address form.
    std::sort(sourceTwoPaths.begin(), sourceTwoPaths.end());
    EXPECT_EQ(sourceTwoPaths, (std::vector<std::string>{"/xsmb-21-08-2026.html", "/xsmb-22-08-2026.html"}));
}

TEST_F(SitesUpdateTest, RowWithoutPrizesFromAnOlderVersionIsSoughtAndReplaced)
{
    std::vector<TKQXSRecord> stored;
    // This builds 71 days, FDay - 70 through FDay. Index size - 6 = 65 lands on FDay - 70 + 65 =
    // FDay - 5.
    for (TDateValue day = FDay - 70; day <= FDay; day += 1) {
        stored.push_back(PublishedDraw(day));
    }
    TKQXSRecord empty = stored[stored.size() - 6]; // FDay - 5, as an older version stored an unreadable page
    // Every prize field is blanked through kPrizes' member pointers, so the row for the date
    // exists but holds no numbers.
    for (const TPrizeInfo& p : kPrizes) {
        empty.*p.Field = "";
    }
    stored[stored.size() - 6] = empty;
    auto connection = MakeDatabase(FDir.Path(), stored);
    FServer.SetHandler([](const TSeenRequest& r, httplib::Response& res) {
        res.set_content(MakeSourcePage(3, PublishedDraw(r.Date)), "text/html");
    });

    // At 18:00 the day's own draw is not out yet: FDay - 5 is the one day missing.
    const TUpdateReport report = Run(connection, FDay + 0.75, [](TKQXSAutoUpdater& u) { u.UpdateMissingDates(); });

    EXPECT_EQ(report.Sought, 1);
    EXPECT_EQ(report.StoredDays, std::vector<TDateValue>{FDay - 5});
    EXPECT_EQ(StoredDay(*connection, FDay - 5), PublishedDraw(FDay - 5));
}

TEST_F(SitesUpdateTest, StoredDayIsKeptUnlessTwoWebsitesAgreeOnOtherNumbers)
{
    const TKQXSRecord right = PublishedDraw(FDay);
    TKQXSRecord other = MakeRandomDays(FDay, 1, 4242u)[0];
    // Another website: a server of its own on another loopback address, serving what the test server serves.
    TScriptedServer otherWebsite("127.0.0.2");
    const std::string byOtherName = "http://localhost:" + std::to_string(FServer.Port());
    struct TCase
    {
        const char* Name;
        std::array<std::string, 3> Pages; // per source; empty: 404
        bool Replaced;
        const char* Reason;               // in the failure and the log
        std::array<std::string, 3> Bases; // per source; empty: the test server as 127.0.0.1
    };
    const char* kNoSecondWebsite = "stored prizes differ from source 1 and no second website agrees; stored day kept";
    // Cases that leave out Bases keep every slot on FServer as 127.0.0.1.
    const TCase cases[] = {
        {"junk everywhere",
         {JunkPage(), JunkPage(), JunkPage()},
         false,
         "All 3 sources failed: source 1: no special prize cell on the page; source 2: no northern result table "
         "on the page; source 3: no result table on the page"},
        {"one source with other numbers", {MakeSourcePage(1, other), "", ""}, false, kNoSecondWebsite},
        {"two sources disagree with each other",
         {MakeSourcePage(1, other), MakeSourcePage(2, right), ""},
         false,
         kNoSecondWebsite,
         {"", otherWebsite.Base(), ""}},
        {"two websites agree on other numbers",
         {MakeSourcePage(1, other), "", MakeSourcePage(3, other)},
         true,
         "",
         {"", "", otherWebsite.Base()}},
        {"two slots of one website agree on other numbers",
         {MakeSourcePage(1, other), "", MakeSourcePage(3, other)},
         false,
         kNoSecondWebsite},
        {"one website as 127.0.0.1 and as localhost",
         {MakeSourcePage(1, other), MakeSourcePage(2, other), ""},
         false,
         kNoSecondWebsite,
         {"", byOtherName, ""}},
        {"one website as localhost and as 127.0.0.1, the other website disagreeing",
         {MakeSourcePage(1, other), MakeSourcePage(2, other), MakeSourcePage(3, right)},
         false,
         kNoSecondWebsite,
         {byOtherName, "", otherWebsite.Base()}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The database and log are removed for each case, so each case starts from the right
        // stored day, and the log search at the end of the case matches only that case's line.
        std::filesystem::remove(FDir / "RODA.db");
        std::filesystem::remove(FDir / "DAVARurezav.log");
        auto connection = MakeDatabase(FDir.Path(), {right});
        FBases = c.Bases;
        // One handler serves both servers and picks a page by source slot alone, so which host
        // answers is decided only by Bases. The handler holds c by reference, which outlives the
        // Run it is used in.
        const auto handler = [&c](const TSeenRequest& r, httplib::Response& res) {
            // A request without a source slot gets an empty page and so a 404.
            const std::string& page = r.Source >= 1 ? c.Pages[static_cast<std::size_t>(r.Source - 1)] : "";
            if (page.empty()) {
                res.status = 404;
            } else {
                res.set_content(page, "text/html");
            }
        };
        FServer.SetHandler(handler);
        otherWebsite.SetHandler(handler);
        const TUpdateReport report =
            Run(connection, FDay + 0.9, [&](TKQXSAutoUpdater& u) { u.UpdateSingleDate(FDay); });
        EXPECT_EQ(StoredDay(*connection, FDay), c.Replaced ? other : right);
        if (c.Replaced) {
            EXPECT_EQ(report.Stored, 1);
            EXPECT_EQ(FMessage, "Single date update completed successfully");
        } else {
            ASSERT_EQ(report.Failed.size(), 1u);
            EXPECT_EQ(report.Failed[0].second, std::string("Error: ") + c.Reason);
            EXPECT_EQ(FMessage, std::string("Single date update failed: Error: ") + c.Reason);
            EXPECT_NE(Log().find("Failed 22/08/2026: Error: " + std::string(c.Reason)), std::string::npos) << Log();
        }
    }
    // The conflict's log line carries both sets of prizes.
    EXPECT_NE(Log().find("stored [" + right.GDB + " " + right.G1_1), std::string::npos);
}

TEST_F(SitesUpdateTest, PageOverFiveMegabytesFailsThatSource)
{
    FServer.SetHandler([](const TSeenRequest& r, httplib::Response& res) {
        if (r.Source == 1) {
            // 6 MiB of spaces ahead of a valid page take it past the limit of 5242880 bytes, which
            // is 5 × 1024 × 1024. The page is valid in itself; only its size fails it.
            res.set_content(std::string(6 * 1024 * 1024, ' ') + MakeSourcePage(1, PublishedDraw(r.Date)), "text/html");
        } else if (r.Source == 2) {
            res.set_content(MakeSourcePage(2, PublishedDraw(r.Date)), "text/html");
        } else {
            res.status = 404;
        }
    });
    auto connection = MakeDatabase(FDir.Path(), {});
    TFetchedRecord direct; // the same fetcher asked by hand first, for the source it took and why
    const TUpdateReport report = Run(connection, FDay + 0.9, [&](TKQXSAutoUpdater& u) {
        // FetchRecord is asked by hand before UpdateSingleDate, on the same fetcher. Reasons
        // holding only source 1's failure shows that source 3 was never tried once source 2
        // succeeded.
        direct = u.Fetcher().FetchRecord(FDay);
        u.UpdateSingleDate(FDay);
    });
    EXPECT_EQ(report.Stored, 1);
    EXPECT_EQ(direct.Source, 2);
    EXPECT_EQ(direct.Reasons,
              (std::vector<std::string>{
                  "source 1: Download failed after 1 attempts. Last error: Page larger than 5242880 bytes"}));
}

} // namespace
} // namespace morvanel
