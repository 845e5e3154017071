/*
 * Checks how TKQXSMemoryManager reads the RODA table through a TDBConnection into original records
 * and fixed-size digit rows. Each test builds a database in a temp folder from MakeRecord rows and
 * loads it through a store made by the fixture. It then reads the results back through the store's
 * accessors and the events the store raised. The fixture records every progress, completion and
 * pump callback in order, so tests can compare whole event sequences. Covered are digit positions,
 * rows refused as invalid, the digit-rows-only scope, load order, progress, the status line,
 * refused loads and index bounds.
 */
#include "data/CsvImport.h"
#include "data/KQXSMemoryManager_u.h"
#include "tests/TestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace morvanel;
using namespace morvanel::test;

namespace {

// Holds the events from every store the fixture made, in the order they arrived.
struct TEventLog
{
    // Holds one (current, total, message) entry per progress report.
    std::vector<std::tuple<int, int, std::string>> Progress;
    // Holds one (success, count, message) entry per finished or refused load.
    std::vector<std::tuple<bool, int, std::string>> Complete;
    int Pumps = 0;
};

class MemoryManagerTest : public ::testing::Test
{
protected:
    std::unique_ptr<TKQXSMemoryManager> MakeStore(std::shared_ptr<TDBConnection> connection)
    {
        auto store = std::make_unique<TKQXSMemoryManager>(std::move(connection));
        store->OnLoadProgress = [this](int c, int t, const std::string& m) { Log.Progress.emplace_back(c, t, m); };
        store->OnLoadComplete = [this](bool s, int n, const std::string& m) { Log.Complete.emplace_back(s, n, m); };
        // The pump callback only counts calls, and a test may replace it, as the reentry test
        // does.
        store->OnPump = [this] { ++Log.Pumps; };
        return store;
    }

    // Dir and Log live as long as the test, and the callbacks capture this, so a store must not be
    // used after the fixture is gone.
    TTempDir Dir;
    TEventLog Log;
};

TEST_F(MemoryManagerTest, PrizeDigitsLandAtTheirPositions)
{
    // The fill digit '9' stays at any position not overwritten below, as position 100 shows.
    TKQXSRecord r = MakeRecord(EncodeDate(2024, 1, 5), '9');
    r.GDB = "12345";
    r.G7_4 = "07";
    r.G4_1 = "123";      // one short: position 54 stays missing
    r.G1_1 = "123456";   // one long: the sixth character is ignored
    r.G2_1 = "1a3 5";    // a letter and an inner space
    r.G3_1 = "  54321\t"; // blanks around are stripped
    // The record is converted directly, with no database involved.
    const TKQXSOptimized row = TKQXSMemoryManager::ConvertToOptimized(r);
    const struct
    {
        int position;
        int digit;
    } cases[] = {
        {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 5},   {106, 0}, {107, 7}, {51, 1},   {53, 3},
        {54, 255}, {6, 1},  {10, 5},  {11, 1},  {12, 255}, {13, 3}, {14, 255}, {15, 5}, {21, 5}, {25, 1},
        {100, 9},
    };
    // Positions are 1-based: GDB fills 1 to 5, G1_1 fills 6 to 10, G2_1 fills 11 to 15, G3_1
    // starts at 21, G4_1 at 51, and G7_4 takes 106 and 107. In "1a3 5" the letter and the space
    // give 255 at 12 and 14.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // Digits is 0-based, hence the position minus one.
        EXPECT_EQ(row.Digits[static_cast<std::size_t>(c.position - 1)], c.digit);
    }
    // 2024-01-05 was a Friday, whose code is T6.
    EXPECT_EQ(row.ThuText(), "T6");
    EXPECT_EQ(row.Ngay, EncodeDate(2024, 1, 5));
}

