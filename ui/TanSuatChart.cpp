/*
 * Draws a back-test run as a chart: the running total TongCong over the tested days, oldest on the
 * left, with the fall of the largest drawdown traced over it in red and its two end points marked.
 * SetRows is the one entry point. It computes the stats with ComputeChartStats, writes the stats
 * line under the chart, replaces each series' points and sets both axis ranges. The accessors read
 * back what was drawn.
 */
#include "TanSuatChart.h"

#include "frmTanSuat_u.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace morvanel {

// The series and axes are parented to the chart, and the chart is handed to the view. SetRows({})
// at the end gives the empty chart its default ranges and line.
TTanSuatChart::TTanSuatChart(QWidget* parent) : QWidget(parent)
{
    FChart = new QChart();
    FChart->legend()->setAlignment(Qt::AlignBottom);
    FChart->setMargins(QMargins(4, 4, 4, 4));

    FTotal = new QLineSeries(FChart);
    FTotal->setName(QStringLiteral("Tổng Cộng"));
    FTotal->setPen(QPen(QColor(0x1f, 0x4e, 0x9c), 1.5));
    FDrawdown = new QLineSeries(FChart);
    FDrawdown->setName(QStringLiteral("Sụt giảm lớn nhất"));
    FDrawdown->setPen(QPen(Qt::red, 3));
    FDrawdownEnds = new QScatterSeries(FChart);
    FDrawdownEnds->setMarkerSize(9);
    FDrawdownEnds->setColor(Qt::red);
    FDrawdownEnds->setBorderColor(Qt::red);
    FChart->addSeries(FTotal);
    FChart->addSeries(FDrawdown);
    FChart->addSeries(FDrawdownEnds);
    // The two ends belong to the drawdown's legend entry.
    FChart->legend()->markers(FDrawdownEnds).constFirst()->setVisible(false);

    FAxisX = new QDateTimeAxis(FChart);
    FAxisX->setFormat(QStringLiteral("dd/MM/yyyy"));
    FAxisX->setTickCount(5);
    FAxisY = new QValueAxis(FChart);
    FAxisY->setLabelFormat(QStringLiteral("%d"));
    FChart->addAxis(FAxisX, Qt::AlignBottom);
    FChart->addAxis(FAxisY, Qt::AlignLeft);
    // All three series share the same two axes, so their points line up.
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(FTotal), static_cast<QAbstractSeries*>(FDrawdown),
                                    static_cast<QAbstractSeries*>(FDrawdownEnds)}) {
        series->attachAxis(FAxisX);
        series->attachAxis(FAxisY);
    }

    FView = new QChartView(FChart, this);
    FView->setRenderHint(QPainter::Antialiasing);

    lblBieuDo = new QLabel(this);
    lblBieuDo->setObjectName(QStringLiteral("lblBieuDo"));
    lblBieuDo->setWordWrap(true);
    lblBieuDo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(FView, 1);
    layout->addWidget(lblBieuDo);

    SetRows({});
}

qreal TTanSuatChart::DayToX(TDateValue day)
{
    // Noon keeps a day on its date whatever the local clock's daylight-saving shifts.
    return static_cast<qreal>(QDateTime(TfrmTanSuat::ToQDate(day), QTime(12, 0)).toMSecsSinceEpoch());
}

void TTanSuatChart::SetRows(std::span<const TBackTestRow> rows)
{
    FStats = ComputeChartStats(rows);
    lblBieuDo->setText(QString::fromStdString(FormatChartStatsLine(FStats, rows)));

    const auto pointOf = [&](int index) {
        const TBackTestRow& row = rows[static_cast<std::size_t>(index)];
        return QPointF(DayToX(row.Ngay), row.TongCong);
    };

    QList<QPointF> total;
    total.reserve(static_cast<qsizetype>(rows.size()));
    // low and high start at 0, so the Y range always includes zero.
    qreal low = 0;
    qreal high = 0;
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) { // oldest left
        total.append(pointOf(i));
        low = std::min(low, total.constLast().y());
        high = std::max(high, total.constLast().y());
    }
    FTotal->replace(total);

    // The fall runs from the peak (the newest row when the peak is the 0 before the first row) down to the
    // trough, which lies further back in time, so on an oldest-left axis it reads from the trough rightwards.
    QList<QPointF> drawdown;
    QList<QPointF> ends;
    if (FStats.Drawdown > 0) {
        // A peak of -1 stands for the 0 before the first row and has no point of its own, so the
        // line then starts at row 0. For example, peak 2 and trough 7 add rows 7 down to 2.
        const int newest = std::max(FStats.DrawdownPeak, 0);
        for (int i = FStats.DrawdownTrough; i >= newest; --i) {
            drawdown.append(pointOf(i));
        }
        // The two red markers sit at the first and last points of the drawdown line.
        ends = {drawdown.constFirst(), drawdown.constLast()};
    }
    FDrawdown->replace(drawdown);
    FDrawdownEnds->replace(ends);

    // With no rows, the axes show the 30 days up to today and -100 to 100.
    if (total.isEmpty()) {
        const QDateTime today = QDateTime(TfrmTanSuat::ToQDate(Today()), QTime(12, 0));
        FAxisX->setRange(today.addDays(-30), today);
        FAxisY->setRange(-100, 100);
        return;
    }
    const qint64 first = static_cast<qint64>(total.constFirst().x());
    const qint64 last = static_cast<qint64>(total.constLast().x());
    constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
    FAxisX->setRange(QDateTime::fromMSecsSinceEpoch(first),
                     QDateTime::fromMSecsSinceEpoch(std::max(last, first + kDayMs)));
    // Pads Y by 5% of its span, but never by less than 10. For example, a span of 1,000 gets 50 on
    // each side.
    const qreal pad = std::max<qreal>(10, (high - low) * 0.05);
    FAxisY->setRange(low - pad, high + pad);
    FAxisY->applyNiceNumbers();
}

// Returns the total series' points as drawn, in oldest-first order.
QList<QPointF> TTanSuatChart::TotalPoints() const
{
    return FTotal->points();
}

QList<QPointF> TTanSuatChart::DrawdownPoints() const
{
    return FDrawdown->points();
}

QString TTanSuatChart::StatsLine() const
{
    return lblBieuDo->text();
}

} // namespace morvanel
