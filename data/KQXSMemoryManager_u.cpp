#include "data/KQXSMemoryManager_u.h"
#include "data/DigitRowCache.h"
#include "data/Prefault.h"
#include "data/RodaTable.h"
#include "data/TextFormat.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace morvanel {

TKQXSMemoryManager::TKQXSMemoryManager(std::shared_ptr<TDBConnection> AConnection) : FConnection(std::move(AConnection))
{
}

TKQXSMemoryManager::~TKQXSMemoryManager()
{
    Clear();
}

void TKQXSMemoryManager::Clear()
{
    FOriginalData.clear();
    FOptimizedData.clear();
    FLoadedCount = 0;
    FTotalCount = 0;
}

TKQXSRecord TKQXSMemoryManager::GetOriginalRecord(int Index) const
{
    if (Index < 0 || Index >= GetOriginalCount()) {
        throw std::out_of_range("Invalid original record index: " + std::to_string(Index));
    }
    return FOriginalData[static_cast<std::size_t>(Index)];
}

TKQXSOptimized TKQXSMemoryManager::GetOptimizedRecord(int Index) const
{
    if (Index < 0 || Index >= GetOptimizedCount()) {
        throw std::out_of_range("Invalid optimized record index: " + std::to_string(Index));
    }
    return FOptimizedData[static_cast<std::size_t>(Index)];
}

uint8_t TKQXSMemoryManager::GetDigitAt(int RecordIndex, int DigitPosition) const
{
    if (RecordIndex < 0 || RecordIndex >= GetOptimizedCount() || DigitPosition < 0 || DigitPosition >= kDigitCount) {
        return MissingDigit;
    }
    return FOptimizedData[static_cast<std::size_t>(RecordIndex)].Digits[static_cast<std::size_t>(DigitPosition)];
}

TDateValue TKQXSMemoryManager::GetLastUpdateDate() const
{
    // Rows come in Ngay text order, so a Ngay that is not a date ("abc", "2024/05/01") can sort last; the newest
    // day is the last row whose Ngay reads as one.
    for (auto it = FOriginalData.rbegin(); it != FOriginalData.rend(); ++it) {
        if (it->NgayDate != 0) {
            return it->NgayDate;
        }
    }
    return 0;
}

std::string TKQXSMemoryManager::GetStatusText() const
{
    if (FOriginalData.empty()) {
        return "RODA có: 0 ngày";
    }
    if (GetLastUpdateDate() == 0) {
        return "RODA có: " + FormatGrouped(GetOriginalCount()) + " ngày";
    }
    return "RODA có: " + FormatGrouped(GetOriginalCount()) + " ngày (đến " + FormatDateDMY(GetLastUpdateDate()) + ")";
}

namespace {

// The places of one prize from its stored text: the k-th character once the blanks and control characters around
// the text are stripped, or MissingDigit. False when a place has no digit.
bool FillPrizeDigits(std::string_view text, int digitCount, uint8_t* out)
{
    text = TrimControl(text);
    bool complete = true;
    for (int k = 0; k < digitCount; ++k) {
        const char c = static_cast<std::size_t>(k) < text.size() ? text[static_cast<std::size_t>(k)] : '\0';
        if (c >= '0' && c <= '9') {
            out[k] = static_cast<uint8_t>(c - '0');
        } else {
            out[k] = MissingDigit;
            complete = false;
        }
    }
    return complete;
}

// The digit row of one day from its texts (prizeText(p) is the text of kPrizes[p]); the return says whether the
// day is valid: a date and a digit at every place. The one reading of a day shared by the load and the record
// helpers, so that a load without records keeps exactly the rows a load with them does.
template <class PrizeText>
bool FillDigitRow(TDateValue ngay, std::string_view thu, PrizeText&& prizeText, TKQXSOptimized& row)
{
    row.Ngay = ngay;
    // Codes are two characters; anything longer in the table is cut rather than overrun the fixed field, and a
    // NUL ends the code as it ends a C string.
    row.Thu.fill('\0');
    for (std::size_t i = 0; i + 1 < row.Thu.size() && i < thu.size() && thu[i] != '\0'; ++i) {
        row.Thu[i] = thu[i];
    }
    bool valid = ngay > 0;
    for (std::size_t p = 0; p < kPrizes.size(); ++p) {
        const TPrizeInfo& prize = kPrizes[p];
        valid &= FillPrizeDigits(prizeText(p), prize.DigitCount,
                                 row.Digits.data() + static_cast<std::size_t>(prize.FirstPosition - 1));
    }
    return valid;
}

} // namespace

