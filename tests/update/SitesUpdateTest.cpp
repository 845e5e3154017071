// Updates against a loopback server that answers in each result website's own address form and page structure:
// only whole, right days are stored, a stored day is never made worse, and every failure is told and sought again.

#include "DebugChannel.h"
#include "Dispatcher.h"
#include "KQXSAutoUpdater_u.h"
#include "TestSupport.h"
#include "UpdateTestSupport.h"
#include "UpdaterFiles.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvanel {
namespace {

using test::MakeDatabase;
using test::MakeRandomDays;
using test::MakeSourcePage;
using test::ReadFile;
using test::TScriptedServer;
using test::TSeenRequest;
using test::TTempDir;

TKQXSRecord PublishedDraw(TDateValue day)
{
    return MakeRandomDays(day, 1, static_cast<unsigned>(day) * 13u)[0];
}

// A page of the website's size that holds no result at all.
std::string JunkPage()
{
    return "<html><body><h1>Trang đang bảo trì</h1>" + std::string(3000, 'x') + "</body></html>";
}

std::optional<TKQXSRecord> StoredDay(TDBConnection& connection, TDateValue day)
{
    std::optional<TKQXSRecord> out;
    connection.Use([&](SQLite::Database& db) {
        SQLite::Statement q(db, "SELECT * FROM RODA WHERE Ngay = :Ngay");
        q.bind(":Ngay", DateToNgayText(day));
        if (q.executeStep()) {
            TKQXSRecord r;
            r.Ngay = q.getColumn("Ngay").getString();
            r.NgayDate = day;
            r.Thu = q.getColumn("Thu").getString();
            for (const TPrizeInfo& p : kPrizes) {
                r.*p.Field = q.getColumn(std::string(p.Column).c_str()).getString();
            }
            out = r;
        }
    });
    return out;
}

class SitesUpdateTest : public ::testing::Test
{
protected:
    void WriteSettings()
    {
        std::ofstream ini(FDir / "DAVARurezav.ini", std::ios::binary);
        ini << "[HTTP]\nTimeoutMs=3000\nRetryCount=1\nRetryDelayMs=0\n[Sources]\n";
        for (int i = 1; i <= 3; ++i) {
            ini << "Source" << i << "=" << FServer.Base() << "\n";
        }
    }

