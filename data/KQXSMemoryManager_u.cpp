#include "KQXSMemoryManager_u.h"
#include "RodaTable.h"
#include "TextFormat.h"

#include <SQLiteCpp/Statement.h>

#include <cstring>
#include <stdexcept>

namespace morvanel {

TKQXSMemoryManager::TKQXSMemoryManager(std::shared_ptr<TDBConnection> AConnection)
    : FConnection(std::move(AConnection))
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
    return "RODA có: " + FormatGrouped(GetOriginalCount()) + " ngày (đến " + FormatDateDMY(GetLastUpdateDate()) +
           ")";
}

uint8_t TKQXSMemoryManager::ExtractDigit(std::string_view text, int k)
{
    text = TrimControl(text);
    if (text.empty() || k < 1 || static_cast<int>(text.size()) < k) {
        return MissingDigit;
    }
    const char c = text[static_cast<std::size_t>(k - 1)];
    return (c >= '0' && c <= '9') ? static_cast<uint8_t>(c - '0') : MissingDigit;
}

TKQXSOptimized TKQXSMemoryManager::ConvertToOptimized(const TKQXSRecord& record)
{
    TKQXSOptimized row;
    row.Ngay = record.NgayDate;
    // Codes are two characters; anything longer in the table is cut rather than overrun the fixed field.
    std::strncpy(row.Thu.data(), record.Thu.c_str(), row.Thu.size() - 1);
    row.Digits.fill(MissingDigit);
    int position = 1;
    for (const TPrizeInfo& prize : kPrizes) {
        const std::string& text = record.*prize.Field;
        for (int k = 1; k <= prize.DigitCount; ++k) {
            row.Digits[static_cast<std::size_t>(position - 1)] = ExtractDigit(text, k);
            ++position;
        }
    }
    if (position - 1 != kDigitCount) {
        throw std::logic_error("Position count mismatch: expected 107, got " + std::to_string(position - 1));
    }
    return row;
}

TDateValue TKQXSMemoryManager::ParseNgayText(std::string_view text)
{
    TDateValue value = 0;
    return TryParseNgayText(text, value) ? value : 0;
}

bool TKQXSMemoryManager::IsValidRecord(const TKQXSRecord& record)
{
    if (record.NgayDate <= 0) {
        return false;
    }
    for (const TPrizeInfo& prize : kPrizes) {
        const std::string& text = record.*prize.Field;
        if (text.empty()) {
            return false;
        }
        // A place without a digit would reach the tables as MissingDigit and drop out of the result tallies
        // unseen; such a day is reported as invalid instead.
        for (int k = 1; k <= prize.DigitCount; ++k) {
            if (ExtractDigit(text, k) == MissingDigit) {
                return false;
            }
        }
    }
    return true;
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

void TKQXSMemoryManager::ReadAllRows(SQLite::Database& db)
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
    int i = 0;
    while (query.executeStep()) {
        TKQXSRecord& record = FOriginalData.emplace_back();
        record.ID = query.getColumn(idColumn).getInt();
        record.Ngay = query.getColumn(ngayColumn).getString();
        record.Thu = query.getColumn(thuColumn).getString();
        for (std::size_t p = 0; p < kPrizes.size(); ++p) {
            record.*kPrizes[p].Field = query.getColumn(prizeColumns[p]).getString();
        }
        record.NgayDate = ParseNgayText(record.Ngay);
        if (IsValidRecord(record)) {
            FOptimizedData.push_back(ConvertToOptimized(record));
            ++FLoadedCount;
        }
        ++i;
        if (i % 100 == 0) {
            DoLoadProgress(i, FTotalCount,
                           "Loading... " + FormatGrouped(i) + "/" + FormatGrouped(FTotalCount) + " records");
            Pump();
        }
    }
}

void TKQXSMemoryManager::LoadFromDatabase()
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
            FOriginalData.reserve(static_cast<std::size_t>(FTotalCount));
            FOptimizedData.reserve(static_cast<std::size_t>(FTotalCount));
            ReadAllRows(db);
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