TKQXSOptimized TKQXSMemoryManager::ConvertToOptimized(const TKQXSRecord& record)
{
    static_assert(PrizeTableIsContiguous(), "the digit row relies on the prize table covering 1..107");
    TKQXSOptimized row;
    FillDigitRow(
        record.NgayDate, record.Thu, [&record](std::size_t p) -> std::string_view { return record.*kPrizes[p].Field; },
        row);
    return row;
}

TDateValue TKQXSMemoryManager::ParseNgayText(std::string_view text)
{
    TDateValue value = 0;
    return TryParseNgayText(text, value) ? value : 0;
}

bool TKQXSMemoryManager::IsValidRecord(const TKQXSRecord& record)
{
    // A place without a digit would reach the tables as MissingDigit and drop out of the result tallies unseen;
    // such a day is reported as invalid instead.
    TKQXSOptimized row;
    return FillDigitRow(
        record.NgayDate, record.Thu, [&record](std::size_t p) -> std::string_view { return record.*kPrizes[p].Field; },
        row);
}

std::vector<std::string> TKQXSMemoryManager::InvalidDates(std::size_t limit) const
{
    std::vector<std::string> dates;
    for (const TKQXSRecord& record : FOriginalData) {
        if (dates.size() >= limit) {
            break;
        }
        if (!IsValidRecord(record)) {
            dates.push_back(record.Ngay);
        }
    }
    return dates;
}

void TKQXSMemoryManager::DoLoadProgress(int32_t current, int32_t total, const std::string& message)
{
    if (OnLoadProgress) {
        OnLoadProgress(current, total, message);
    }
}

void TKQXSMemoryManager::DoLoadComplete(bool success, int32_t loaded, const std::string& message)
{
    if (OnLoadComplete) {
        OnLoadComplete(success, loaded, message);
    }
}

void TKQXSMemoryManager::Pump()
{
    if (OnPump) {
        OnPump();
    }
}

void TKQXSMemoryManager::ReadAllRows(SQLite::Database& db, TLoadScope scope)
{
    if (ReadRows(db, kSqlSelectAllRowsAsStored, scope, true)) {
        return;
    }
    // Some day was stored after a later one (a gap filled afterwards, an import out of order): read again in
    // date order.
    FOriginalData.clear();
    FOptimizedData.clear();
    FLoadedCount = 0;
    ReadRows(db, kSqlSelectAllRows, scope, false);
}

namespace {

// SQLite's BINARY collation on two stored texts: bytes first, then the shorter one first.
bool NgayTextBefore(std::string_view a, std::string_view b)
{
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return c < 0 || (c == 0 && a.size() < b.size());
}

} // namespace

bool TKQXSMemoryManager::ReadRows(SQLite::Database& db, const char* sql, TLoadScope scope, bool requireNgayOrder)
{
    // Prepared through SQLite itself: the texts are then read in place from the current row (no string or
    // column object per column); they stay valid until the next step.
    sqlite3* const handle = db.getHandle();
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(handle, sql, -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> query(raw, sqlite3_finalize);
    if (prepared != SQLITE_OK) {
        throw SQLite::Exception(handle, prepared);
    }
    sqlite3_stmt* const statement = query.get();
    // Columns are fetched by name; the names are looked up once, not once per row.
    const auto columnIndex = [statement](std::string_view name) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            if (const char* columnName = sqlite3_column_name(statement, c); columnName && name == columnName) {
                return c;
            }
        }
        throw SQLite::Exception("Unknown column name: " + std::string(name));
    };
    const int idColumn = columnIndex("ID");
    const int ngayColumn = columnIndex("Ngay");
    const int thuColumn = columnIndex("Thu");
    std::array<int, kPrizeCount> prizeColumns{};
    for (std::size_t p = 0; p < kPrizes.size(); ++p) {
        prizeColumns[p] = columnIndex(kPrizes[p].Column);
    }
    // Read as bytes, like SQLite::Column::getString, so a NULL reads as an empty text.
    // Through the column's value: one lookup of the column per text instead of one per call. The value is
    // "unprotected" (SQLite holds no mutex for it), which is safe here: the connection has no mutex of its own and
    // is only used under the connection's lock, which this read holds throughout.
    const auto text = [statement](int column) {
        sqlite3_value* const value = sqlite3_column_value(statement, column);
        const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
        return data ? std::string_view(data, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view();
    };
    const bool keepRecords = scope == TLoadScope::RecordsAndDigitRows;
    std::string previousNgay; // the last row's Ngay, kept only while the order is checked
    int i = 0;
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) {
            break;
        }
        if (step != SQLITE_ROW) {
            throw SQLite::Exception(handle, step);
        }
        const std::string_view ngay = text(ngayColumn);
        if (requireNgayOrder) {
            // Texts sort after numbers and before blobs; only a run of texts is compared byte by byte.
            if (sqlite3_column_type(statement, ngayColumn) != SQLITE_TEXT ||
                (i > 0 && !NgayTextBefore(previousNgay, ngay))) {
                return false;
            }
            previousNgay.assign(ngay);
        }
        const std::string_view thu = text(thuColumn);
        const TDateValue date = ParseNgayText(ngay);
        TKQXSOptimized& row = FOptimizedData.emplace_back();
        const bool valid = FillDigitRow(
            date, thu, [&](std::size_t p) { return text(prizeColumns[p]); }, row);
        if (valid) {
            ++FLoadedCount;
        } else {
            FOptimizedData.pop_back();
        }
        if (keepRecords) {
            TKQXSRecord& record = FOriginalData.emplace_back();
            record.ID = sqlite3_column_int(statement, idColumn);
            record.Ngay = ngay;
            record.NgayDate = date;
            record.Thu = thu;
            for (std::size_t p = 0; p < kPrizes.size(); ++p) {
                record.*kPrizes[p].Field = text(prizeColumns[p]);
            }
        }
        ++i;
        if (i % 100 == 0) {
            if (OnLoadProgress) {
                DoLoadProgress(i, FTotalCount,
                               "Loading... " + FormatGrouped(i) + "/" + FormatGrouped(FTotalCount) + " records");
            }
            Pump();
        }
    }
    return true;
}

