#include "ui/tansuat/TanSuatChart.h"

#include "data/DateValue.h"
#include "ui/common/QtSupport.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFontMetrics>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace morvanel {

TTanSuatChart::TTanSuatChart(QWidget* parent) : QWidget(parent)
{
    FChart = new QChart();
    FChart->legend()->setAlignment(Qt::AlignBottom);
    FChart->setMargins(QMargins(4, 4, 4, 4));

    FTotal = new QLineSeries(FChart);
    FTotal->setName(QStringLiteral("Lãi/Lỗ tích lũy"));
    FTotal->setPen(QPen(QColor(0x1f, 0x4e, 0x9c), 1.5));
    // The drawdown is a stretch of days, marked as a band across the chart from the peak to the trough.
    FDrawdownUpper = new QLineSeries(FChart);
    FDrawdownLower = new QLineSeries(FChart);
    FDrawdown = new QAreaSeries(FDrawdownUpper, FDrawdownLower);
    FDrawdown->setName(QStringLiteral("Sụt giảm lớn nhất"));
    FDrawdown->setPen(QPen(QColor(220, 0, 0, 160), 1));
    FDrawdown->setBrush(QColor(255, 0, 0, 45));
    // The days a search chose the rule on: the line there shows how well it was chosen, not how well it plays.
    FChosenUpper = new QLineSeries(FChart);
    FChosenLower = new QLineSeries(FChart);
    FChosen = new QAreaSeries(FChosenUpper, FChosenLower);
    FChosen->setPen(QPen(QColor(90, 90, 90, 140), 1, Qt::DashLine));
    FChosen->setBrush(QColor(128, 128, 128, 50));
    FChart->addSeries(FChosen);
    FChart->addSeries(FDrawdown);
    FChart->addSeries(FTotal);

    FAxisX = new QDateTimeAxis(FChart);
    FAxisX->setFormat(QStringLiteral("dd/MM/yyyy"));
    FAxisX->setTickCount(5);
    FAxisY = new QValueAxis(FChart);
    FAxisY->setLabelFormat(QStringLiteral("%.0f"));
    // Money in the program's number style ("67.361.760"), as everywhere else in the window.
    FChart->setLocalizeNumbers(true);
    FChart->setLocale(ProgramLocale());
    // A label is read whole or not at all: the axes measure their room before the extra lines below the chart take
    // theirs, and a cut one ("-1…") reads as a different figure.
    FAxisX->setTruncateLabels(false);
    FAxisY->setTruncateLabels(false);
    FChart->addAxis(FAxisX, Qt::AlignBottom);
    FChart->addAxis(FAxisY, Qt::AlignLeft);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(FTotal), static_cast<QAbstractSeries*>(FDrawdown),
                                    static_cast<QAbstractSeries*>(FChosen)}) {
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
    // Noon UTC of the day: the axis shows it on the same date in every zone from UTC-11 to UTC+11, and plain
    // arithmetic is far cheaper than a local-time conversion per point.
    constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
    return static_cast<qreal>((static_cast<qint64>(std::floor(day)) - kUnixEpochDateValue) * kDayMs + kDayMs / 2);
}

void TTanSuatChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // As many ticks as their labels have room for: crowded, the chart cuts each label short ("15/1…").
    const QFontMetrics metrics(FAxisX->labelsFont());
    const int dateWidth = metrics.horizontalAdvance(QStringLiteral("00/00/0000")) * 3 / 2;
    FAxisX->setTickCount(std::clamp(FView->width() / std::max(1, dateWidth), 2, 8));
}

void TTanSuatChart::SetRows(std::span<const TBackTestRow> rows)
{
    FStats = ComputeEquity(rows);

    // Rows run newest first, and the chosen part is one stretch of days: its first and last marked rows bound it.
    int newestChosen = -1;
    int oldestChosen = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].InChosenPart) {
            newestChosen = newestChosen < 0 ? static_cast<int>(i) : newestChosen;
            oldestChosen = static_cast<int>(i);
        }
    }
    if (newestChosen < 0) {
        Draw(0, 0, QString());
        return;
    }
    constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
    const TDateValue first = rows[static_cast<std::size_t>(oldestChosen)].Ngay;
    const TDateValue last = rows[static_cast<std::size_t>(newestChosen)].Ngay;
    Draw(DayToX(first) - kDayMs / 2, DayToX(last) + kDayMs / 2,
         QStringLiteral("Phần dùng để chọn (%1 – %2)")
             .arg(ToQString(FormatDateDMY(first)), ToQString(FormatDateDMY(last))));
}