TEST_F(MemoryManagerTest, InvalidRowsAreCountedButHaveNoDigitRow)
{
    TKQXSRecord emptyPrize = MakeRecord(EncodeDate(2024, 1, 6));
    emptyPrize.G5_3.clear();
    TKQXSRecord badMonth = MakeRecord(EncodeDate(2024, 1, 7));
    badMonth.Ngay = "2024-13-01";
    TKQXSRecord slashed = MakeRecord(EncodeDate(2024, 1, 8));
    slashed.Ngay = "05/01/2024"; // sorts before the dashed days
    TKQXSRecord letters = MakeRecord(EncodeDate(2024, 1, 10));
    letters.GDB = "abc";
    TKQXSRecord shortFourth = MakeRecord(EncodeDate(2024, 1, 11));
    shortFourth.G4_2 = "123";
    TKQXSRecord padded = MakeRecord(EncodeDate(2024, 1, 12));
    padded.G7_4 = " 07 "; // blanks around are not a fault
    // Of these eight rows, only the 5th, the 9th and the padded 12th are valid.
    auto db = MakeDatabase(Dir.Path(), {MakeRecord(EncodeDate(2024, 1, 5)), emptyPrize, badMonth, slashed,
                                        MakeRecord(EncodeDate(2024, 1, 9)), letters, shortFourth, padded});
    auto store = MakeStore(db);
    store->LoadFromDatabase();

    // Every row read counts as original, but only valid ones get a digit row.
    EXPECT_EQ(store->GetOriginalCount(), 8);
    EXPECT_EQ(store->GetOptimizedCount(), 3);
    ASSERT_EQ(Log.Complete.size(), 1u);
    EXPECT_EQ(Log.Complete[0],
              std::make_tuple(true, 3, std::string("Successfully loaded 3 valid records from 8 total records")));
    for (const TKQXSOptimized& row : store->OptimizedRows()) {
        // No kept row holds MissingDigit. The short G4_2 shows that one missing digit refuses the
        // whole row.
        EXPECT_EQ(std::count(row.Digits.begin(), row.Digits.end(), MissingDigit), 0);
    }
    // Dates of refused rows come in load order, which is Ngay text order, so "05/01/2024" is
    // first. The argument caps how many are returned.
    EXPECT_EQ(store->InvalidDates(10),
              (std::vector<std::string>{"05/01/2024", "2024-01-06", "2024-01-10", "2024-01-11", "2024-13-01"}));
    EXPECT_EQ(store->InvalidDates(2), (std::vector<std::string>{"05/01/2024", "2024-01-06"}));
    // The last row read is the unreadable 2024-13-01 row, whose date value is 0; it is not the newest day.
    EXPECT_EQ(store->GetOriginalRecord(7).Ngay, "2024-13-01");
    // This is the newest readable date, not the date value of the last row read.
    EXPECT_EQ(store->GetLastUpdateDate(), EncodeDate(2024, 1, 12));
    // The kept rows are the 5th, 9th and 12th, so index 1 is the 9th.
    EXPECT_EQ(store->GetOptimizedRecord(1).Ngay, EncodeDate(2024, 1, 9));
}

