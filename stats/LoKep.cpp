/*
 * Builds the lô kép table and its fair-draw comparison. ComputeLoKep walks the series once per
 * double, newest draw first, counting window hits and finding the last appearance. LoKepChanceTop
 * simulates the best of the ten doubles over as many fair days as the window holds.
 */
#include "stats/LoKep.h"

#include "stats/Holes.h"
#include "stats/Index.h"

#include <algorithm>

namespace morvanel {

TLoKepResult ComputeLoKep(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, const TLoQuery& query)
{
    TLoKepResult result;
    result.Series = SeriesOf(rows, query);
    const TLoSeries& s = result.Series;
    if (!s.Ok) {
        result.Refusal = s.Refusal;
        return result;
    }
    result.Ok = true;
    const int n = static_cast<int>(s.Index.size());
    const auto dayAt = [&](int k) { return rows[AsIndex(s.Index[AsIndex(k)])].Ngay; };
    TDateValue reach = dayAt(s.WindowStart());
    for (int d = 0; d < 10; ++d) {
        TLoKepRow& row = result.Rows[AsIndex(d)];
        row.Number = d * 11;
        row.Gan = n;
        // Past the window, the walk goes on only until the double's newest appearance is found.
        // Gan counts the series draws after it, so a hit two draws before the base day gives Gan
        // 2.
        for (int k = n - 1; k >= 0; --k) {
            const int i = s.Index[AsIndex(k)];
            const int times = lo[AsIndex(i)].Count[AsIndex(row.Number)];
            if (times == 0) {
                continue;
            }
            if (row.LastSeen == 0) {
                row.LastSeen = rows[AsIndex(i)].Ngay;
                row.Gan = n - 1 - k;
            }
            if (k < s.WindowStart()) {
                break;
            }
            ++row.Days;
            row.Times += times;
            row.Hits.push_back({rows[AsIndex(i)].Ngay, times});
        }
        // reach becomes the oldest day any row read, so MissingDays covers every hole that a
        // window count or a gan spans.
        reach = std::min(reach, row.LastSeen != 0 ? row.LastSeen : dayAt(0));
    }
    result.MissingDays = MissingDrawDays(rows, reach, dayAt(n - 1), query.Weekday);
    return result;
}

TChanceTop LoKepChanceTop(const TLoKepResult& result)
{
    if (!result.Ok) {
        return {};
    }
    const int days = result.Series.Days;
    return RememberedChanceTop("lo-kep/" + std::to_string(days), [days] {
        // A double's score is the number of simulated days it appears on, the same count as a
        // row's Days.
        const TScoreFairDraw score = [days](TFairDraw& draw, std::vector<double>& scores) {
            scores.assign(10, 0.0);
            for (int d = 0; d < days; ++d) {
                const TLoDay day = draw.NextLoDay();
                for (std::size_t k = 0; k < 10; ++k) {
                    scores[k] += day.Has(static_cast<int>(k) * 11) ? 1 : 0;
                }
            }
        };
        // A fair lô day costs about 0.15 µs.
        return SimulateChanceTop(10, 1, score, kChanceTopSeed, ChanceTopDrawsFor(days * 150.0));
    });
}

} // namespace morvanel
