#pragma once
// The results table RODA: the statements run against it, the writer of days, and the check of a table that
// another program may have made.

#include "data/DBConnection.h"
#include "data/DateValue.h"
#include "data/KQXSRecord.h"

#include <memory>
#include <string>
#include <vector>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace morvanel {

// The statements run against RODA. Readers fetch columns by name.
inline constexpr const char* kSqlCountRows = "SELECT COUNT(*) as TotalCount FROM RODA";
// One row per day, in date order: a table made by another program may hold a day more than once, and such a day
// counts once (the copies hold the same numbers once written by this program; see TDayWriter).
inline constexpr const char* kSqlSelectAllRows = "SELECT * FROM RODA GROUP BY Ngay ORDER BY Ngay";
inline constexpr const char* kSqlLastDate = "SELECT MAX(Ngay) as LastDate FROM RODA";
inline constexpr const char* kSqlDatesInRange = "SELECT Ngay FROM RODA WHERE Ngay BETWEEN :FromDate AND :ToDate";

// The table's schema, used only by the command-line tool and the build, which are the ones that create files.
std::string CreateTableSql();

// Writes days into RODA whether or not the table keeps one row per day (one made by another program may not):
// every row of the day is updated, and a day without a row is inserted, so a day is never added twice. Ngay,
// Thu and the 27 prizes are written as text; ID and NgayDate are not written. Lives within one use of the
// connection; throws what SQLite throws.
class TDayWriter
{
public:
    explicit TDayWriter(SQLite::Database& db);
    ~TDayWriter();
    TDayWriter(const TDayWriter&) = delete;
    TDayWriter& operator=(const TDayWriter&) = delete;
    void Write(const TKQXSRecord& record);

private:
    std::unique_ptr<SQLite::Statement> FUpdate;
    std::unique_ptr<SQLite::Statement> FInsert;
};

// What the program checks about a RODA table it did not make itself.
struct TRodaHealth
{
    bool UniqueDay = true;             // a unique index (or key) on Ngay alone keeps one row per day
    int RepeatedDays = 0;              // days stored more than once
    std::vector<TDateValue> DaysAfter; // stored days after the day asked about, ascending
};

// Inspects the table; ADay: the day after which stored days are listed (today in Vietnam). Throws what SQLite
// throws.
TRodaHealth InspectRoda(TDBConnection& connection, TDateValue ADay);

} // namespace morvanel
