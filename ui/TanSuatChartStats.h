#pragma once
// What the back-test chart marks and the line under it says: the win rate, the largest drawdown and the longest
// run of losing days of a run's rows. Plain functions, no Qt, so they are checked without a window.

#include "BackTest.h"

#include <span>
#include <string>

namespace morvanel {

struct TBackTestChartStats
{
    int Days = 0;       // rows
    int Wins = 0;       // rows whose gain is above 0
    double WinRate = 0; // Wins * 100 / Days; 0 without rows

    // The largest drawdown: the largest fall of the running total TongCong in the order it accumulates (from the
    // newest day back, starting from 0 before the first row), which is also the largest net loss over
    // consecutive rows. 0 when the total never falls. The indices are into the rows as given (newest first):
    // DrawdownPeak is the row after which the total stood highest (-1: before the first row, at 0),
    // DrawdownTrough the row where the fall ends; both -1 when Drawdown is 0.
    long long Drawdown = 0;
    int DrawdownPeak = -1;
    int DrawdownTrough = -1;

    // The longest run of consecutive rows whose gain is below 0 (a gain of 0 breaks a run). Newest and oldest
    // row indices of the first such run met from the newest day; -1 when there is none.
    int LongestLosingRun = 0;
    int LosingRunNewest = -1;
    int LosingRunOldest = -1;
};

// REQUIRES: rows newest first, as a run gives them.
TBackTestChartStats ComputeChartStats(std::span<const TBackTestRow> rows);

// The line under the chart, in the locale's separators, e.g.
// "Tỷ lệ thắng: 40.00% (12/30) - Sụt giảm lớn nhất: 2,350 (03/01/2024 - 20/01/2024) - Chuỗi thua dài nhất: 7 ngày
// (05/01/2024 - 11/01/2024)". Without rows: "Chưa có kết quả Test Ngược".
std::string FormatChartStatsLine(const TBackTestChartStats& stats, std::span<const TBackTestRow> rows);

} // namespace morvanel
