#include "data/RodaTable.h"

#include "data/TextFormat.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace morvanel {

std::string CreateTableSql()
{
    // ID and Ngay come first. The prize columns follow in draw order, e.g. ", GDB TEXT, G1_1
    // TEXT".
    std::string sql = "CREATE TABLE RODA (ID INTEGER PRIMARY KEY AUTOINCREMENT, Ngay TEXT NOT NULL UNIQUE, Thu TEXT";
    for (const TPrizeInfo& p : kPrizes) {
        sql += ", ";
        sql += p.Column;
        sql += " TEXT";
    }
    sql += ")";
    return sql;
}

namespace {

std::string UpdateDaySql()
{
    std::string sql = "UPDATE RODA SET Thu = :Thu";
    for (const TPrizeInfo& p : kPrizes) {
        // Each prize column takes a named parameter spelled like the column, e.g. "GDB = :GDB".
        // BindDay depends on this spelling.
        sql += ", " + std::string(p.Column) + " = :" + std::string(p.Column);
    }
    return sql + " WHERE Ngay = :Ngay";
}

std::string InsertDaySql()
{
    std::string columns = "Ngay, Thu";
    std::string values = ":Ngay, :Thu";
    for (const TPrizeInfo& p : kPrizes) {
        columns += ", " + std::string(p.Column);
        values += ", :" + std::string(p.Column);
    }
    return "INSERT INTO RODA (" + columns + ") VALUES (" + values + ")";
}

// Binds by the same ":" + Column names that UpdateDaySql and InsertDaySql write. Each prize is
// read through its member pointer.
void BindDay(SQLite::Statement& statement, const TKQXSRecord& record)
{
    statement.bind(":Ngay", record.Ngay);
    statement.bind(":Thu", record.Thu);
    for (const TPrizeInfo& prize : kPrizes) {
        statement.bind(":" + std::string(prize.Column), record.*prize.Field);
    }
}

} // namespace

// Declared ahead because InspectRoda, defined first, calls it.
TRodaHealth InspectRodaOn(SQLite::Database& db, TDateValue ADay);

TDayWriter::TDayWriter(SQLite::Database& db)
    : FUpdate(std::make_unique<SQLite::Statement>(db, UpdateDaySql())),
      FInsert(std::make_unique<SQLite::Statement>(db, InsertDaySql()))
{
}

TDayWriter::~TDayWriter() = default;

void TDayWriter::Write(const TKQXSRecord& record)
{
    // Both statements are reset before binding, so statements run for an earlier day can run
    // again.
    FUpdate->tryReset();
    FInsert->tryReset();
    BindDay(*FUpdate, record);
    // exec returns the number of rows changed. Zero means no row holds this Ngay, and only then is
    // the insert run. A day stored twice gets both rows updated.
    if (FUpdate->exec() == 0) {
        BindDay(*FInsert, record);
        FInsert->exec();
    }
}

TRodaHealth InspectRoda(TDBConnection& connection, TDateValue ADay)
{
    return connection.Use([&](SQLite::Database& db) { return InspectRodaOn(db, ADay); });
}

TRodaHealth InspectRodaOn(SQLite::Database& db, TDateValue ADay)
{
    TRodaHealth health;
    bool unique = false;
    {
        SQLite::Statement indexes(db, "SELECT name FROM pragma_index_list('RODA') WHERE \"unique\" = 1");
        while (indexes.executeStep() && !unique) {
            SQLite::Statement columns(db, "SELECT name FROM pragma_index_info(?)");
            columns.bind(1, indexes.getColumn(0).getString());
            int count = 0;
            bool ngay = false;
            while (columns.executeStep()) {
                ++count;
                ngay = ngay || columns.getColumn(0).getString() == "Ngay";
            }
            // Only an index on exactly one column, Ngay, counts. An index on Ngay plus another
            // column does not. The loop stops at the first match.
            unique = count == 1 && ngay;
        }
    }
    health.UniqueDay = unique;
    // Copies of a day are counted only when no such index exists.
    if (!unique) {
        health.RepeatedDays =
            db.execAndGet("SELECT COUNT(*) FROM (SELECT Ngay FROM RODA GROUP BY Ngay HAVING COUNT(*) > 1)").getInt();
    }
    // The 'yyyy-mm-dd' texts sort in date order, so comparing text selects the later days. The
    // parse and the day > ADay check drop any text that does not read as such a day.
    SQLite::Statement after(db, "SELECT DISTINCT Ngay FROM RODA WHERE Ngay > ? ORDER BY Ngay");
    after.bind(1, DateToNgayText(ADay));
    while (after.executeStep()) {
        TDateValue day = 0;
        if (TryParseNgayText(after.getColumn(0).getString(), day) && day > ADay) {
            health.DaysAfter.push_back(day);
        }
    }
    return health;
}

} // namespace morvanel
