#include "data/CsvImport.h"
#include "data/KQXSMemoryManager_u.h"
#include "data/RodaTable.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace morvanel;
using namespace morvanel::test;

namespace {

const std::string kGoodTail = ",81381,70007,36045,86266,43245,86597,96907,64259,29128,34418,4798,2538,4545,1644,7342,"
                              "9223,8696,4083,6273,1176,694,453,477,09,03,58,67";

TEST(CsvImport, BadRowsAreRefusedWithLineAndReasonAndTheRestImported)
{
    TTempDir dir;
    auto db = TDBConnection::CreateNew(dir / "RODA.db");
    std::stringstream csv;
    csv << ExpectedCsvHeader() << "\r\n"
        << "2005-01-01" << kGoodTail << "\r\n"                                 // line 2: good
        << "2005-01-02,81381\n"                                                // line 3: too few fields
        << "2005-02-30" << kGoodTail << "\n"                                   // line 4: no such day
        << "2005-1-03" << kGoodTail << "\n"                                    // line 5: not zero-padded
        << "2005-01-04,8138" << kGoodTail.substr(6) << "\n"                    // line 6: GDB one digit short
        << "2005-01-05" << kGoodTail.substr(0, kGoodTail.size() - 2) << "6x\n" // line 7: letter in G7_4
        << "\n"
        << "2005-01-06" << kGoodTail << "\n"                           // line 9: good
        << "0205-01-07" << kGoodTail << "\n"                           // line 10: a date the store cannot hold
        << "2005-01-08" << kGoodTail << std::string(4000, ',') << "\n" // line 11: longer than 4 KB
        << "2026-02-17" << kGoodTail << "\n"                           // line 12: Tết, no draw
        << "2020-04-10" << kGoodTail << "\n";                          // line 13: the pause of April 2020
    const TImportReport report = ImportCsv(*db, csv, {}, EncodeDate(2026, 12, 1));
    EXPECT_EQ(report.RowsRead, 11);
    EXPECT_EQ(report.Imported, 2);
    ASSERT_EQ(report.Refused.size(), 9u);
    const struct
    {
        int line;
        const char* fragment;
    } expected[] = {{3, "expected 28 fields, found 2"},
                    {4, "Ngay \"2005-02-30\""},
                    {5, "Ngay \"2005-1-03\""},
                    {6, "GDB \"8138\" is not exactly 5 digits"},
                    {7, "G7_4 \"6x\""},
                    {10, "Ngay \"0205-01-07\" lies before 1900"},
                    {11, "longer than 4096 bytes"},
                    {12, "Ngay \"2026-02-17\": Không quay (Tết), no draw that day"},
                    {13, "Ngay \"2020-04-10\": Không quay, no draw that day"}};
    for (std::size_t i = 0; i < report.Refused.size(); ++i) {
        SCOPED_TRACE(expected[i].fragment);
        EXPECT_EQ(report.Refused[i].Line, expected[i].line);
        EXPECT_NE(report.Refused[i].Reason.find(expected[i].fragment), std::string::npos) << report.Refused[i].Reason;
    }

    TKQXSMemoryManager store(db);
    store.LoadFromDatabase();
    ASSERT_EQ(store.GetOriginalCount(), 2);
    EXPECT_EQ(store.GetOriginalRecord(0).Thu, "T7"); // computed from the date
    EXPECT_EQ(store.GetOriginalRecord(0).G7_1, "09");
}

TEST(CsvImport, WrongHeaderWritesNothingAndSameDayReplaces)
{
    TTempDir dir;
    auto db = TDBConnection::CreateNew(dir / "RODA.db");
    std::stringstream wrong("Ngay,GDB\n2005-01-01" + kGoodTail + "\n");
    EXPECT_THROW(ImportCsv(*db, wrong), std::runtime_error);

    std::stringstream first(ExpectedCsvHeader() + "\n2005-01-01" + kGoodTail + "\n");
    ImportCsv(*db, first);
    std::string changed = kGoodTail;
    changed.replace(1, 5, "00007");
    std::stringstream second("\xEF\xBB\xBF" + ExpectedCsvHeader() + "\n2005-01-01" + changed + "\n");
    EXPECT_EQ(ImportCsv(*db, second).Imported, 1);

    TKQXSMemoryManager store(db);
    store.LoadFromDatabase();
    ASSERT_EQ(store.GetOriginalCount(), 1);
    EXPECT_EQ(store.GetOriginalRecord(0).GDB, "00007");
}

TEST(CsvImport, FileAboveFiftyMegabytesIsRefusedWholeNamingTheLine)
{
    TTempDir dir;
    auto db = TDBConnection::CreateNew(dir / "RODA.db");
    const std::string header = ExpectedCsvHeader() + "\n";
    const std::string row = "2005-01-01" + kGoodTail + "\n";
    // Good rows up to just past the limit: the size alone is what refuses the file.
    std::string text = header;
    while (text.size() <= kMaxCsvFileBytes) {
        text += row;
    }
    std::istringstream whole(std::move(text));
    // The line that holds the first byte past the limit.
    const std::size_t lineCount = (kMaxCsvFileBytes + 1 - header.size() + row.size() - 1) / row.size() + 1;
    try {
        ImportCsv(*db, whole);
        FAIL() << "a file above the limit was read";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "line " + std::to_string(lineCount) + ": the file is larger than 50 MB");
    }
    TKQXSMemoryManager store(db);
    store.LoadFromDatabase();
    EXPECT_EQ(store.GetOriginalCount(), 0);
}

