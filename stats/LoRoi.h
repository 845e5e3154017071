#pragma once
// Lô rơi: which of the day before's numbers come out again. "The day before" is the series' draw before: the
// previous stored draw, or a week earlier when the series is one weekday's. Across a draw day the store lacks it is
// not the day before: the pair stays in the window (a fair draw makes of two draws apart what it makes of two
// neighbours) and its line names the hole (Holes.h). Plain function; any thread.

#include "stats/ChanceTop.h"
#include "stats/LoSeries.h"
#include "stats/Refusal.h"

namespace morvanel {

// The chance that a given number is among a day's lô: 1 − 0.99^27.
double ChanceLoSeen();

struct TLoRoiNumber
{
    int Number = 0;
    int TimesBefore = 0; // on the day before
    int TimesToday = 0;  // on the day, at least 1
};

struct TLoRoiDay
{
    TDateValue Date = 0;
    TDateValue DayBefore = 0;
    int Fallen = 0;      // distinct numbers of the day before that are among the day's lô
    int Distinct = 0;    // distinct numbers of the day before
    double Expected = 0; // Distinct × ChanceLoSeen(): what chance alone gives
    int DeBefore = -1;   // the day before's đề; -1 when it had none
    int DeFellTimes = 0; // how often that đề is among the day's lô ("rơi từ đề"); 0 when it did not fall
};

struct TLoRoiResult : TRefusable
{
    TLoSeries Series;
    TLoRoiDay Base;                    // the base day
    std::vector<TLoRoiNumber> Numbers; // the base day's fallen numbers, ascending
    std::vector<TLoRoiDay> Window;     // the window's draws that have a draw before them, newest first
    double MeanFallen = 0;             // over Window; 0 when it is empty
    double MeanExpected = 0;
    // The draw days of the series the store lacks from the oldest window pair's day before to the base day,
    // ascending; MissingBetween of a pair's two days gives the ones it reads across.
    std::vector<TDateValue> MissingDays;
};

// Stops as SeriesOf does, and "Không có ngày quay trước ngày <base>" when the base day is the series' first draw.
// The window holds only draws that have a draw before them: one reaching the series' first draw is cut there
// (Series.Days then counts the draws in Window).
TLoRoiResult ComputeLoRoi(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, const TLoQuery& query);

// What a fair draw makes of the window's draw with the most fallen numbers: the best of as many fair days (each
// with a fair day before it) as Window holds. Candidates 0 when the result is not Ok. Remembered per window length.
TChanceTop LoRoiChanceTop(const TLoRoiResult& result);

} // namespace morvanel
