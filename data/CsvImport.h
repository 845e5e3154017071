#pragma once
// Import of draw history from CSV with the header "Ngay,GDB,G1_1,...,G7_4" (prizes in draw order).

#include "data/DBConnection.h"
#include "data/DateValue.h"
#include "data/KQXSRecord.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

struct TRefusedRow
{
    int Line = 0;       // 1-based line number in the file
    std::string Reason; // says which field or value was wrong
};

struct TImportReport
{
    int RowsRead = 0; // data lines, blank lines not counted
    int Imported = 0; // rows upserted
    std::vector<TRefusedRow> Refused;
};

// Called after each row with the number of data lines handled and their total.
using TImportProgress = std::function<void(int done, int total)>;

// A file is read whole into memory before anything is written, so its size is bounded; so is a line, which no
// good row comes near (a row is about 160 bytes).
inline constexpr std::uint64_t kMaxCsvFileBytes = 50ull * 1024 * 1024;
inline constexpr std::size_t kMaxCsvLineBytes = 4096;

// Reads the whole stream, checks every row and writes the good ones by Ngay in one transaction (Thu computed
// from the date), updating a day already stored (every copy of it, in a table that holds a day more than once)
// instead of adding it again. A row with the wrong number of fields, a Ngay that is no real 'yyyy-mm-dd' date, a
// day without a draw (DrawCalendar.h) or a day after latestDay (0: today in Vietnam), a prize that is not exactly its
// group's digits, or a line longer than kMaxCsvLineBytes is refused with its line number and reason; a day given twice
// with different numbers is refused on both lines, each naming the other (given twice with the same numbers, it is
// written once); the others are imported. Throws std::runtime_error, starting "line N: ", when the header is not the
// expected one or the stream holds more than kMaxCsvFileBytes (nothing is written, and reading stops there), and
// lets database errors through (the transaction is rolled back, nothing is written).
TImportReport ImportCsv(TDBConnection& connection, std::istream& in, const TImportProgress& progress = {},
                        TDateValue latestDay = 0);

// Reads one data line (without its line end) into a cleared record with Thu computed, or gives false with the
// reason in `reason`. Never throws but for lack of memory.
bool ReadCsvRow(std::string_view line, TKQXSRecord& record, std::string& reason);

// The header line the importer expects.
std::string ExpectedCsvHeader();

} // namespace morvanel