    // Runs one update to its completion, the test thread playing the user-interface thread.
    TUpdateReport Run(const std::shared_ptr<TDBConnection>& connection, TDateValue now,
                      const std::function<void(TKQXSAutoUpdater&)>& start)
    {
        WriteSettings();
        TUpdaterEnvironment env;
        env.Directory = FDir.Path();
        env.Clock = [now] { return now; };
        TKQXSAutoUpdater updater(connection, FDispatcher, env);
        bool done = false;
        TUpdateReport report;
        updater.SetOnComplete([&](bool, int32_t count, const std::string& message) {
            done = true;
            FMessage = message;
            report = updater.LastReport();
            EXPECT_EQ(count, report.Stored);
        });
        start(updater);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            FDispatcher->WaitAndPump(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(done);
        return report;
    }

    std::string Log() const { return ReadFile(FDir / "DAVARurezav.log"); }

    TTempDir FDir;
    TDebugRecorder FTrace;
    TScriptedServer FServer;
    std::shared_ptr<TQueueDispatcher> FDispatcher = std::make_shared<TQueueDispatcher>();
    std::string FMessage;
    const TDateValue FDay = EncodeDate(2026, 8, 22);
};

TEST_F(SitesUpdateTest, SourceOneFailingFallsOverToSourceTwoInItsRealAddressForm)
{
    FServer.SetHandler([](const TSeenRequest& r, httplib::Response& res) {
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
    std::sort(sourceTwoPaths.begin(), sourceTwoPaths.end());
    EXPECT_EQ(sourceTwoPaths, (std::vector<std::string>{"/xsmb-21-08-2026.html", "/xsmb-22-08-2026.html"}));
}

TEST_F(SitesUpdateTest, RowWithoutPrizesFromAnOlderVersionIsSoughtAndReplaced)
{
    std::vector<TKQXSRecord> stored;
    for (TDateValue day = FDay - 70; day <= FDay; day += 1) {
        stored.push_back(PublishedDraw(day));
    }
    TKQXSRecord empty = stored[stored.size() - 6]; // FDay - 5, as an older version stored an unreadable page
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

TEST_F(SitesUpdateTest, StoredDayIsKeptUnlessTwoSourcesAgreeOnOtherNumbers)
{
    const TKQXSRecord right = PublishedDraw(FDay);
    TKQXSRecord other = MakeRandomDays(FDay, 1, 4242u)[0];
    struct TCase
    {
        const char* Name;
        std::array<std::string, 3> Pages; // per source; empty: 404
        bool Replaced;
        const char* Reason; // in the failure and the log
    };
    const TCase cases[] = {
        {"junk everywhere",
         {JunkPage(), JunkPage(), JunkPage()},
         false,
         "All 3 sources failed: source 1: no special prize cell on the page; source 2: no northern result table "
         "on the page; source 3: no result table on the page"},
        {"one source with other numbers",
         {MakeSourcePage(1, other), "", ""},
         false,
         "stored prizes differ from source 1 and no second source agrees; stored day kept"},
        {"two sources disagree with each other",
         {MakeSourcePage(1, other), MakeSourcePage(2, right), ""},
         false,
         "stored prizes differ from source 1 and no second source agrees; stored day kept"},
        {"two sources agree on other numbers", {MakeSourcePage(1, other), "", MakeSourcePage(3, other)}, true, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(FDir / "RODA.db");
        std::filesystem::remove(FDir / "DAVARurezav.log");
        auto connection = MakeDatabase(FDir.Path(), {right});
        FServer.SetHandler([&c](const TSeenRequest& r, httplib::Response& res) {
            const std::string& page = r.Source >= 1 ? c.Pages[static_cast<std::size_t>(r.Source - 1)] : "";
            if (page.empty()) {
                res.status = 404;
            } else {
                res.set_content(page, "text/html");
            }
        });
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
            res.set_content(std::string(6 * 1024 * 1024, ' ') + MakeSourcePage(1, PublishedDraw(r.Date)), "text/html");
        } else if (r.Source == 2) {
            res.set_content(MakeSourcePage(2, PublishedDraw(r.Date)), "text/html");
        } else {
            res.status = 404;
        }
    });
    auto connection = MakeDatabase(FDir.Path(), {});
    const TUpdateReport report = Run(connection, FDay + 0.9, [&](TKQXSAutoUpdater& u) { u.UpdateSingleDate(FDay); });
    EXPECT_EQ(report.Stored, 1);
    EXPECT_TRUE(FTrace.Contains("[TKQXSFetcher] Source 1 failed: Download failed after 1 attempts. Last error: "
                                "Page larger than 5242880 bytes"));
}

// ---- The command-line tool, run as the user runs it ----

struct TRun
{
    int ExitCode;
    std::string Out;
    std::string Err;
};

TRun RunCli(const TTempDir& dir, const std::string& arguments)
{
    const auto out = dir / "stdout.txt";
    const auto err = dir / "stderr.txt";
    const std::string command = std::string("'") + MORVANEL_CLI + "' " + arguments + " --dir '" + dir.Path().string() +
                                "' >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

class SitesCliTest : public SitesUpdateTest
{
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the tool's threads are covered by the library tests; this one runs the uninstrumented way";
#endif
    }

    // The latest published day by the real clock, as the tool sees it.
    static TDateValue Latest()
    {
        const TDateValue now = LocalNow();
        return now - DateOf(now) >= (18 * 60 + 45) / 1440.0 ? DateOf(now) : DateOf(now) - 1;
    }
};

TEST_F(SitesCliTest, UnreadableDayIsNotStoredExitsTwoAndIsFetchedByTheNextRun)
{
    const TDateValue latest = Latest();
    const TDateValue broken = latest - 2;
    std::vector<TKQXSRecord> stored;
    for (TDateValue day = latest - 70; day <= latest - 3; day += 1) {
        stored.push_back(PublishedDraw(day));
    }
    auto connection = MakeDatabase(FDir.Path(), stored);
    WriteSettings();
    std::atomic<bool> repaired{false};
    FServer.SetHandler([&](const TSeenRequest& r, httplib::Response& res) {
        if (r.Date == broken && !repaired) {
            res.set_content(JunkPage(), "text/html");
        } else {
            res.set_content(MakeSourcePage(r.Source, PublishedDraw(r.Date)), "text/html");
        }
    });

    TRun run = RunCli(FDir, "update");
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

    repaired = true;
    run = RunCli(FDir, "update");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("Stored 1 of 1 days\n"), std::string::npos) << run.Out;
    EXPECT_EQ(StoredDay(*connection, broken), PublishedDraw(broken));
}

// Makes a file read-only even for root (the immutable flag), and takes the flag off again.
class TReadOnlyFile
{
public:
    explicit TReadOnlyFile(const std::filesystem::path& APath) : FPath(APath)
    {
        if (geteuid() != 0) {
            FOk = ::chmod(FPath.c_str(), 0444) == 0;
        } else {
            FOk = SetImmutable(true);
        }
    }
    ~TReadOnlyFile()
    {
        if (geteuid() != 0) {
            ::chmod(FPath.c_str(), 0644);
        } else if (FOk) {
            SetImmutable(false);
        }
    }
    bool Ok() const { return FOk; }

private:
    bool SetImmutable(bool AOn)
    {
        const int fd = ::open(FPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = AOn ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    std::filesystem::path FPath;
    bool FOk = false;
};

TEST_F(SitesCliTest, ReadOnlyDatabaseFailsTheUpdateWithTheReasonInTheLog)
{
    MakeDatabase(FDir.Path(), {});
    WriteSettings();
    FServer.SetHandler([](const TSeenRequest& r, httplib::Response& res) {
        res.set_content(MakeSourcePage(r.Source, PublishedDraw(r.Date)), "text/html");
    });
    const TReadOnlyFile readOnly(FDir / "RODA.db");
    if (!readOnly.Ok()) {
        GTEST_SKIP() << "this file system cannot make RODA.db read-only";
    }
    const TRun run = RunCli(FDir, "update --date 2026-08-22");
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_NE(run.Out.find("Stored 0 of 1 days\n"), std::string::npos) << run.Out;
    EXPECT_NE(Log().find("Write failed for 22/08/2026: Error: not written: attempt to write a readonly database"),
              std::string::npos)
        << Log();
}

} // namespace
} // namespace morvanel
