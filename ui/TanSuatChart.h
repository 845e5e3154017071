#pragma once
// The back-test window's second tab, "Biểu Đồ": the running total TongCong of the last run over the tested days
// (oldest left), the days of the largest drawdown as a red band across it, and under the chart a line with the win
// rate, the largest drawdown and the longest run of losing days.

#include "BackTest.h"
#include "TanSuatChartStats.h"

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

    // Redraws from a run's rows (newest first, as the run gives them); no rows empties the chart. Each series is
    // replaced in one call, so the chart lays itself out once.
    void SetRows(std::span<const TBackTestRow> rows);

    const TBackTestChartStats& Stats() const { return FStats; }
    // The points drawn: x is the day's local noon in milliseconds since the epoch, y the total.
    QList<QPointF> TotalPoints() const;
    // The band of the largest drawdown on the x axis (from the oldest day of the losing stretch less half a day to
    // its newest day plus half a day); (0, 0) when there is none.
    QPair<qreal, qreal> DrawdownSpan() const;
    QString StatsLine() const;

    // The x value of a day on the chart.
    static qreal DayToX(TDateValue day);

private:
    QChart* FChart = nullptr;
    QChartView* FView = nullptr;
    QLineSeries* FTotal = nullptr;
    QAreaSeries* FDrawdown = nullptr;
    QLineSeries* FDrawdownUpper = nullptr;
    QLineSeries* FDrawdownLower = nullptr;
    QDateTimeAxis* FAxisX = nullptr;
    QValueAxis* FAxisY = nullptr;
    QLabel* lblBieuDo = nullptr;
    TBackTestChartStats FStats;
};

} // namespace morvanel
