#pragma once
// The honest test of bridges over a range of days: the next-day hit rate by a bridge's current length, and by how
// many live bridges point to a number, beside the share p that chance gives. Lengths are true lengths: a run that
// began before the range counts from its start. A test is a step from a day of the range to the next day of its
// series that is in the range too, unless a draw day the store lacks lies between them: no run continues across
// such a hole (Bridges.h). For Loai a hit is the number coming (the exclusion failing), as its p is.
//
// The scan runs on oneTBB's pool; the call blocks until it ends and may be made from any thread. Each chunk of
// days finds its bridges' lengths on its first day by walking back from it, so chunks are independent.

#include "stats/Bridges.h"
#include "stats/Refusal.h"
#include "stats/WorkControl.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace morvanel {

inline constexpr int kLengthRows = 12;  // lengths 0..10, then 11+
inline constexpr int kBridgesRows = 11; // 0..9 live bridges, then 10+

struct TRateRow
{
    int64_t Tests = 0;
    int64_t Hits = 0;
    double Rate = 0;     // Hits / Tests; 0 without a test
    double StdError = 0; // of Rate, with each day as one sample (a day's tests hit or miss together); 0 when unknown
};

struct TBridgeRates : TRefusable
{
    bool Cancelled = false; // the scan stopped on request; the rows are partial
    TDateValue From = 0;    // the first and last stored day of the range
    TDateValue To = 0;
    int Days = 0; // stored days in the range
    TBridgeKind Kind = TBridgeKind::BachThu;
    bool Weekday = false;
    int MinDays = kDefaultBridgeDays; // a number's live bridges are those of at least this length
    int64_t Tests = 0;                // every (bridge, day) test of the range
    int64_t Hits = 0;
    double P = 0; // Hits / Tests: the chance rate every row is compared with
    std::array<TRateRow, kLengthRows> ByLength{};
    std::array<TRateRow, kBridgesRows> ByBridges{}; // tests are (number, day); hits the kind's hit of the number
    std::vector<TDateValue> MissingDays;            // the draw days the store lacks from From to To, ascending
};

// The line that names the holes of the range, "" without: "Cầu không chạy qua ngày quay không có trong dữ liệu:
// thiếu 16/02/2024".
std::string FormatBridgeRatesHoleLine(const TBridgeRates& rates);

// Shared with a caller on another thread: set Cancel to stop the scan within one day of work per chunk; StepsDone
// of StepsTotal (set at the start) shows progress.
using TBridgeRatesControl = TWorkControl;

// The two tables over the stored days from `from` to `to` (both included; 0 means the store's first or last day).
// Stops with Ok false and a message: fewer than two stored days in the range, a minimum outside 1..99, `lo` not
// matching the rows, and a range with no test at all (with `weekday`, no two days of one weekday in it), whose
// rates would say nothing.
TBridgeRates ComputeBridgeRates(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, TBridgeKind kind,
                                TDateValue from, TDateValue to, bool weekday, int minDays = kDefaultBridgeDays,
                                TBridgeRatesControl* control = nullptr);

// The label of a row: "0" .. "10", "11+" (by length) or "0" .. "9", "10+" (by bridges).
std::string LengthRowLabel(int row);
std::string BridgesRowLabel(int row);

// One plain line on the by-length table. When every row of length 1 or more lies within three standard errors of
// p: "Cầu chạy dài không trúng nhiều hơn may rủi". Otherwise the line names the lengths that hit more (or, when
// none does, less) often than chance.
std::string FormatBridgeRatesLine(const TBridgeRates& rates);
// The same on the table by bridges per number (rows 1 .. 10+): "Số nhiều cầu trỏ tới không trúng nhiều hơn may rủi"
// when every row lies within three standard errors of p, otherwise the counts of bridges that hit more (or less).
std::string FormatBridgeCountRatesLine(const TBridgeRates& rates);

} // namespace morvanel
