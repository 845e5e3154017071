#include "stats/Chance.h"

#include "data/DateValue.h"
#include "data/TextFormat.h"

#include <cmath>

namespace morvanel {

void TChanceTally::Add(int k, int gain)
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
    FRiskPlayed += k;
    F.Total += gain;
    F.Variance += static_cast<int64_t>(k) * (100 - k);
}

TChanceFigures TChanceTally::Figures() const
{
    TChanceFigures out = F;
    out.ExpectedWins = static_cast<double>(FRiskPlayed) / 100.0;
    // Kept whole until the one division, so that the full payout gives exactly 0 and the z of a plain total.
    out.Expected = static_cast<double>(FRiskPlayed * (out.Payout - 100)) / 100.0;
    if (out.Variance > 0) {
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

namespace {

// A signed figure with two decimals and a real minus sign, as it reads in text.
std::string SignedFixed(double value)
{
    const std::string text = FormatFixed(std::fabs(value), 2);
    const bool negative = value < 0 && text != FormatFixed(0.0, 2);
    return negative ? "−" + text : text;
}

std::string PText(double p)
{
    if (p < 0.001) {
        return "p < " + FormatFixed(0.001, 3);
    }
    return "p = " + FormatFixed(p, p < 0.05 ? 3 : 2);
}

} // namespace

std::string ChanceVerdict(const TChanceFigures& chance)
{
    if (chance.RiskDays == 0) {
        return {};
    }
    if (chance.P >= 0.05) {
        return "không khác may rủi";
    }
    return chance.Z > 0 ? "tốt hơn may rủi" : "kém hơn may rủi";
}

std::string FormatChanceLine(const TChanceFigures& chance)
{
    std::string line = "So với ngẫu nhiên: ";
    if (chance.RiskDays == 0) {
        line += "không có ngày nào thắng thua, không có gì để so";
    } else {
        line += "z = " + SignedFixed(chance.Z) + ", " + PText(chance.P) + " — " + ChanceVerdict(chance);
    }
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
