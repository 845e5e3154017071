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
    TQuietDebugChannel FQuiet; // keeps the writer's lines off the test's output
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
    EXPECT_EQ(dao.TakeWriteReport().Committed, (std::vector<std::string>{"2024-03-01", "2024-03-01"}));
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
    const TWriteReport report = dao.TakeWriteReport();
    EXPECT_EQ(report.Committed, (std::vector<std::string>{"2024-03-01", "2024-03-03"}));
    ASSERT_EQ(report.Failed.size(), 1u);
    EXPECT_EQ(report.Failed[0].first, "2024-03-02");
    EXPECT_NE(report.Failed[0].second.find("refused by test"), std::string::npos) << report.Failed[0].second;
}

TEST_F(DaoTest, DayWithoutADrawIsRefusedWithItsReason)
{
    auto connection = MakeDatabase(FDir.Path(), {});
    TKQXSDao dao(connection);
    const TDateValue tet = EncodeDate(2026, 2, 17);
    const TDateValue pause = EncodeDate(2020, 4, 10);
    connection->Use([&](SQLite::Database&) {
        dao.QueueRecord(MakeRecord(tet, '1'));
        dao.QueueRecord(MakeRecord(FDay, '2'));
        dao.QueueRecord(MakeRecord(pause, '3'));
    });
    dao.FlushQueue();
    EXPECT_EQ(CountRows(*connection), 1);
    const TWriteReport report = dao.TakeWriteReport();
    EXPECT_EQ(report.Committed, (std::vector<std::string>{"2024-03-01"}));
    EXPECT_EQ(report.Failed, (std::vector<std::pair<std::string, std::string>>{
                                 {"2026-02-17", "not written: 17/02/2026: Không quay (Tết), no draw that day"},
                                 {"2020-04-10", "not written: 10/04/2020: Không quay, no draw that day"}}));
}

TEST_F(DaoTest, FlushOnEmptyQueueSucceedsAtOnce)
{
    auto connection = MakeDatabase(FDir.Path(), {});
    TKQXSDao dao(connection);
    dao.FlushQueue();
    const TWriteReport report = dao.TakeWriteReport();
    EXPECT_TRUE(report.Committed.empty());
    EXPECT_TRUE(report.Failed.empty());
    EXPECT_EQ(CountRows(*connection), 0);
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
    // Counting needs the connection: the writer let go of it when it stopped.
    EXPECT_EQ(CountRows(*connection), 5);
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
    EXPECT_TRUE(dao.GetMissingDates(EncodeDate(2024, 3, 3), EncodeDate(2024, 3, 1)).empty());
    // Across a year's end the text comparison still orders the days.
    EXPECT_EQ(dao.GetMissingDates(EncodeDate(2023, 12, 31), EncodeDate(2024, 1, 1)).size(), 2u);
}

TEST_F(DaoTest, WithoutAConnectionReadsGiveDefaultsAndBatchesAreDropped)
{
    TKQXSDao dao(nullptr);
    EXPECT_EQ(dao.GetLastCompleteDate(), 0);
    EXPECT_TRUE(dao.GetMissingDates(FDay, FDay + 3).empty());
    EXPECT_FALSE(dao.GetStoredRecord(FDay).has_value());
    EXPECT_TRUE(dao.QueueRecord(MakeRecord(FDay)));
    dao.FlushQueue();
    const TWriteReport report = dao.TakeWriteReport();
    EXPECT_TRUE(report.Committed.empty());
    EXPECT_EQ(report.Failed, (std::vector<std::pair<std::string, std::string>>{
                                 {"2024-03-01", "not written: Database not connected"}}));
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
        const TWriteReport report = dao.TakeWriteReport();
        EXPECT_TRUE(report.Committed.empty());
        ASSERT_EQ(report.Failed.size(), 1u);
        EXPECT_EQ(report.Failed[0].first, "2024-03-01");
        EXPECT_NE(report.Failed[0].second.find("database is locked"), std::string::npos) << report.Failed[0].second;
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