void TTanSuatChart::SetReplayRows(std::span<const TReplayRow> rows)
{
    FStats = ComputeEquityOfReplay(rows);
    Draw(0, 0, QString());
}

void TTanSuatChart::Draw(qreal chosenFrom, qreal chosenTo, const QString& chosenName)
{
    lblBieuDo->setText(ToQString(FormatEquityLine(FStats)));

    constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
    QList<QPointF> total;
    total.reserve(static_cast<qsizetype>(FStats.Days.size()));
    qreal low = 0;
    qreal high = 0;
    for (int i = 0; i < FStats.DayCount(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        total.append(QPointF(DayToX(FStats.Days[k]), static_cast<qreal>(FStats.Total[k])));
        low = std::min(low, total.constLast().y());
        high = std::max(high, total.constLast().y());
    }

    const bool chosen = !chosenName.isEmpty();
    FChosen->setName(chosenName);
    for (QLegendMarker* marker : FChart->legend()->markers(FChosen)) {
        marker->setVisible(chosen);
    }

    qreal bandFrom = 0;
    qreal bandTo = 0;
    if (FStats.Drawdown > 0) {
        // A fall from the start begins at the 0 the line starts from, a day before the first point.
        bandFrom = FStats.DrawdownPeak >= 0 ? total[FStats.DrawdownPeak].x() : total.constFirst().x() - kDayMs;
        bandTo = total[FStats.DrawdownTrough].x();
    }

    // Every range change lays out every point again: empty the series first, set the axes, and fill the series
    // last, so that thousands of points are laid out once.
    FTotal->clear();
    FDrawdownUpper->clear();
    FDrawdownLower->clear();
    FChosenUpper->clear();
    FChosenLower->clear();
    if (total.isEmpty()) {
        const qint64 today = static_cast<qint64>(DayToX(Today()));
        FAxisX->setRange(QDateTime::fromMSecsSinceEpoch(today - 30 * kDayMs), QDateTime::fromMSecsSinceEpoch(today));
        FAxisY->setRange(-100, 100);
        return;
    }
    qreal firstX = bandTo > bandFrom ? std::min(bandFrom, total.constFirst().x()) : total.constFirst().x();
    qreal lastX = total.constLast().x();
    if (chosen) {
        firstX = std::min(firstX, chosenFrom);
        lastX = std::max(lastX, chosenTo);
    }
    const qint64 first = static_cast<qint64>(firstX);
    const qint64 last = static_cast<qint64>(lastX);
    FAxisX->setRange(QDateTime::fromMSecsSinceEpoch(first),
                     QDateTime::fromMSecsSinceEpoch(std::max(last, first + kDayMs)));
    const qreal pad = std::max<qreal>(10, (high - low) * 0.05);
    FAxisY->setRange(low - pad, high + pad);
    FAxisY->applyNiceNumbers();
    FTotal->replace(total);
    if (bandTo > bandFrom) {
        FDrawdownUpper->replace({QPointF(bandFrom, FAxisY->max()), QPointF(bandTo, FAxisY->max())});
        FDrawdownLower->replace({QPointF(bandFrom, FAxisY->min()), QPointF(bandTo, FAxisY->min())});
    }
    if (chosen) {
        FChosenUpper->replace({QPointF(chosenFrom, FAxisY->max()), QPointF(chosenTo, FAxisY->max())});
        FChosenLower->replace({QPointF(chosenFrom, FAxisY->min()), QPointF(chosenTo, FAxisY->min())});
    }
}

QList<QPointF> TTanSuatChart::TotalPoints() const
{
    return FTotal->points();
}

QPair<qreal, qreal> TTanSuatChart::DrawdownSpan() const
{
    const QList<QPointF> upper = FDrawdownUpper->points();
    return upper.size() == 2 ? qMakePair(upper[0].x(), upper[1].x()) : qMakePair(qreal(0), qreal(0));
}

QPair<qreal, qreal> TTanSuatChart::ChosenSpan() const
{
    const QList<QPointF> upper = FChosenUpper->points();
    return upper.size() == 2 ? qMakePair(upper[0].x(), upper[1].x()) : qMakePair(qreal(0), qreal(0));
}

QString TTanSuatChart::ChosenLabel() const
{
    return FChosen->name();
}

QString TTanSuatChart::StatsLine() const
{
    return lblBieuDo->text();
}

} // namespace morvanel
