#pragma once
// The main window: start-up and the load of the digit store, the memory-pattern statistics of a chosen date,
// the position filter, the head/tail/sum/touch picks and the number sets.
//
// Every computation it shows comes from the statistics engine (stats/); the window reads its inputs from the
// controls, calls the engine and shows the rows. Everything here runs on the user-interface thread.
//
// Construction is the start-up: the constructor lays out the controls and runs FormCreate, which opens RODA.db,
// downloads the missing days (waiting for them at most about 30 seconds), loads the store and creates the tables
// while the window is still hidden, pumping the event loop after each status text. Errors never leave the
// constructor; they end as status texts and message boxes (ShowMessage). The destructor is the shutdown
// (FormDestroy): it cancels an update still running, waiting for it at most the cancel wait, before the store and
// the connection go.

#include "data/DBConnection.h"
#include "data/DateValue.h"
#include "update/KQXSAutoUpdater_u.h"
#include "data/KQXSMemoryManager_u.h"
#include "stats/Selection.h"
#include "stats/Statistics.h"
#include "ui/ThongKeModels.h"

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
class QTimer;

namespace morvanel {

// What the window takes from its surroundings; tests replace each of these.
struct TThongKeOptions
{
    // The folder where RODA.db lies (the executable's folder in the application).
    std::filesystem::path ExeDir;
    // Today's date (the local clock in the application); sets the date picker at start-up.
    std::function<TDateValue()> Today;
    // Sees every status text as it is set, during start-up too (the splash screen shows them).
    std::function<void(const QString&)> OnStatus;

    // The start-up update check. The updater reads DAVARurezav.ini and appends to DAVARurezav.log in ExeDir.
    // False skips the check (its status text is still shown): for tests that are about something else.
    bool UpdateCheck = true;
    // The local date and time the updater goes by (the fraction is the time of day); empty: the local clock.
    std::function<TDateValue()> UpdaterClock;
    // Sleeps one poll of the wait (it is given 100 ms); empty: this thread sleeps. Tests count the polls and
    // shorten them, so the whole 300-poll budget runs in a fraction of its 30 seconds.
    std::function<void(std::chrono::milliseconds)> UpdateSleep;
    // How long a cancel waits for the running update: after the wait budget, and at shutdown.
    std::chrono::milliseconds UpdateCancelWait{5000};
    // Polled at every step of the start-up wait: true ends the wait at once ("Bỏ qua" on the splash). The
    // download goes on in the background; its days are loaded when it ends, as after "Cập Nhật".
    std::function<bool()> SkipUpdateWait;

    // Remember the window's size and position, the look-back and the position list, and the back-test window's
    // settings, between runs (QSettings in the user's configuration folder). Off unless the application turns
    // it on, so that windows made by tests neither read nor write anyone's settings.
    bool RememberSettings = false;
};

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

    // The digit store; null only when start-up failed before creating it. Owned by the window.
    TKQXSMemoryManager* MemoryManager() const { return FMemoryManager.get(); }

    // The update orchestrator of the start-up check; null when the check was skipped or creating it failed.
    // Owned by the window.
    TKQXSAutoUpdater* DAVARurezav() const { return FDAVARurezav.get(); }
    // Whether the orchestrator has reported completion (at start-up or in any later pump).
    bool UpdateCompleted() const { return FUpdateCompleted; }

    // The picks (head, tail, sum, touch) as the double-clicks made them.
    const TPicks& Selected() const { return FSelected; }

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
    QLabel* lblNgayCoSo = nullptr; // the statistics' base day, under lblKQ
    TKetQuaPanel* pnlKetQua = nullptr; // the base day's full result and the gan table
    QLabel* lblTitle = nullptr;
    QPushButton* btnTestNguoc = nullptr;
    QTableView* grDau = nullptr;
    QTableView* grDuoi = nullptr;
    QTableView* grTong = nullptr;
    QTableView* grCham = nullptr;
    QLabel* lblKQThongKe = nullptr;
    QPlainTextEdit* mmChonDan = nullptr;
    QPlainTextEdit* mmDanLay = nullptr;
    QPlainTextEdit* mmDanLoai = nullptr;
    QPushButton* btnSaoChepLay = nullptr;  // "Sao chép": copies the take set's numbers
    QPushButton* btnSaoChepLoai = nullptr; // "Sao chép": copies the exclude set's numbers
    QCheckBox* chkMoiSoMotDong = nullptr;  // copy one number per line instead of "05,15,25"
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr; // fixed text
    QLabel* StatusPanel1 = nullptr; // the status line

public slots:
    // "Thống Kê": empties the memos and the picks, runs CalculateStatistics, then re-applies the position filter.
    // A bad position list is shown in a message box after the run's rows are in place.
    void btnThongKeClick();
    // "Cập Nhật" (Ctrl+U): downloads the missing days in the background with its progress in the status line,
    // then reloads the store and runs the statistics again. Disabled while an update runs. The outcome stays in
    // the status line until the next action.
    void btnCapNhatClick();
    // "Test Ngược": checks that there is data to test on before the back-test window opens.
    void btnTestNguocClick();
    // Restarts the 500 ms filter countdown.
    void edtChonViTriChange();
    // Stops the timer and applies the typed positions; a bad list is shown in a message box.
    void FilterTimerTick();
    // Double-click on a ratio grid: toggles the digit of its current row in that kind's pick. Other senders and
    // grids without rows do nothing.
    void RatioGridDblClick(QTableView* Sender);
    // Every change of the pick memo, hand edits included, rebuilds the number sets.
    void mmChonDanChange();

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
    // Writes the eight lines of the picks into mmChonDan.
    void RefreshPickMemo();
    // Reads the picks from mmChonDan, writes the take and exclude sets and marks the picked digits in the ratio
    // tables.
    void BuildNumberSets();
    // Copies the numbers of the take (true) or exclude set to the clipboard, as "05,15,25" or one per line.
    void CopyNumberSet(bool take);

