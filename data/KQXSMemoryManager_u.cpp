#include "data/KQXSMemoryManager_u.h"
#include "data/RodaTable.h"
#include "data/TextFormat.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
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

void TKQXSMemoryManager::ReadRows(SQLite::Database& db, TLoadScope scope)
{
    SQLite::Statement query(db, kSqlSelectAllRows);
    // Columns are fetched by name; the names are looked up once, not once per row.
    const int idColumn = query.getColumnIndex("ID");
    const int ngayColumn = query.getColumnIndex("Ngay");
    const int thuColumn = query.getColumnIndex("Thu");
    std::array<int, kPrizeCount> prizeColumns{};
    for (std::size_t p = 0; p < kPrizes.size(); ++p) {
        prizeColumns[p] = query.getColumnIndex(std::string(kPrizes[p].Column).c_str());
    }
    // Read in place from the current row as bytes, like Column::getString, so a NULL reads as an empty text; the
    // view lives until the next step.
    const auto text = [&query](int column) {
        const SQLite::Column value = query.getColumn(column);
        const auto* data = static_cast<const char*>(value.getBlob());
        return data ? std::string_view(data, static_cast<std::size_t>(value.getBytes())) : std::string_view();
    };
    const bool keepRecords = scope == TLoadScope::RecordsAndDigitRows;
    int i = 0;
    while (query.executeStep()) {
        const std::string_view ngay = text(ngayColumn);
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
            record.ID = query.getColumn(idColumn).getInt();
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
        // The count and the read are one use of the shared connection: no writer batch can commit between them.
        FConnection->Use([&](SQLite::Database& db) {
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
                FOriginalData.reserve(static_cast<std::size_t>(FTotalCount));
            }
            FOptimizedData.reserve(static_cast<std::size_t>(FTotalCount));
            ReadRows(db, scope);
        });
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
