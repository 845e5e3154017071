// What the chart tab draws: the money line oldest first and the band of its largest drawdown.
#include "tests/ui/TanSuatTestSupport.h"

#include "data/TextFormat.h"
#include "tests/stats/StatsTestSupport.h"
#include "ui/TanSuatChart.h"

namespace morvanel::test {
namespace {

TEST(TanSuatChartTest, DrawsTheMoneyLineOldestLeftAndMarksTheDrawdown)
{
    TestApp();
    TTanSuatChart chart;
    const std::vector<TBackTestRow> rows = RowsFromGains({10, -90, -90, 10, 10});
    chart.SetRows(rows);

    // Oldest left, the gains summed from the oldest day: the line falls over the losing days and ends at the
    // run's total (the oldest row's TongCong).
    const QList<QPointF> total = chart.TotalPoints();
    ASSERT_EQ(total.size(), 5);
    const qreal expected[] = {10, -80, -170, -160, -150};
    for (int i = 0; i < 5; ++i) {
        const TBackTestRow& row = rows[static_cast<std::size_t>(4 - i)];
        EXPECT_EQ(total[i], QPointF(TTanSuatChart::DayToX(row.Ngay), expected[i]));
    }
    EXPECT_EQ(total.constLast().y(), rows.back().TongCong);
    // The fall runs from the peak on 01/01 to the trough on 03/01.
    EXPECT_EQ(chart.DrawdownSpan(), qMakePair(total[0].x(), total[2].x()));
    EXPECT_EQ(chart.StatsLine().toStdString(), FormatEquityLine(chart.Stats()));

    chart.SetRows({});
    EXPECT_TRUE(chart.TotalPoints().isEmpty());
    EXPECT_EQ(chart.DrawdownSpan(), qMakePair(qreal(0), qreal(0)));
}

} // namespace
} // namespace morvanel::test
