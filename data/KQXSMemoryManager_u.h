#pragma once
// The digit store: every row of RODA read once, kept as a record, and every valid row turned into a fixed-size
// digit row of 107 positions. Statistics and the back-test read the digit rows in date order, oldest first; a
// load for them alone can leave the records out.
// Used from the user-interface thread only; nothing here is locked except the connection during the load.

#include "data/DBConnection.h"
#include "data/DigitRow.h"
#include "data/KQXSRecord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

// What a load keeps. The records (about 1 KB a day) serve only to show or list days; a program that only computes
// keeps the digit rows (about 120 bytes a day) and reads each day's texts straight from the database.
enum class TLoadScope {
    RecordsAndDigitRows,
    DigitRowsOnly,
};

using TLoadProgressEvent =
    std::function<void(int32_t ACurrentRecord, int32_t ATotalRecords, const std::string& AMessage)>;
using TLoadCompleteEvent = std::function<void(bool ASuccess, int32_t ALoadedCount, const std::string& AMessage)>;
// Lets the user interface process pending events; run at the points where the load yields.
using TPumpHook = std::function<void()>;

class TKQXSMemoryManager
{
public:
    // Keeps the connection (may be null: the load then reports "Database not connected"). Not owned.
    explicit TKQXSMemoryManager(std::shared_ptr<TDBConnection> AConnection);
    virtual ~TKQXSMemoryManager();
    TKQXSMemoryManager(const TKQXSMemoryManager&) = delete;
    TKQXSMemoryManager& operator=(const TKQXSMemoryManager&) = delete;

    // Reads every row of RODA in Ngay order. Reports only through OnLoadProgress and OnLoadComplete (each
    // called only when set, on the calling thread) and never throws. A second call made from a pump while a
    // load is under way is turned away with "Already loading...". With TLoadScope::DigitRowsOnly the records
    // list stays empty, so the accessors of records (GetOriginalCount, GetOriginalRecord, GetLastUpdateDate,
    // GetStatusText, InvalidDates) see no rows; the digit rows, the counts and the messages are the same.
    void LoadFromDatabase(TLoadScope scope = TLoadScope::RecordsAndDigitRows);

    // Empties both lists and zeroes the counts; leaves IsLoading alone.
    void Clear();

    int GetOriginalCount() const { return static_cast<int>(FOriginalData.size()); }
    int GetOptimizedCount() const { return static_cast<int>(FOptimizedData.size()); }

    // NgayDate of the last row read whose Ngay is a date, its prizes valid or not; 0 when there is none.
    TDateValue GetLastUpdateDate() const;

    // "RODA có: %s ngày (đến %s)" with the number of rows read (grouped) and the last day (dd/mm/yyyy), or
    // "RODA có: 0 ngày" when nothing was read ("RODA có: %s ngày" when no row's Ngay is a date).
    std::string GetStatusText() const;

    // A copy of a record. Throws std::out_of_range "Invalid original record index: %d" when the index is below 0
    // or not below the count; the store is left as it was.
    TKQXSRecord GetOriginalRecord(int Index) const;

    const std::vector<TKQXSRecord>& OriginalData() const { return FOriginalData; }
    // The digit rows without a copy; valid until the next load or Clear.
    std::span<const TKQXSOptimized> OptimizedRows() const { return FOptimizedData; }

    bool IsLoading() const { return FIsLoading; }

    TLoadProgressEvent OnLoadProgress;
    TLoadCompleteEvent OnLoadComplete;
    TPumpHook OnPump;

    // The digit row of a record (MissingDigit at the places without a digit), whether the record is valid or not.
    static TKQXSOptimized ConvertToOptimized(const TKQXSRecord& record);
    // The date value of a stored Ngay text, or 0 when it is not a real 'yyyy-mm-dd' date.
    static TDateValue ParseNgayText(std::string_view text);
    // NgayDate above 0 and every prize with a digit at each of its group's places (blanks around it stripped,
    // characters beyond the group's width ignored): no digit row of the store holds MissingDigit.
    static bool IsValidRecord(const TKQXSRecord& record);

    // The stored Ngay texts of the first `limit` rows read that are not valid, in date order.
    std::vector<std::string> InvalidDates(std::size_t limit) const;

private:
    void DoLoadProgress(int32_t current, int32_t total, const std::string& message);
    void DoLoadComplete(bool success, int32_t loaded, const std::string& message);
    void Pump();
    // Reads every row in Ngay order. Runs inside one use of the connection.
    void ReadRows(SQLite::Database& db, TLoadScope scope);

    std::vector<TKQXSRecord> FOriginalData;     // every row read, in Ngay order
    std::vector<TKQXSOptimized> FOptimizedData; // one digit row per valid row, in Ngay order
    std::shared_ptr<TDBConnection> FConnection;
    bool FIsLoading = false;
    int FLoadedCount = 0;
    int FTotalCount = 0;
};

} // namespace morvanel