    // Writes the remembered settings now (also done when the window closes).
    void SaveSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void SetTabOrder();
    QTableView* MakeGrid(const char* name);

    void FormCreate();
    void FormDestroy();
    void ConnectDatabase();
    // The start-up update check; it sits between creating the store and loading it. Creates FDAVARurezav on
    // FConnection (null too), asks for the missing days and waits until completion or for 300 polls. Never
    // throws: every outcome ends as a status text.
    void RunStartupUpdateCheck();
    // The orchestrator's completion, delivered on this thread (during a pump, or inside UpdateMissingDates when
    // nothing is missing). Sets FUpdateCompleted and the status text; never reloads the store.
    void HandleUpdateComplete(bool ASuccess, int32_t AProcessedCount, const std::string& AMessage);
    // Creates the dispatcher and the orchestrator on FConnection when they do not exist yet.
    void EnsureUpdater();
    // After a background update ("Cập Nhật", or the start-up download the user stopped waiting for): reloads the
    // store, runs the statistics again when they were shown, and puts the update's outcome back in the status.
    void ReloadAfterUpdate();
    // The base day's full result and the gan table of the chosen date and look-back, or why there are none.
    void ShowDayPanels(std::span<const TKQXSOptimized> rows, TDateValue chosen, int lookBack, int baseIndex);
    void RestoreSettings();
    void CreateMemTables();
    void HandleLoadProgress(int32_t ACurrentRecord, int32_t ATotalRecords, const std::string& AMessage);
    void HandleLoadComplete(bool ASuccess, int32_t ALoadedCount, const std::string& AMessage);

    void SetStatus(const QString& text);
    // Lets the event loop process everything pending: repaints, input and completions of background work.
    void Pump();
    // Runs a handler body and shows an error that escapes it, so that none reaches the event loop.
    template <class F> void Guarded(F&& body);

    // Which ratio table belongs to a ratio grid; -1 for any other widget.
    int KindOfGrid(const QObject* grid) const;
    TRatioTableModel* RatioTable(int kind) const;
    QTableView* RatioGrid(int kind) const;
    void ShowRatioTables(const TKindRatioTables& ratios);
    void MoveToFirstRows();

    TThongKeOptions FOptions;

    TPicks FSelected;
    QTimer* FFilterTimer = nullptr;             // owned (freed first at shutdown)
    std::shared_ptr<TDBConnection> FConnection; // absent when RODA.db was not found
    std::unique_ptr<TKQXSMemoryManager> FMemoryManager;
    TfrmTanSuat* FfrmTanSuat = nullptr; // child window; borrows FMemoryManager
    bool FUpdateCompleted = false;
    // A completion of a background update reloads the store (set by "Cập Nhật" and by skipping the start-up wait).
    bool FReloadOnComplete = false;
    bool FStatisticsShown = false; // a statistics run has filled the tables
    // Delivers the orchestrator's callbacks; shut down at shutdown before the orchestrator goes, so that a task
    // still running can no longer reach the window.
    std::shared_ptr<TQtDispatcher> FDispatcher;
    std::unique_ptr<TKQXSAutoUpdater> FDAVARurezav;
    std::unique_ptr<TViTriTableModel> FMemTableViTri;
    std::unique_ptr<TRatioTableModel> FMemTableDau;
    std::unique_ptr<TRatioTableModel> FMemTableDuoi;
    std::unique_ptr<TRatioTableModel> FMemTableTong;
    std::unique_ptr<TRatioTableModel> FMemTableCham;

    TNumberSets FSets; // the sets the memos show

    // The positions the filter of FMemTableViTri lets through; empty when the filter is off.
    std::vector<int> FFilterPositions;
};

} // namespace morvanel
