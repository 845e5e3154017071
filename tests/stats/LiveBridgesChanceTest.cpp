#include "stats/LiveBridgesChance.h"

#include "data/DateValue.h"
#include "data/TextFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace morvanel {
namespace {

struct TFairStore
{
    std::vector<TKQXSOptimized> Rows;
    std::vector<TLoDay> Lo;
};

// A fair history of `days` consecutive draw days, from its own seed: longer than L + 1 days, so that a simulation
// that looked at too few days (or too many) would show.
TFairStore FairStore(int days, uint64_t seed)
{
    TFairStore store;
    TFairDraw draw(seed);
    draw.NextDays(days, store.Rows, store.Lo);
    for (int i = 0; i < days; ++i) {
        store.Rows[static_cast<std::size_t>(i)].Ngay = EncodeDate(2024, 1, 1) + i;
    }
    return store;
}

double MeanOf(const std::vector<TValueChance>& distribution)
{
    double mean = 0;
    for (const TValueChance& point : distribution) {
        mean += point.Value * point.Chance;
    }
    return mean;
}

// The live count and the best number's count of fresh fair histories, found by FindLiveBridges as on the store,
// fall inside the simulated 5–95 % ranges on about 90 % of them, and centre on the simulated median; the median of
// the live count sits near pairs · p^L (for Loai pairs · (1 − p)^L) with the fair p.
TEST(LiveBridgesChanceTest, FreshFairHistoriesFallInsideTheRangesAtAboutTheStatedRate)
{
    struct TCase
    {
        TBridgeKind Kind;
        int MinDays;
        bool Weekday;
        double FairP;
    };
    const double loP = 1 - std::pow(0.99, 27);
    // A Lộn bridge pointing to ab hits when ab or ba comes, to aa when aa comes: its share over all bridges.
    const double lonP = 0.9 * (1 - std::pow(0.98, 27)) + 0.1 * loP;
    const TCase cases[] = {
        {TBridgeKind::BachThu, 3, false, loP},
        {TBridgeKind::BachThu, 2, true, loP},
        {TBridgeKind::Lon, 2, false, lonP},
        {TBridgeKind::Loai, 4, false, loP},
    };
    const int histories = 200;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(BridgeKindName(c.Kind)) + " L " + std::to_string(c.MinDays) +
                     (c.Weekday ? " weekday" : ""));
        const TLiveBridgesChance chance = SimulateLiveBridgesChance(c.Kind, c.MinDays);
        EXPECT_EQ(chance.Live.Candidates, 1);
        EXPECT_EQ(chance.Numbers.Candidates, 100);
        EXPECT_EQ(chance.Live.Draws, kChanceTopDraws);
        EXPECT_EQ(chance.Numbers.Seed, kChanceTopSeed);
        ASSERT_EQ(chance.Numbers.Ranks.size(), static_cast<std::size_t>(kLiveBridgesRanks));

        const double expected =
            ExpectedLiveBridges(c.Kind, static_cast<int>(BridgePairs(c.Kind).size()), c.FairP, c.MinDays);
        // Bridges pointing to one number hit or miss together, so the count is skewed: its median lies a little
        // below its mean.
        EXPECT_NEAR(chance.Live.Best.Median, expected, 0.06 * expected);
        EXPECT_LT(chance.Live.Best.Low, expected);
        EXPECT_GT(chance.Live.Best.High, expected);

        // With a weekday series, a step is a week: the days between do not count.
        const int days = (c.MinDays + 4) * (c.Weekday ? 7 : 1);
        int liveInside = 0;
        int bestInside = 0;
        std::vector<double> liveCounts;
        for (int h = 0; h < histories; ++h) {
            const TFairStore store = FairStore(days, 900'000 + static_cast<uint64_t>(h));
            const TLiveBridges live =
                FindLiveBridges(store.Rows, store.Lo, store.Rows.back().Ngay + 1, c.Kind, c.MinDays, c.Weekday);
            ASSERT_TRUE(live.Ok) << live.Refusal;
            const auto count = static_cast<double>(live.Live.size());
            const auto best = static_cast<double>(*std::max_element(live.PerNumber.begin(), live.PerNumber.end()));
            liveInside += count >= chance.Live.Best.Low && count <= chance.Live.Best.High ? 1 : 0;
            bestInside += best >= chance.Numbers.Best.Low && best <= chance.Numbers.Best.High ? 1 : 0;
            liveCounts.push_back(count);
        }
        // 90 % of 200 has a standard error of about 2 %.
        EXPECT_GE(liveInside, histories * 84 / 100);
        EXPECT_GE(bestInside, histories * 84 / 100);
        std::sort(liveCounts.begin(), liveCounts.end());
        const TRankRange fresh = RangeOfSorted(liveCounts);
        EXPECT_NEAR(fresh.Median, chance.Live.Best.Median, 0.15 * (chance.Live.Best.High - chance.Live.Best.Low));
    }
}

