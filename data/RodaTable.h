#pragma once
// The results table RODA: the statements the system runs against it and the binding of a record to the upsert.

#include "KQXSRecord.h"

#include <SQLiteCpp/Statement.h>

#include <string>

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

} // namespace morvanel
