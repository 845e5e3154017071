#pragma once
// The results table RODA: the statements the system runs against it and the binding of a record to the upsert.

#include "data/DateValue.h"
#include "data/KQXSRecord.h"

#include <string>
#include <vector>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace morvanel {

// The statements run against RODA. Readers fetch columns by name.
inline constexpr const char* kSqlCountRows = "SELECT COUNT(*) as TotalCount FROM RODA";
inline constexpr const char* kSqlSelectAllRows = "SELECT * FROM RODA ORDER BY Ngay";
inline constexpr const char* kSqlLastDate = "SELECT MAX(Ngay) as LastDate FROM RODA";
inline constexpr const char* kSqlDatesInRange = "SELECT Ngay FROM RODA WHERE Ngay BETWEEN :FromDate AND :ToDate";

// The insert-or-replace over Ngay, Thu and the 27 prizes, one named parameter per column, built from the table.
const std::string& UpsertSql();

// The table's schema, used only by the command-line tool and the build, which are the ones that create files.
std::string CreateTableSql();

// Binds :Ngay, :Thu and the 27 prize parameters of the upsert, all as text, from the record's fields of the
// same names. ID and NgayDate are not written.
void BindUpsert(SQLite::Statement& upsert, const TKQXSRecord& record);

// A stored Ngay passed over on the way to the newest stored day, and why it does not read as a date.
struct TPassedOverNgay
{
    std::string Text;
    TNgayTextCheck Check;
};

struct TNewestStoredDay
{
    bool AnyRow = false; // some row has a Ngay (NULL counts as none)
    TDateValue Day = 0;  // the newest Ngay that reads as a date (CheckNgayText); 0 when none does
    // The non-empty Ngay texts that sort after Day (or all of them when Day is 0) and do not read as dates,
    // newest first: a text that is not a date may sort after every date, and it never stands for the newest day.
    std::vector<TPassedOverNgay> PassedOver;
};

// The newest stored day of RODA, read newest text first. Throws what SQLite throws (no table, a closed file).
TNewestStoredDay ReadNewestStoredDay(SQLite::Database& db);

} // namespace morvanel
