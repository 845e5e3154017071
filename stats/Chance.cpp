/*
 * Compares a run's days with a fair draw and writes the result as the line under a back-test.
 * TChanceTally::Add sorts each day into no-play, full-play or risk days, and only risk days add to
 * the staked sum, the total and the variance. Figures then derives the expected gain, z and
 * two-sided p from those sums. AdjustedP corrects that p for the rules tried, and ChanceVerdict
 * and FormatChanceLine read the corrected p.
 */
#include "stats/Chance.h"

#include "data/DateValue.h"
#include "data/TextFormat.h"

#include <cmath>
#include <string_view>

namespace morvanel {

void TChanceTally::Add(int k, int gain, bool hit)
{
    if (gain > 0) {
        ++F.Wins;
    }
    if (k <= 0) {
        ++F.NoPlayDays;
        return;
    }
    if (k >= 100) {
        ++F.FullPlayDays;
        return;
    }
    ++F.RiskDays;
    if (hit) {
        ++F.Hits;
    }
    // At payout 50, a risk day that plays 60 numbers and hits gains 50 − 60 = −10. It counts here,
    // and it counts as a hit but not as a win.
    if (k >= F.Payout) {
        ++F.HitGainsNothingDays;
    }
    FRiskPlayed += k;
    F.Total += gain;
    // The per-day k(100 − k) is summed unscaled; for example k = 30 adds 2,100. The factor X/100
    // is applied only once, in Figures.
    F.Variance += static_cast<int64_t>(k) * (100 - k);
}

TChanceFigures TChanceTally::Figures() const
{
    TChanceFigures out = F;
    out.ExpectedHits = static_cast<double>(FRiskPlayed) / 100.0;
    // Kept whole until the one division, so that the full payout gives exactly 0 and the z of a plain total.
    out.Expected = static_cast<double>(FRiskPlayed * (out.Payout - 100)) / 100.0;
    // Variance is above 0 exactly when some day had 0 < k < 100; otherwise Z stays 0 and P stays
    // 1.
    if (out.Variance > 0) {
        // With payout 90 and Variance 2,100, the spread is 0.9 · √2100 ≈ 41.2.
        const double spread = out.Payout / 100.0 * std::sqrt(static_cast<double>(out.Variance));
        out.Z = (static_cast<double>(out.Total) - out.Expected) / spread;
        out.P = TwoSidedP(out.Z);
    }
    return out;
}

double TwoSidedP(double z)
{
    return std::erfc(std::fabs(z) / std::sqrt(2.0));
}

double SidakP(double p, int64_t tries)
{
    if (tries <= 1) {
        return p;
    }
    // 1 - (1 - p)^N through log1p and expm1: a small p over many tries keeps its digits.
    return -std::expm1(static_cast<double>(tries) * std::log1p(-p));
}

double TChanceFigures::AdjustedP() const
{
    return SidakP(P, Tries);
}

namespace {

// A signed figure with two decimals and a real minus sign, as it reads in text.
std::string SignedFixed(double value)
{
    const std::string text = FormatFixed(std::fabs(value), 2);
    // A value such as −0.004 rounds to "0.00", so it is written without a minus sign.
    const bool negative = value < 0 && text != FormatFixed(0.0, 2);
    return negative ? "−" + text : text;
}

} // namespace

std::string FormatPText(double p, std::string_view name)
{
    std::string text(name);
    if (p < 0.001) {
        return text + " < " + FormatFixed(0.001, 3);
    }
    // Three decimals below 0.05 and two at or above it: 0.0123 reads "0.012" and 0.4123 reads
    // "0.41".
    return text + " = " + FormatFixed(p, p < 0.05 ? 3 : 2);
}

std::string ChanceVerdict(const TChanceFigures& chance)
{
    if (chance.RiskDays == 0) {
        return {};
    }
    // The verdict takes the corrected p, while the direction still comes from the raw z.
    return std::string(VerdictOf(chance.AdjustedP(), chance.Z));
}

std::string_view VerdictOf(double p, double z)
{
    if (p >= 0.05) {
        return "không khác may rủi";
    }
    return z > 0 ? "tốt hơn may rủi" : "kém hơn may rủi";
}

std::string FormatChanceLine(const TChanceFigures& chance)
{
    std::string line = "So với ngẫu nhiên: ";
    if (chance.RiskDays == 0) {
        line += "không có ngày nào thắng thua, không có gì để so";
    } else {
        line += "z = " + SignedFixed(chance.Z) + ", " + FormatPText(chance.P);
        if (chance.Tries > 1) {
            line += "; đã thử " + FormatGrouped(chance.Tries) + " quy tắc → " +
                    FormatPText(chance.AdjustedP(), "p sau khi tính số lần thử");
        }
        line += " — " + ChanceVerdict(chance);
        if (chance.HitGainsNothingDays > 0) {
            // The summary's wins leave out hits that gained nothing; the comparison with chance counts every hit.
            line += "; đếm lần trúng: " + FormatGrouped(chance.Hits) + ", kỳ vọng " +
                    FormatFixed(chance.ExpectedHits, 2) + " (1 ăn " + std::to_string(chance.Payout) + ": chơi từ " +
                    std::to_string(chance.Payout) + " số trở lên thì trúng cũng không lãi)";
        }
    }
    // The bracket naming excluded days is added whether or not there was any risk day.
    if (chance.NoPlayDays > 0 || chance.FullPlayDays > 0) {
        line += " (không tính";
        if (chance.FullPlayDays > 0) {
            line += ' ';
            line += std::to_string(chance.FullPlayDays);
            line += " ngày chơi cả 100 số";
        }
        if (chance.NoPlayDays > 0) {
            line += chance.FullPlayDays > 0 ? ", " : " ";
            line += std::to_string(chance.NoPlayDays);
            line += " ngày không chơi số nào";
        }
        line += ")";
    }
    return line;
}

} // namespace morvanel
