#pragma once
// Lô kép: the ten doubles 00, 11 .. 99, each with the window's draws it came out on. A draw day the store lacks
// inside what the table reads makes a window of N draws span N + 1 draw days and a gan one draw short: the caption
// names it (Holes.h). Plain function; any thread.

#include "stats/ChanceTop.h"
#include "stats/LoSeries.h"
#include "stats/Refusal.h"

namespace morvanel {

struct TLoKepHit
{
    TDateValue Date = 0;
    int Times = 0; // prizes of the day ending in the double, at least 1
};

struct TLoKepRow
{
    int Number = 0;              // 0, 11 .. 99
    int Days = 0;                // window draws it came out on
    int Times = 0;               // summed over those draws
    std::vector<TLoKepHit> Hits; // newest first
    TDateValue LastSeen = 0;     // its last draw in the series up to the base day; 0 when never
    int Gan = 0;                 // series draws since LastSeen (0 on the base day); the series' length when never
};

struct TLoKepResult : TRefusable
{
    TLoSeries Series;
    std::array<TLoKepRow, 10> Rows{}; // 00 first
    // The draw days of the series the store lacks in what the table reads, ascending: from the window's first draw,
    // or the oldest last draw of a double (the series' first draw when one never came), to the base day.
    std::vector<TDateValue> MissingDays;
};

// Stops as SeriesOf does.
TLoKepResult ComputeLoKep(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, const TLoQuery& query);

// What a fair draw makes of the double that came out on the most window draws: the best of the 10 doubles over as
// many fair days as the window holds. Candidates 0 when the result is not Ok. Remembered per window length.
TChanceTop LoKepChanceTop(const TLoKepResult& result);

} // namespace morvanel
