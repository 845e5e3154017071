#include "stats/ChanceTop.h"

#include "data/TextFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

namespace morvanel {
namespace {

// The most frequent đề over `days` fair days.
TScoreFairDraw MostFrequentDe(int days)
{
    return [days](TFairDraw& draw, std::vector<double>& scores) {
        std::array<int, 100> counts{};
        for (int d = 0; d < days; ++d) {
            ++counts[static_cast<std::size_t>(draw.NextDe())];
        }
        scores.assign(counts.begin(), counts.end());
    };
}

// The 100 numbers' lô days over `days` fair days: a ranking whose candidates are not independent (27 numbers a
// day among 100), as the program's lô tables are.
TScoreFairDraw LoDaysOfEachNumber(int days)
{
    return [days](TFairDraw& draw, std::vector<double>& scores) {
        scores.assign(100, 0.0);
        for (int d = 0; d < days; ++d) {
            const TLoDay lo = draw.NextLoDay();
            for (int n = 0; n < 100; ++n) {
                scores[static_cast<std::size_t>(n)] += lo.Has(n) ? 1 : 0;
            }
        }
    };
}

// The printed range holds the k-th best of fresh fair draws (another seed) at the stated rate: at most about 5 %
// below Low and 5 % above High, within sampling error of both simulations.
TEST(ChanceTopTest, KthBestOfFreshFairDrawsFallsInsideThePrintedRangeAtTheStatedRate)
{
    const int days = 30;
    const int ranks = 3;
    const TChanceTop printed = SimulateChanceTop(100, ranks, LoDaysOfEachNumber(days));
    ASSERT_EQ(printed.Ranks.size(), static_cast<std::size_t>(ranks));
    EXPECT_EQ(printed.Draws, kChanceTopDraws);
    EXPECT_EQ(printed.Seed, kChanceTopSeed);

    const int fresh = 2000;
    const TChanceTop check = SimulateChanceTop(100, ranks, LoDaysOfEachNumber(days), 977, fresh);
    // The fresh draws' own k-th best, read back from their distribution of the best (k = 1) and re-simulated
    // per rank below.
    for (int k = 0; k < ranks; ++k) {
        SCOPED_TRACE(k + 1);
        std::vector<double> sample;
        TScoreFairDraw kth = [&](TFairDraw& draw, std::vector<double>& scores) {
            LoDaysOfEachNumber(days)(draw, scores);
            std::nth_element(scores.begin(), scores.begin() + k, scores.end(), std::greater<>());
            scores = {scores[static_cast<std::size_t>(k)]};
        };
        const TChanceTop kthTop = SimulateChanceTop(1, 1, kth, 977, fresh);
        const TRankRange& range = printed.Ranks[static_cast<std::size_t>(k)];
        double below = 0;
        double above = 0;
        for (const TValueChance& point : kthTop.BestDistribution) {
            below += point.Value < range.Low ? point.Chance : 0;
            above += point.Value > range.High ? point.Chance : 0;
        }
        // Three standard errors of a 5 % share over the fresh draws, and as much again for the printed range's own
        // sampling error.
        const double slack = 2 * 3 * std::sqrt(0.05 * 0.95 / fresh);
        EXPECT_LE(below, 0.05 + slack);
        EXPECT_LE(above, 0.05 + slack);
        EXPECT_GE(1 - below - above, 0.90 - 2 * slack);
    }
    // The best of 100 lies well above one number's mean (30 × 0.239 ≈ 7.2): the point of the whole module.
    EXPECT_GE(check.Best.Median, 11);
}

TEST(ChanceTopTest, SameSeedGivesTheSameRangeAndAnotherSeedAboutTheSame)
{
    const TChanceTop a = SimulateChanceTop(100, 2, MostFrequentDe(60), 5, 400);
    const TChanceTop b = SimulateChanceTop(100, 2, MostFrequentDe(60), 5, 400);
    EXPECT_EQ(a.Best.Low, b.Best.Low);
    EXPECT_EQ(a.Best.Median, b.Best.Median);
    EXPECT_EQ(a.Best.High, b.Best.High);
    ASSERT_EQ(a.BestDistribution.size(), b.BestDistribution.size());
    for (std::size_t i = 0; i < a.BestDistribution.size(); ++i) {
        EXPECT_EQ(a.BestDistribution[i].Value, b.BestDistribution[i].Value);
        EXPECT_EQ(a.BestDistribution[i].Chance, b.BestDistribution[i].Chance);
    }
    const TChanceTop c = SimulateChanceTop(100, 2, MostFrequentDe(60), 6, 400);
    EXPECT_NEAR(c.Best.Median, a.Best.Median, 1);
}

// The exact sum against every outcome of a small multinomial, and against the simulation where it is not small.
TEST(ChanceTopTest, ExactMostFrequentAgreesWithEnumerationAndSimulation)
{
    struct TCase
    {
        int Categories;
        int Trials;
    };
    for (const TCase c : {TCase{3, 4}, TCase{4, 5}, TCase{10, 6}, TCase{2, 7}}) {
        SCOPED_TRACE(std::to_string(c.Categories) + " × " + std::to_string(c.Trials));
        std::map<int, double> expected;
        int outcomes = 1;
        for (int t = 0; t < c.Trials; ++t) {
            outcomes *= c.Categories;
        }
        for (int o = 0; o < outcomes; ++o) {
            std::vector<int> counts(static_cast<std::size_t>(c.Categories), 0);
            for (int t = 0, rest = o; t < c.Trials; ++t, rest /= c.Categories) {
                ++counts[static_cast<std::size_t>(rest % c.Categories)];
            }
            expected[*std::max_element(counts.begin(), counts.end())] += 1.0 / outcomes;
        }
        const TChanceTop exact = ExactMostFrequent(c.Categories, c.Trials);
        EXPECT_EQ(exact.Draws, 0);
        ASSERT_EQ(exact.BestDistribution.size(), expected.size());
        for (const TValueChance& point : exact.BestDistribution) {
            EXPECT_NEAR(point.Chance, expected[static_cast<int>(point.Value)], 1e-12) << point.Value;
        }
    }

    const TChanceTop exact = ExactMostFrequent(100, 365);
    const TChanceTop simulated = SimulateChanceTop(100, 1, MostFrequentDe(365), kChanceTopSeed, 2000);
    ASSERT_EQ(exact.Candidates, 100);
    EXPECT_NEAR(exact.Best.Median, simulated.Best.Median, 1);
    EXPECT_NEAR(exact.Best.Low, simulated.Best.Low, 1);
    EXPECT_NEAR(exact.Best.High, simulated.Best.High, 1);
    for (const double value : {9.0, 10.0, 11.0, 12.0}) {
        // Two thousand draws: a standard error of at most 0.011.
        EXPECT_NEAR(exact.ChanceBestAtLeast(value), simulated.ChanceBestAtLeast(value), 0.04) << value;
    }

    EXPECT_EQ(ExactMostFrequent(100, 5000).Candidates, 0) << "too costly: the caller simulates";
}

TEST(ChanceTopTest, ExactBestOfIndependentCandidates)
{
    const std::array<double, 2> coin{0.5, 0.5};
    const TChanceTop two = ExactBestOfIndependent(2, coin, 2);
    ASSERT_EQ(two.BestDistribution.size(), 2U);
    EXPECT_NEAR(two.ChanceBestAtLeast(1), 0.75, 1e-12);
    EXPECT_EQ(two.Ranks[0].Median, 1);
    EXPECT_EQ(two.Ranks[1].Median, 0) << "the second best of two coins is their minimum: 1 only a quarter of the time";

    // One candidate: the quantiles of its own distribution.
    const std::array<double, 4> pmf{0.04, 0.5, 0.42, 0.04};
    const TChanceTop one = ExactBestOfIndependent(1, pmf);
    EXPECT_EQ(one.Best.Low, 1);
    EXPECT_EQ(one.Best.Median, 1);
    EXPECT_EQ(one.Best.High, 2);
}

// Tables scored together from one pass over the same fair draws: each is what SimulateChanceTop gives it alone
// with that seed, and a pooled table's one-candidate distribution is the candidate's own (here a number's đề days
// over 60 days: binomial with p = 1 %).
TEST(ChanceTopTest, TablesSimulatedTogetherMatchEachAloneAndPoolOneCandidate)
{
    const int days = 60;
    const std::array<TChanceTable, 2> tables{TChanceTable{100, 3, true}, TChanceTable{1, 1, false}};
    const std::vector<TChanceTop> joint = SimulateChanceTops(
        tables,
        [&](TFairDraw& draw, std::vector<std::vector<double>>& scores) {
            MostFrequentDe(days)(draw, scores[0]);
            scores[1] = {scores[0][7]};
        },
        31, 500);
    ASSERT_EQ(joint.size(), 2U);
    const TChanceTop alone = SimulateChanceTop(100, 3, MostFrequentDe(days), 31, 500);
    ASSERT_EQ(joint[0].Ranks.size(), alone.Ranks.size());
    for (std::size_t k = 0; k < alone.Ranks.size(); ++k) {
        EXPECT_EQ(joint[0].Ranks[k].Low, alone.Ranks[k].Low) << k;
        EXPECT_EQ(joint[0].Ranks[k].Median, alone.Ranks[k].Median) << k;
        EXPECT_EQ(joint[0].Ranks[k].High, alone.Ranks[k].High) << k;
    }
    EXPECT_EQ(joint[0].ChanceBestAtLeast(3), alone.ChanceBestAtLeast(3));
    EXPECT_TRUE(alone.OneDistribution.empty());
    EXPECT_EQ(alone.ChanceOneAtLeast(0), 0);

    double binomial = 1; // P(X >= v) for X ~ Binomial(60, 0.01)
    for (int v = 0; v <= 3; ++v) {
        SCOPED_TRACE(v);
        // 50,000 pooled values, though not independent: a tolerance of several standard errors of 500 draws.
        EXPECT_NEAR(joint[0].ChanceOneAtLeast(v), binomial, 0.02);
        binomial -= std::exp(std::lgamma(days + 1.0) - std::lgamma(v + 1.0) - std::lgamma(days - v + 1.0) +
                             v * std::log(0.01) + (days - v) * std::log(0.99));
    }
    // The one-candidate table holds number 07's count alone: its best is its own distribution.
    EXPECT_NEAR(joint[1].ChanceBestAtLeast(1), joint[0].ChanceOneAtLeast(1), 0.06);
}

// Past 100 trials the same question is simulated, and agrees with the exact answer: for the đề over 100 numbers
// and for a digit of it over 10 (the đề's remainder).
TEST(ChanceTopTest, MostFrequentSimulatesWhereTheExactSumIsTooCostly)
{
    for (const int categories : {100, 10}) {
        SCOPED_TRACE(categories);
        const TChanceTop exact = ExactMostFrequent(categories, 300);
        const TChanceTop simulated = MostFrequentChanceTop(categories, 300);
        EXPECT_EQ(exact.Draws, 0);
        ASSERT_GT(simulated.Draws, 0);
        EXPECT_EQ(simulated.Candidates, categories);
        EXPECT_NEAR(simulated.Best.Low, exact.Best.Low, 1);
        EXPECT_NEAR(simulated.Best.Median, exact.Best.Median, 1);
        EXPECT_NEAR(simulated.Best.High, exact.Best.High, 1);
    }
}

TEST(ChanceTopTest, DrawsShrinkWithTheCostOfADrawBetweenTheFloorAndTheDefault)
{
    const std::pair<double, int> cases[] = {
        {0, kChanceTopDraws}, {1e3, kChanceTopDraws},    {1e5, kChanceTopDraws},   {2e5, 500},
        {4e5, 250},           {1e6, kChanceTopMinDraws}, {1e9, kChanceTopMinDraws}};
    for (const auto& [cost, draws] : cases) {
        EXPECT_EQ(ChanceTopDrawsFor(cost), draws) << cost;
    }
    EXPECT_EQ(ChanceTopDrawsFor(1e9, 50), 50);
}

TEST(ChanceTopTest, ARememberedAnswerIsComputedOncePerKey)
{
    ForgetChanceTops();
    int computed = 0;
    const auto compute = [&computed] {
        ++computed;
        TChanceTop top;
        top.Candidates = computed;
        return top;
    };
    EXPECT_EQ(RememberedChanceTop("a", compute).Candidates, 1);
    EXPECT_EQ(RememberedChanceTop("a", compute).Candidates, 1);
    EXPECT_EQ(RememberedChanceTop("b", compute).Candidates, 2);
    ForgetChanceTops();
    EXPECT_EQ(RememberedChanceTop("a", compute).Candidates, 3);
}

TEST(ChanceTopTest, PlainLineWithTheLocalesSeparators)
{
    const TFormatSettings saved = FormatSettings();
    FormatSettings() = TFormatSettings{.ThousandSeparator = ".", .DateSeparator = "/", .DecimalSeparator = ","};
    TChanceTop top;
    top.Candidates = 4950;
    top.Best = {9, 11, 13};
    EXPECT_EQ(FormatChanceTopLine(top, "cặp", "cùng về", "ngày"),
              "May rủi: cặp đứng đầu trong 4.950 cặp thường cùng về 9–13 ngày (trung vị 11)");
    top.Candidates = 1;
    top.Best = {106, 154.6, 207};
    EXPECT_EQ(FormatChanceTopLine(top, "số cầu sống", "là", "", 1),
              "May rủi: số cầu sống thường là 106,0–207,0 (trung vị 154,6)");
    top.Draws = 1000;
    top.Seed = 7;
    EXPECT_EQ(ChanceTopSourceText(top), "(mô phỏng 1.000 lần, hạt giống 7)");
    FormatSettings() = saved;
}

} // namespace
} // namespace morvanel
