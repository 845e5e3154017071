#pragma once
// Import of draw history from CSV with the header "Ngay,GDB,G1_1,...,G7_4" (prizes in draw order).

#include "DBConnection.h"

#include <functional>
#include <istream>
#include <string>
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

// Reads the whole stream, checks every row and upserts the good ones by Ngay in one transaction (Thu computed
// from the date). A row with the wrong number of fields, a Ngay that is no real 'yyyy-mm-dd' date, or a prize
// that is not exactly its group's digits is refused with its line number and reason; the others are imported.
// Throws std::runtime_error when the header is not the expected one (nothing is written), and lets database
// errors through (the transaction is rolled back, nothing is written).
TImportReport ImportCsv(TDBConnection& connection, std::istream& in, const TImportProgress& progress = {});

// The header line the importer expects.
std::string ExpectedCsvHeader();

} // namespace morvanel
