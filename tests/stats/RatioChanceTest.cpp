#include "stats/RatioChance.h"

#include "data/DateValue.h"
#include "data/TextFormat.h"
#include "stats/Selection.h"
#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>

namespace morvanel {
namespace {

// Real runs of the statistics on fair random stores: their best ratio of each kind lies inside the range printed
// beside them about 90 % of the time. This checks that the matches are found again as the run finds them
// (positions sharing their following days), not only that the module simulates.
TEST(RatioChanceTest, RealRunsOnFairStoresFallInsideTheRangeAtTheStatedRate)
{
    struct TCase
    {
        const char* Name;
        std::vector<int> Positions; // empty: all 107
    };
    const TCase cases[] = {{"all positions", {}}, {"two positions", {5, 7}}, {"one prize", {1, 2, 3, 4, 5}}};
    const int lookBack = 30;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int runs = 200;
        std::array<int, kKindCount> below{};
        std::array<int, kKindCount> above{};
        for (int run = 0; run < runs; ++run) {
            test::TRandomStoreShape shape;
            shape.Days = lookBack + 2;
            const auto rows = test::MakeRandomRows(EncodeDate(2024, 1, 1), shape, 1000 + static_cast<unsigned>(run));
            const TStatisticsResult result = CalculateStatistics(rows, rows.back().Ngay, lookBack);
            ASSERT_TRUE(result.Ok);
            const auto visible = VisibleRows(result.ViTri, c.Positions);
            const TSelectionSummary summary = UpdateSelectionSummary(visible);
            const TRatioChance chance = RatioChanceOf(rows, result.BaseIndex, lookBack, visible, summary.Total);
            ASSERT_EQ(chance.Sample, summary.Total);
            for (int kind = 0; kind < kKindCount; ++kind) {
                const auto& ratios = summary.Ratios[static_cast<std::size_t>(kind)];
                double best = 0;
                for (const TRatioRow& row : ratios) {
                    best = std::max(best, row.TyLe);
                }
                const TRankRange& range = chance.Top[static_cast<std::size_t>(kind)].Best;
                below[static_cast<std::size_t>(kind)] += best < range.Low ? 1 : 0;
                above[static_cast<std::size_t>(kind)] += best > range.High ? 1 : 0;
            }
        }
        for (int kind = 0; kind < kKindCount; ++kind) {
            SCOPED_TRACE(kKindNames[static_cast<std::size_t>(kind)]);
            // 5 % each side, three standard errors of 200 runs (4.6 %) and some for the range's own error.
            EXPECT_LE(below[static_cast<std::size_t>(kind)], runs * 0.10);
            EXPECT_LE(above[static_cast<std::size_t>(kind)], runs * 0.10);
        }
    }
}

TEST(RatioChanceTest, LineAndTipGiveTheSampleAndOneDigitsChance)
{
    const TFormatSettings saved = FormatSettings();
    FormatSettings() = TFormatSettings{.ThousandSeparator = ".", .DateSeparator = "/", .DecimalSeparator = ","};
    TRatioChance chance;
    chance.Sample = 5;
    for (TChanceTop& top : chance.Top) {
        top.Candidates = 10;
        top.Ranks = {{20, 40, 60}, {20, 20, 40}};
        top.Best = top.Ranks[0];
        top.Draws = 1000;
        top.Seed = 1;
    }
    chance.Top[KindTouch].Best = {40, 60, 80};
    EXPECT_EQ(FormatRatioChanceLine(chance), "n = 5 lần về · một số: Đầu, Đuôi, Tổng 10 %, Chạm 19 % · May rủi: số "
                                             "cao nhất thường 20,0–60,0 % (Đầu, Đuôi, Tổng), 40,0–80,0 % (Chạm)");
    EXPECT_EQ(FormatRatioRowTip(chance, KindTouch, 2, 80),
              "4 trong n = 5 lần về (80,00 %); một số Chạm về 19 % số ngày khi may rủi\nMay rủi: số đứng thứ 2 trong "
              "10 thường 20,0–40,0 % (mô phỏng 1.000 lần, hạt giống 1)");
    chance.Sample = 0;
    EXPECT_EQ(FormatRatioChanceLine(chance), "n = 0: không có lần về nào để so với may rủi");
    FormatSettings() = saved;
}

} // namespace
} // namespace morvanel
