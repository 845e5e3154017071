// What the chart tab draws: the money line oldest first and the band of its largest drawdown.
#include "tests/ui/common/TanSuatTestSupport.h"

#include "data/TextFormat.h"
#include "tests/stats/StatsTestSupport.h"
#include "ui/tansuat/TanSuatChart.h"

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

// A rule from the search: the days it was chosen on are one shaded band, from half a day before the first to half a
// day after the last, named in the legend with its days.
TEST(TanSuatChartTest, ShadesAndNamesTheChosenPart)
{
    TestApp();
    FormatSettings() = TFormatSettings{};
    TTanSuatChart chart;
    std::vector<TBackTestRow> rows = RowsFromGains({10, -90, -90, 10, 10}); // 01/01/2024 .. 05/01/2024
    rows[2].InChosenPart = true;                                            // 03/01
    rows[3].InChosenPart = true;                                            // 02/01
    chart.SetRows(rows);
    const qreal halfDay = 12 * 60 * 60 * 1000;
    EXPECT_EQ(chart.ChosenSpan(),
              qMakePair(TTanSuatChart::DayToX(rows[3].Ngay) - halfDay, TTanSuatChart::DayToX(rows[2].Ngay) + halfDay));
    EXPECT_EQ(chart.ChosenLabel(), QStringLiteral("Phần dùng để chọn (02/01/2024 – 03/01/2024)"));
    EXPECT_TRUE(chart.StatsLine().startsWith(QStringLiteral("Cả khoảng, gồm phần dùng để chọn: ")));

    chart.SetRows(RowsFromGains({10, -90}));
    EXPECT_EQ(chart.ChosenSpan(), qMakePair(qreal(0), qreal(0)));
    EXPECT_TRUE(chart.ChosenLabel().isEmpty());
}

} // namespace
} // namespace morvanel::test
