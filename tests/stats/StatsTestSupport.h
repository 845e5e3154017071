#pragma once
// Digit rows for the statistics tests: from a CSV fixture through a real RODA.db and the store, or generated
// directly when a test needs what the store would never hold together (missing digits, gaps, odd orders).

#include "data/CsvImport.h"
#include "data/KQXSMemoryManager_u.h"
#include "data/KQXSRecord.h"
#include "stats/BackTestRun.h"
#include "tests/TestSupport.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvanel::test {

// Rows newest first from gains given oldest first, with the running total accumulated from the newest day as a
// run does.
inline std::vector<TBackTestRow> RowsFromGains(const std::vector<int>& gainsOldestFirst)
{
    const int n = static_cast<int>(gainsOldestFirst.size());
    std::vector<TBackTestRow> rows;
    int total = 0;
    for (int k = 0; k < n; ++k) {
        TBackTestRow r;
        r.STT = k + 1;
        r.Ngay = EncodeDate(2024, 1, 1) + (n - 1 - k);
        r.ThangThua = gainsOldestFirst[static_cast<std::size_t>(n - 1 - k)];
        total += r.ThangThua;
        r.TongCong = total;
        rows.push_back(r);
    }
    return rows;
}

// Imports the CSV into a new RODA.db in a temp dir and returns the store's digit rows.
inline std::vector<TKQXSOptimized> LoadRowsFromCsv(const std::string& csvPath)
{
    TTempDir dir;
    auto connection = TDBConnection::CreateNew(dir / "RODA.db");
    std::ifstream in(csvPath, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read fixture " + csvPath);
    }
    ImportCsv(*connection, in);
    TKQXSMemoryManager store(connection);
    store.LoadFromDatabase();
    const auto rows = store.OptimizedRows();
    return {rows.begin(), rows.end()};
}

// Sets the last two digits of prize p (0 = special prize .. 26 = the fourth seventh prize).
inline void SetEnding(TKQXSOptimized& row, int prize, int number)
{
    const TPrizeInfo& info = kPrizes[static_cast<std::size_t>(prize)];
    const int last = info.FirstPosition + info.DigitCount - 2;
    row.Digits[static_cast<std::size_t>(last - 1)] = static_cast<uint8_t>(number / 10);
    row.Digits[static_cast<std::size_t>(last)] = static_cast<uint8_t>(number % 10);
}

// A row for the day whose digits are all `fill`, with the given result number digits at positions 4 and 5.
inline TKQXSOptimized MakeRow(TDateValue day, uint8_t fill, uint8_t tens, uint8_t units)
{
    TKQXSOptimized row;
    row.Ngay = day;
    row.Digits.fill(fill);
    row.Digits[3] = tens;
    row.Digits[4] = units;
    return row;
}

struct TRandomStoreShape
{
    int Days = 200;
    double MissingRate = 0.0; // chance of a digit being MissingDigit
    double GapRate = 0.0;     // chance of skipping one or more calendar days before a row
    int DigitRange = 10;      // digits drawn from 0..DigitRange-1 (small ranges give many matches)
};

// Rows in date order starting at `first`, digits random, some missing, some days skipped.
inline std::vector<TKQXSOptimized> MakeRandomRows(TDateValue first, const TRandomStoreShape& shape, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<TKQXSOptimized> rows;
    TDateValue day = first;
    for (int i = 0; i < shape.Days; ++i) {
        while (unit(rng) < shape.GapRate) {
            day += 1 + static_cast<int>(rng() % 3);
        }
        TKQXSOptimized row;
        row.Ngay = day;
        for (uint8_t& d : row.Digits) {
            d = unit(rng) < shape.MissingRate ? MissingDigit
                                              : static_cast<uint8_t>(rng() % static_cast<unsigned>(shape.DigitRange));
        }
        rows.push_back(row);
        day += 1;
    }
    return rows;
}

} // namespace morvanel::test
