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

// Counts every row of RODA through the connection's Use, which hands the callback the open
// database; the tests call it after a flush or after the writer is gone, so the count sees
// whatever was committed.
int CountRows(TDBConnection& connection)
{
    return connection.Use([](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM RODA").getInt(); });
}

// Gives one prize column of the row whose Ngay equals the day's text, or "<no row>" when the query
// yields nothing, so a missing row is not mistaken for an empty prize; the column name is pasted
// into the SQL, so only literal column names from the tests go here.
std::string StoredPrize(TDBConnection& connection, TDateValue day, const std::string& column)
{
    return connection.Use([&](SQLite::Database& db) {
        SQLite::Statement q(db, "SELECT " + column + " FROM RODA WHERE Ngay = :Ngay");
        q.bind(":Ngay", DateToNgayText(day));
        return q.executeStep() ? q.getColumn(0).getString() : std::string("<no row>");
    });
}

// Each test gets its own temporary directory, so every MakeDatabase call starts a fresh RODA.db;
// FDay is 1 March 2024, which the write reports show as "2024-03-01".
class DaoTest : public ::testing::Test
{
protected:
    TTempDir FDir;
    TQuietDebugChannel FQuiet; // keeps the writer's lines off the test's output
    const TDateValue FDay = EncodeDate(2024, 3, 1);
};

// Both records are for FDay: the test expects a single row holding the later record's digits (fill
// '2' gives GDB "22222" and G7_4 "22"), while the report lists the day once per queued record.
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
    // Committed has one entry per record written, not per row stored, hence the same day twice.
    EXPECT_EQ(dao.TakeWriteReport().Committed, (std::vector<std::string>{"2024-03-01", "2024-03-01"}));
}

TEST_F(DaoTest, OneFailingRecordDoesNotStopItsBatch)
{
    auto connection = MakeDatabase(FDir.Path(), {});
    // The trigger aborts any insert whose GDB is '99999', which is what MakeRecord gives with fill
    // '9', so only the record for FDay + 1 is refused.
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
    // Two rows remain: the refused insert fails alone while the first and third records of the
    // same batch still commit.
    EXPECT_EQ(CountRows(*connection), 2);
    EXPECT_EQ(StoredPrize(*connection, FDay + 2, "GDB"), "33333");
    const TWriteReport report = dao.TakeWriteReport();
    EXPECT_EQ(report.Committed, (std::vector<std::string>{"2024-03-01", "2024-03-03"}));
    ASSERT_EQ(report.Failed.size(), 1u);
    EXPECT_EQ(report.Failed[0].first, "2024-03-02");
    // The failure reason carries the trigger's own message, so the database error text reaches the
    // report.
    EXPECT_NE(report.Failed[0].second.find("refused by test"), std::string::npos) << report.Failed[0].second;
}

// Both dates are days the writer refuses as having no draw; each reason names the date as
// dd/mm/yyyy and the kind of pause, while the report key stays yyyy-mm-dd.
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
    // Failed keeps the order in which the refused days were queued, and the committed day between
    // them appears only in Committed.
    EXPECT_EQ(report.Failed, (std::vector<std::pair<std::string, std::string>>{
                                 {"2026-02-17", "not written: 17/02/2026: Không quay (Tết), no draw that day"},
                                 {"2020-04-10", "not written: 10/04/2020: Không quay, no draw that day"}}));
}

// A flush with nothing queued must return at once and leave both lists of the report empty.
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

// The dao is destroyed with five records still queued; the count afterwards shows its destruction
// writes them all before returning.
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

// Rows prepared: day complete, day + 1 with a one-character G7_4, day + 3 with every prize empty,
// day + 30 complete, and one row whose Ngay "abc" is no date; day + 2 has no row.
TEST_F(DaoTest, UnreadableOrIncompleteRowsAreOwedLikeMissingOnes)
{
    const TDateValue day = EncodeDate(2024, 3, 2);
    TKQXSRecord empty = MakeRecord(day + 3);
    // kPrizes holds pointers to the record's prize members, so this blanks every prize of the
    // record.
    for (const TPrizeInfo& p : kPrizes) {
        empty.*p.Field = "";
    }
    TKQXSRecord shortPrize = MakeRecord(day + 1);
    shortPrize.G7_4 = "1";
    auto connection = MakeDatabase(FDir.Path(), {MakeRecord(day), shortPrize, empty, MakeRecord(day + 30)});
    connection->Use([](SQLite::Database& db) { db.exec("INSERT INTO RODA (Ngay) VALUES ('abc')"); });
    TKQXSDao dao(connection);
    // From day - 1 to day + 3 only day counts as present: the days without a row (day - 1, day +
    // 2) and the incomplete ones (day + 1, day + 3) are all missing, in date order.
    EXPECT_EQ(dao.GetMissingDates(day - 1, day + 3), (std::vector<TDateValue>{day - 1, day + 1, day + 2, day + 3}));
    // Read up to day + 20: the day after it is a wrong date, passed over.
    const TStoredDays stored = dao.ReadStoredDays(day + 20);
    // First is the earliest stored day; Complete holds only the days up to the limit whose prizes
    // are all filled in, and After the stored days past the limit, here day + 30.
    EXPECT_EQ(stored.First, day);
    EXPECT_EQ(stored.Complete, std::vector<TDateValue>{day});
    EXPECT_EQ(stored.After, std::vector<TDateValue>{day + 30});
    // Owed up to day + 4 is every day after the last complete one: day + 1 and day + 3 are
    // incomplete, day + 2 and day + 4 have no row.
    EXPECT_EQ(OwedDays(stored, day + 4), (std::vector<TDateValue>{day + 1, day + 2, day + 3, day + 4}));
    // An empty store owes every draw day from the history's first day.
    EXPECT_EQ(OwedDays(TStoredDays{}, TKQXSDao::DefaultStartDate() + 1),
              (std::vector<TDateValue>{TKQXSDao::DefaultStartDate(), TKQXSDao::DefaultStartDate() + 1}));
}

