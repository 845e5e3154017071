#pragma once
// Gan of a set (chu kỳ dàn): how long a whole set of numbers has gone without one of them among a draw's lô (or,
// for the đề, without the đề in the set), over the series up to the base day, with every gap and the chance a
// fair draw gives such a gap. A gap across a draw day the store lacks is one draw short: the caption and the gap's
// note name it (Holes.h). Plain function; any thread.

#include "stats/LoSeries.h"
#include "stats/Refusal.h"

namespace morvanel {

// A run of draws on which no number of the set came out.
struct TGanDanGap
{
    int Length = 0;         // draws in the run, at least 1
    TDateValue From = 0;    // its first draw
    TDateValue To = 0;      // its last draw
    bool FromStart = false; // it starts at the series' first draw (its true start may be earlier)
    bool Open = false;      // it ends at the base day: the current gap
    // The draw days the store lacks between the draws that bracket the run (the hit before it and the hit after
    // it): each could have been one more draw of the run, which is then one draw short. Ascending; mostly empty.
    std::vector<TDateValue> Missing;
};

struct TGanDanQuery
{
    TDateValue ChosenDate = 0; // the base day is the latest draw of the series before it
    TWeekday Weekday = 0;
    std::vector<int> Set; // 1..100 numbers 0..99, no repetitions
    bool De = false;      // the đề instead of the lô
};

struct TGanDanResult : TRefusable
{
    TLoSeries Series;             // its window is the whole series
    int Current = 0;              // draws since a number of the set last came out; 0 when it did on the base day
    TDateValue LastHit = 0;       // that draw; 0 when never
    int HitDays = 0;              // draws of the series on which it came out
    TGanDanGap Longest;           // the longest run (the latest of equal ones); Length 0 when there is none
    std::vector<TGanDanGap> Gaps; // every run, oldest first
    double MissChance = 0;    // chance a fair draw misses the set: ((100 − k)/100)^27, or (100 − k)/100 for đề
    double ChanceCurrent = 0; // MissChance^Current: a given run of that length
    double ChanceLongest = 0; // MissChance^Longest.Length
    // The chance that a series of this many draws holds a run at least as long as Longest somewhere.
    double ChanceLongestInSeries = 0;
    // The draw days of the series the store lacks up to the base day, ascending.
    std::vector<TDateValue> MissingDays;
};

// Stops as SeriesOf does; then an empty set, a number outside 0..99 or a repeated number -> a message naming it.
TGanDanResult ComputeGanDan(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo,
                            const TGanDanQuery& query);

// The exact chance that n independent draws, each missing with chance q, hold a run of at least L misses.
double ChanceOfRunAtLeast(int n, int L, double q);

} // namespace morvanel