void TKQXSMemoryManager::LoadFromDatabase(TLoadScope scope)
{
    if (FIsLoading) {
        DoLoadComplete(false, 0, "Already loading...");
        return;
    }
    if (!FConnection || !FConnection->IsOpen()) {
        DoLoadComplete(false, 0, "Database not connected");
        return;
    }
    FIsLoading = true;
    Clear();
    try {
        DoLoadProgress(0, 0, "Connecting to database...");
        Pump();
        bool empty = false;
        FFromDigitRowCache = false;
        TDatabaseStamp stamp;
        // The count and the read are one use of the shared connection: no writer batch can commit between them.
        FConnection->Use([&](SQLite::Database& db) {
            // With the copy, the count, the database's state and the rows are read in one read transaction: other
            // programs cannot commit until it ends, so the copy used or written matches the rows of that state.
            const bool useCache = scope == TLoadScope::DigitRowsOnly && !FDigitRowCache.empty() &&
                                  sqlite3_get_autocommit(db.getHandle()) != 0;
            std::optional<SQLite::Transaction> readTransaction;
            if (useCache) {
                readTransaction.emplace(db);
            }
            {
                SQLite::Statement count(db, kSqlCountRows);
                if (count.executeStep()) {
                    FTotalCount = count.getColumn("TotalCount").getInt();
                }
            }
            if (FTotalCount == 0) {
                empty = true;
                return;
            }
            DoLoadProgress(0, FTotalCount, "Found " + FormatGrouped(FTotalCount) + " records to load...");
            Pump();
            if (scope == TLoadScope::RecordsAndDigitRows) {
                ReservePrefaulted(FOriginalData, static_cast<std::size_t>(FTotalCount));
            }
            ReservePrefaulted(FOptimizedData, static_cast<std::size_t>(FTotalCount));
            if (useCache) {
                stamp = StampOf(db, FConnection->Path());
                if (ReadDigitRowCache(FDigitRowCache, stamp, FTotalCount, FOptimizedData)) {
                    FLoadedCount = static_cast<int>(FOptimizedData.size());
                    FFromDigitRowCache = true;
                } else {
                    FOptimizedData.clear();
                }
            }
            if (!FFromDigitRowCache) {
                ReadAllRows(db, scope);
            }
            if (readTransaction) {
                readTransaction->commit();
            }
        });
        if (stamp.Usable && !FFromDigitRowCache) {
            // A folder that cannot be written leaves the next load as slow as this one, nothing worse.
            WriteDigitRowCache(FDigitRowCache, stamp, FOptimizedData, FTotalCount);
        }
        if (empty) {
            DoLoadComplete(true, 0, "No records found in database");
            FIsLoading = false;
            return;
        }
        DoLoadProgress(FTotalCount, FTotalCount, "Loading completed");
        Pump();
        DoLoadComplete(true, FLoadedCount,
                       "Successfully loaded " + FormatGrouped(FLoadedCount) + " valid records from " +
                           FormatGrouped(FTotalCount) + " total records");
    } catch (const std::exception& e) {
        FIsLoading = false;
        DoLoadComplete(false, FLoadedCount, std::string("Error loading data: ") + e.what());
        return;
    } catch (...) {
        FIsLoading = false;
        DoLoadComplete(false, FLoadedCount, "Error loading data: unknown error");
        return;
    }
    FIsLoading = false;
}

} // namespace morvanel