// One stored day in a three-day range leaves both its neighbours missing; a range whose start lies
// after its end gives nothing.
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

// A store that cannot be read must never look like one that lacks nothing: every read says why it failed.
TEST_F(DaoTest, ReadsOfAStoreThatCannotBeReadThrowNamingWhy)
{
    // Each case breaks the store another way; a null Sql leaves the shared pointer empty, so the
    // dao is built without a connection.
    struct TCase
    {
        const char* Name;
        const char* Sql; // what breaks the table; nullptr: no connection at all
        const char* Why;
    };
    const TCase cases[] = {
        {"a prize column missing", "ALTER TABLE RODA DROP COLUMN G7_4", "no such column: G7_4"},
        {"no table", "DROP TABLE RODA", "no such table: RODA"},
        {"no connection", nullptr, "Database not connected"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        std::shared_ptr<TDBConnection> connection;
        if (c.Sql) {
            connection = MakeDatabase(dir.Path(), {MakeRecord(FDay)});
            connection->Use([&](SQLite::Database& db) { db.exec(c.Sql); });
        }
        TKQXSDao dao(connection);
        // A read passes only by throwing runtime_error whose message holds both the "cannot read
        // RODA: " prefix and the case's reason; returning normally is reported as a failure.
        const auto expectThrowsWhy = [&](const std::function<void()>& read) {
            try {
                read();
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find(std::string("cannot read RODA: ")), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.Why), std::string::npos) << e.what();
            }
        };
        // All three read methods are checked against every broken store.
        expectThrowsWhy([&] { dao.ReadStoredDays(FDay); });
        expectThrowsWhy([&] { dao.GetMissingDates(FDay, FDay + 3); });
        expectThrowsWhy([&] { dao.GetStoredRecord(FDay); });
    }
}

// Without a connection QueueRecord still accepts the record; the flush then reports it failed with
// the connection reason and commits nothing.
TEST_F(DaoTest, WithoutAConnectionBatchesAreDropped)
{
    TKQXSDao dao(nullptr);
    EXPECT_TRUE(dao.QueueRecord(MakeRecord(FDay)));
    dao.FlushQueue();
    const TWriteReport report = dao.TakeWriteReport();
    EXPECT_TRUE(report.Committed.empty());
    EXPECT_EQ(report.Failed, (std::vector<std::pair<std::string, std::string>>{
                                 {"2024-03-01", "not written: Database not connected"}}));
}

// A second connection holding an exclusive transaction makes the writer's batch fail with
// "database is locked"; the later batch shows the writer goes on afterwards.
TEST_F(DaoTest, DatabaseLockedByAnotherProcessRollsBackTheBatchAndGoesOn)
{
    auto connection = MakeDatabase(FDir.Path(), {});
    TKQXSDao dao(connection);
    {
        // Opens the same file the dao writes to, outside the shared connection.
        SQLite::Database other((FDir / "RODA.db").string(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN EXCLUSIVE");
        dao.QueueRecord(MakeRecord(FDay, '5'));
        dao.FlushQueue();
        const TWriteReport report = dao.TakeWriteReport();
        EXPECT_TRUE(report.Committed.empty());
        ASSERT_EQ(report.Failed.size(), 1u);
        EXPECT_EQ(report.Failed[0].first, "2024-03-01");
        EXPECT_NE(report.Failed[0].second.find("database is locked"), std::string::npos) << report.Failed[0].second;
        // Ending the other transaction frees the file before the next batch is queued.
        other.exec("ROLLBACK");
    }
    dao.QueueRecord(MakeRecord(FDay + 1, '6'));
    dao.FlushQueue();
    // Only the second batch's row exists, so the locked batch was not written later.
    EXPECT_EQ(CountRows(*connection), 1);
    EXPECT_EQ(StoredPrize(*connection, FDay, "GDB"), "<no row>"); // the locked batch was dropped
    EXPECT_EQ(StoredPrize(*connection, FDay + 1, "GDB"), "66666");
}

} // namespace
} // namespace morvanel