// One number's count is split by whether the number is a double: as many pairs of positions point to aa as to ab
// on average, but the pairs holding a twice vary more from day to day, so a double reaches a high count more often.
// Split or not, the numbers' counts add up to the live count of the same draws.
TEST(LiveBridgesChanceTest, DoublesHaveTheirOwnChanceAndTheNumbersAddUpToTheLiveCount)
{
    for (const TBridgeKind kind : {TBridgeKind::BachThu, TBridgeKind::Lon}) {
        SCOPED_TRACE(std::string(BridgeKindName(kind)));
        const TLiveBridgesChance chance = SimulateLiveBridgesChance(kind, 1, 5, 77, 400);
        const double singles = MeanOf(chance.Singles.OneDistribution);
        const double doubles = MeanOf(chance.Doubles.OneDistribution);
        EXPECT_NEAR(90 * singles + 10 * doubles, MeanOf(chance.Live.BestDistribution), 1e-6);
        EXPECT_NEAR(doubles, singles, 0.05 * singles);
        int high = 1;
        while (chance.ChanceNumberAtLeast(34, high) >= 0.05) {
            ++high;
        }
        EXPECT_GT(chance.ChanceNumberAtLeast(33, high), 1.3 * chance.ChanceNumberAtLeast(34, high)) << high;
        EXPECT_EQ(chance.ChanceNumberAtLeast(34, 0), 1);
        for (std::size_t k = 1; k < chance.Numbers.Ranks.size(); ++k) {
            EXPECT_LE(chance.Numbers.Ranks[k].Median, chance.Numbers.Ranks[k - 1].Median) << k;
        }
        // The best of 100 lies well above what one number gets.
        EXPECT_GT(chance.Numbers.Best.Median, 2 * singles);

        const std::array<double, kNumberChanceBands> perBand = ExpectedNumbersPerBand(chance);
        EXPECT_NEAR(std::accumulate(perBand.begin(), perBand.end(), 0.0), 100, 1e-6);
        // A count that a fair draw reaches less than 5 % of the time falls to at most 5 of the 100 numbers a day.
        const double rare = perBand[static_cast<std::size_t>(TNumberChanceBand::Rare)] +
                            perBand[static_cast<std::size_t>(TNumberChanceBand::VeryRare)];
        EXPECT_LE(rare, 5.0 + 1e-6);
    }
}

// The plain lines, with the locale's separators, on figures set by hand; the ranking orders ties by number and
// gives each of the first ranks its own range.
TEST(LiveBridgesChanceTest, LinesAndRanking)
{
    const TFormatSettings saved = FormatSettings();
    FormatSettings().ThousandSeparator = ".";
    FormatSettings().DecimalSeparator = ",";
    TLiveBridgesChance chance;
    chance.Live.Candidates = 1;
    chance.Live.Draws = 1000;
    chance.Live.Best = {106, 154, 207};
    chance.Live.BestDistribution = {{100, 0.03}, {150, 0.5}, {200, 0.449}, {227, 0.021}};
    chance.Numbers.Candidates = 100;
    chance.Numbers.Draws = 1000;
    chance.Numbers.Best = {6, 8, 10};
    chance.Numbers.Ranks = {{6, 8, 10}, {5, 6, 8}};
    chance.Numbers.BestDistribution = {{6, 0.4}, {9, 0.31}, {12, 0.29}};
    chance.Singles.OneDistribution = {{0, 0.5}, {1, 0.3}, {9, 0.2}};
    chance.Doubles.OneDistribution = {{0, 0.9}, {9, 0.1}};

    TLiveBridges live;
    live.Ok = true;
    live.ExpectedLive = 154.6;
    live.Live.resize(227);
    live.PerNumber[27] = 9;
    live.PerNumber[11] = 9;
    live.PerNumber[45] = 1;
    EXPECT_EQ(FormatLiveCountLine(live, chance), "Cầu sống: 227 — may rủi thường 106–207 (trung vị 154, trung bình "
                                                 "154,6); may rủi cho từ 227 trở lên ở 2,1 % số ngày");
    EXPECT_EQ(FormatBestNumberLine(live, chance),
              "Số nhiều cầu nhất: 11, 27 (9 cầu). May rủi: số đứng đầu trong 100 số thường có 6–10 cầu (trung vị 8); "
              "may rủi cho từ 9 trở lên ở 60,0 % số ngày");

    const std::vector<TNumberRank> ranks = RankNumbers(live, chance);
    ASSERT_EQ(ranks.size(), 3U);
    const struct
    {
        int Number;
        int Bridges;
        bool HasRange;
        double ChanceAtLeast;
    } expected[] = {{11, 9, true, 0.1}, {27, 9, true, 0.2}, {45, 1, false, 0.5}};
    for (std::size_t k = 0; k < ranks.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(ranks[k].Rank, static_cast<int>(k) + 1);
        EXPECT_EQ(ranks[k].Number, expected[k].Number);
        EXPECT_EQ(ranks[k].Bridges, expected[k].Bridges);
        EXPECT_EQ(ranks[k].HasRange, expected[k].HasRange);
        EXPECT_NEAR(ranks[k].ChanceAtLeast, expected[k].ChanceAtLeast, 1e-12);
    }
    EXPECT_EQ(ranks[1].Range.High, 8);
    EXPECT_EQ(NumberChanceBand(chance, 11, 9), TNumberChanceBand::Uncommon);
    EXPECT_EQ(NumberChanceBand(chance, 45, 0), TNumberChanceBand::None);
    EXPECT_EQ(NumberChanceBand(chance, 45, 10), TNumberChanceBand::VeryRare);

    // Below the median the line gives the chance of as few; at the median nothing; beyond every draw a bound.
    const struct
    {
        std::size_t Live;
        std::string Tail;
    } tails[] = {{120, "; may rủi cho từ 120 trở xuống ở 3,0 % số ngày"},
                 {154, ""},
                 {2500, "; may rủi cho từ 2500 trở lên ở dưới 0,1 % số ngày"}};
    for (const auto& t : tails) {
        live.Live.resize(t.Live);
        const std::string line = FormatLiveCountLine(live, chance);
        EXPECT_EQ(line.substr(line.find(')') + 1), t.Tail) << line;
    }
    live.PerNumber = {};
    EXPECT_EQ(FormatBestNumberLine(live, chance).rfind("Không số nào có cầu sống. May rủi: số đứng đầu", 0), 0U);
    FormatSettings() = saved;
}

} // namespace
} // namespace morvanel