// The computing programs load the digit rows alone; they must keep exactly the days, digits and weekday codes a
// full load keeps, and report the same counts, on rows of every kind of fault.
TEST_F(MemoryManagerTest, DigitRowsOnlyLoadKeepsTheSameDigitRows)
{
    TKQXSRecord blanks = MakeRecord(EncodeDate(2024, 1, 5));
    blanks.GDB = "\t 12345 \r\n";
    blanks.Thu = "T6xyz"; // cut to the fixed field
    TKQXSRecord nulInside = MakeRecord(EncodeDate(2024, 1, 6));
    // The literal is split so that "\0" is not read together with the following 5 as one octal
    // escape. The explicit length 3 keeps the NUL inside the string.
    nulInside.G7_1 = std::string("0\0"
                                 "5",
                                 3);
    TKQXSRecord nulAround = MakeRecord(EncodeDate(2024, 1, 7));
    // The value has a NUL before and after "123", and length 5 keeps both.
    nulAround.G6_2 = std::string("\0"
                                 "123\0",
                                 5);
    TKQXSRecord emptyPrize = MakeRecord(EncodeDate(2024, 1, 8));
    emptyPrize.G3_6.clear();
    TKQXSRecord badDate = MakeRecord(EncodeDate(2024, 1, 9));
    badDate.Ngay = "2024-02-30";
    auto db = MakeDatabase(Dir.Path(),
                           {blanks, nulInside, nulAround, emptyPrize, badDate, MakeRecord(EncodeDate(2024, 1, 10))});
    auto full = MakeStore(db);
    full->LoadFromDatabase();
    auto digits = MakeStore(db);
    digits->LoadFromDatabase(TLoadScope::DigitRowsOnly);

    ASSERT_EQ(Log.Complete.size(), 2u);
    // Both scopes must report the same success flag, count and message.
    EXPECT_EQ(Log.Complete[0], Log.Complete[1]);
    // The digit-rows-only load keeps no original records.
    EXPECT_EQ(digits->GetOriginalCount(), 0);
    ASSERT_EQ(full->GetOptimizedCount(), 3);
    ASSERT_EQ(digits->GetOptimizedCount(), full->GetOptimizedCount());
    for (int i = 0; i < full->GetOptimizedCount(); ++i) {
        SCOPED_TRACE(i);
        const TKQXSOptimized a = full->GetOptimizedRecord(i);
        const TKQXSOptimized b = digits->GetOptimizedRecord(i);
        EXPECT_EQ(a.Ngay, b.Ngay);
        EXPECT_EQ(a.Thu, b.Thu);
        EXPECT_EQ(a.Digits, b.Digits);
        // Each kept row is the record helpers' reading of the same day.
        const auto& records = full->OriginalData();
        // The row is matched to its record by date value, because the two lists have different
        // lengths and indexes.
        const auto record =
            std::find_if(records.begin(), records.end(), [&b](const TKQXSRecord& r) { return r.NgayDate == b.Ngay; });
        ASSERT_NE(record, records.end());
        EXPECT_TRUE(TKQXSMemoryManager::IsValidRecord(*record));
        EXPECT_EQ(TKQXSMemoryManager::ConvertToOptimized(*record).Digits, b.Digits);
    }
    // Thu "T6xyz" is cut to three characters.
    EXPECT_EQ(digits->GetOptimizedRecord(0).ThuText(), "T6x");
    // Blanks around GDB are stripped, so its first digit is 1.
    EXPECT_EQ(digits->GetOptimizedRecord(0).Digits[0], 1);
    // NULs around G6_2 do not refuse the 7th, while a NUL inside G7_1 refuses the 6th.
    EXPECT_EQ(digits->GetOptimizedRecord(1).Ngay, EncodeDate(2024, 1, 7));
    // The refused rows are a NUL inside a prize, an empty prize, and 30 February.
    EXPECT_EQ(full->InvalidDates(10), (std::vector<std::string>{"2024-01-06", "2024-01-08", "2024-02-30"}));
}

