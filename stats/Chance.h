#pragma once
// How a run compares with a fair draw. Under a fair draw the result number is any of 00..99 with equal chance,
// so a day that plays k numbers, at a payout of 1 to X, gains X - k with probability k/100 and loses k otherwise:
// its expected gain is k(X/100 - 1) (0 at the full payout of 100) and its variance (X/100)^2 k(100 - k). Summed
// over the days of a run, the total gain less its expectation, divided by the square root of the summed
// variances, is a z score that is about standard normal when the rule has no edge. Plain values; callable from
// any thread.

#include <cstdint>
#include <string>

namespace morvanel {

struct TChanceFigures
{
    int32_t RiskDays = 0;     // days with 0 < k < 100: the only days whose outcome is uncertain
    int32_t NoPlayDays = 0;   // days with k = 0: nothing played, gain 0 for sure
    int32_t FullPlayDays = 0; // days with k = 100: every number played, gain 0 for sure
    double ExpectedWins = 0;  // sum of k/100 over the risk days
    int32_t Wins = 0;         // observed days with a gain above 0
    int64_t Total = 0;        // the summed gain (days with k = 0 or 100 add nothing)
    int64_t Variance = 0;     // sum of k(100 - k) over the risk days (the gain's variance at the full payout)
    int Payout = 100;         // X of "1 ăn X"
    double Expected = 0;      // the summed expected gain of the risk days: sum of k(X - 100) / 100
    double Z = 0;             // (Total - Expected) / ((X/100) sqrt(Variance)); 0 when there is no risk day
    double P = 1;             // two-sided: the chance of a |z| at least this large under a fair draw; 1 without risk
};

// Adds days one at a time.
class TChanceTally
{
public:
    // REQUIRES: payout in 1..100.
    explicit TChanceTally(int payout = 100) { F.Payout = payout; }
    // One day that played k numbers (0..100) and gained `gain`.
    void Add(int k, int gain);
    TChanceFigures Figures() const;

private:
    TChanceFigures F;
    int64_t FRiskPlayed = 0; // sum of k over the risk days, kept whole so that the order of the days does not matter
};

// The verdict of the line below alone: "không khác may rủi", "tốt hơn may rủi" or "kém hơn may rủi"; "" without a
// risk day.
std::string ChanceVerdict(const TChanceFigures& chance);

// The two-sided p of a standard normal z: erfc(|z| / sqrt 2).
double TwoSidedP(double z);

// The line under a back-test's summary, in plain words:
//   "So với ngẫu nhiên: z = −0.83, p = 0.41 — không khác may rủi"
// p at or above 0.05 reads "không khác may rủi"; below it "tốt hơn may rủi" or "kém hơn may rủi" by the sign of z,
// with p written to three decimals (below 0.001 as "p < 0.001"). Without a risk day the line says there is
// nothing to compare. Days with k = 0 or k = 100 are named in brackets when there are any.
std::string FormatChanceLine(const TChanceFigures& chance);

} // namespace morvanel
