// The chart tab's figures: win rate, largest drawdown and longest losing run, and what the chart draws.
#include "TanSuatTestSupport.h"

#include "TanSuatChart.h"
#include "TanSuatChartStats.h"
#include "TextFormat.h"

namespace morvanel::test {
namespace {

// Rows newest first from gains given oldest first, with the running total accumulated from the newest day as a
// run does.
std::vector<TBackTestRow> RowsFromGains(const std::vector<int>& gainsOldestFirst)
{
    const int n = static_cast<int>(gainsOldestFirst.size());
    std::vector<TBackTestRow> rows;
    int total = 0;
    for (int k = 0; k < n; ++k) {
        TBackTestRow r;
        r.STT = k + 1;
        r.Ngay = EncodeDate(2024, 1, 1) + (n - 1 - k);
        r.ThangThua = gainsOldestFirst[static_cast<std::size_t>(n - 1 - k)];
        total += r.ThangThua;
        r.TongCong = total;
        rows.push_back(r);
    }
    return rows;
}

TEST(TanSuatChartStatsTest, FindsWinRateDrawdownAndLosingRun)
{
    struct Case
    {
        const char* Name;
        std::vector<int> Gains; // oldest first
        int Wins;
        long long Drawdown;
        int LosingRun;
    };
    const Case cases[] = {
        {"no rows", {}, 0, 0, 0},
        {"all zero", {0, 0, 0}, 0, 0, 0},
        {"only wins", {10, 10, 81}, 3, 0, 0},
        // The largest net loss over consecutive days runs through the wins inside it: -90 +10 +10 -90 -90 +10 -90.
        {"loss stretch with wins inside", {-90, 10, 10, -90, -90, 10, -90, 10}, 4, 330, 2},
        {"zero breaks a run", {-1, -1, 0, -1, -1, -1, 5}, 1, 5, 3},
        {"newest day alone", {50, -70}, 1, 70, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TBackTestRow> rows = RowsFromGains(c.Gains);
        const TBackTestChartStats s = ComputeChartStats(rows);
        EXPECT_EQ(s.Days, static_cast<int>(c.Gains.size()));
        EXPECT_EQ(s.Wins, c.Wins);
        EXPECT_EQ(s.Drawdown, c.Drawdown);
        EXPECT_EQ(s.LongestLosingRun, c.LosingRun);

        // The marked drawdown is the net loss of the rows between peak and trough.
        if (s.Drawdown > 0) {
            long long net = 0;
            for (int i = s.DrawdownPeak + 1; i <= s.DrawdownTrough; ++i) {
                net += rows[static_cast<std::size_t>(i)].ThangThua;
            }
            EXPECT_EQ(-net, s.Drawdown);
        }
        if (s.LongestLosingRun > 0) {
            EXPECT_EQ(s.LosingRunOldest - s.LosingRunNewest + 1, s.LongestLosingRun);
        }
    }
}

TEST(TanSuatChartStatsTest, LineNamesTheDaysOfEachFigure)
{
    FormatSettings() = TFormatSettings{};
    // Oldest first: 01/01 +10, 02/01 -90, 03/01 -90, 04/01 +10, 05/01 +10.
    const std::vector<TBackTestRow> rows = RowsFromGains({10, -90, -90, 10, 10});
    EXPECT_EQ(FormatChartStatsLine(ComputeChartStats(rows), rows),
              "Tỷ lệ thắng: 60.00% (3/5) - Sụt giảm lớn nhất: 180 (02/01/2024 - 03/01/2024)"
              " - Chuỗi thua dài nhất: 2 ngày (02/01/2024 - 03/01/2024)");
    EXPECT_EQ(FormatChartStatsLine(ComputeChartStats({}), {}), "Chưa có kết quả Test Ngược");
}

TEST(TanSuatChartTest, DrawsTotalsOldestLeftAndMarksTheDrawdown)
{
    TestApp();
    TTanSuatChart chart;
    const std::vector<TBackTestRow> rows = RowsFromGains({10, -90, -90, 10, 10});
    chart.SetRows(rows);

    const QList<QPointF> total = chart.TotalPoints();
    ASSERT_EQ(total.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const TBackTestRow& row = rows[static_cast<std::size_t>(4 - i)];
        EXPECT_EQ(total[i], QPointF(TTanSuatChart::DayToX(row.Ngay), row.TongCong));
    }
    // The losing stretch is 02/01 and 03/01: the band covers those two days, half a day wider on each side.
    const qreal halfDay = 12.0 * 60 * 60 * 1000;
    EXPECT_EQ(chart.DrawdownSpan(), qMakePair(total[1].x() - halfDay, total[2].x() + halfDay));
    EXPECT_EQ(chart.StatsLine().toStdString(), FormatChartStatsLine(chart.Stats(), rows));

    chart.SetRows({});
    EXPECT_TRUE(chart.TotalPoints().isEmpty());
    EXPECT_EQ(chart.DrawdownSpan(), qMakePair(qreal(0), qreal(0)));
}

} // namespace
} // namespace morvanel::test
