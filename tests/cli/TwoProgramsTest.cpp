// Two programs on one RODA.db: two updates at once both finish and store every day as served; a writer that
// cannot get the file within its busy wait says so, fails, and leaves the days to be sought again.

#include "tests/update/ProcessTestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

namespace morvanel {
namespace {

using namespace test;

class TwoProgramsTest : public ::testing::Test
{
protected:
    TwoProgramsTest() : Before(MakeRandomDays(EncodeDate(2024, 2, 29), 1, 21)) { MakeDatabase(Dir.Path(), Before); }

    pid_t StartUpdate(const std::string& to, const std::string& name)
    {
        return StartCli({"update", "--dir", Dir.Path().string(), "--from", "2024-03-01", "--to", to},
                        Dir / (name + ".out"), Dir / (name + ".err"));
    }

    void WriteSettings(const TPublishedDraws& published)
    {
        std::ofstream(Dir / "DAVARurezav.ini", std::ios::binary | std::ios::trunc) << published.SettingsText();
    }

    TTempDir Dir;
    std::vector<TKQXSRecord> Before;
};

TEST_F(TwoProgramsTest, TwoUpdatesAtOnceBothFinishAndEveryDayIsStoredAsServed)
{
    TPublishedDraws published(MakeRandomDays(EncodeDate(2024, 3, 1), 30, 22), std::chrono::milliseconds(5));
    WriteSettings(published);
    const pid_t first = StartUpdate("2024-03-30", "first");
    const pid_t second = StartUpdate("2024-03-30", "second");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitForExit(first, std::chrono::seconds(60)), 0) << ReadFile(Dir / "first.err");
    EXPECT_EQ(WaitForExit(second, std::chrono::seconds(60)), 0) << ReadFile(Dir / "second.err");
    EXPECT_EQ(IntegrityCheck(Dir / "RODA.db"), "ok");
    EXPECT_EQ(ExpectStoredDaysAsServed(Dir / "RODA.db", published.Draws(), Before), 30);
    EXPECT_EQ(ReadStoredDays(Dir / "RODA.db").size(), 31u);
}

TEST_F(TwoProgramsTest, WriterThatCannotGetTheFileInTimeFailsItsBatchAndTheNextRunStoresIt)
{
    TPublishedDraws published(MakeRandomDays(EncodeDate(2024, 3, 1), 3, 23), std::chrono::milliseconds(0));
    WriteSettings(published);
    {
        // Another program holds the write lock for longer than the tool waits for it.
        SQLite::Database other((Dir / "RODA.db").string(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN IMMEDIATE");
        const pid_t blocked = StartUpdate("2024-03-03", "blocked");
        ASSERT_GT(blocked, 0);
        EXPECT_NE(WaitForExit(blocked, std::chrono::seconds(60)), 0);
        const std::string out = ReadFile(Dir / "blocked.out");
        EXPECT_NE(out.find("Stored 0 of 3 days"), std::string::npos) << out;
        EXPECT_NE(out.find("database is locked"), std::string::npos) << out;
        other.exec("ROLLBACK");
    }
    EXPECT_EQ(ExpectStoredDaysAsServed(Dir / "RODA.db", published.Draws(), Before), 0);

    const pid_t next = StartUpdate("2024-03-03", "next");
    ASSERT_GT(next, 0);
    EXPECT_EQ(WaitForExit(next, std::chrono::seconds(60)), 0) << ReadFile(Dir / "next.err");
    EXPECT_EQ(ExpectStoredDaysAsServed(Dir / "RODA.db", published.Draws(), Before), 3);
}

} // namespace
} // namespace morvanel