// The good row with another special prize.
const std::string kOtherTail = ",11111" + kGoodTail.substr(6);

TEST(CsvImport, DayAfterTodayAndDayGivenTwiceWithOtherNumbersAreRefusedNamingTheLines)
{
    TTempDir dir;
    auto db = TDBConnection::CreateNew(dir / "RODA.db");
    std::stringstream csv;
    csv << ExpectedCsvHeader() << "\n"
        << "2024-01-01" << kGoodTail << "\n"  // line 2: given again on line 5 with other numbers
        << "2024-01-02" << kGoodTail << "\n"  // line 3: given again on line 6 with the same numbers
        << "2042-01-01" << kGoodTail << "\n"  // line 4: a typo for 2024, after today
        << "2024-01-01" << kOtherTail << "\n" // line 5
        << "2024-01-02" << kGoodTail << "\n"; // line 6
    const TImportReport report = ImportCsv(*db, csv, {}, EncodeDate(2024, 6, 1));
    EXPECT_EQ(report.Imported, 1);
    ASSERT_EQ(report.Refused.size(), 3u);
    EXPECT_EQ(report.Refused[0].Line, 2);
    EXPECT_EQ(report.Refused[0].Reason, "Ngay 2024-01-01 is also on line 5 with other numbers");
    EXPECT_EQ(report.Refused[1].Line, 4);
    EXPECT_EQ(report.Refused[1].Reason, "Ngay 2042-01-01 is after today (2024-06-01)");
    EXPECT_EQ(report.Refused[2].Line, 5);
    EXPECT_EQ(report.Refused[2].Reason, "Ngay 2024-01-01 is also on line 2 with other numbers");

    TKQXSMemoryManager store(db);
    store.LoadFromDatabase();
    ASSERT_EQ(store.GetOriginalCount(), 1);
    EXPECT_EQ(store.GetOriginalRecord(0).Ngay, "2024-01-02");
}

TEST(CsvImport, TableWithoutAUniqueDayIsReportedCountedOncePerDayAndUpdatedInPlace)
{
    TTempDir dir;
    auto db = TDBConnection::CreateNew(dir / "RODA.db");
    // What another program may make: the same columns, no unique day, a day stored twice and one after today.
    db->Use([](SQLite::Database& d) {
        d.exec("DROP TABLE RODA");
        std::string sql = CreateTableSql();
        sql.replace(sql.find(" NOT NULL UNIQUE"), std::string(" NOT NULL UNIQUE").size(), "");
        d.exec(sql);
    });
    InsertRecords(*db, {MakeRecord(EncodeDate(2024, 1, 1), '5'), MakeRecord(EncodeDate(2042, 1, 1), '6')});
    db->Use([&](SQLite::Database& d) {
        for (int copy = 0; copy < 2; ++copy) {
            SQLite::Statement insert(d, "INSERT INTO RODA (Ngay, Thu, GDB) VALUES ('2024-01-02', 'T3', '99999')");
            insert.exec();
        }
    });

    TRodaHealth health = InspectRoda(*db, EncodeDate(2024, 6, 1));
    EXPECT_FALSE(health.UniqueDay);
    EXPECT_EQ(health.RepeatedDays, 1);
    EXPECT_EQ(health.DaysAfter, std::vector<TDateValue>{EncodeDate(2042, 1, 1)});

    TKQXSMemoryManager before(db);
    before.LoadFromDatabase();
    EXPECT_EQ(before.GetOriginalCount(), 3); // 2024-01-01, 2024-01-02 once, 2042-01-01

    std::stringstream csv;
    csv << ExpectedCsvHeader() << "\n2024-01-02" << kGoodTail << "\n";
    EXPECT_EQ(ImportCsv(*db, csv, {}, EncodeDate(2024, 6, 1)).Imported, 1);
    // Both copies now hold the imported numbers, and no third row was added.
    const int rows = db->Use([](SQLite::Database& d) {
        return d.execAndGet("SELECT COUNT(*) FROM RODA WHERE Ngay = '2024-01-02' AND GDB = '81381'").getInt();
    });
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(InspectRoda(*db, EncodeDate(2024, 6, 1)).RepeatedDays, 1);

    // The program's own table keeps one row per day.
    TTempDir own;
    EXPECT_TRUE(InspectRoda(*TDBConnection::CreateNew(own / "RODA.db"), EncodeDate(2024, 6, 1)).UniqueDay);
}

} // namespace
