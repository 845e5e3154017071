#include "data/RodaTable.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace morvanel {

const std::string& UpsertSql()
{
    static const std::string sql = [] {
        std::string columns = "Ngay, Thu";
        std::string values = ":Ngay, :Thu";
        for (const TPrizeInfo& p : kPrizes) {
            columns += ", ";
            columns += p.Column;
            values += ", :";
            values += p.Column;
        }
        return "INSERT OR REPLACE INTO RODA (" + columns + ") VALUES (" + values + ")";
    }();
    return sql;
}

std::string CreateTableSql()
{
    std::string sql = "CREATE TABLE RODA (ID INTEGER PRIMARY KEY AUTOINCREMENT, Ngay TEXT NOT NULL UNIQUE, Thu TEXT";
    for (const TPrizeInfo& p : kPrizes) {
        sql += ", ";
        sql += p.Column;
        sql += " TEXT";
    }
    sql += ")";
    return sql;
}

void BindUpsert(SQLite::Statement& upsert, const TKQXSRecord& record)
{
    // Parameter names are looked up per bind; the statement is reused for a whole batch, so this stays cheap.
    upsert.bind(":Ngay", record.Ngay);
    upsert.bind(":Thu", record.Thu);
    for (const TPrizeInfo& prize : kPrizes) {
        upsert.bind(":" + std::string(prize.Column), record.*prize.Field);
    }
}

TNewestStoredDay ReadNewestStoredDay(SQLite::Database& db)
{
    TNewestStoredDay result;
    SQLite::Statement query(db, "SELECT DISTINCT Ngay FROM RODA WHERE Ngay IS NOT NULL ORDER BY Ngay DESC");
    while (query.executeStep()) {
        result.AnyRow = true;
        std::string text = query.getColumn(0).getString();
        if (text.empty()) {
            continue;
        }
        TNgayTextCheck check = CheckNgayText(text);
        if (check.Fault == TNgayTextFault::None) {
            result.Day = check.Date;
            break;
        }
        result.PassedOver.push_back({std::move(text), std::move(check)});
    }
    return result;
}

} // namespace morvanel
