/*
 * Finds the runs of consecutive series draws on which no number of a set came out, and what chance
 * a fair draw gives them. ComputeGanDan turns the set into a 100-bit mask. It walks the whole
 * series up to the base day and tests each day's lô mask, or its đề, against that mask. Each hit
 * closes the run before it, and the series' end closes the last run. ChanceOfRunAtLeast then turns
 * the longest run's length into the chance that a series of that many draws holds such a run.
 */
#include "stats/GanDan.h"

#include "stats/Holes.h"
#include "stats/Index.h"

#include <algorithm>
#include <cmath>

namespace morvanel {

double ChanceOfRunAtLeast(int n, int L, double q)
{
    if (L <= 0) {
        return 1;
    }
    if (L > n) {
        return 0;
    }
    // none[i]: no run of L misses among the first i draws. A first such run ends at draw i when draws
    // i−L+1..i miss, draw i−L hits (or i = L) and the first i−L−1 draws hold no run.
    const double run = std::pow(q, L);
    // Entries below L stay 1, since fewer than L draws cannot hold a run of L. For example, n = 2,
    // L = 1, q = 0.5 gives none[1] = 0.5 and none[2] = 0.5 − 0.5·0.5·none[0] = 0.25, so the chance
    // is 0.75.
    std::vector<double> none(AsIndex(n) + 1, 1.0);
    none[AsIndex(L)] = 1.0 - run;
    for (int i = L + 1; i <= n; ++i) {
        none[AsIndex(i)] = none[AsIndex(i - 1)] - (1.0 - q) * run * none[AsIndex(i - L - 1)];
    }
    // The repeated subtractions can round slightly outside 0..1, so the result is clamped back
    // into range.
    return std::clamp(1.0 - none[AsIndex(n)], 0.0, 1.0);
}

TGanDanResult ComputeGanDan(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, const TGanDanQuery& query)
{
    TGanDanResult result;
    result.Series = WholeSeriesOf(rows, query.ChosenDate, query.Weekday);
    const TLoSeries& s = result.Series;
    if (!s.Ok) {
        result.Refusal = s.Refusal;
        return result;
    }
    if (query.Set.empty()) {
        result.Refusal = "Dàn số trống: hãy nhập ít nhất một số 00–99";
        return result;
    }
    std::array<uint64_t, 2> mask{};
    for (const int x : query.Set) {
        if (x < 0 || x > 99) {
            result.Refusal = "Số không hợp lệ: " + std::to_string(x);
            return result;
        }
        // Numbers 0..63 fall in word 0 and 64..99 in word 1, at bit x mod 64. A bit already set
        // means the number came twice.
        const uint64_t bit = uint64_t{1} << (x & 63);
        if (mask[AsIndex(x >> 6)] & bit) {
            result.Refusal = "Số lặp lại trong dàn: " + TwoDigitText(x);
            return result;
        }
        mask[AsIndex(x >> 6)] |= bit;
    }
    result.Ok = true;
    const int n = s.Days;
    const auto dateAt = [&](int k) { return rows[AsIndex(s.Index[AsIndex(k)])].Ngay; };
    result.MissingDays = MissingDaysOf(rows, s, query.Weekday);
    int lastHit = -1; // series position
    // A run covers series positions lastHit + 1 .. endExclusive − 1. For example, lastHit = 3 and
    // a hit at 7 give Length 3, draws 4..6. Hits on neighbouring draws give length 0, so no run is
    // recorded.
    const auto closeRun = [&](int endExclusive) {
        if (endExclusive - 1 - lastHit <= 0) {
            return;
        }
        TGanDanGap gap;
        gap.Length = endExclusive - 1 - lastHit;
        gap.From = dateAt(lastHit + 1);
        gap.To = dateAt(endExclusive - 1);
        gap.FromStart = lastHit < 0;
        gap.Open = endExclusive == n;
        if (!result.MissingDays.empty()) {
            // The run is bracketed by the hit before it, or date 0 when there is none, and the hit
            // after it. For the open run the bracket is the day after the base day, so the base
            // day's own lacks count.
            gap.Missing = MissingBetween(result.MissingDays, lastHit >= 0 ? dateAt(lastHit) : 0,
                                         endExclusive < n ? dateAt(endExclusive) : dateAt(n - 1) + 1);
        }
        // Using >= instead of > lets the latest of equally long runs win.
        if (gap.Length >= result.Longest.Length) {
            result.Longest = gap;
        }
        result.Gaps.push_back(std::move(gap));
    };
    for (int k = 0; k < n; ++k) {
        const TLoDay& day = lo[AsIndex(s.Index[AsIndex(k)])];
        // A negative đề never hits.
        const bool hit = query.De ? day.De >= 0 && ((mask[AsIndex(day.De >> 6)] >> (day.De & 63)) & 1U)
                                  : ((day.Mask[0] & mask[0]) | (day.Mask[1] & mask[1])) != 0;
        if (hit) {
            closeRun(k);
            lastHit = k;
            ++result.HitDays;
        }
    }
    closeRun(n);
    // When the set never came out, lastHit stays −1, so Current equals n.
    result.Current = n - 1 - lastHit;
    result.LastHit = lastHit >= 0 ? dateAt(lastHit) : 0;

    const int k = static_cast<int>(query.Set.size());
    result.MissChance = query.De ? (100.0 - k) / 100.0 : ChanceNoneOf(k);
    result.ChanceCurrent = std::pow(result.MissChance, result.Current);
    result.ChanceLongest = std::pow(result.MissChance, result.Longest.Length);
    result.ChanceLongestInSeries = ChanceOfRunAtLeast(n, result.Longest.Length, result.MissChance);
    return result;
}

} // namespace morvanel
