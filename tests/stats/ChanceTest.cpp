/*
 * Checks the statistics that compare a rule's play against a fair draw. The tests cover the
 * plain-words verdict line, the Šidák correction of p for the number of rules tried, and whether
 * RunBackTest's TChanceFigures equal sums rebuilt day by day from GetDayResult, ComputeDayRatios,
 * PickRankedDigits and BuildPlaySet. A last test checks that many random rules on random draws
 * give a z with mean near 0 and spread near 1. FormatSettings() is global state, so the test that
 * switches to a decimal comma restores it before any later test runs.
 */
#include "stats/Chance.h"
#include "stats/BackTestRun.h"

#include "data/TextFormat.h"

#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace morvanel {
namespace {

TEST(ChanceLineTest, PlainWordsByTheSizeOfP)
{
    struct TCase
    {
        const char* Name;
        TChanceFigures Figures;
        const char* Line;
    };
    // P is TwoSidedP(z) only when some day is at risk and 1 otherwise, which is why the "nothing
    // at risk" line shows no z or p.
    auto figures = [](double z, int risk, int noPlay, int fullPlay) {
        TChanceFigures f;
        f.RiskDays = risk;
        f.NoPlayDays = noPlay;
        f.FullPlayDays = fullPlay;
        f.Z = z;
        f.P = risk > 0 ? TwoSidedP(z) : 1;
        return f;
    };
    auto tried = [](TChanceFigures f, int64_t tries) {
        f.Tries = tries;
        return f;
    };
    auto hitsGainingNothing = [](TChanceFigures f, int hits, double expected, int payout) {
        f.Hits = hits;
        f.ExpectedHits = expected;
        f.Payout = payout;
        // Every risk day is marked as one where a hit gains nothing, so the line adds the hit
        // count, the expected count and the payout reason.
        f.HitGainsNothingDays = f.RiskDays;
        return f;
    };
    // Worked example for the 56-tries case: TwoSidedP(2.5) ≈ 0.0124 prints as 0.012, and 1 −
    // 0.9876^56 ≈ 0.50. The later test sets P to exactly 0.012 and so reads 0.49. With z = 4, p ≈
    // 6.3e-5 and the corrected p ≈ 0.004.
    const TCase cases[] = {
        {"no edge", figures(-0.83, 30, 0, 0), "So với ngẫu nhiên: z = −0.83, p = 0.41 — không khác may rủi"},
        {"better", figures(2.5, 30, 0, 0), "So với ngẫu nhiên: z = 2.50, p = 0.012 — tốt hơn may rủi"},
        {"worse", figures(-4.0, 30, 0, 0), "So với ngẫu nhiên: z = −4.00, p < 0.001 — kém hơn may rủi"},
        {"riskless days named", figures(0.1, 30, 2, 3),
         "So với ngẫu nhiên: z = 0.10, p = 0.92 — không khác may rủi (không tính 3 ngày chơi cả 100 số, 2 ngày "
         "không chơi số nào)"},
        {"nothing at risk", figures(0, 0, 0, 4),
         "So với ngẫu nhiên: không có ngày nào thắng thua, không có gì để so (không tính 4 ngày chơi cả 100 số)"},
        // Many tries: the corrected p follows the raw one and decides the verdict.
        {"p 0.012 over 56 tries is no find", tried(figures(2.5, 30, 0, 0), 56),
         "So với ngẫu nhiên: z = 2.50, p = 0.012; đã thử 56 quy tắc → p sau khi tính số lần thử = 0.50 — không khác "
         "may rủi"},
        {"a find that survives the tries", tried(figures(4.0, 30, 0, 0), 56),
         "So với ngẫu nhiên: z = 4.00, p < 0.001; đã thử 56 quy tắc → p sau khi tính số lần thử = 0.004 — tốt hơn may "
         "rủi"},
        // At 1 ăn 50 a day of 57 numbers loses 7 on a hit: the line counts hits and says why.
        {"hits that gain nothing", hitsGainingNothing(figures(-0.71, 8, 0, 0), 4, 4.97, 50),
         "So với ngẫu nhiên: z = −0.71, p = 0.48 — không khác may rủi; đếm lần trúng: 4, kỳ vọng 4.97 (1 ăn 50: chơi "
         "từ 50 số trở lên thì trúng cũng không lãi)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FormatChanceLine(c.Figures), c.Line);
    }
}

// The best of N rules without an edge reaches a p this small with chance 1 - (1 - p)^N.
TEST(ChanceTest, SidakCorrectsPForTheTries)
{
    const struct
    {
        double P;
        int64_t Tries;
        double Adjusted;
    } cases[] = {
        {0.012, 56, 1 - std::pow(0.988, 56)}, // 0.49
        {0.3, 1, 0.3},
        {0.3, 0, 0.3},
        {0.0, 1000, 0.0},
        {1.0, 5, 1.0},
        {1e-12, 1000, 1e-9}, // no digits lost to 1 - p rounding to 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.P << " over " << c.Tries);
        // The tolerance scales with the expected value, so the cases whose answer is 0.0 must come
        // out exactly 0.
        EXPECT_NEAR(SidakP(c.P, c.Tries), c.Adjusted, c.Adjusted * 1e-6);
    }
    // As the window shows it, with the decimal comma.
    const TFormatSettings saved = FormatSettings();
    // The settings are restored right after the line is formatted, before the check, so later
    // tests see the original separators.
    FormatSettings() = TFormatSettings{.ThousandSeparator = ".", .DateSeparator = "/", .DecimalSeparator = ","};
    TChanceFigures f;
    f.RiskDays = 200;
    f.Z = 2.51;
    f.P = 0.012;
    f.Tries = 56;
    const std::string line = FormatChanceLine(f);
    FormatSettings() = saved;
    EXPECT_NE(line.find("p = 0,012; đã thử 56 quy tắc → p sau khi tính số lần thử = 0,49 — không khác may rủi"),
              std::string::npos)
        << line;
}

// The figures of a run against the sums taken directly from the literal steps of every day of a small range.
TEST(ChanceTest, FiguresEqualADirectComputation)
{
    test::TRandomStoreShape shape;
    shape.Days = 120;
    shape.MissingRate = 0.01;
    const auto rows = test::MakeRandomRows(45000, shape, 7);
    struct TCase
    {
        const char* Name;
        bool Exclude;
        bool Ascending;
        std::array<int, 4> Counts;
    };
    const TCase cases[] = {
        {"exclude 1,1,1,1", true, true, {1, 1, 1, 1}},
        {"take touch 1 (19 numbers)", false, false, {0, 0, 0, 1}},
        {"take 2,0,3,1", false, true, {2, 0, 3, 1}},
        {"exclude nothing picked: every number", true, true, {0, 0, 0, 0}},
        {"take nothing picked: no number", false, true, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBackTestParams params;
        params.FromDate = rows[20].Ngay;
        params.ToDate = rows[110].Ngay;
        params.LookBack = 9;
        params.ExcludeMode = c.Exclude;
        params.Ascending = c.Ascending;
        params.HeadCount = c.Counts[0];
        params.TailCount = c.Counts[1];
        params.SumCount = c.Counts[2];
        params.TouchCount = c.Counts[3];
        const TBackTestResult run = RunBackTest(rows, params);
        ASSERT_TRUE(run.Ok);

        // The direct sums follow the chance model for a day that plays k numbers. Expected hits
        // grow by k/100, variance by k(100−k), and the total by 100−k on a hit or −k on a miss.
        // For k = 19 that is +81 or −19, and 19·81 = 1539 added to the variance.
        double expected = 0;
        long long variance = 0, total = 0;
        int wins = 0, risk = 0, none = 0, all = 0;
        // Days with no stored result are skipped. The walk goes backward, but every quantity is a
        // plain sum, so the order does not matter.
        for (TDateValue day = params.ToDate; day >= params.FromDate; day -= 1) {
            const TDayResult result = GetDayResult(rows, day);
            if (!result.HasResult) {
                continue;
            }
            const auto ratios = ComputeDayRatios(rows, params.LookBack, params.Positions, day).Ratios;
            const auto pick = [&](int kind, int count) { return PickRankedDigits(ratios[kind], count, c.Ascending); };
            const TPlaySet play = BuildPlaySet(pick(0, c.Counts[0]), pick(1, c.Counts[1]), pick(2, c.Counts[2]),
                                               pick(3, c.Counts[3]), c.Exclude);
            const int k = play.Size;
            const bool hit = play.Played[static_cast<std::size_t>(result.Tens * 10 + result.Units)];
            // A hit on a day that plays all 100 numbers is not counted as a win. A day with k = 0
            // plays nothing, so it cannot hit.
            wins += hit && k < 100 ? 1 : 0;
            // Days playing none or all of the numbers can neither gain nor lose against chance, so
            // they are only counted, never added to the z sums.
            if (k == 0) {
                ++none;
            } else if (k == 100) {
                ++all;
            } else {
                ++risk;
                expected += k / 100.0;
                variance += k * (100 - k);
                total += hit ? 100 - k : -k;
            }
        }
        const TChanceFigures& f = run.Chance;
        EXPECT_EQ(f.RiskDays, risk);
        EXPECT_EQ(f.NoPlayDays, none);
        EXPECT_EQ(f.FullPlayDays, all);
        EXPECT_EQ(f.Wins, wins);
        EXPECT_EQ(f.Wins, run.Wins);
        EXPECT_EQ(f.Hits, wins); // at the full payout every hit on a day at risk wins
        EXPECT_NEAR(f.ExpectedHits, expected, 1e-9);
        EXPECT_EQ(f.Variance, variance);
        EXPECT_EQ(f.Total, run.TongCong);
        // With no risk day the variance is 0, so z is defined as 0 and p as 1 instead of dividing
        // by zero.
        if (risk > 0) {
            const double z = static_cast<double>(total) / std::sqrt(static_cast<double>(variance));
            EXPECT_NEAR(f.Z, z, 1e-12);
            // erfc(|z|/√2) is the two-sided normal tail, the same p that TwoSidedP gives for the
            // "figures" cases above.
            EXPECT_NEAR(f.P, std::erfc(std::fabs(z) / std::sqrt(2.0)), 1e-12);
        } else {
            EXPECT_EQ(f.Z, 0);
            EXPECT_EQ(f.P, 1);
        }
        EXPECT_EQ(run.ChanceLine, FormatChanceLine(f));
    }
}

// Against a fair random draw no rule has an edge: over many runs the z of random rules has mean about 0 and
// spread about 1, and p falls below 0.05 about one run in twenty.
TEST(ChanceTest, RandomRulesOnARandomDrawLookLikeChance)
{
    // The rule generator is seeded once and each run's store is seeded run+1, so every run is
    // repeatable yet different from the others.
    std::mt19937 rng(2024);
    constexpr int kRuns = 400;
    double sum = 0, sumSquares = 0;
    int small = 0;
    for (int run = 0; run < kRuns; ++run) {
        test::TRandomStoreShape shape;
        shape.Days = 150;
        const auto rows = test::MakeRandomRows(40000, shape, static_cast<unsigned>(run + 1));
        TBackTestParams params;
        params.FromDate = rows[30].Ngay;
        params.ToDate = rows.back().Ngay;
        params.LookBack = 1 + static_cast<int>(rng() % 30);
        params.ExcludeMode = rng() % 2 == 0;
        params.Ascending = rng() % 2 == 0;
        params.HeadCount = static_cast<int>(rng() % 4);
        params.TailCount = static_cast<int>(rng() % 4);
        params.SumCount = static_cast<int>(rng() % 4);
        // TouchCount is never 0 here. The assertion below then requires that each run has at least
        // one day at risk, so every z is a real value and not the 0 used when nothing is at risk.
        params.TouchCount = 1 + static_cast<int>(rng() % 3);
        const TBackTestResult result = RunBackTest(rows, params);
        ASSERT_TRUE(result.Ok);
        ASSERT_GT(result.Chance.RiskDays, 0);
        sum += result.Chance.Z;
        sumSquares += result.Chance.Z * result.Chance.Z;
        small += result.Chance.P < 0.05 ? 1 : 0;
    }
    const double mean = sum / kRuns;
    // This is the population spread, sqrt(E[z²] − mean²).
    const double spread = std::sqrt(sumSquares / kRuns - mean * mean);
    // With 400 runs the standard error of the mean is 1/√400 = 0.05, so the 0.15 bound is about
    // three standard errors.
    EXPECT_NEAR(mean, 0.0, 0.15);
    EXPECT_NEAR(spread, 1.0, 0.12);
    // The expected count is 400/20 = 20 runs below 0.05. The binomial spread is
    // sqrt(400·0.05·0.95) ≈ 4.4, so the tolerance of 12 is about 2.7 spreads.
    EXPECT_NEAR(small, kRuns / 20, 12);
}

} // namespace
} // namespace morvanel
