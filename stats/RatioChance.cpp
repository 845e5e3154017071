/*
 * Finds a run's matches again at its visible positions and weights each following day by how many
 * matches it follows. For the head and touch kinds it then runs SimulateChanceTop over fair draws
 * of those days' đề numbers; the head ranking also stands for tail and sum. The two formatters
 * turn the result into the line under the grids and a row's tooltip, using KindDigitChance for one
 * digit's fair chance.
 */
#include "stats/RatioChance.h"

#include "data/TextFormat.h"
#include "stats/Index.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace morvanel {

// 0.19 equals 1 - 0.9 × 0.9, the chance that at least one of two uniform digits is a given digit.
double KindDigitChance(int kind)
{
    return kind == KindTouch ? 0.19 : 0.10;
}

TRatioChance RatioChanceOf(std::span<const TKQXSOptimized> rows, int baseIndex, int lookBack,
                           std::span<const TViTriRow> visibleRows, int32_t sample, uint64_t seed, int draws)
{
    TRatioChance out;
    out.Sample = sample;
    std::bitset<kDigitCount + 1> seen;
    std::vector<int> positions;
    for (const TViTriRow& row : visibleRows) {
        // Positions outside 1..107 are ignored, and a repeated position is counted once, so two
        // rows for one position do not double its matches.
        if (row.ViTri >= 1 && row.ViTri <= kDigitCount && !seen.test(AsIndex(row.ViTri))) {
            seen.set(AsIndex(row.ViTri));
            positions.push_back(row.ViTri);
        }
    }
    out.Positions = static_cast<int32_t>(positions.size());
    if (positions.empty() || baseIndex < 0 || baseIndex >= static_cast<int>(rows.size())) {
        return out;
    }
    // How many matches each following day counts for: the run's own counting, kept, with only the results drawn.
    std::vector<int32_t> weights;
    const TKQXSDigits& base = rows[AsIndex(baseIndex)].Digits;
    std::vector<int32_t> weightOfDay(AsIndex(baseIndex) + 1, 0);
    for (const int p : positions) {
        const auto at = AsIndex(p - 1);
        // Day baseIndex - j is a match when it shows the base digit at the position, and the
        // credit goes to the day after it. For example, base 40 with lookBack 3 checks days 39, 38
        // and 37 and credits days 40, 39 and 38, but only a credited day with a result number.
        for (int j = 1; j <= lookBack && baseIndex - j >= 0; ++j) {
            const auto earlier = AsIndex(baseIndex - j);
            if (rows[earlier].Digits[at] == base[at] && HasResultNumber(rows[earlier + 1].Digits)) {
                ++weightOfDay[earlier + 1];
            }
        }
    }
    // Only each day's weight is kept, because the fair draw replaces that day's result.
    for (const int32_t w : weightOfDay) {
        if (w > 0) {
            weights.push_back(w);
        }
    }
    out.Days = static_cast<int32_t>(weights.size());
    if (weights.empty() || sample <= 0) {
        return out;
    }
    for (const int kind : {KindHead, KindTouch}) {
        // One fair draw gives each kept day a random đề number. The number's digits for this kind
        // are counted, times the day's weight, and each digit's ratio is taken against the run's
        // own sample through RatioOf.
        auto score = [&, kind](TFairDraw& draw, std::vector<double>& scores) {
            TKindCounts counts{};
            for (const int32_t w : weights) {
                const int de = draw.NextDe();
                TKindCounts one{};
                AddResultToCounts(one, de / 10, de % 10);
                for (std::size_t d = 0; d < 10; ++d) {
                    counts[AsIndex(kind)][d] += w * one[AsIndex(kind)][d];
                }
            }
            scores.resize(10);
            for (std::size_t d = 0; d < 10; ++d) {
                scores[d] = RatioOf(counts[AsIndex(kind)][d], sample);
            }
        };
        const TChanceTop top = SimulateChanceTop(10, 10, score, seed, draws);
        if (kind == KindHead) {
            // A tail or a sum digit is, like a head digit, one uniform digit of the following day: the three kinds'
            // ratios have one law under a fair draw.
            out.Top[KindHead] = out.Top[KindTail] = out.Top[KindSum] = top;
        } else {
            out.Top[KindTouch] = top;
        }
    }
    return out;
}

namespace {

std::string PercentRange(const TRankRange& range)
{
    const std::string low = FormatFixed(range.Low, 1);
    const std::string high = FormatFixed(range.High, 1);
    return (low == high ? low : low + "–" + high) + " %";
}

} // namespace

std::string FormatRatioChanceLine(const TRatioChance& chance)
{
    // With no sample, or no simulated ranks because no day was kept, the fallback line is printed.
    if (chance.Sample <= 0 || chance.Top[KindHead].Ranks.empty()) {
        return "n = 0: không có lần về nào để so với may rủi";
    }
    std::string line = "n = " + FormatGrouped(chance.Sample) + " lần về · một số: Đầu, Đuôi, Tổng ";
    line += FormatFixed(100 * KindDigitChance(KindHead), 0);
    line += " %, Chạm ";
    line += FormatFixed(100 * KindDigitChance(KindTouch), 0);
    line += " % · May rủi: số cao nhất thường ";
    line += PercentRange(chance.Top[KindHead].Best);
    line += " (Đầu, Đuôi, Tổng), ";
    line += PercentRange(chance.Top[KindTouch].Best);
    line += " (Chạm)";
    return line;
}

std::string FormatRatioRowTip(const TRatioChance& chance, int kind, int rank, double ratio)
{
    const auto k = AsIndex(kind);
    // Recovers the count from the percent: 12.5 % of n = 80 gives 10.
    const auto count = std::llround(ratio * chance.Sample / 100.0);
    std::string tip = std::to_string(count) + " trong n = " + FormatGrouped(chance.Sample) + " lần về (" +
                      FormatFixed(ratio, 2) + " %); một số " + std::string(kKindNames[k]) + " về " +
                      FormatFixed(100 * KindDigitChance(kind), 0) + " % số ngày khi may rủi";
    const std::vector<TRankRange>& ranks = chance.Top[k].Ranks;
    // The fair-draw range is added only for a rank the simulation produced.
    if (chance.Sample > 0 && rank >= 1 && rank <= static_cast<int>(ranks.size())) {
        tip += "\nMay rủi: số đứng thứ " + std::to_string(rank) + " trong 10 thường " +
               PercentRange(ranks[AsIndex(rank - 1)]) + " " + ChanceTopSourceText(chance.Top[k]);
    }
    return tip;
}

} // namespace morvanel
