#pragma once
// The main window: start-up and the load of the digit store, the memory-pattern statistics of a chosen date,
// the position filter, the head/tail/sum/touch picks and the number sets.
//
// Every computation it shows comes from the statistics engine (stats/); the window reads its inputs from the
// controls, calls the engine and shows the rows. Everything here runs on the user-interface thread.
//
// Construction is the start-up: the constructor lays out the controls (ThongKeLayout.cpp) and runs FormCreate,
// whose controller (TThongKeController) opens RODA.db, downloads the missing days (waiting for them at most about
// 30 seconds), and loads the store while the window is still hidden, pumping the event loop after each status
// text; then the tables are created. Errors never leave the constructor; they end as status texts and message
// boxes (ShowMessage). The destructor is the shutdown (FormDestroy): the controller cancels an update still
// running, waiting for it at most the cancel wait, before the store and the connection go.

#include "data/DateValue.h"
#include "data/KQXSMemoryManager_u.h"
#include "stats/RatioChance.h"
#include "stats/Selection.h"
#include "stats/Statistics.h"
#include "ui/common/TableModels.h"
#include "ui/thongke/ThongKeController.h"
#include "ui/thongke/ThongKePicksPanel.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QCheckBox;
class QCloseEvent;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableView;
class QGridLayout;
class QTimer;

namespace morvanel {

using TViTriTableModel = TRowTableModel<TViTriRow>;
using TRatioTableModel = TRowTableModel<TRatioRow>;

class TfrmTanSuat;
class TKetQuaPanel;
class TQtDispatcher;

class TfrmThongKe : public QWidget
{
    Q_OBJECT

public:
    // Builds the window and runs the start-up sequence (FormCreate). The window is not shown; the caller shows
    // it once the constructor returns. Missing options take the executable's folder and the local clock.
    explicit TfrmThongKe(TThongKeOptions options = {}, QWidget* parent = nullptr);
    // Runs the shutdown (FormDestroy).
    ~TfrmThongKe() override;

    // The status line (the second panel of the status bar).
    QString StatusText() const;

    // Creates the back-test window, hidden, owned by this window; done by the application right after start-up.
    // The "Test Ngược" button creates it itself when it does not exist yet.
    void CreateBackTestWindow();
    // The back-test window; null until created.
    TfrmTanSuat* BackTestWindow() const { return FfrmTanSuat; }

    // The digit store; null only when start-up failed before creating it. Owned by the controller.
    TKQXSMemoryManager* MemoryManager() const { return FController->MemoryManager(); }
    // The store's line of the status bar, with the draw days it owes (TThongKeController::StoreStatusText).
    QString StoreStatusText() const { return FController->StoreStatusText(); }
    // The update orchestrator; null when the check was skipped or creating it failed. Owned by the controller.
    TKQXSAutoUpdater* DAVARurezav() const { return FController->DAVARurezav(); }
    // Whether the orchestrator has reported completion (at start-up or in any later pump).
    bool UpdateCompleted() const { return FController->UpdateCompleted(); }

    // The picks (head, tail, sum, touch) as the double-clicks made them.
    const TPicks& Selected() const { return pnlChonDan->Selected(); }

    // The five statistics tables; null until CreateMemTables ran. Owned by the window.
    TViTriTableModel* MemTableViTri() const { return FMemTableViTri.get(); }
    TRatioTableModel* MemTableDau() const { return FMemTableDau.get(); }
    TRatioTableModel* MemTableDuoi() const { return FMemTableDuoi.get(); }
    TRatioTableModel* MemTableTong() const { return FMemTableTong.get(); }
    TRatioTableModel* MemTableCham() const { return FMemTableCham.get(); }

