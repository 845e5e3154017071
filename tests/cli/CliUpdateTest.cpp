// morvanel-cli update and parse, run as the user runs them, against a loopback server and a temp dir.

#include "data/DrawCalendar.h"
#include "data/DrawClock.h"
#include "tests/TestSupport.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/UpdaterFiles.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace morvanel {
namespace {

using test::MakeDatabase;
using test::MakeRandomDays;
using test::MakeResultPage;
using test::PublishedDraw;
using test::ReadFile;
using test::RunCli;
using test::TRun;
using test::TScriptedServer;
using test::TSeenRequest;
using test::TTempDir;
using test::Utf8;

class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the tool's threads are covered by the library tests; this one runs the uninstrumented way";
#endif
    }
};

TEST_F(CliTest, UpdateStoresExactlyTheMissingDaysAndWritesLogAndSettings)
{
    TTempDir dir;
    TScriptedServer server;
    // Only source 1 serves result pages. The other two sources, and any request whose Date is 0,
    // get 404, so every stored day must come from source 1.
    server.SetHandler([](const TSeenRequest& r, httplib::Response& res) {
        if (r.Source == 1 && r.Date != 0) {
            res.set_content(MakeResultPage(PublishedDraw(r.Date)), "text/html");
        } else {
            res.status = 404;
        }
    });
    const TDateValue today = VietnamToday();
    // The store holds only today−4, so every draw day after it, up to the latest published one, is
    // owed.
    auto connection = MakeDatabase(dir.Path(), {PublishedDraw(today - 4)});
    {
        std::ofstream ini(dir / "DAVARurezav.ini", std::ios::binary);
        // A settings file without MaxParallelFetches. The run is expected to save it back with
        // that key added.
        ini << "[HTTP]\nRetryCount=1\nRetryDelayMs=0\nTimeoutMs=5000\n[Sources]\n";
        for (int i = 1; i <= 3; ++i) {
            ini << "Source" << i << "=" << server.Base() << "\n";
        }
    }
    // Today's draw counts from 18:45; a run that straddles that minute cannot tell which it saw.
    const auto latest = [] {
        const TDateValue now = VietnamNow();
        return now - DateOf(now) >= (18 * 60 + 45) / 1440.0 ? DateOf(now) : DateOf(now) - 1;
    };
    // Taken before the run and compared after it: if the two differ, the run straddled 18:45.
    const TDateValue before = latest();
    const TRun run = RunCli(dir, {"update", "--dir", Utf8(dir.Path())});
    if (latest() != before) {
        GTEST_SKIP() << "ran across 18:45";
    }
    // Every draw day after the first stored one is owed.
    int missing = 0;
    // Counts draw days only, from the day after the stored one up to the latest draw. Days that
    // IsDrawDay rejects are never owed.
    for (TDateValue day = today - 3; day <= before; day += 1) {
        missing += IsDrawDay(day) ? 1 : 0;
    }

    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    const std::string count = std::to_string(missing);
    // Standard output is exactly the two summary lines, with the same count stored and sought, so
    // nothing failed and nothing extra was fetched.
    EXPECT_EQ(run.Out, "Date range update completed. Stored " + count + " of " + count + " dates\nStored " + count +
                           " of " + count + " days\n");
    EXPECT_NE(run.Err.find("Flushing to database..."), std::string::npos) << run.Err;
    connection->Use([&](SQLite::Database& db) {
        // The one seeded row plus each owed day and no more, so a stored row for a no-draw day
        // would raise the count.
        EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM RODA").getInt(), 1 + missing);
        // i walks the days after today−4 up to the latest draw. GDB and G7_4 are checked, the
        // first and last prize columns.
        for (int i = 1; i <= static_cast<int>(before - (today - 4)); ++i) {
            if (!IsDrawDay(today - 4 + i)) {
                continue;
            }
            const TKQXSRecord expected = PublishedDraw(today - 4 + i);
            SQLite::Statement q(db, "SELECT GDB, G7_4 FROM RODA WHERE Ngay = :Ngay");
            q.bind(":Ngay", expected.Ngay);
            ASSERT_TRUE(q.executeStep()) << expected.Ngay;
            EXPECT_EQ(q.getColumn(0).getString(), expected.GDB);
            EXPECT_EQ(q.getColumn(1).getString(), expected.G7_4);
        }
    });
    const std::string log = ReadFile(dir / "DAVARurezav.log");
    // The log ends its lines with CR LF, unlike standard output as the tests read it.
    EXPECT_NE(log.find("] Starting missing dates update\r\n"), std::string::npos);
    EXPECT_NE(log.find("] Settings saved to config file\r\n"), std::string::npos);
    const std::string ini = ReadFile(dir / "DAVARurezav.ini");
    // The run saves its settings back: MaxParallelFetches=4 is added, and the sources the test
    // wrote are kept.
    EXPECT_NE(ini.find("MaxParallelFetches=4"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Source3=" + server.Base()), std::string::npos) << ini;
}

// Settings that point every source at ABase, with quick failures.
void PointSourcesAt(const std::filesystem::path& ADir, const std::vector<std::string>& ABases)
{
    // Overwrites the settings file. ABases[0] becomes Source1 and so on, each with three retries,
    // no delay between them and a 60 s timeout.
    std::ofstream ini(ADir / "DAVARurezav.ini", std::ios::binary);
    ini << "[HTTP]\nRetryCount=3\nRetryDelayMs=0\nTimeoutMs=60000\n[Sources]\n";
    for (std::size_t i = 0; i < ABases.size(); ++i) {
        ini << "Source" << i + 1 << "=" << ABases[i] << "\n";
    }
}

TEST_F(CliTest, DeadlineCancelsARunAgainstAServerThatNeverAnswers)
{
    TTempDir dir;
    TScriptedServer server;
    // With the gate closed, the handler blocks after accepting, so no request gets an answer until
    // OpenGate.
    server.CloseGate();
    server.SetHandler([&](const TSeenRequest&, httplib::Response& res) {
        server.WaitAtGate(); // accepts, then never answers
        res.status = 404;
    });
    const TDateValue today = VietnamToday();
    MakeDatabase(dir.Path(), {PublishedDraw(today - 40)});
    PointSourcesAt(dir.Path(), {server.Base(), server.Base(), server.Base()});
    const auto started = std::chrono::steady_clock::now();
    // Ten days, today−30 to today−21, are asked for explicitly. The 2 s deadline must stop the run
    // long before any 60 s timeout could.
    const TRun run = RunCli(dir, "update --deadline 2 --from " + DateToNgayText(today - 30) + " --to " +
                                     DateToNgayText(today - 21) + " --dir '" + dir.Path().string() + "'");
    const auto took = std::chrono::steady_clock::now() - started;
    // Opened only after the run, so the handlers still blocked at the gate can return.
    server.OpenGate();
    EXPECT_EQ(run.ExitCode, 2) << run.Out << run.Err;
    EXPECT_LT(took, std::chrono::seconds(30)); // not the hour the timeouts would take
    EXPECT_NE(run.Out.find("Deadline of 2 s passed. Processed 0/10 dates"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Not done (the deadline of 2 s passed): " + FormatDateDMY(today - 30)), std::string::npos)
        << run.Out;
    EXPECT_NE(run.Err.find("Deadline of 2 s passed; 10 day(s) not done"), std::string::npos) << run.Err;
}

TEST_F(CliTest, NoWebsiteAnsweringEndsAtOnceAndADayAfterTodayIsReported)
{
    TTempDir dir;
    int closedPort = 0;
    {
        // A server started and then destroyed leaves a port that nothing listens on, so
        // connections to it are refused.
        TScriptedServer gone;
        closedPort = gone.Port();
    }
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort);
    const TDateValue today = VietnamToday();
    // A typo stored a day of next year: it must not stop the days before it from being sought.
    TKQXSRecord typo = PublishedDraw(today - 10);
    // The typo row keeps today−10's prizes but is dated a year ahead.
    typo.NgayDate = today + 365;
    typo.Ngay = DateToNgayText(typo.NgayDate);
    MakeDatabase(dir.Path(), {PublishedDraw(today - 10), typo});
    // Names under .invalid never resolve, and the other two sources hit the closed port, so no
    // source can answer.
    PointSourcesAt(dir.Path(), {"http://no-such-host.invalid", closed, closed});

    const auto started = std::chrono::steady_clock::now();
    const TRun run = RunCli(dir, "update --dir '" + dir.Path().string() + "'");
    // Ending in under 10 s shows the run gave up once no source answered, rather than waiting out
    // retries and timeouts.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(run.ExitCode, 2) << run.Out << run.Err;
    EXPECT_EQ(run.Out, "No network: nothing downloaded\n");
    EXPECT_NE(run.Err.find("day(s) missing, none downloaded"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("RODA holds 1 day(s) after today (" + FormatDateDMY(today + 365) + ")"), std::string::npos)
        << run.Err;
    const std::string log = ReadFile(dir / "DAVARurezav.log");
    // The range starts at the first stored day, today−10, so the future-dated row did not hide the
    // days before it.
    EXPECT_NE(log.find("Update range: " + FormatShortDate(today - 10)), std::string::npos) << log;

    const TRun info = RunCli(dir, "info --dir '" + dir.Path().string() + "'");
    // info reports the same future-dated row.
    EXPECT_NE(info.Out.find("RODA holds 1 day(s) after today"), std::string::npos) << info.Out;
}

TEST_F(CliTest, ResultOfADayWithoutADrawSaysSo)
{
    TTempDir dir;
    MakeDatabase(dir.Path(), {PublishedDraw(EncodeDate(2024, 2, 1))});
    // Tết 2024: the lunar new year fell on 10/02/2024.
    const TRun run = RunCli(dir, "result --date 2024-02-10 --dir '" + dir.Path().string() + "'");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "10/02/2024: Không quay (Tết)\n");
}

TEST_F(CliTest, UpdateOfADayWithoutADrawIsRefusedNamingWhy)
{
    TTempDir dir;
    TScriptedServer server;
    server.SetHandler([](const TSeenRequest& r, httplib::Response& res) {
        res.set_content(MakeResultPage(PublishedDraw(r.Date)), "text/html");
    });
    // The store's row makes RODA.db exist. The two cases ask for no-draw days, one in ISO form and
    // one in day/month form.
    auto connection = MakeDatabase(dir.Path(), {PublishedDraw(EncodeDate(2020, 3, 31))});
    PointSourcesAt(dir.Path(), {server.Base(), server.Base(), server.Base()});
    const std::pair<const char*, const char*> cases[] = {
        {"2026-02-17", "--date 2026-02-17: 17/02/2026 Không quay (Tết), no draw that day; nothing to download"},
        {"10/04/2020", "--date 10/04/2020: 10/04/2020 Không quay, no draw that day; nothing to download"},
    };
    for (const auto& [day, why] : cases) {
        SCOPED_TRACE(day);
        const TRun run = RunCli(dir, {"update", "--date", day, "--dir", Utf8(dir.Path())});
        EXPECT_EQ(run.ExitCode, 1) << run.Out << run.Err;
        EXPECT_NE(run.Err.find(why), std::string::npos) << run.Err;
    }
    // Both refusals came before any request, and the store kept its single row.
    EXPECT_EQ(server.SeenCount(), 0);
    EXPECT_EQ(connection->Use([](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM RODA").getInt(); }),
              1);
}

// A RODA whose table lacks a prize column cannot tell which days it holds: the update fails and says why, instead of
// finding nothing missing.
TEST_F(CliTest, UpdateOfAStoreThatCannotBeReadFailsNamingWhy)
{
    TTempDir dir;
    TScriptedServer server;
    auto connection = MakeDatabase(dir.Path(), {PublishedDraw(VietnamToday() - 40)});
    // Dropping G3_2 leaves a database SQLite can open but a table missing a prize column. The
    // connection is released before the program opens the file.
    connection->Use([](SQLite::Database& db) { db.exec("ALTER TABLE RODA DROP COLUMN G3_2"); });
    connection.reset();
    PointSourcesAt(dir.Path(), {server.Base(), server.Base(), server.Base()});
    const TRun run = RunCli(dir, {"update", "--dir", Utf8(dir.Path())});
    EXPECT_EQ(run.ExitCode, 1) << run.Out << run.Err;
    EXPECT_EQ(run.Out, "");
    // SQLite's own reason for the failed read is carried into the message.
    EXPECT_NE(run.Err.find("Missing dates update error: cannot read RODA: no such column: G3_2"), std::string::npos)
        << run.Err;
    EXPECT_NE(ReadFile(dir / "DAVARurezav.log").find("] Missing dates update error: cannot read RODA: "),
              std::string::npos);
    // The failure comes before any download is tried.
    EXPECT_EQ(server.SeenCount(), 0);
}

// info counts the draw days owed from the first stored day, however far behind the newest day a hole lies.
TEST_F(CliTest, InfoSaysHowManyDrawDaysAreOwedAndTheOldest)
{
    TTempDir dir;
    const TDateValue today = VietnamToday();
    std::vector<TKQXSRecord> days;
    // Draw days from today−100 to today−2 are stored, except today−90, which makes a hole long
    // before the newest day.
    for (TDateValue day = today - 100; day <= today - 2; day += 1) {
        if (day != today - 90 && IsDrawDay(day)) {
            days.push_back(PublishedDraw(day));
        }
    }
    MakeDatabase(dir.Path(), days);
    const TRun run = RunCli(dir, {"info", "--dir", Utf8(dir.Path())});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // today−90 is named as the oldest owed day even though many later days are stored.
    EXPECT_NE(run.Out.find(", the oldest " + FormatDateDMY(today - 90) + "\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Owed draw days up to "), std::string::npos) << run.Out;
}

#ifndef _WIN32
// Threads the system will not make end the update with the reason and exit code 2, never an abort. The program runs
// under a limit on its address space (what a memory limit of 3 GB does): MaxParallelFetches=400 is used as 16,
// which fits; with each thread's stack made 1 GB, even those do not fit.
TEST_F(CliTest, ThreadsThatCannotBeMadeEndTheUpdateWithTheReason)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under a limit on the address space";
#endif
    TScriptedServer server;
    server.SetHandler([](const TSeenRequest& r, httplib::Response& res) {
        if (r.Source == 1 && r.Date != 0) {
            res.set_content(MakeResultPage(PublishedDraw(r.Date)), "text/html");
        } else {
            res.status = 404;
        }
    });
    struct TCase
    {
        const char* StackKb;
        int ExitCode;
        const char* Says; // in standard error
    };
    // With 8 MB stacks, the 16 fetch threads fit under the 3 GB limit and the run succeeds; the
    // empty Says matches any error text. With 1 GB stacks, 16 threads would need 16 GB, so thread
    // creation fails and standard error must mention a thread.
    const TCase cases[] = {
        {"8192", 0, ""},
        {"1048576", 2, "thread"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string("stack ") + c.StackKb + " KB");
        TTempDir dir;
        // About 400 days owed: enough that one thread for each would not fit.
        MakeDatabase(dir.Path(), {PublishedDraw(VietnamToday() - 401)});
        PointSourcesAt(dir.Path(), {server.Base(), server.Base(), server.Base()});
        // Appended to the settings PointSourcesAt wrote. The log must say that 400 was brought
        // down to 16.
        std::ofstream(dir / "DAVARurezav.ini", std::ios::app) << "[Performance]\nMaxParallelFetches=400\n";
        // The shell sets the stack size and an address-space limit of 3,000,000 KB, then exec
        // replaces the shell with the program. The exit code and streams are therefore the
        // program's own. $0 and $1 carry the program path and the folder.
        const test::TProgramRun run = test::RunProgram(
            "/bin/sh",
            {"-c", std::string("ulimit -s ") + c.StackKb + " && ulimit -v 3000000 && exec \"$0\" update --dir \"$1\"",
             test::CliUnderTest(), Utf8(dir.Path())},
            dir.Path());
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Out << run.Err;
        // No "terminate" text in standard error, which shows the failure was reported and did not
        // come from an uncaught exception.
        EXPECT_EQ(run.Err.find("terminate"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
        EXPECT_NE(ReadFile(dir / "DAVARurezav.log").find("MaxParallelFetches=400 is outside 1 to 16; 16 is used"),
                  std::string::npos);
        // Whatever the outcome, the store must still pass SQLite's integrity check.
        SQLite::Database db((dir / "RODA.db").string());
        EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    }
}
#endif

TEST_F(CliTest, UpdateNeverCreatesADatabase)
{
    TTempDir dir;
    // The date is valid, so the only reason left to fail is the missing RODA.db.
    const TRun run = RunCli(dir, {"update", "--dir", Utf8(dir.Path()), "--date", "2024-01-05"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("does not exist"), std::string::npos) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(dir / "RODA.db"));
}

// A mistake in what was typed is a usage error (exit 1), told before anything is downloaded or read, and the
// value is named; exit 2 is kept for a run that went out and did not get every day.
TEST_F(CliTest, UpdateAndParseRefuseWhatWasMistypedWithExitOne)
{
    TTempDir dir;
    // A store and a saved page both exist, so each refusal is due to the typed value alone.
    auto connection = MakeDatabase(dir.Path(), {PublishedDraw(VietnamToday() - 4)});
    {
        std::ofstream page(dir / "page.html", std::ios::binary);
        page << MakeResultPage(PublishedDraw(VietnamToday() - 4));
    }
    const std::string at = Utf8(dir.Path());
    struct TCase
    {
        std::vector<std::string> Args;
        std::string Says;
    };
    // The cases are: an impossible day, a non-date, an empty --date, month 13, a range running
    // backwards, --from without --to, --date combined with a range, and a bad date given to parse.
    const TCase cases[] = {
        {{"update", "--dir", at, "--date", "2026-02-30"}, "\"2026-02-30\""},
        {{"update", "--dir", at, "--date", "abc"}, "\"abc\""},
        {{"update", "--dir", at, "--date", ""}, "--date"},
        {{"update", "--dir", at, "--from", "2026-13-01", "--to", "2026-08-22"}, "\"2026-13-01\""},
        {{"update", "--dir", at, "--from", "2026-08-22", "--to", "2026-08-01"}, "--from 2026-08-22 is after"},
        {{"update", "--dir", at, "--from", "2026-08-01"}, "--from and --to"},
        {{"update", "--dir", at, "--date", "2026-08-22", "--from", "2026-08-01", "--to", "2026-08-22"},
         "--date cannot be combined"},
        {{"parse", Utf8(dir / "page.html"), "--date", "2026-08-22x"}, "\"2026-08-22x\""},
    };
    for (const TCase& c : cases) {
        const TRun run = RunCli(dir, c.Args);
        SCOPED_TRACE(c.Says);
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
    }
    // No log file at all, so the update stopped before it started any work.
    EXPECT_FALSE(std::filesystem::exists(dir / "DAVARurezav.log")) << "nothing was tried";
}

// sets and dan run with an empty folder as --dir and still exit 0.
TEST_F(CliTest, EveryCommandAcceptsDir)
{
    TTempDir dir;
    // Those that need no store take it too.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"sets", "--head", "5"}, std::vector<std::string>{"dan", "--dau", "1"}}) {
        std::vector<std::string> withDir = args;
        withDir.insert(withDir.end(), {"--dir", Utf8(dir.Path())});
        const TRun run = RunCli(dir, withDir);
        EXPECT_EQ(run.ExitCode, 0) << args[0] << ": " << run.Err;
    }
}

TEST_F(CliTest, ParseShowsTheRecordAndTheReaderThatReadIt)
{
    TTempDir dir;
    const std::string fixtures = MORVANEL_FIXTURES_DIR;
    // --json prints the record with its day, weekday, validity and the number of the source that
    // read it.
    TRun run = RunCli(dir, {"parse", fixtures + "/page-complete.html", "--date", "2026-08-22", "--json"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("\"Ngay\":\"2026-08-22\",\"Thu\":\"T7\",\"Valid\":true,\"Source\":1"), std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("\"GDB\":\"60213\""), std::string::npos) << run.Out;

    // Without --source the three readers are tried in order and the one that read the page is named.
    run = RunCli(dir, {"parse", fixtures + "/site3-three-days-newest-first.html", "--date", "21/08/2026"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("Ngay: 2026-08-21 (T6), read by source 3"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("94533"), std::string::npos) << run.Out;

    // A day not on the page is a failure with every reader's reason, never a neighbouring day.
    run = RunCli(dir,
                 {"parse", fixtures + "/site2-three-days-newest-first.html", "--date", "2026-08-19", "--source", "2"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("source 2: dates on page 22/08/2026, 21/08/2026, 20/08/2026, asked 19/08/2026"),
              std::string::npos)
        << run.Err;
    // When every reader fails, each one's reason is given in source order, joined by semicolons.
    run = RunCli(dir, {"parse", fixtures + "/page-20-closing-divs.html", "--date", "22/08/2026"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("source 1: G6 has 0 numbers, expected 3; source 2: no northern result table on the "
                           "page; source 3: no result table on the page"),
              std::string::npos)
        << run.Err;
}

} // namespace
} // namespace morvanel
