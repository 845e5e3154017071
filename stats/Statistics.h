#pragma once
// The memory-pattern statistics run: for a chosen date D and a look-back of N stored days, the base day (the
// latest stored day before D), the per-position counts of what followed the earlier days that showed the same
// digit at each position, the four ratio tables and the result label. A plain function of the store's digit rows;
// it reads them only and may run on any thread.

#include "data/DigitRow.h"
#include "stats/Kinds.h"
#include "stats/Refusal.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

// The stops of a run, in the order they are checked.
inline constexpr std::string_view kMsgNoStatisticsData = "Chưa có dữ liệu RODA để thống kê!";
inline constexpr std::string_view kMsgLookBackNotPositive = "Số ngày thống kê phải > 0!";
inline constexpr std::string_view kMsgNoBaseDay = "Không tìm thấy ngày dữ liệu phù hợp!";

// lblKQ when the chosen date's result is not known (also its initial text).
inline constexpr std::string_view kResultLabelUnknown = "Kết Quả: --";

// The default look-back, also used when the look-back text is not an integer.
inline constexpr int kDefaultLookBack = 30;

// Rows of the per-position table: 107 positions x 4 kinds x 10 digits.
inline constexpr int kViTriRowCount = kDigitCount * kKindCount * 10;

// One row of the per-position table (FMemTableViTri).
struct TViTriRow
{
    int32_t STT = 0;      // 1..4280 in insertion order
    int32_t ViTri = 0;    // position 1..107
    int32_t So = 0;       // the base day's digit at this position: 0..9, or 255 when missing
    int32_t XuatHien = 0; // matches at this position (the same on its 40 rows)
    std::string Ra;       // "Đầu %d", "Đuôi %d", "Tổng %d" or "Chạm %d" (UTF-8)
    int32_t SoLan = 0;    // this position's count for the kind and digit of Ra
};

// One row of a ratio table (FMemTableDau, FMemTableDuoi, FMemTableTong, FMemTableCham).
struct TRatioRow
{
    int32_t GiaTri = 0; // the digit 0..9
    double TyLe = 0;    // percent, rounded to two decimals (RoundRatio)
};

// A ratio table in digit order: element d has GiaTri d.
using TRatioTable = std::array<TRatioRow, 10>;
using TKindRatioTables = std::array<TRatioTable, kKindCount>; // indexed by TKind

// The four ratio tables of the ratios, each in digit order: row d of a kind holds GiaTri d and ratios[kind][d].
TKindRatioTables RatioTablesOf(const TKindRatios& ratios);

enum class TStatisticsStop {
    None,                // the run completed
    NoData,              // the store holds no day: kMsgNoStatisticsData
    LookBackNotPositive, // N <= 0: kMsgLookBackNotPositive
    NoBaseDay,           // no stored day before D: kMsgNoBaseDay
};

struct TStatisticsResult : TRefusable
{
    TStatisticsStop Stop = TStatisticsStop::None;

    int BaseIndex = -1;      // B: index of the base day in the rows
    TDateValue BaseDate = 0; // its Ngay
    std::string ResultLabel; // lblKQ: "Kết Quả: 61", "Kết Quả: 07" or "Kết Quả: --"

    std::vector<TViTriRow> ViTri; // kViTriRowCount rows: positions ascending, kinds, digits 0..9
    TKindRatioTables Ratios{};    // the four ratio tables, each in digit order 0..9

    std::array<int32_t, kDigitCount> MatchCounts{}; // XuatHien per position (array index = position - 1)
    TKindCounts OverallCounts{};                    // kind counts summed over all positions
    int32_t MatchTotal = 0;                         // sum of the 107 match counts as counted (0 when none)
    int32_t ValidMatches = 0;                       // matches whose following day has a result number
    // Draw days the store lacks between the look-back's first day and the base day: there "the following day" of
    // a match is not the next draw. Ascending; almost always empty.
    std::vector<TDateValue> MissingDays;
};

// The look-back as the edit reads it: the text's integer value (optional sign, no blanks), or kDefaultLookBack
// when the text is not an integer. "0" and "-5" stay as they are (the run then stops).
int ParseLookBack(std::string_view text);

// The index of the latest stored day whose Ngay is strictly earlier than the whole day of `date`, scanning from
// the last row down; -1 when there is none.
int FindBaseIndex(std::span<const TKQXSOptimized> rows, TDateValue date);

// The statistics run for the chosen date (its time of day is dropped) and look-back N. Checks, in order: no rows
// -> NoData; N <= 0 -> LookBackNotPositive; no stored day before D -> NoBaseDay; each stop returns Ok false with
// its message and nothing else filled. Otherwise fills everything: ratios divide by all matches (a total of 0
// counts as 1), and a following day without a result number counts as a match but moves no kind counter.
// A look-back larger than the history stops at the first stored day and costs no more than the history.
TStatisticsResult CalculateStatistics(std::span<const TKQXSOptimized> rows, TDateValue chosenDate, int lookBack);

// A ratio table in the order the grids show it: TyLe ascending, equal ratios by digit ascending.
TRatioTable SortedForDisplay(const TRatioTable& table);

} // namespace morvanel
