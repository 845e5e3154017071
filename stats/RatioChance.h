#pragma once
// What the four ratio tables of a statistics run are worth. A ratio is a count over n matches, and n is small
// (a few matches for one position over 30 days), so "Chạm 3: 80" may be 4 days of 5; and the grid's best row is
// the best of ten digits. This gives the sample size, the chance of one digit under a fair draw (10 % for a head,
// tail or sum digit, 19 % for a touch) and what a fair draw makes of the ten digits' ratios, k-th best included.
// Plain function; any thread.

#include "stats/ChanceTop.h"
#include "stats/Kinds.h"
#include "stats/Statistics.h"

#include <array>
#include <span>
#include <string>

namespace morvanel {

// The chance that one digit of a kind comes on a fair day: a head, tail or sum digit 10 %, a touch 19 %.
double KindDigitChance(int kind);

struct TRatioChance
{
    int32_t Sample = 0;    // n: the matches the ratios divide by (the summary's total)
    int32_t Positions = 0; // distinct positions counted
    int32_t Days = 0;      // distinct days that followed a match and have a result
    // Per kind, the ratio in percent of the ten digits ranked highest first, under a fair draw of the days that
    // followed the matches. A day that followed several matches (at several positions) counts that many times, as
    // in the run, so the spread is that of the run, not of n independent days.
    std::array<TChanceTop, kKindCount> Top;
};

// For the visible rows of a run (VisibleRows) over `rows` with base day `baseIndex` and look-back `lookBack`:
// finds the run's matches at the visible positions again (an earlier day of the look-back showing the base day's
// digit at the position) and, keeping them and the days that followed them, draws those days' results fairly.
// `sample` is the run's own total (UpdateSelectionSummary), the ratios' denominator. No visible row, no base day
// or no match: Sample as given and no Top.
TRatioChance RatioChanceOf(std::span<const TKQXSOptimized> rows, int baseIndex, int lookBack,
                           std::span<const TViTriRow> visibleRows, int32_t sample, uint64_t seed = kChanceTopSeed,
                           int draws = kChanceTopDraws);

// The line under the four grids:
//   "n = 321 lần về · một số: Đầu, Đuôi, Tổng 10 %, Chạm 19 % · May rủi: số cao nhất thường 12,5–19,0 % (Đầu,
//   Đuôi, Tổng), 24,1–33,0 % (Chạm)"
// and "n = 0: không có lần về nào để so" without a match.
std::string FormatRatioChanceLine(const TRatioChance& chance);

// The tooltip of a ratio row ranked `rank` (1 = highest) of a kind: its count out of n, one digit's chance, and
// the range a fair draw gives the digit ranked there.
std::string FormatRatioRowTip(const TRatioChance& chance, int kind, int rank, double ratio);

} // namespace morvanel
