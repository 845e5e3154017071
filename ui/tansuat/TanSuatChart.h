#pragma once
// The back-test window's second tab, "Biểu Đồ": the money of a player who followed the last run's rule from its
// first day ("Lãi/Lỗ tích lũy", oldest day left, ending at the run's total), the largest drawdown of that line as a
// red band from its peak to its trough, for a rule with a chosen origin the days it was chosen on as a grey band
// named in the legend, and under the chart a line with the win rate, the largest drawdown and the longest run of
// losing days. A replay of another strategy or bet draws its money the same way, at the bet's prices.

#include "stats/BackTestRun.h"
#include "stats/Equity.h"

#include <QList>
#include <QPair>
#include <QPointF>
#include <QWidget>

#include <span>

class QChart;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QAreaSeries;
class QValueAxis;

namespace morvanel {

class TTanSuatChart : public QWidget
{
    Q_OBJECT

public:
    explicit TTanSuatChart(QWidget* parent = nullptr);

    // Redraws from a run's rows (newest first, as the run gives them); no rows empties the chart. Rows marked
    // InChosenPart are shaded as one band, which the legend names "Phần dùng để chọn" with its days. Each series is
    // replaced in one call, so the chart lays itself out once.
    void SetRows(std::span<const TBackTestRow> rows);
    // Redraws from a replay's rows (newest first): its money at the bet's prices over the days it played.
    void SetReplayRows(std::span<const TReplayRow> rows);

    const TEquity& Stats() const { return FStats; }
    // The points drawn, oldest first: x is the day's noon in milliseconds since the epoch, y the sum of the gains
    // from the first day up to it.
    QList<QPointF> TotalPoints() const;
    // The band of the largest drawdown on the x axis: from the peak's day (a day before the first day when the
    // line falls from its start) to the trough's day; (0, 0) when there is none.
    QPair<qreal, qreal> DrawdownSpan() const;
    // The band of the chosen part on the x axis, from half a day before its oldest row to half a day after its newest,
    // so that a single day shows; (0, 0) when no row is in a chosen part. ChosenLabel is its name in the legend, empty
    // when there is no band.
    QPair<qreal, qreal> ChosenSpan() const;
    QString ChosenLabel() const;
    QString StatsLine() const;

    // The x value of a day on the chart.
    static qreal DayToX(TDateValue day);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Draws FStats, with the chosen part's band from chosenFrom to chosenTo when `chosenName` is not empty.
    void Draw(qreal chosenFrom, qreal chosenTo, const QString& chosenName);

    QChart* FChart = nullptr;
    QChartView* FView = nullptr;
    QLineSeries* FTotal = nullptr;
    QAreaSeries* FDrawdown = nullptr;
    QLineSeries* FDrawdownUpper = nullptr;
    QLineSeries* FDrawdownLower = nullptr;
    QAreaSeries* FChosen = nullptr;
    QLineSeries* FChosenUpper = nullptr;
    QLineSeries* FChosenLower = nullptr;
    QDateTimeAxis* FAxisX = nullptr;
    QValueAxis* FAxisY = nullptr;
    QLabel* lblBieuDo = nullptr;
    TEquity FStats;
};

} // namespace morvanel