    // Controls, named as their captions and roles are referred to throughout.
    QTableView* grViTri = nullptr;
    QLabel* lblNgayTK = nullptr;
    QDateEdit* dtpNgayTK = nullptr;
    QLabel* lblSoNgayTK = nullptr;
    QLineEdit* edtSoNgayTK = nullptr;
    QPushButton* btnThongKe = nullptr;
    QPushButton* btnCapNhat = nullptr; // "Cập Nhật": the missing days now, in the background
    QLabel* lblViTri = nullptr;
    QLineEdit* edtChonViTri = nullptr;
    QLabel* lblKQ = nullptr;
    QLabel* lblNgayCoSo = nullptr;     // the statistics' base day, under lblKQ
    TKetQuaPanel* pnlKetQua = nullptr; // the base day's full result and the gan table
    QLabel* lblTitle = nullptr;
    QPushButton* btnTestNguoc = nullptr;
    QTableView* grDau = nullptr;
    QTableView* grDuoi = nullptr;
    QTableView* grTong = nullptr;
    QTableView* grCham = nullptr;
    QLabel* lblKQThongKe = nullptr;
    QLabel* lblMayRui = nullptr;       // the ratios' sample and what chance makes of the best of ten digits
    TPicksPanel* pnlChonDan = nullptr; // the pick memo, the number sets and their copy buttons
    // The picks panel's controls, under the names the rest of the window uses.
    QPlainTextEdit* mmChonDan = nullptr;
    QPlainTextEdit* mmDanLay = nullptr;
    QPlainTextEdit* mmDanLoai = nullptr;
    QPushButton* btnSaoChepLay = nullptr;
    QPushButton* btnSaoChepLoai = nullptr;
    QCheckBox* chkMoiSoMotDong = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr; // fixed text
    QLabel* StatusPanel1 = nullptr; // the status line
    QPushButton* btnDung = nullptr; // "Dừng": stops the running download; shown only while one runs

public slots:
    // "Thống Kê": empties the memos and the picks, runs CalculateStatistics, then re-applies the position filter.
    // A bad position list is shown in a message box after the run's rows are in place.
    void btnThongKeClick();
    // "Cập Nhật" (Ctrl+U): downloads the missing days in the background with its progress in the status line,
    // then reloads the store and runs the statistics again. Disabled while an update runs. The outcome stays in
    // the status line until the next action.
    void btnCapNhatClick();
    // "Dừng": stops the running download; the days already written are loaded at once.
    void btnDungClick();
    // "Test Ngược": checks that there is data to test on before the back-test window opens.
    void btnTestNguocClick();
    // Restarts the 500 ms filter countdown.
    void edtChonViTriChange();
    // Stops the timer and applies the typed positions; a bad list is shown in a message box.
    void FilterTimerTick();
    // Double-click on a ratio grid: toggles the digit of its current row in that kind's pick. Other senders and
    // grids without rows do nothing.
    void RatioGridDblClick(QTableView* Sender);

public:
    // Reads the date and the look-back, runs the engine and fills the five tables and lblKQ. Reports its own
    // stops and errors in message boxes; never throws.
    void CalculateStatistics();
    // Applies the text of edtChonViTri to the per-position table and recomputes the summary. Does nothing while
    // the table shows no rows. Throws TPositionError on a bad list, leaving the filter and the ratios as they
    // were.
    void ApplyPositionFilter();
    // Recomputes the four ratio tables and the summary line over the rows the filter leaves visible.
    void UpdateSelectionSummary();

    // Writes the remembered settings now (also done when the window closes).
    void SaveSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The layout (ThongKeLayout.cpp): every control, their bindings and the focus order.
    void BuildControls();
    void BuildQueryBar(QWidget* right, QGridLayout* rightGrid);
    void BuildResultsBlock(QWidget* right, QGridLayout* rightGrid);
    void BuildStatusBar(QGridLayout* outer);
    void ConnectControls();
    void SetTabOrder();
    QTableView* MakeGrid(const char* name);
    void CreateMemTables();

    void FormCreate();
    void FormDestroy();
    // A run that stopped or failed: the result, the tables and the summary of the run before are emptied, so that
    // nothing beside the new input belongs to the old one.
    void ClearStatistics();
    // Before the first run the result panel shows the newest stored day, saying so.
    void ShowNewestDay();
    // After a background download: runs the statistics again when they were shown.
    void ShowStatisticsAgain();
    // While a download runs "Cập Nhật" is grey and says why, and "Dừng" shows.
    void ShowDownloadRunning(bool running);
    // The base day's full result and the gan table of the chosen date and look-back, or why there are none.
    void ShowDayPanels(std::span<const TKQXSOptimized> rows, TDateValue chosen, int lookBack, int baseIndex);
    void RestoreSettings();

    void SetStatus(const QString& text);
    // Runs a handler body and shows an error that escapes it, so that none reaches the event loop.
    // Runs `body`, showing what it throws in a box; `readsPositions` for a body that reads the typed positions,
    // whose refusal shows once (see ShowRefusal).
    template <class F> void Guarded(F&& body, bool readsPositions = false);
    // Shows a refusal in a box, once for the positions as typed: the pause's filter and the Enter that follows
    // refuse the same text with the same words, and a second box would only repeat the first.
    void ShowRefusal(const QString& message);

    // Which ratio table belongs to a ratio grid; -1 for any other widget.
    int KindOfGrid(const QObject* grid) const;
    TRatioTableModel* RatioTable(int kind) const;
    QTableView* RatioGrid(int kind) const;
    void ShowRatioTables(const TKindRatioTables& ratios);
    // Marks the digits the pick memo picks in every row of their ratio table.
    void MarkPicks();
    void MoveToFirstRows();

    TThongKeOptions FOptions;

    QTimer* FFilterTimer = nullptr; // owned (freed first at shutdown)
    QString FShownRefusal;          // the last refusal shown, and the positions' text it was shown for
    QString FShownRefusalFor;
    std::unique_ptr<TThongKeController> FController;
    TfrmTanSuat* FfrmTanSuat = nullptr; // child window; borrows the store
    bool FStatisticsShown = false;      // a statistics run has filled the tables
    int FRunLookBack = 0;               // the look-back and base day of the run the tables show
    int FRunBaseIndex = -1;
    std::vector<TDateValue> FRunMissingDays; // the draw days the store lacks that the last run's look-back reads
    TRatioChance FRatioChance;               // what chance makes of the ratio tables shown
    bool FLookBackWarned = false;            // the status line says the typed look-back is not a number
    std::unique_ptr<TViTriTableModel> FMemTableViTri;
    std::unique_ptr<TRatioTableModel> FMemTableDau;
    std::unique_ptr<TRatioTableModel> FMemTableDuoi;
    std::unique_ptr<TRatioTableModel> FMemTableTong;
    std::unique_ptr<TRatioTableModel> FMemTableCham;

    // The positions the filter of FMemTableViTri lets through; empty when the filter is off.
    std::vector<int> FFilterPositions;
};

} // namespace morvanel