// The rows come out in the order ORDER BY Ngay gives, however they were stored: in date order, with a gap filled
// afterwards, with a text that sorts apart from its date, with a Ngay stored as bytes rather than text.
TEST_F(MemoryManagerTest, RowsLoadInNgayOrderWhateverTheStoredOrder)
{
    const auto day = [](int d) { return MakeRecord(EncodeDate(2024, 1, d)); };
    TKQXSRecord unpadded = day(5);
    unpadded.Ngay = "2024-1-5"; // after every "2024-01-.." text, although it is the 5th
    const struct
    {
        const char* name;
        std::vector<TKQXSRecord> stored;
        const char* blobNgay; // this Ngay is stored as a blob, which sorts after every text
    } cases[] = {
        {"in date order", {day(1), day(2), day(3), day(4)}, nullptr},
        {"gap filled later", {day(1), day(2), day(4), day(5), day(3)}, nullptr},
        {"newest stored first", {day(9), day(1), day(2)}, nullptr},
        {"unpadded text", {day(1), unpadded, day(6)}, nullptr},
        {"blob in the middle", {day(1), day(2), day(3), day(4)}, "2024-01-02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        auto db = MakeDatabase(dir.Path(), c.stored);
        if (c.blobNgay) {
            db->Use([&](SQLite::Database& d) {
                // Only the exact text matches, and exec must report one changed row. ASSERT here
                // returns from the lambda only.
                SQLite::Statement update(d, "UPDATE RODA SET Ngay = CAST(Ngay AS BLOB) WHERE Ngay = ?");
                update.bind(1, c.blobNgay);
                ASSERT_EQ(update.exec(), 1);
            });
        }
        // The expected order comes from SQLite's own ORDER BY, so the test does not depend on how
        // text and blob compare.
        std::vector<std::string> expected;
        db->Use([&](SQLite::Database& d) {
            SQLite::Statement query(d, "SELECT Ngay FROM RODA ORDER BY Ngay");
            while (query.executeStep()) {
                expected.push_back(query.getColumn(0).getString());
            }
        });
        auto full = MakeStore(db);
        full->LoadFromDatabase();
        auto digits = MakeStore(db);
        digits->LoadFromDatabase(TLoadScope::DigitRowsOnly);
        std::vector<std::string> loaded;
        std::vector<TDateValue> expectedDays;
        for (const TKQXSRecord& record : full->OriginalData()) {
            loaded.push_back(record.Ngay);
            // Rows whose Ngay cannot be read have date value 0 and no digit row, so they are left
            // out of the expected days.
            if (record.NgayDate > 0) {
                expectedDays.push_back(record.NgayDate);
            }
        }
        EXPECT_EQ(loaded, expected);
        for (const auto* store : {full.get(), digits.get()}) {
            std::vector<TDateValue> days;
            for (const TKQXSOptimized& row : store->OptimizedRows()) {
                days.push_back(row.Ngay);
            }
            // Digit rows follow Ngay text order, not date order: in the unpadded case the days
            // come out as 1, 6, 5.
            EXPECT_EQ(days, expectedDays);
        }
    }
    // Each case ran two loads, one full and one digit-rows-only.
    ASSERT_EQ(Log.Complete.size(), 2 * std::size(cases));
    for (const auto& complete : Log.Complete) {
        EXPECT_TRUE(std::get<0>(complete));
    }
}

TEST_F(MemoryManagerTest, LoadReportsProgressEveryHundredRows)
{
    std::vector<TKQXSRecord> rows;
    // Builds 250 consecutive days starting at 2024-01-01.
    for (int i = 0; i < 250; ++i) {
        rows.push_back(MakeRecord(EncodeDate(2024, 1, 1) + i));
    }
    auto store = MakeStore(MakeDatabase(Dir.Path(), rows));
    store->LoadFromDatabase();

    const std::vector<std::tuple<int, int, std::string>> expected = {
        {0, 0, "Connecting to database..."},
        {0, 250, "Found 250 records to load..."},
        {100, 250, "Loading... 100/250 records"},
        {200, 250, "Loading... 200/250 records"},
        {250, 250, "Loading completed"},
    };
    // Besides the connecting, found and completed messages, progress is reported at each full
    // hundred rows.
    EXPECT_EQ(Log.Progress, expected);
    ASSERT_EQ(Log.Complete.size(), 1u);
    EXPECT_EQ(Log.Complete[0], std::make_tuple(true, 250, std::string("Successfully loaded 250 valid records from 250 total records")));
    // The 250-row load pumps exactly five times.
    EXPECT_EQ(Log.Pumps, 5);
    EXPECT_FALSE(store->IsLoading());
    // 2024-01-01 plus 244 days is 1 September in the leap year 2024, so plus 249 days the last day
    // is 6 September.
    EXPECT_EQ(store->GetStatusText(), "RODA có: 250 ngày (đến 06/09/2024)");
}

TEST_F(MemoryManagerTest, EmptyTableSucceedsWithNothingAndLoadsAgainLater)
{
    auto db = MakeDatabase(Dir.Path(), {});
    auto store = MakeStore(db);
    store->LoadFromDatabase();
    ASSERT_EQ(Log.Complete.size(), 1u);
    EXPECT_EQ(Log.Complete[0], std::make_tuple(true, 0, std::string("No records found in database")));
    // With no readable date, the "(đến ...)" part is left out.
    EXPECT_EQ(store->GetStatusText(), "RODA có: 0 ngày");
    EXPECT_FALSE(store->IsLoading());

    // The same store loads again once rows appear, so a finished empty load leaves it usable.
    InsertRecords(*db, {MakeRecord(EncodeDate(2024, 12, 31))});
    store->LoadFromDatabase();
    EXPECT_EQ(std::get<0>(Log.Complete.back()), true);
    EXPECT_EQ(store->GetOptimizedCount(), 1);
    EXPECT_EQ(store->GetStatusText(), "RODA có: 1 ngày (đến 31/12/2024)");
}

TEST_F(MemoryManagerTest, StatusLineGroupsTheCountOfAllRows)
{
    std::vector<TKQXSRecord> rows;
    const TDateValue last = EncodeDate(2024, 12, 31);
    // Builds 7563 days ending on 2024-12-31, oldest first.
    for (int i = 7562; i >= 0; --i) {
        rows.push_back(MakeRecord(last - i));
    }
    auto store = MakeStore(MakeDatabase(Dir.Path(), rows));
    store->LoadFromDatabase();
    EXPECT_EQ(store->GetStatusText(), "RODA có: 7,563 ngày (đến 31/12/2024)");
}

TEST_F(MemoryManagerTest, UnreadableNgayIsNeverTheNewestDay)
{
    auto db = MakeDatabase(Dir.Path(), {MakeRecord(EncodeDate(2024, 12, 31))});
    TKQXSRecord odd = MakeRecord(EncodeDate(2024, 12, 30));
    auto store = MakeStore(db);
    for (const char* ngay : {"abc", "2024/12/30"}) { // both sort after every 'yyyy-mm-dd'
        SCOPED_TRACE(ngay);
        odd.Ngay = ngay;
        // The same record is inserted again with the new Ngay, so each pass adds one row.
        InsertRecords(*db, {odd});
        store->LoadFromDatabase();
        EXPECT_EQ(store->GetLastUpdateDate(), EncodeDate(2024, 12, 31));
    }
    // The count is the valid day plus the two unreadable rows.
    EXPECT_EQ(store->GetStatusText(), "RODA có: 3 ngày (đến 31/12/2024)");
    db->Use([](SQLite::Database& d) { d.exec("DELETE FROM RODA WHERE Ngay = '2024-12-31'"); });
    store->LoadFromDatabase();
    EXPECT_EQ(store->GetStatusText(), "RODA có: 2 ngày"); // no "30/12/1899"
}

TEST_F(MemoryManagerTest, LoadWithoutUsableConnectionOrWhileLoadingIsTurnedAway)
{
    // This store has no connection at all, and the next one has a closed connection. Both are
    // refused with the same message.
    auto none = MakeStore(nullptr);
    none->LoadFromDatabase();
    auto db = MakeDatabase(Dir.Path(), {MakeRecord(EncodeDate(2024, 1, 5))});
    db->Close();
    auto closed = MakeStore(db);
    closed->LoadFromDatabase();
    ASSERT_EQ(Log.Complete.size(), 2u);
    EXPECT_EQ(Log.Complete[0], std::make_tuple(false, 0, std::string("Database not connected")));
    EXPECT_EQ(Log.Complete[1], std::make_tuple(false, 0, std::string("Database not connected")));

    // A pump during the load that starts another load is turned away and the first load still completes.
    auto reopened = TDBConnection::OpenExisting(Dir / "RODA.db");
    auto store = MakeStore(reopened);
    bool reentered = false;
    // Replaces the counting pump, so the first pump starts a nested load.
    store->OnPump = [&] {
        if (!reentered) {
            reentered = true;
            store->LoadFromDatabase();
        }
    };
    Log.Complete.clear();
    store->LoadFromDatabase();
    ASSERT_EQ(Log.Complete.size(), 2u);
    // The nested refusal completes first, inside the outer load, which then succeeds.
    EXPECT_EQ(Log.Complete[0], std::make_tuple(false, 0, std::string("Already loading...")));
    EXPECT_TRUE(std::get<0>(Log.Complete[1]));
    EXPECT_EQ(store->GetOptimizedCount(), 1);
}

TEST_F(MemoryManagerTest, MissingTableFailsTheLoadWithTheDatabaseMessage)
{
    {
        // The scope closes this raw connection before OpenExisting opens the file.
        SQLite::Database raw((Dir / "RODA.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.exec("CREATE TABLE Other (x INTEGER)");
    }
    auto store = MakeStore(TDBConnection::OpenExisting(Dir / "RODA.db"));
    store->LoadFromDatabase();
    ASSERT_EQ(Log.Complete.size(), 1u);
    EXPECT_FALSE(std::get<0>(Log.Complete[0]));
    // rfind at position 0 checks for the prefix.
    EXPECT_EQ(std::get<2>(Log.Complete[0]).rfind("Error loading data: ", 0), 0u);
    EXPECT_NE(std::get<2>(Log.Complete[0]).find("RODA"), std::string::npos);
    EXPECT_FALSE(store->IsLoading());
}

TEST_F(MemoryManagerTest, CorruptOrMissingFileIsRefusedNamingTheFile)
{
    const auto path = Dir / "RODA.db";
    // No file exists yet, so opening fails.
    EXPECT_THROW(TDBConnection::OpenExisting(path), TDatabaseError);
    // 4096 bytes of 'x' make a file that is not an SQLite database.
    std::ofstream(path) << std::string(4096, 'x');
    try {
        TDBConnection::OpenExisting(path);
        FAIL() << "a file of garbage opened as a database";
    } catch (const TDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos);
    }
    // The garbage file exists, so CreateNew refuses it.
    EXPECT_THROW(TDBConnection::CreateNew(path), TDatabaseError); // never overwrites
}

TEST_F(MemoryManagerTest, AccessorsRefuseOutOfRangeIndexes)
{
    auto store = MakeStore(MakeDatabase(Dir.Path(), {MakeRecord(EncodeDate(2024, 1, 5), '3')}));
    store->LoadFromDatabase();
    // The fill digit '3' is at every position.
    EXPECT_EQ(store->GetDigitAt(0, 0), 3);
    // Indexes run from 0 to 106, so 107 is past the end. Every bad index gives MissingDigit
    // instead of throwing.
    EXPECT_EQ(store->GetDigitAt(0, 107), MissingDigit);
    EXPECT_EQ(store->GetDigitAt(0, -1), MissingDigit);
    EXPECT_EQ(store->GetDigitAt(1, 0), MissingDigit);
    EXPECT_EQ(store->GetDigitAt(-1, 0), MissingDigit);
    try {
        store->GetOptimizedRecord(1);
        FAIL();
    } catch (const std::out_of_range& e) {
        // The record accessors throw instead, naming the bad index.
        EXPECT_STREQ(e.what(), "Invalid optimized record index: 1");
    }
    try {
        store->GetOriginalRecord(-1);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Invalid original record index: -1");
    }
}

TEST_F(MemoryManagerTest, BundledHistoryLoadsEveryDay)
{
    auto db = TDBConnection::CreateNew(Dir / "RODA.db");
    // The adjacent string literals join the source folder macro and the file name.
    std::ifstream csv(MORVANEL_SOURCE_DIR "/resources/xsmb.csv");
    const TImportReport report = ImportCsv(*db, csv);
    EXPECT_EQ(report.Imported, 7804);
    // The bundled history imports with no refused row.
    EXPECT_TRUE(report.Refused.empty());

    auto store = MakeStore(db);
    store->LoadFromDatabase();
    EXPECT_EQ(store->GetOriginalCount(), 7804);
    EXPECT_EQ(store->GetOptimizedCount(), 7804);
    EXPECT_EQ(store->GetStatusText(), "RODA có: 7,804 ngày (đến 22/08/2026)");
    const auto rows = store->OptimizedRows();
    // 2026-08-22: GDB 60213 ... G7_4 64.
    EXPECT_EQ(rows.back().Ngay, EncodeDate(2026, 8, 22));
    // Indexes 3 and 4 are GDB's fourth and fifth digits.
    EXPECT_EQ(rows.back().Digits[3], 1);
    EXPECT_EQ(rows.back().Digits[4], 3);
    // Indexes 105 and 106 hold G7_4.
    EXPECT_EQ(rows.back().Digits[105], 6);
    EXPECT_EQ(rows.back().Digits[106], 4);
    EXPECT_EQ(rows.front().Ngay, EncodeDate(2005, 1, 1));
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // The dates are strictly increasing, so the loaded history has no repeated day.
        ASSERT_LT(rows[i - 1].Ngay, rows[i].Ngay);
    }
}

} // namespace
