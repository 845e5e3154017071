/*
 * Computes lô rơi. DayOf intersects the 100-bit lô sets of a draw and its series predecessor.
 * ComputeLoRoi applies DayOf to the base day and to every window draw and averages the window.
 * LoRoiChanceTop simulates the same overlap over chained fair days.
 */
#include "stats/LoRoi.h"

#include "stats/Holes.h"
#include "stats/Index.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace morvanel {

namespace {

int PopCount(const std::array<uint64_t, 2>& mask)
{
    return std::popcount(mask[0]) + std::popcount(mask[1]);
}

TLoRoiDay DayOf(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, int before, int day)
{
    const TLoDay& b = lo[AsIndex(before)];
    const TLoDay& d = lo[AsIndex(day)];
    TLoRoiDay out;
    out.Date = rows[AsIndex(day)].Ngay;
    out.DayBefore = rows[AsIndex(before)].Ngay;
    // Fallen is the size of the intersection of both masks. Expected scales the day before's
    // distinct numbers by ChanceLoSeen, so 22 distinct numbers expect about 22 × 0.2377 ≈ 5.23.
    out.Fallen = PopCount({b.Mask[0] & d.Mask[0], b.Mask[1] & d.Mask[1]});
    out.Distinct = PopCount(b.Mask);
    out.Expected = out.Distinct * ChanceLoSeen();
    out.DeBefore = b.De;
    // With no đề on the day before, DeFellTimes stays 0 and Count is never indexed with -1.
    out.DeFellTimes = b.De >= 0 ? d.Count[AsIndex(b.De)] : 0;
    return out;
}

} // namespace

double ChanceLoSeen()
{
    return 1.0 - ChanceNoneOf(1);
}

TLoRoiResult ComputeLoRoi(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, const TLoQuery& query)
{
    TLoRoiResult result;
    result.Series = SeriesOf(rows, query);
    const TLoSeries& s = result.Series;
    if (!s.Ok) {
        result.Refusal = s.Refusal;
        return result;
    }
    const int n = static_cast<int>(s.Index.size());
    // A lone draw has no earlier draw to compare with, so even the base day cannot be scored.
    if (n < 2) {
        result.Refusal = "Không có ngày quay trước ngày " + FormatDateDMY(rows[AsIndex(s.Index[0])].Ngay);
        return result;
    }
    result.Ok = true;
    // Only draws with a draw before them count: a window reaching the series' first draw is cut there.
    result.Series.Days = std::min(s.Days, n - 1);
    const int base = s.Index[AsIndex(n - 1)];
    const int before = s.Index[AsIndex(n - 2)];
    result.Base = DayOf(rows, lo, before, base);
    for (int x = 0; x < 100; ++x) {
        const TLoDay& b = lo[AsIndex(before)];
        const TLoDay& d = lo[AsIndex(base)];
        if (b.Has(x) && d.Has(x)) {
            result.Numbers.push_back({x, b.Count[AsIndex(x)], d.Count[AsIndex(x)]});
        }
    }
    double fallen = 0;
    double expected = 0;
    // Window fills newest first, so its back is the oldest pair, and that pair's DayBefore opens
    // the range searched for missing days.
    for (int k = n - 1; k >= s.WindowStart(); --k) {
        const TLoRoiDay day = DayOf(rows, lo, s.Index[AsIndex(k - 1)], s.Index[AsIndex(k)]);
        fallen += day.Fallen;
        expected += day.Expected;
        result.Window.push_back(day);
    }
    result.MissingDays = MissingDrawDays(rows, result.Window.back().DayBefore, result.Base.Date, query.Weekday);
    const auto count = static_cast<double>(result.Window.size());
    result.MeanFallen = fallen / count;
    result.MeanExpected = expected / count;
    return result;
}

TChanceTop LoRoiChanceTop(const TLoRoiResult& result)
{
    if (!result.Ok) {
        return {};
    }
    const int days = static_cast<int>(result.Window.size());
    return RememberedChanceTop("lo-roi/" + std::to_string(days), [days] {
        const TScoreFairDraw score = [days](TFairDraw& draw, std::vector<double>& scores) {
            scores.resize(AsIndex(days));
            // The fair days are chained, each one serving as the day before of the next. So days +
            // 1 fair days give `days` overlaps, the same day count passed to ChanceTopDrawsFor.
            TLoDay before = draw.NextLoDay();
            for (std::size_t d = 0; d < scores.size(); ++d) {
                const TLoDay day = draw.NextLoDay();
                scores[d] = PopCount({before.Mask[0] & day.Mask[0], before.Mask[1] & day.Mask[1]});
                before = day;
            }
        };
        // A fair lô day costs about 0.15 µs.
        return SimulateChanceTop(days, 1, score, kChanceTopSeed, ChanceTopDrawsFor((days + 1) * 150.0));
    });
}

} // namespace morvanel
