// The hit-rate scan of the "Soi Cầu" window: started on a thread of its own, polled for progress, cancelled, and
// its result shown in the table by length with its plain line.
#include "ui/SoiCau.h"

#include "ui/QtSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <chrono>

namespace morvanel {

namespace {

// A fraction as a percent with two decimals, e.g. 0.125 gives "12.50 %".
QString Percent(double rate)
{
    return QString::number(rate * 100, 'f', 2) + QStringLiteral(" %");
}

// A centred, read-only item for the rate table.
QTableWidgetItem* Cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

void TfrmSoiCau::btnTyLeClick()
{
    // Stopping first means at most one scan thread runs at a time.
    StopRates();
    const auto inputs = Inputs();
    if (!inputs) {
        lblTyLe->setText(QStringLiteral("Chưa có dữ liệu RODA để tính tỷ lệ!"));
        return;
    }
    auto control = std::make_shared<TBridgeRatesControl>();
    const TBridgeKind kind = ChosenKind();
    const bool weekday = chkTheoThu->isChecked();
    const int minDays = edtChayToiThieu->value();
    FRatesControl = control;
    // The lambda captures the snapshot, the control and copies of the options by value. The thread
    // therefore reads no widgets and keeps its rows alive.
    FRatesRun = std::async(std::launch::async, [inputs, control, kind, weekday, minDays] {
        return ComputeBridgeRates(inputs->Rows, inputs->Lo, kind, 0, 0, weekday, minDays, control.get());
    });
    prgTyLe->setValue(0);
    btnHuy->setEnabled(true);
    lblTyLe->setText(QStringLiteral("Đang tính tỷ lệ trúng (%1%2)...")
                         .arg(ToQString(BridgeKindLabel(kind)))
                         .arg(weekday ? QStringLiteral(", theo thứ") : QString()));
    // From here the timer polls the future every 30 ms until it is ready.
    FRatesTimer->start();
}

// Only asks the thread to stop; PollRates later sees the cancelled result.
void TfrmSoiCau::btnHuyClick()
{
    if (FRatesControl) {
        FRatesControl->Cancel = true;
    }
}

// Runs on each timer tick. It updates the progress bar from the shared counters. Once the future
// is ready, it takes the result and resets the control, then either reports the cancel (keeping
// the previous table) or stores and shows the new rates.
void TfrmSoiCau::PollRates()
{
    if (!FRatesRun.valid()) {
        FRatesTimer->stop();
        return;
    }
    const int64_t total = FRatesControl->StepsTotal.load();
    if (total > 0) {
        // Multiplies before dividing in 64 bits, e.g. 37 of 200 steps gives 1000 * 37 / 200 = 185.
        prgTyLe->setValue(static_cast<int>(1000 * FRatesControl->StepsDone.load() / total));
    }
    // A zero-length wait only checks the state, so the UI thread is never blocked here.
    if (FRatesRun.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return;
    }
    FRatesTimer->stop();
    btnHuy->setEnabled(false);
    TBridgeRates rates = FRatesRun.get();
    FRatesControl.reset();
    if (rates.Cancelled) {
        lblTyLe->setText(QStringLiteral("Đã hủy tính tỷ lệ trúng; bảng giữ lần tính trước."));
        prgTyLe->setValue(0);
        return;
    }
    FRates = std::move(rates);
    ShowRates();
}

void TfrmSoiCau::ShowRates()
{
    if (!FRates.Ok) {
        lblTyLe->setText(ToQString(FRates.Message));
        return;
    }
    prgTyLe->setValue(prgTyLe->maximum());
    for (int r = 0; r < kLengthRows; ++r) {
        const TRateRow& row = FRates.ByLength[static_cast<std::size_t>(r)];
        grTyLe->setItem(0, r, Cell(QString::number(row.Tests)));
        grTyLe->setItem(1, r, Cell(QString::number(row.Hits)));
        grTyLe->setItem(2, r, Cell(row.Tests > 0 ? Percent(row.Rate) : QStringLiteral("—")));
        grTyLe->setItem(3, r, Cell(Percent(FRates.P)));
    }
    lblTyLe->setText(
        ToQString(BridgeKindLabel(FRates.Kind)) + (FRates.Weekday ? QStringLiteral(", theo thứ") : QString()) +
        QStringLiteral(", %1 – %2: ").arg(ToQString(FormatDateDMY(FRates.From)), ToQString(FormatDateDMY(FRates.To))) +
        ToQString(FormatBridgeRatesLine(FRates)));
}

// Cancels a running scan and blocks until its thread returns, then clears the future and the
// control. The timer and the button are checked for null before use.
void TfrmSoiCau::StopRates()
{
    if (FRatesRun.valid()) {
        FRatesControl->Cancel = true;
        FRatesRun.wait();
        FRatesRun = {};
    }
    FRatesControl.reset();
    if (FRatesTimer != nullptr) {
        FRatesTimer->stop();
    }
    if (btnHuy != nullptr) {
        btnHuy->setEnabled(false);
    }
}

} // namespace morvanel
