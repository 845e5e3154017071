// morvanel-cli update killed with SIGKILL at moments spread over its run: RODA.db stays whole, holds only days
// exactly as served, and the next run fetches the rest.

#include "tests/update/ProcessTestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace morvanel {
namespace {

using namespace test;

class CrashConsistencyTest : public ::testing::Test
{
protected:
    CrashConsistencyTest()
        : Published(MakeRandomDays(EncodeDate(2024, 3, 1), 30, 15), std::chrono::milliseconds(15)),
          Before(MakeRandomDays(EncodeDate(2024, 2, 28), 2, 16))
    {
        MakeDatabase(Dir.Path(), Before);
    }

    pid_t StartUpdate()
    {
        // Written before every run: a run killed while saving its settings must not send the next one elsewhere.
        std::ofstream(Dir / "DAVARurezav.ini", std::ios::binary | std::ios::trunc) << Published.SettingsText();
        return StartCli({"update", "--dir", Dir.Path().string(), "--from", "2024-03-01", "--to", "2024-03-30"},
                        Dir / "out.txt", Dir / "err.txt");
    }

    // Runs an update to its end and checks that every published day is then stored as served.
    void CompleteAndCheck()
    {
        const pid_t pid = StartUpdate();
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0) << ReadFile(Dir / "err.txt");
        EXPECT_EQ(IntegrityCheck(Dir / "RODA.db"), "ok");
        EXPECT_EQ(ExpectStoredDaysAsServed(Dir / "RODA.db", Published.Draws(), Before), 30);
    }

    void ForgetPublishedDays()
    {
        SQLite::Database db((Dir / "RODA.db").string(), SQLite::OPEN_READWRITE);
        db.exec("DELETE FROM RODA WHERE Ngay >= '2024-03-01'");
    }

    TTempDir Dir;
    TPublishedDraws Published;
    std::vector<TKQXSRecord> Before;
};

TEST_F(CrashConsistencyTest, KillAtTenMomentsLeavesWholeDaysAndTheNextRunFetchesTheRest)
{
    // How long a whole run takes here decides where the kills fall.
    const auto start = std::chrono::steady_clock::now();
    CompleteAndCheck();
    const auto runTime =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    std::mt19937 rng(15);
    constexpr int kKills = 10;
    for (int k = 0; k < kKills; ++k) {
        ForgetPublishedDays();
        // One moment in each tenth of the run, so that start-up, the downloads, the batches and the end all meet
        // a kill.
        const auto moment = runTime * (k + std::uniform_real_distribution<double>(0, 1)(rng)) / kKills;
        SCOPED_TRACE("kill " + std::to_string(k) + " after " + std::to_string(moment.count()) + " us");
        const pid_t pid = StartUpdate();
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(moment);
        ::kill(pid, SIGKILL);
        const int exit = WaitForExit(pid, std::chrono::seconds(10));
        EXPECT_TRUE(exit == -SIGKILL || exit == 0) << exit;

        EXPECT_EQ(IntegrityCheck(Dir / "RODA.db"), "ok");
        ExpectStoredDaysAsServed(Dir / "RODA.db", Published.Draws(), Before);
        std::set<TDateValue> notStored;
        const auto stored = ReadStoredDays(Dir / "RODA.db");
        for (const auto& [day, record] : Published.Draws()) {
            if (stored.count(record.Ngay) == 0) {
                notStored.insert(day);
            }
        }
        const std::size_t seenBefore = Published.Server().Seen().size();
        CompleteAndCheck();
        // The next run asked only for the days that were not stored. Compared as sets of days: a request the
        // killed run had already sent can reach a busy server only now, and it names one of those same days.
        std::set<TDateValue> asked;
        const std::vector<TSeenRequest> seen = Published.Server().Seen();
        for (std::size_t i = seenBefore; i < seen.size(); ++i) {
            if (seen[i].Date != 0) {
                asked.insert(seen[i].Date);
            }
        }
        EXPECT_EQ(asked, notStored);
    }
}

} // namespace
} // namespace morvanel
