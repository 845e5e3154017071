#pragma once
// The money of a player who followed a back-test's rule from its first day on: the sum of the gains from the
// oldest tested day up to each day ("Lãi/Lỗ tích lũy"), oldest first, so that it ends at the run's total; with
// the win rate, the largest drawdown of that line and the longest run of losing days. Plain functions of a run's
// rows (a back-test's, or a replay's of any strategy on any bet); the back-test chart draws them and the
// command-line tool prints them.

#include "stats/BackTestRun.h"
#include "stats/Replay.h"

#include <span>
#include <string>
#include <vector>

namespace morvanel {

struct TEquity
{
    // One point per row, oldest first: the day and the sum of the gains from the oldest row up to it.
    std::vector<TDateValue> Days;
    std::vector<long long> Total;

    int Wins = 0;       // rows whose gain is above 0
    double WinRate = 0; // Wins * 100 / rows; 0 without rows

    // The largest fall of Total from a peak to a later trough, the line starting at 0 before its first point;
    // 0 when it never falls. Indices into Days/Total: DrawdownPeak is the point where the fall starts (-1: at
    // the start, before the first day), DrawdownTrough where it ends; both -1 when Drawdown is 0. Of equal falls
    // the earliest is kept. The days lost are DrawdownPeak + 1 .. DrawdownTrough.
    long long Drawdown = 0;
    int DrawdownPeak = -1;
    int DrawdownTrough = -1;

    // The longest run of consecutive days whose gain is below 0 (a gain of 0 breaks a run), as indices into
    // Days (first and last day of the run); -1 when there is none. Of equal runs the newest is kept.
    int LongestLosingRun = 0;
    int LosingRunFirst = -1;
    int LosingRunLast = -1;

    // Rows in the part a search chose the rule on (TBackTestRow::InChosenPart); always 0 from scored days.
    int ChosenDays = 0;

    int DayCount() const { return static_cast<int>(Days.size()); }
};

// REQUIRES: rows newest first, as a run gives them.
TEquity ComputeEquity(std::span<const TBackTestRow> rows);
TEquity ComputeEquityOfDays(std::span<const TScoredDay> days);
// A replay's money at the bet's prices: one point per day played (Played), with the day's Score.Gain; a day the
// strategy had no picks for (a file of picks without that day) is no point, and neither wins nor breaks a run.
TEquity ComputeEquityOfReplay(std::span<const TReplayRow> rows);

// The line under the chart, in the locale's separators, e.g.
// "Tỷ lệ thắng: 40.00% (12/30) - Sụt giảm lớn nhất: 2,350 (03/01/2024 - 20/01/2024) - Chuỗi thua dài nhất: 7 ngày
// (05/01/2024 - 11/01/2024)". Without rows: "Chưa có kết quả Test Ngược". When some rows lie in a chosen part, the
// line starts "Cả khoảng, gồm phần dùng để chọn: ", since its figures then mix in the days that chose the rule.
std::string FormatEquityLine(const TEquity& equity);

} // namespace morvanel
