#pragma once
// Lô xiên: the pairs (xiên 2) or triples (xiên 3) of numbers that came out on the same draw in the window,
// ranked by the number of draws they shared, and every shared draw of a player's own pair or triple. Plain
// function; any thread. Costs one pass over the window: about 350 pairs or 2,900 triples a draw.

#include "stats/ChanceTop.h"
#include "stats/LoSeries.h"
#include "stats/Refusal.h"

namespace morvanel {

struct TLoXienRow
{
    std::array<int, 3> Numbers{}; // ascending; the third is -1 for a pair
    int Days = 0;                 // window draws on which all came out
    TDateValue LastDay = 0;       // the latest of them
};

struct TLoXienQuery
{
    TLoQuery Window;
    int Size = 2;         // 2 or 3; taken from Set when Set is given
    int Top = 20;         // rows ranked
    std::vector<int> Set; // a player's pair or triple, or empty
};

struct TLoXienResult : TRefusable
{
    TLoSeries Series;
    int Size = 2;
    // Draws a given pair (triple) shares in the window by chance alone: Days × ChanceAllOf(Size).
    double ExpectedDays = 0;
    std::vector<TLoXienRow> Top;     // most shared draws first; ties: latest last day first, then numbers
    std::vector<TDateValue> SetDays; // the player's set: its shared draws in the window, newest first
};

// Stops as SeriesOf does; then a size outside 2..3, a set of other than 2 or 3 numbers, a number outside 0..99
// or Top below 1 -> a message naming the value.
TLoXienResult ComputeLoXien(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo,
                            const TLoXienQuery& query);

// The candidates a ranking of this size compares: every pair (4,950) or triple (161,700) of distinct numbers.
int64_t LoXienCandidates(int size);

// What a fair draw makes of the ranking's top rows over as many draws as the window holds: the best and the k-th
// best (k = 1 .. Top.size()) of all the pairs or triples. Candidates 0 when the result is not Ok. One fair draw
// counts every pair (triple) of every simulated day, so the draws shrink from kChanceTopDraws as the window grows,
// down to kChanceTopMinDraws (triples over a few hundred draws, pairs over about 1,500); the answer is remembered
// per size, window length and rows, so a window redrawn with the same inputs does not simulate again.
TChanceTop LoXienChanceTop(const TLoXienResult& result);

} // namespace morvanel
