// The hit-rate scan of the "Soi Cầu" window: started on a thread of its own, polled for progress, cancelled, and
// its result shown in the tables by length and by bridges per number, each with its plain line.
#include "ui/soicau/SoiCau.h"

#include "data/TextFormat.h"
#include "stats/Holes.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <chrono>

namespace morvanel {

namespace {

// The rate is a fraction: 0.1234 becomes 12.34 with two decimals, followed by a percent sign.
QString Percent(double rate)
{
    return ToQString(FormatFixed(rate * 100, 2)) + QStringLiteral(" %");
}

// Read-only cells: without ItemIsEditable the player can select and copy a figure but not change
// it.
QTableWidgetItem* Cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Rates row r goes to column r; grid rows 0 to 3 hold tests, hits, rate and the chance p, which is
// the same in every column.
void FillRates(QTableWidget* grid, std::span<const TRateRow> rows, double p)
{
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TRateRow& row = rows[static_cast<std::size_t>(r)];
        grid->setItem(0, r, Cell(ToQString(FormatGrouped(row.Tests))));
        grid->setItem(1, r, Cell(ToQString(FormatGrouped(row.Hits))));
        // A column with no tests shows a dash, since there is no rate to read.
        grid->setItem(2, r, Cell(row.Tests > 0 ? Percent(row.Rate) : QStringLiteral("—")));
        grid->setItem(3, r, Cell(Percent(p)));
    }
}

} // namespace

// Ends any scan still running before a new one starts, so that FRunningInputs set below describes
// only the scan now under way.
void TfrmSoiCau::btnTyLeClick()
{
    StopRates();
    // A null copy means the store has no rows; the refusal goes to both rates lines and no scan
    // starts.
    const auto inputs = Inputs();
    if (!inputs) {
        SetRatesText(QStringLiteral("Chưa có dữ liệu RODA để tính tỷ lệ!"));
        return;
    }
    // Recorded before the start so that btnTyLeSoCauClick can tell whether the running scan
    // already matches the controls.
    FRunningInputs = ChosenRatesInputs();
    const TBridgeKind kind = FRunningInputs.Kind;
    const bool weekday = FRunningInputs.Weekday;
    const int minDays = FRunningInputs.MinDays;
    // The lambda holds its own shared_ptr to the copied rows and lô, so a reload that replaces
    // FInputs cannot free them under the thread; kind, weekday and minimum are captured by value.
    FRatesWork.Start([inputs, kind, weekday, minDays](TWorkControl& control) {
        return ComputeBridgeRates(inputs->Rows, inputs->Lo, kind, 0, 0, weekday, minDays, &control);
    });
    prgTyLe->setValue(0);
    btnHuy->setEnabled(true);
    SetRatesText(QStringLiteral("Đang tính tỷ lệ trúng (%1%2)...")
                     .arg(ToQString(BridgeKindLabel(kind)))
                     .arg(weekday ? QStringLiteral(", theo thứ") : QString()));
}

void TfrmSoiCau::btnTyLeSoCauClick()
{
    tabTyLe->setCurrentWidget(pgTyLeSoCau);
    const TRatesInputs wanted = ChosenRatesInputs();
    // While a scan runs it is compared with the running inputs, otherwise with those of the last
    // finished result; only a match skips the restart. For example, a finished BachThu scan
    // without weekday, followed by ticking the weekday box, differs and starts a new scan.
    if (RatesRunning() ? FRunningInputs == wanted
                       : FRates.Ok && TRatesInputs{FRates.Kind, FRates.Weekday, FRates.MinDays} == wanted) {
        return;
    }
    btnTyLeClick();
}

void TfrmSoiCau::btnHuyClick()
{
    FRatesWork.Cancel();
}

void TfrmSoiCau::RatesDone(TBridgeRates rates)
{
    btnHuy->setEnabled(false);
    // A cancelled result is dropped, so FRates and both tables keep the last finished scan.
    if (rates.Cancelled) {
        SetRatesText(QStringLiteral("Đã hủy tính tỷ lệ trúng; bảng giữ lần tính trước."));
        prgTyLe->setValue(0);
        return;
    }
    FRates = std::move(rates);
    ShowRates();
}

void TfrmSoiCau::ShowRates()
{
    // A refused scan also replaces FRates, so MarkRatesAge returns at once while Ok is false.
    if (!FRates.Ok) {
        // No table without its test: the figures of an earlier scan would read as this one's.
        grTyLe->clearContents();
        grTyLeSoCau->clearContents();
        prgTyLe->setValue(0);
        SetRatesText(ToQString(FRates.Refusal));
        ShowMessage(ToQString(FRates.Refusal));
        return;
    }
    prgTyLe->setValue(prgTyLe->maximum());
    FillRates(grTyLe, FRates.ByLength, FRates.P);
    FillRates(grTyLeSoCau, FRates.ByBridges, FRates.P);
    // The same prefix of kind, weekday, days and missing-days note heads both lines.
    const QString range = ToQString(BridgeKindLabel(FRates.Kind)) +
                          (FRates.Weekday ? QStringLiteral(", theo thứ") : QString()) +
                          QStringLiteral(", %1 – %2%3: ")
                              .arg(ToQString(FormatDateDMY(FRates.From)), ToQString(FormatDateDMY(FRates.To)),
                                   ToQString(MissingDaysNote(FRates.MissingDays)));
    lblTyLe->setText(range + ToQString(FormatBridgeRatesLine(FRates)));
    lblTyLeSoCau->setText(range + QStringLiteral("cầu chạy từ %1 ngày. ").arg(FRates.MinDays) +
                          ToQString(FormatBridgeCountRatesLine(FRates)));
    // The range names its holes; what they do to the runs is in the tooltip.
    for (QLabel* line : {lblTyLe, lblTyLeSoCau}) {
        line->setToolTip(ToQString(FormatBridgeRatesHoleLine(FRates)));
    }
    // Runs last so that a kind, weekday or minimum changed while the scan ran greys the fresh
    // tables at once.
    MarkRatesAge();
}

void TfrmSoiCau::MarkRatesAge()
{
    // A finished table is judged only when no scan is running; the running one will call this
    // again through ShowRates.
    if (!FRates.Ok || RatesRunning()) {
        return;
    }
    const bool current = TRatesInputs{FRates.Kind, FRates.Weekday, FRates.MinDays} == ChosenRatesInputs();
    // Acts only when the enabled state must flip; this also ends the recursion through ShowRates,
    // whose own call finds the state already matching.
    if (current == grTyLe->isEnabled()) {
        return;
    }
    grTyLe->setEnabled(current);
    grTyLeSoCau->setEnabled(current);
    if (current) {
        ShowRates();
        return;
    }
    const QString old = QStringLiteral("Bảng là của lần tính trước (%1%2, cầu chạy từ %3 ngày), không phải lựa chọn "
                                       "hiện tại; bấm \"Tính tỷ lệ trúng hôm sau\" để tính lại.")
                            .arg(ToQString(BridgeKindLabel(FRates.Kind)))
                            .arg(FRates.Weekday ? QStringLiteral(", theo thứ") : QString())
                            .arg(FRates.MinDays);
    SetRatesText(old);
}

void TfrmSoiCau::SetRatesText(const QString& text)
{
    lblTyLe->setText(text);
    lblTyLeSoCau->setText(text);
}

void TfrmSoiCau::StopRates()
{
    FRatesWork.Stop();
    // Checked because btnHuy stays null until the controls are built.
    if (btnHuy != nullptr) {
        btnHuy->setEnabled(false);
    }
}

} // namespace morvanel
