#pragma once
// How a run compares with a fair draw. Under a fair draw the result number is any of 00..99 with equal chance,
// so a day that plays k numbers, at a payout of 1 to X, gains X - k with probability k/100 and loses k otherwise:
// its expected gain is k(X/100 - 1) (0 at the full payout of 100) and its variance (X/100)^2 k(100 - k). Summed
// over the days of a run, the total gain less its expectation, divided by the square root of the summed
// variances, is a z score that is about standard normal when the rule has no edge. A day gains X for a hit less the k
// it stakes, so the total less its expectation is X times (hits less expected hits): the one z compares the total
// with the expected total and the hits with the expected hits alike. Plain values; callable from any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace morvanel {

struct TChanceFigures
{
    int32_t RiskDays = 0;     // days with 0 < k < 100: the only days whose outcome is uncertain
    int32_t NoPlayDays = 0;   // days with k = 0: nothing played, gain 0 for sure
    int32_t FullPlayDays = 0; // days with k = 100: every number played, gain 0 for sure
    double ExpectedHits = 0;  // sum of k/100 over the risk days: how often the result number should be played
    int32_t Hits = 0;         // observed risk days whose result number was played
    int32_t Wins = 0;         // observed days with a gain above 0 (a hit that plays X or more numbers gains nothing)
    int32_t HitGainsNothingDays = 0; // risk days with k >= X: a hit there gains nothing, so hits and wins part
    int64_t Total = 0;               // the summed gain (days with k = 0 or 100 add nothing)
    int64_t Variance = 0;            // sum of k(100 - k) over the risk days (the gain's variance at the full payout)
    int Payout = 100;                // X of "1 ăn X"
    double Expected = 0;             // the summed expected gain of the risk days: sum of k(X - 100) / 100
    double Z = 0;                    // (Total - Expected) / ((X/100) sqrt(Variance)); 0 when there is no risk day
    double P = 1;      // two-sided: the chance of a |z| at least this large under a fair draw; 1 without risk
    int64_t Tries = 1; // rules tried over these days, this one included: P is read against the best of them

    // P corrected for the tries (SidakP); P itself for one try.
    double AdjustedP() const;
};

// Adds days one at a time.
class TChanceTally
{
public:
    // REQUIRES: payout in 1..100.
    explicit TChanceTally(int payout = 100) { F.Payout = payout; }
    // One day that played k numbers (0..100), gained `gain` and was a hit (its result number was played) or not.
    void Add(int k, int gain, bool hit);
    TChanceFigures Figures() const;

private:
    TChanceFigures F;
    int64_t FRiskPlayed = 0; // sum of k over the risk days, kept whole so that the order of the days does not matter
};

// The verdict of the line below alone, by the corrected p: "không khác may rủi", "tốt hơn may rủi" or "kém hơn may
// rủi"; "" without a risk day.
std::string ChanceVerdict(const TChanceFigures& chance);

// The verdict of a p (already corrected for tries) and the sign of its z, in the words above; what every chance line
// of the program reads.
std::string_view VerdictOf(double p, double z);

// "p = 0.41", "p = 0.012", "p < 0.001", with `name` in place of "p" ("p sau khi tính số lần thử = 0.49").
std::string FormatPText(double p, std::string_view name = "p");

// The two-sided p of a standard normal z: erfc(|z| / sqrt 2).
double TwoSidedP(double z);

// The Šidák correction: the chance that the best of `tries` independent rules with no edge reaches a p this small,
// 1 - (1 - p)^tries (p = 0.012 over 56 tries gives 0.49). One try (or fewer) gives p itself.
double SidakP(double p, int64_t tries);

// The line under a back-test's summary, in plain words:
//   "So với ngẫu nhiên: z = −0.83, p = 0.41 — không khác may rủi"
// p at or above 0.05 reads "không khác may rủi"; below it "tốt hơn may rủi" or "kém hơn may rủi" by the sign of z,
// with p written to three decimals (below 0.001 as "p < 0.001"). Without a risk day the line says there is
// nothing to compare. With more than one try the corrected p follows the raw one and decides the verdict:
//   "So với ngẫu nhiên: z = 2.51, p = 0.012; đã thử 56 quy tắc → p sau khi tính số lần thử = 0.49 — không khác may rủi"
// When some risk day plays X or more numbers, a hit there gains nothing, so the line adds the hits against the
// expected hits and says why it counts hits: "; đếm lần trúng: 2, kỳ vọng 4.82 (1 ăn 50: chơi từ 50 số trở lên thì
// trúng cũng không lãi)". Days with k = 0 or k = 100 are named in brackets when there are any. Numbers take the
// separators of FormatSettings().
std::string FormatChanceLine(const TChanceFigures& chance);

} // namespace morvanel
