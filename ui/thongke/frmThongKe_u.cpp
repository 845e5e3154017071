/*
 * Runs the main statistics window: the constructor fills in missing options, lays out the
 * controls, has FormCreate build the controller with hooks back into the window, and restores the
 * remembered settings. "Thống Kê" runs CalculateStatistics, which fills the tables and the day
 * panels, then ApplyPositionFilter narrows the per-position rows and UpdateSelectionSummary
 * recomputes the four ratio tables over the rows left visible. Edits to the position field go
 * through a single-shot countdown to that same filter, and double-clicks or keys on a ratio grid
 * toggle picks in pnlChonDan. Handlers run inside Guarded so no exception reaches the event loop,
 * and FormDestroy frees the models and the back-test window before the controller shuts down.
 */
#include "ui/thongke/frmThongKe_u.h"

#include "ui/tansuat/frmTanSuat_u.h"

#include "data/DataFolder.h"
#include "data/TextFormat.h"
#include "stats/BackTestRun.h"
#include "stats/FullResult.h"
#include "stats/Gan.h"
#include "stats/Positions.h"
#include "ui/common/DateField.h"
#include "ui/common/KetQuaPanel.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/lo/ThongKeLo.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>

#include <span>

namespace morvanel {

namespace {

// Pause after the last edit of the position field before the filter runs; each edit restarts it,
// so typing "1,2,3" filters once, 500 ms after the "3".
constexpr int kFilterDelayMs = 500;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Construction, start-up and shutdown

TfrmThongKe::TfrmThongKe(TThongKeOptions options, QWidget* parent) : QWidget(parent), FOptions(std::move(options))
{
    // An empty data folder falls back to the program's folder, and a missing clock to the free
    // Today().
    if (FOptions.DataDir.empty()) {
        FOptions.DataDir = ProgramFolder();
    }
    if (!FOptions.Today) {
        FOptions.Today = [] { return Today(); };
    }
    // This order is required: FormCreate connects the grids and sets the date fields that
    // BuildControls creates, and RestoreSettings stops FFilterTimer, which exists only after
    // FormCreate.
    BuildControls();
    FormCreate();
    RestoreSettings();
    // The days the start-up check did not bring come in the background while the player works.
    FController->StartDownloadAfterStartup();
}

TfrmThongKe::~TfrmThongKe()
{
    // The shutdown runs here, while every control and model is still alive.
    FormDestroy();
}

void TfrmThongKe::FormCreate()
{
    // The controller reaches the window only through these hooks; Pump keeps the window answering
    // events during the blocking start-up work.
    TThongKeHooks hooks;
    hooks.Status = [this](const QString& text) { SetStatus(text); };
    hooks.Pump = [] { QCoreApplication::processEvents(); };
    hooks.DownloadRunning = [this](bool running) { ShowDownloadRunning(running); };
    hooks.StoreReloaded = [this] { ShowStatisticsAgain(); };
    FController = std::make_unique<TThongKeController>(FOptions, std::move(hooks));
    // A throw at any step skips the rest, so the tables may stay uncreated; CalculateStatistics
    // and btnThongKeClick create them later when they find them missing.
    try {
        for (QTableView* grid : {grDau, grDuoi, grTong, grCham}) {
            // The clicked cell is made current first, because RatioGridDblClick reads the grid's
            // current index, not the clicked one.
            connect(grid, &QTableView::doubleClicked, this, [this, grid](const QModelIndex& index) {
                grid->setCurrentIndex(index);
                RatioGridDblClick(grid);
            });
        }
        pnlChonDan->Clear();

        FFilterTimer = new QTimer(this);
        FFilterTimer->setSingleShot(true);
        FFilterTimer->setInterval(kFilterDelayMs);
        connect(FFilterTimer, &QTimer::timeout, this, &TfrmThongKe::FilterTimerTick);

        // The date starts at the clock's today and the look-back at its default; RestoreSettings
        // may replace the look-back afterwards.
        dtpNgayTK->setDate(ToQDate(FOptions.Today()));
        edtSoNgayTK->setText(QString::number(kDefaultLookBack));

        // Connection, store, the start-up update check and the load.
        FController->RunStartup();

        CreateMemTables();
        ShowNewestDay();
    } catch (const std::exception& e) {
        const QString message = ToQString(e.what());
        SetStatus(QStringLiteral("Lỗi khởi tạo: ") + message);
        ShowMessage(QStringLiteral("Lỗi khởi tạo form: ") + message);
    }
}

void TfrmThongKe::FormDestroy()
{
    delete FFilterTimer;
    FFilterTimer = nullptr;

    // The grids let go of their tables before the tables go.
    for (QTableView* grid : {grViTri, grDau, grDuoi, grTong, grCham}) {
        // Each view drops its model before the model is freed, so no view is left holding a
        // pointer to a deleted table.
        grid->setModel(nullptr);
    }
    FMemTableViTri.reset();
    FMemTableDau.reset();
    FMemTableDuoi.reset();
    FMemTableTong.reset();
    FMemTableCham.reset();

    // The back-test window borrows the store: it goes first, so nothing can reach the store once it is freed.
    delete FfrmTanSuat;
    FfrmTanSuat = nullptr;

    // The updater, the store and the connection, in that order.
    FController->Shutdown();
}

void TfrmThongKe::btnCapNhatClick()
{
    // Called without readsPositions, so any error goes straight to a message box with no repeat
    // check.
    Guarded([this] { FController->StartDownload(); });
}

void TfrmThongKe::btnDungClick()
{
    Guarded([this] { FController->StopDownload(); });
}

void TfrmThongKe::ShowDownloadRunning(bool running)
{
    // The button stays disabled while the download runs, so a second download cannot be started on
    // top of the first.
    btnCapNhat->setEnabled(!running);
    btnCapNhat->setText(running ? QStringLiteral("Đang tải…") : QStringLiteral("Cập Nhật"));
    btnCapNhat->setToolTip(running ? QStringLiteral("Đang tải các ngày RODA còn thiếu; bấm \"Dừng\" để dừng")
                                   : QStringLiteral("Tải các ngày RODA còn thiếu (Ctrl+U)"));
    btnDung->setVisible(running);
}

void TfrmThongKe::ShowStatisticsAgain()
{
    // Before any successful run, only the newest stored day is refreshed; after one, the
    // statistics rerun and the filter in force is reapplied, its refusal shown at most once.
    if (!FStatisticsShown) {
        ShowNewestDay();
    } else {
        CalculateStatistics();
        Guarded([this] { ApplyPositionFilter(); }, true);
    }
}

bool TfrmThongKe::eventFilter(QObject* watched, QEvent* event)
{
    // Only the four ratio grids qualify; Return, Enter or Space there acts as a double-click, and
    // returning true keeps the grid from handling the key as well.
    if (event->type() == QEvent::KeyPress && KindOfGrid(watched) >= 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            RatioGridDblClick(static_cast<QTableView*>(watched));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------------
// Status line, errors

QString TfrmThongKe::StatusText() const
{
    return StatusPanel1->text();
}

void TfrmThongKe::SetStatus(const QString& text)
{
    StatusPanel1->setText(text);
    // OnStatus lets the code that created the window follow every status text as it is set.
    if (FOptions.OnStatus) {
        FOptions.OnStatus(text);
    }
}

template <class F> void TfrmThongKe::Guarded(F&& body, bool readsPositions)
{
    // Errors must not travel through the event loop; they end here in a box, as an uncaught one would.
    try {
        body();
    } catch (const std::exception& e) {
        // A body that reads the typed positions reports through ShowRefusal, which suppresses a
        // repeat of the same box.
        readsPositions ? ShowRefusal(ToQString(e.what())) : ShowMessage(ToQString(e.what()));
    } catch (...) {
        // Exceptions not derived from std::exception still end in a box, with a generic text.
        ShowMessage(QStringLiteral("Lỗi không xác định"));
    }
}

void TfrmThongKe::ShowRefusal(const QString& message)
{
    // Example: "1,x" refused by the pause's filter, then Enter or "Thống Kê" on the same text with
    // the same words, shows nothing more; any edit clears FShownRefusal, so the next refusal
    // shows.
    if (message == FShownRefusal && edtChonViTri->text() == FShownRefusalFor) {
        return;
    }
    FShownRefusal = message;
    FShownRefusalFor = edtChonViTri->text();
    ShowMessage(message);
}

// ---------------------------------------------------------------------------------------------------------------
// Statistics

void TfrmThongKe::btnThongKeClick()
{
    Guarded(
        [this] {
            // The picks of the previous run are emptied first, since they were chosen from ratio
            // tables this run replaces.
            pnlChonDan->Clear();
            if (!FMemTableViTri) {
                CreateMemTables();
            }
            CalculateStatistics();
            // This can throw on a bad position list after CalculateStatistics has placed the new
            // rows; Guarded shows it as a refusal.
            ApplyPositionFilter();
        },
        true);
}

void TfrmThongKe::CalculateStatistics()
{
    if (!FMemTableViTri) {
        CreateMemTables();
    }
    try {
        const TKQXSMemoryManager* store = MemoryManager();
        // Without a store the engine gets an empty span and decides the outcome itself.
        const std::span<const TKQXSOptimized> rows = store ? store->OptimizedRows() : std::span<const TKQXSOptimized>{};
        const std::string lookBackText = edtSoNgayTK->text().toStdString();
        const int lookBack = ParseLookBack(lookBackText);
        int typed = 0;
        // A non-empty look-back that is not an integer is warned about but not rejected; the run
        // uses whatever ParseLookBack made of it.
        if (!TrimControl(lookBackText).empty() && !TryParseInt(lookBackText, typed)) {
            SetStatus(QStringLiteral("Số ngày thống kê \"%1\" không phải số: dùng %2 ngày")
                          .arg(edtSoNgayTK->text())
                          .arg(lookBack));
        }
        // This is the opposite of the warning's condition: once the text is empty or a number
        // again, a warning left from before is replaced by the store's line.
        if (TrimControl(lookBackText).empty() || TryParseInt(lookBackText, typed)) {
            if (FLookBackWarned) {
                // The warning belonged to the look-back typed before; the store's line comes back.
                SetStatus(store ? FController->StoreStatusText() : QString());
            }
            FLookBackWarned = false;
        } else {
            FLookBackWarned = true;
        }
        const TDateValue chosen = FromQDate(dtpNgayTK->date());
        TStatisticsResult result = morvanel::CalculateStatistics(rows, chosen, lookBack);
        // On a refusal the base day is still looked up, so the day panels show that day, or the
        // reason there is none, next to the message.
        ShowDayPanels(rows, chosen, lookBack, result.Ok ? result.BaseIndex : FindBaseIndex(rows, chosen));
        if (!result.Ok) {
            ClearStatistics();
            ShowMessage(ToQString(result.Refusal));
        } else {
            FStatisticsShown = true;
            // The run's look-back and base index are kept because UpdateSelectionSummary needs
            // them later, when only the filter changes.
            FRunLookBack = lookBack;
            FRunBaseIndex = result.BaseIndex;
            FRunMissingDays = result.MissingDays;
            lblKQ->setText(ToQString(result.ResultLabel));
            // The filter in force stays in force on the new rows.
            std::vector<TViTriRow> shown =
                FFilterPositions.empty() ? result.ViTri : VisibleRows(result.ViTri, FFilterPositions);
            FMemTableViTri->SetRows(std::move(result.ViTri), std::move(shown));
            // These are the ratios of every row; ApplyPositionFilter, when it runs next, replaces
            // them with ratios of the visible rows.
            ShowRatioTables(result.Ratios);
        }
    } catch (const std::exception& e) {
        const QString message = ToQString(e.what());
        ClearStatistics();
        lblKQThongKe->setText(QStringLiteral("Lỗi thống kê: ") + message);
        ShowMessage(QStringLiteral("Lỗi khi thống kê: ") + message);
    }
    // Runs after failures too, so emptied tables also open at the top with nothing selected.
    MoveToFirstRows();
}

void TfrmThongKe::ClearStatistics()
{
    FStatisticsShown = false;
    FRunMissingDays.clear();
    lblKQ->setText(ToQString(kResultLabelUnknown));
    lblKQThongKe->clear();
    lblMayRui->clear();
    lblMayRui->setToolTip(QString());
    FRatioChance = {};
    // The tables are absent when start-up failed before CreateMemTables; labels are cleared either
    // way.
    if (FMemTableViTri) {
        FMemTableViTri->SetRows({});
        for (int kind = 0; kind < kKindCount; ++kind) {
            RatioTable(kind)->SetRows({});
        }
    }
}

void TfrmThongKe::ShowNewestDay()
{
    const TKQXSMemoryManager* store = MemoryManager();
    // With no store or no rows, the result panel keeps whatever it showed.
    if (store == nullptr || store->OptimizedRows().empty()) {
        return;
    }
    const TKQXSOptimized& newest = store->OptimizedRows().back();
    pnlKetQua->ShowResult(FullResultOf(newest), QStringLiteral("ngày mới nhất đã lưu"));
}

void TfrmThongKe::ShowDayPanels(std::span<const TKQXSOptimized> rows, TDateValue chosen, int lookBack, int baseIndex)
{
    // A negative index means no base day: the reason depends on whether the store has any rows at
    // all.
    if (baseIndex < 0) {
        const QString why =
            rows.empty() ? ToQString(kMsgNoStatisticsData)
                         : QStringLiteral("Không có ngày RODA nào trước %1").arg(ToQString(FormatDateDMY(chosen)));
        lblNgayCoSo->setText(QStringLiteral("Cơ sở: --"));
        pnlKetQua->ShowNoResult(why);
    } else {
        const TKQXSOptimized& base = rows[static_cast<std::size_t>(baseIndex)];
        lblNgayCoSo->setText(QStringLiteral("Cơ sở: %1").arg(ToQString(FormatDateDMY(base.Ngay))));
        lblNgayCoSo->setToolTip(
            QStringLiteral("Thống kê dựa trên các ngày đến %1").arg(ToQString(FormatDateDMY(base.Ngay))));
        pnlKetQua->ShowResult(FullResultOf(base), QStringLiteral("ngày cơ sở"));
    }
    // A chosen day far past the newest stored one is computed from that older day: said, never silent.
    pnlKetQua->ShowBaseDayNote(ToQString(BaseDayNote(rows, baseIndex, chosen)));
    // The panel calls this per weekday on demand; it reads the store at call time, so a store
    // reloaded since this run is the one used.
    pnlKetQua->ShowGanOf([this, chosen, lookBack](int weekday) {
        const TKQXSMemoryManager* store = MemoryManager();
        const auto rows = store ? store->OptimizedRows() : std::span<const TKQXSOptimized>{};
        const TGanTable gan = ComputeGan(rows, chosen, lookBack, weekday);
        return std::make_pair(gan, ToQString(GanTitle(gan, rows)));
    });
    SyncThongKeLo(this, chosen, lookBack);
}

void TfrmThongKe::ShowRatioTables(const TKindRatioTables& ratios)
{
    for (int kind = 0; kind < kKindCount; ++kind) {
        // Each kind's table is re-sorted for display and copied into the vector that SetRows
        // takes.
        const TRatioTable sorted = SortedForDisplay(ratios[static_cast<std::size_t>(kind)]);
        RatioTable(kind)->SetRows(std::vector<TRatioRow>(sorted.begin(), sorted.end()));
    }
}

void TfrmThongKe::MoveToFirstRows()
{
    // The tables open at their top with no row selected: a highlighted row would read as a pick.
    for (QTableView* grid : {grViTri, grDau, grDuoi, grTong, grCham}) {
        if (grid->model() != nullptr) {
            grid->setCurrentIndex(QModelIndex());
            grid->clearSelection();
            grid->scrollToTop();
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Position filter

void TfrmThongKe::edtChonViTriChange()
{
    // Restarting the timer is what postpones the filter to 500 ms after the last edit; clearing
    // the refusal lets a box show for the new text.
    FShownRefusal.clear();
    FFilterTimer->stop();
    FFilterTimer->start();
}

void TfrmThongKe::FilterTimerTick()
{
    FFilterTimer->stop();
    Guarded([this] { ApplyPositionFilter(); }, true);
}

void TfrmThongKe::ApplyPositionFilter()
{
    // Before a run, or when the table has no rows shown, there is nothing to filter.
    if (!FMemTableViTri || FMemTableViTri->Shown().empty()) {
        return;
    }
    const std::string text = edtChonViTri->text().toStdString();
    if (IsNoPositionList(text)) {
        // Blanks or separators alone name no position: every row shows, so a later edit can narrow it again.
        FFilterPositions.clear();
        FMemTableViTri->SetShown(FMemTableViTri->Rows());
    } else {
        std::vector<int> positions = ParsePositions(text); // throws before anything changes
        FMemTableViTri->SetShown(VisibleRows(FMemTableViTri->Rows(), positions));
        // The list is stored only once parsed, so CalculateStatistics reapplies the last accepted
        // list to its new rows.
        FFilterPositions = std::move(positions);
    }
    UpdateSelectionSummary();
}

void TfrmThongKe::UpdateSelectionSummary()
{
    if (!FMemTableViTri) {
        return;
    }
    const TSelectionSummary summary = morvanel::UpdateSelectionSummary(FMemTableViTri->Shown());
    lblKQThongKe->setText(ToQString(summary.Line));
    const TKQXSMemoryManager* store = MemoryManager();
    // The chance figures use the store rows and the run's base day and look-back, against the
    // filtered rows and the summary's total.
    FRatioChance = RatioChanceOf(store ? store->OptimizedRows() : std::span<const TKQXSOptimized>{}, FRunBaseIndex,
                                 FRunLookBack, FMemTableViTri->Shown(), summary.Total);
    // A look-back across a missing draw day pairs a match with a day that is not the next draw: said under the
    // tables, as the back-test says it.
    QString chanceLine = ToQString(FormatRatioChanceLine(FRatioChance));
    if (!FRunMissingDays.empty()) {
        chanceLine += QLatin1Char('\n') + ToQString(FormatMissingLine(FRunMissingDays));
    }
    lblMayRui->setText(chanceLine);
    lblMayRui->setToolTip(QStringLiteral("Tỷ lệ là số lần về chia cho n. Khoảng may rủi: tỷ lệ cao nhất trong 10 số "
                                         "nằm trong khoảng này ở 90 % các lần quay ngẫu nhiên %1")
                              .arg(ToQString(ChanceTopSourceText(FRatioChance.Top[KindHead]))));
    // The ratio tables now describe only the visible rows, replacing the ratios
    // CalculateStatistics showed for all rows.
    ShowRatioTables(summary.Ratios);
    MoveToFirstRows();
}

// ---------------------------------------------------------------------------------------------------------------
// Picks

int TfrmThongKe::KindOfGrid(const QObject* grid) const
{
    // Compared by pointer identity; the four ratio grids are the only widgets that map to a kind.
    if (grid == nullptr) {
        return -1;
    }
    if (grid == grDau) {
        return KindHead;
    }
    if (grid == grDuoi) {
        return KindTail;
    }
    if (grid == grTong) {
        return KindSum;
    }
    if (grid == grCham) {
        return KindTouch;
    }
    return -1;
}

TRatioTableModel* TfrmThongKe::RatioTable(int kind) const
{
    switch (kind) {
    case KindHead:
        return FMemTableDau.get();
    case KindTail:
        return FMemTableDuoi.get();
    case KindSum:
        return FMemTableTong.get();
    case KindTouch:
        return FMemTableCham.get();
    default:
        return nullptr;
    }
}

QTableView* TfrmThongKe::RatioGrid(int kind) const
{
    switch (kind) {
    case KindHead:
        return grDau;
    case KindTail:
        return grDuoi;
    case KindSum:
        return grTong;
    case KindTouch:
        return grCham;
    default:
        return nullptr;
    }
}

void TfrmThongKe::RatioGridDblClick(QTableView* Sender)
{
    const int kind = KindOfGrid(Sender);
    const TRatioTableModel* table = RatioTable(kind);
    if (table == nullptr) {
        return;
    }
    // A null row, for example no current row, leaves the picks unchanged.
    const TRatioRow* row = table->ShownRow(Sender->currentIndex().row());
    if (row == nullptr) {
        return;
    }
    // The value's first decimal character is passed on; for a value 0..9 that is the digit itself,
    // e.g. 7 gives '7'.
    pnlChonDan->TogglePick(kind, std::to_string(row->GiaTri).front());
}

void TfrmThongKe::MarkPicks()
{
    const TNumberSets& sets = pnlChonDan->Sets();
    // The digits the memo picks are marked in every row of their table, not only in the current one.
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (TRatioTableModel* table = RatioTable(kind)) {
            const TDigitSet picked = sets.Picks[static_cast<std::size_t>(kind)];
            // Only values 0..9 index the digit set; any other value is never marked.
            table->SetMarked([picked](const TRatioRow& row) {
                return row.GiaTri >= 0 && row.GiaTri <= 9 && picked[static_cast<std::size_t>(row.GiaTri)];
            });
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Back-test

void TfrmThongKe::CreateBackTestWindow()
{
    // The window is created once and kept; later calls leave it as it is.
    if (!FfrmTanSuat) {
        FfrmTanSuat = new TfrmTanSuat(this);
        if (FOptions.RememberSettings) {
            FfrmTanSuat->EnableSettings();
        }
    }
}

void TfrmThongKe::btnTestNguocClick()
{
    // The button creates the window only when the store has rows; otherwise FfrmTanSuat may still
    // be null when passed on.
    if (!FfrmTanSuat && MemoryManager() && MemoryManager()->GetOptimizedCount() > 0) {
        CreateBackTestWindow();
    }
    OpenBackTestWindow(this, FfrmTanSuat, MemoryManager());
}

// ---------------------------------------------------------------------------------------------------------------
// Remembered settings

void TfrmThongKe::RestoreSettings()
{
    if (!FOptions.RememberSettings) {
        return;
    }
    // The default QSettings is used, under the group "ThongKe" that SaveSettings writes.
    QSettings settings;
    settings.beginGroup(QStringLiteral("ThongKe"));
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    // Empty geometry, as on the first start, leaves the laid-out size as it is.
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
    }
    if (settings.contains(QStringLiteral("SoNgayTK"))) {
        edtSoNgayTK->setText(settings.value(QStringLiteral("SoNgayTK")).toString());
    }
    if (settings.contains(QStringLiteral("ChonViTri"))) {
        edtChonViTri->setText(settings.value(QStringLiteral("ChonViTri")).toString());
        FFilterTimer->stop(); // nothing to filter before the first run
    }
}

void TfrmThongKe::SaveSettings()
{
    if (!FOptions.RememberSettings) {
        return;
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("ThongKe"));
    // The keys match those RestoreSettings reads back.
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("SoNgayTK"), edtSoNgayTK->text());
    settings.setValue(QStringLiteral("ChonViTri"), edtChonViTri->text());
    settings.endGroup();
    // The back-test window writes its own settings, only when it was created.
    if (FfrmTanSuat) {
        FfrmTanSuat->SaveSettings();
    }
}

void TfrmThongKe::closeEvent(QCloseEvent* event)
{
    // Settings are written before the base class handles the close.
    SaveSettings();
    QWidget::closeEvent(event);
}

} // namespace morvanel
