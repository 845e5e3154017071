// The queued writer on a real RODA.db in a temp dir.

#include "tests/TestSupport.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/DebugChannel.h"
#include "update/KQXSDao.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

namespace morvanel {
namespace {

using test::MakeDatabase;
using test::MakeRecord;
using test::TTempDir;
using test::WaitUntil;

int CountRows(TDBConnection& connection)
{
    return connection.Use([](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM RODA").getInt(); });
}

std::string StoredPrize(TDBConnection& connection, TDateValue day, const std::string& column)
{
    return connection.Use([&](SQLite::Database& db) {
        SQLite::Statement q(db, "SELECT " + column + " FROM RODA WHERE Ngay = :Ngay");
        q.bind(":Ngay", DateToNgayText(day));
        return q.executeStep() ? q.getColumn(0).getString() : std::string("<no row>");
    });
}

class DaoTest : public ::testing::Test
{
protected:
    TTempDir FDir;
    TDebugRecorder FTrace;
    const TDateValue FDay = EncodeDate(2024, 3, 1);
};

TEST_F(DaoTest, SameDayQueuedTwiceKeepsLaterRecordAndIsSeenRightAfterFlush)
{
    auto connection = MakeDatabase(FDir.Path(), {});
    TKQXSDao dao(connection);
    ASSERT_TRUE(dao.QueueRecord(MakeRecord(FDay, '1')));
    ASSERT_TRUE(dao.QueueRecord(MakeRecord(FDay, '2')));
    dao.FlushQueue();
    // No waiting beyond the flush: the batch holds the connection until its commit.
    EXPECT_EQ(CountRows(*connection), 1);
    EXPECT_EQ(StoredPrize(*connection, FDay, "GDB"), "22222");
    EXPECT_EQ(StoredPrize(*connection, FDay, "G7_4"), "22");
    EXPECT_TRUE(FTrace.Contains("[TKQXSDao] Record queued for 2024-03-01 (queue size: "));
}

TEST_F(DaoTest, OneFailingRecordDoesNotStopItsBatch)
{
    auto connection = MakeDatabase(FDir.Path(), {});
    connection->Use([](SQLite::Database& db) {
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON RODA WHEN NEW.GDB = '99999' "
                "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    });
    TKQXSDao dao(connection);
    // Holding the connection while queueing makes the writer take all three records as one batch.
    connection->Use([&](SQLite::Database&) {
        dao.QueueRecord(MakeRecord(FDay, '1'));
        dao.QueueRecord(MakeRecord(FDay + 1, '9'));
        dao.QueueRecord(MakeRecord(FDay + 2, '3'));
    });
    dao.FlushQueue();
    EXPECT_EQ(CountRows(*connection), 2);
    EXPECT_EQ(StoredPrize(*connection, FDay + 2, "GDB"), "33333");
    EXPECT_EQ(FTrace.Count("Error inserting record for"), 1);
    EXPECT_TRUE(FTrace.Contains("[TKQXSDao] Error inserting record for 2024-03-02: refused by test"));
    EXPECT_TRUE(FTrace.Contains("[TKQXSDao] Successfully processed 2 records in batch"));
}

TEST_F(DaoTest, FlushOnEmptyQueueSucceedsAtOnce)
{
    auto connection = MakeDatabase(FDir.Path(), {});
    TKQXSDao dao(connection);
    dao.FlushQueue();
    EXPECT_TRUE(FTrace.Contains("[TKQXSDao] Queue flushed successfully"));
    EXPECT_FALSE(FTrace.Contains("items remain in queue"));
}

TEST_F(DaoTest, DestructionWithRecordsQueuedWritesThem)
{
    auto connection = MakeDatabase(FDir.Path(), {});
    {
        TKQXSDao dao(connection);
        for (int i = 0; i < 5; ++i) {
            dao.QueueRecord(MakeRecord(FDay + i, '4'));
        }
    }
    EXPECT_EQ(CountRows(*connection), 5);
    const auto lines = FTrace.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[TKQXSDao] TKQXSDao destroyed");
    EXPECT_TRUE(FTrace.Contains("[TKQXSDao] Writer thread stopped"));
}

TEST_F(DaoTest, UnreadableOrIncompleteRowsAreNeitherNewestNorComplete)
{
    const TDateValue day = EncodeDate(2024, 3, 2);
    TKQXSRecord empty = MakeRecord(day + 3);
    for (const TPrizeInfo& p : kPrizes) {
        empty.*p.Field = "";
    }
    TKQXSRecord shortPrize = MakeRecord(day + 1);
    shortPrize.G7_4 = "1";
    auto connection = MakeDatabase(FDir.Path(), {MakeRecord(day), shortPrize, empty});
    connection->Use([](SQLite::Database& db) { db.exec("INSERT INTO RODA (Ngay) VALUES ('abc')"); });
    TKQXSDao dao(connection);
    EXPECT_EQ(dao.GetLastCompleteDate(), day);
    EXPECT_EQ(dao.GetMissingDates(day - 1, day + 3), (std::vector<TDateValue>{day - 1, day + 1, day + 2, day + 3}));
}

TEST_F(DaoTest, MissingDatesAreTheDaysWithoutARowInOrder)
{
    auto connection = MakeDatabase(FDir.Path(), {MakeRecord(EncodeDate(2024, 3, 2))});
    TKQXSDao dao(connection);
    EXPECT_EQ(dao.GetMissingDates(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 3)),
              (std::vector<TDateValue>{EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 3)}));
    EXPECT_TRUE(FTrace.Contains("[TKQXSDao] Found 1 existing dates in range"));
    EXPECT_TRUE(FTrace.Contains("[TKQXSDao] Found 2 missing dates"));
    EXPECT_TRUE(dao.GetMissingDates(EncodeDate(2024, 3, 3), EncodeDate(2024, 3, 1)).empty());
    // Across a year's end the text comparison still orders the days.
    EXPECT_EQ(dao.GetMissingDates(EncodeDate(2023, 12, 31), EncodeDate(2024, 1, 1)).size(), 2u);
}

TEST_F(DaoTest, WithoutAConnectionReadsGiveDefaultsAndBatchesAreDropped)
{
    TKQXSDao dao(nullptr);
    EXPECT_EQ(dao.GetLastCompleteDate(), 0);
    EXPECT_TRUE(FTrace.Contains("[TKQXSDao] Error querying last complete day: Database not connected"));
    EXPECT_TRUE(dao.GetMissingDates(FDay, FDay + 3).empty());
    EXPECT_TRUE(FTrace.Contains("[TKQXSDao] Error querying existing dates: Database not connected"));
    EXPECT_TRUE(dao.QueueRecord(MakeRecord(FDay)));
    dao.FlushQueue();
    ASSERT_TRUE(WaitUntil([&] { return FTrace.Contains("[TKQXSDao] Rollback error: Database not connected"); }));
    EXPECT_TRUE(FTrace.Contains("[TKQXSDao] Transaction error: Database not connected"));
}

TEST_F(DaoTest, DatabaseLockedByAnotherProcessRollsBackTheBatchAndGoesOn)
{
    auto connection = MakeDatabase(FDir.Path(), {});
    TKQXSDao dao(connection);
    {
        SQLite::Database other((FDir / "RODA.db").string(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN EXCLUSIVE");
        dao.QueueRecord(MakeRecord(FDay, '5'));
        dao.FlushQueue();
        ASSERT_TRUE(WaitUntil([&] { return FTrace.Contains("[TKQXSDao] Transaction rolled back"); }));
        EXPECT_TRUE(FTrace.Contains("[TKQXSDao] Transaction error: database is locked"));
        other.exec("ROLLBACK");
    }
    dao.QueueRecord(MakeRecord(FDay + 1, '6'));
    dao.FlushQueue();
    EXPECT_EQ(CountRows(*connection), 1);
    EXPECT_EQ(StoredPrize(*connection, FDay, "GDB"), "<no row>"); // the locked batch was dropped
    EXPECT_EQ(StoredPrize(*connection, FDay + 1, "GDB"), "66666");
}

} // namespace
} // namespace morvanel
