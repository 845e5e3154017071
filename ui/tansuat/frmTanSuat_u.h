#pragma once
// The back-test window "Test Ngược Kết Quả Loại Dàn Trong Quá Khứ": the settings of a back-test, a date range
// whose start can be driven by a count of stored draws, the result grid (with a running-total chart beside it)
// and a one-line summary. Beside the rule's settings, the bet ("Kiểu chơi"), the strategy ("Chiến lược") with the
// inputs of the chosen one, and the bet's prices ("Giá"): the ranked rule on the đề, the default, is the back-test
// itself; any other choice is a replay of that strategy on that bet (stats/Replay.h), shown in the same grid, chart
// and lines with the replay's own columns. The window only reads its controls, calls the statistics engine and
// shows what it gives back; it borrows the main window's digit store and never frees it.
// Everything here runs on the user-interface thread.

#include "data/DateValue.h"
#include "data/KQXSMemoryManager_u.h"
#include "stats/BackTestRun.h"
#include "stats/Replay.h"
#include "stats/RuleTries.h"
#include "stats/Search.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string_view>

class QCloseEvent;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;

namespace morvanel {

// The result label while a run is under way.
inline constexpr std::string_view kBackTestBusyText = "Đang Xử Lý";

class TTanSuatChart;
class TTanSuatReplayModel;
class TTanSuatResultModel;

class TfrmTanSuat : public QWidget
{
    Q_OBJECT

public:
    // A top-level window owned by `owner` (may be null), created hidden with every default in place: day count
    // "30", from-date today - 30, to-date today - 1, mode "Loại", order "Tăng", look-back "30", counts "1", an
    // empty position list, an empty result label and an empty grid. It has no store until SetMemoryManager.
    // Closing it only hides it; it keeps its settings, rows and summary until it is destroyed.
    explicit TfrmTanSuat(QWidget* owner = nullptr);
    ~TfrmTanSuat() override;

    // Borrows the store (null allowed: the date links then count 0 draws and a run finds no result). Not owned;
    // the store must outlive the window or be replaced before it goes. While the range is still the opening one
    // (to-date yesterday) and the store's newest day is older than that, the to-date moves to the newest stored day
    // and the from-date follows the day count, so that the first run can work.
    void SetMemoryManager(TKQXSMemoryManager* AMemoryManager);
    TKQXSMemoryManager* MemoryManager() const { return FMemoryManager; }

    // The linked dates. The two wrappers read the borrowed store's digit rows (none without a store).
    int CountDrawsInRange(TDateValue fromDate, TDateValue toDate) const;
    TDateValue FindStartDate(int n, TDateValue day) const;
    // The day count (Edit1) or the to-date changed: when the count text is a decimal integer above 0, moves the
    // from-date to FindStartDate(count, to-date); otherwise changes nothing. A count above the stored draws up to
    // the to-date (with a store) is clamped to them, and the field shows the clamped count.
    void UpdateStartDate();
    // The from-date changed: when it is not later than the to-date, writes the number of stored draws in the
    // range into the day count; otherwise changes nothing.
    void UpdateDayCount();

    // Change handlers of the day count and the two pickers; each does nothing while the window itself is writing
    // one of those controls.
    void Edit1Change();
    void DateTimePicker1Change();
    void DateTimePicker2Change();

    // The run: reads the controls, shows "Đang Xử Lý" and pumps once, asks the engine for the rows and shows
    // them newest first with the summary. A bad position shows "Vị trí %s không hợp lệ (1-107)" and leaves label
    // and rows as they were; a to-date without a result shows "Ngày kết thúc chưa có RODA, vui lòng chọn lại!"
    // and leaves the rows of the previous run; any other error empties the rows, writes no summary and is shown.
    // A run that completes is one more try (TRuleTries): its chance line corrects p for the distinct rules run
    // over ranges that overlap its own since the window was made or the count was started again.
    // With a bet other than the đề or a strategy other than the ranked rule the run is a replay (RunReplay) of the
    // range: the grid takes the replay's rows and columns, the summary its Summary, the lines under it its frame
    // and chance lines, the chart its money. A setting that does not read (a price, the set, a bridge's run or
    // top, a file that cannot be read or parsed) or a replay the engine refuses shows one message naming the value,
    // and the rows of the last run stay, said to be so.
    void btnTestNguocClick();
    // "Đếm lại": forgets the rules tried so far; the next run counts as the first.
    void btnDemLaiClick();
    // The distinct rules counted for the last run (0 before any run and after "Đếm lại").
    int64_t RulesTried() const { return FRulesTriedShown; }
    // Saves the rows as UTF-8 CSV with a byte-order mark to the file chosen in the save dialog (ExportCsv,
    // CsvExport.h). No rows, a cancelled choice or a write error changes nothing on disk and a partially written
    // file is never left behind; the outcome is shown in a message box.
    void btnXuatCSVClick();

    // Loads a rule found by the search (mode, order, counts, look-back) with where it was chosen. Until a setting
    // is changed by hand (mode, order, counts, look-back, positions, frame, payout), each run judges it only on the
    // days outside the part it was chosen on. An origin without Given drops it.
    void LoadChosenRule(const TSearchRule& rule, const TChosenOrigin& origin);
    const TChosenOrigin& ChosenOrigin() const { return FChosen; }

    // The payout field as a number 1..kMaxPayout in `payout`; false (and `payout` unchanged) when it is not one.
    bool ReadPayout(int& payout) const;

    // The chosen bet and strategy (Đề and the ranked rule until chosen otherwise).
    TBetKind BetKind() const;
    TStrategyKind StrategyKind() const;
    // The ranked rule on the đề: "Test Ngược" runs the back-test; any other choice runs a replay.
    bool RunsBackTest() const;
    // "Lấy từ Tạo Dàn": the set of an open "Tạo Dàn" window (TfrmTaoDan::CurrentSet) into the set field. Without
    // such a window, or with its set empty, a message says so and the field keeps its text.
    void btnLayDanClick();
    // "Chọn file…": the file of picks chosen in the open dialog (ui/FileDialog.h) into the file field; a cancelled
    // choice changes nothing.
    void btnChonFileClick();

    // From now on the window remembers its size and position and its settings (look-back, mode, order, counts,
    // position list, frame, bet, strategy and its inputs, prices) between runs, in QSettings: restores them now and
    // saves them when it is hidden or closed.
    void EnableSettings();
    // Writes them now (does nothing before EnableSettings).
    void SaveSettings();

    // The running total of the last run (0 before the first run), a back-test's or a replay's.
    int64_t TongCong() const { return FTongCong; }
    // The rows of the last back-test, and of the last replay; the grid shows the table of the last run that
    // completed (ShowsReplay).
    TTanSuatResultModel* ResultTable() const { return FMemTableRes; }
    TTanSuatReplayModel* ReplayTable() const { return FReplayRes; }
    bool ShowsReplay() const;
    TTanSuatChart* Chart() const { return FChart; }

    // The controls, named as the window's design names them. Owned by the window.
    QGroupBox* GroupBox1 = nullptr; // "Chọn Ngày Test Ngược"
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QGroupBox* GroupBox2 = nullptr; // "Cài Đặt Cách Lấy Dàn"
    QComboBox* cboCachLay = nullptr;
    QComboBox* cboSapXep = nullptr;
    QLineEdit* SLDau = nullptr;
    QLineEdit* SLDuoi = nullptr;
    QLineEdit* SLTong = nullptr;
    QLineEdit* SLCham = nullptr;
    QComboBox* cboKhung = nullptr; // "Nuôi khung": 1, 2 or 3 days a set is played on
    QPushButton* btnTestNguoc = nullptr;
    QPushButton* btnXuatCSV = nullptr;
    QGroupBox* GroupBox3 = nullptr; // "Chọn Vị Trí"
    QPlainTextEdit* mmChonViTri = nullptr;
    QGroupBox* GroupBox4 = nullptr;         // "Kiểu Chơi Và Chiến Lược"
    QComboBox* cboKieuChoi = nullptr;       // the bet: BetKindLabel of kBetKinds, Đề first
    QComboBox* cboChienLuoc = nullptr;      // the strategy: StrategyKindLabel of kStrategyKinds
    QStackedWidget* stkChienLuoc = nullptr; // the inputs of the chosen strategy, one page each (empty for two)
    QLineEdit* edtDan = nullptr;            // "Dàn cố định": the set
    QPushButton* btnLayDan = nullptr;       // takes the set of an open "Tạo Dàn" window
    QComboBox* cboLoaiCau = nullptr;        // "Cầu": the bridge kind
    QLineEdit* edtCauNgay = nullptr;        // "Cầu": the shortest run counted
    QLineEdit* edtCauTop = nullptr;         // "Cầu": the numbers with most bridges played; empty: all
    QLineEdit* edtGanTop = nullptr;         // "Lô gan": the longest gaps played
    QLineEdit* edtFileSo = nullptr;         // "File số": the file's path
    QPushButton* btnChonFile = nullptr;     // chooses it
    QGroupBox* grpGia = nullptr;            // "Giá": the bet's prices
    QLabel* lblCuoc = nullptr;              // "1 điểm:" for lô, "Cược:" for the others
    QLineEdit* edtCuoc = nullptr;           // the stake; 1 and disabled for the ranked rule on the đề
    QLabel* lblTraThuong = nullptr;         // "1 nháy:" for lô, "1 ăn" for the others
    QLineEdit* edtTraThuong = nullptr;      // the payout: "Tỷ lệ trả thưởng", 1 ăn X, or the price of a nháy
    QLabel* lblKetQua = nullptr;
    QLabel* lblNgauNhien = nullptr;   // the run against a fair draw, under the summary
    QLabel* lblDaThu = nullptr;       // "Đã thử: N quy tắc", the tries the chance line is corrected for
    QPushButton* btnDemLai = nullptr; // starts counting the tries again
    QTabWidget* tabKetQua = nullptr;
    QTableView* DBGrid1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BuildDateGroup();
    void BuildRuleGroup();
    void BuildSummaryLines();
    void BuildResultTabs();
    void FormCreate();
    void CreateResultTable();
    void BuildStrategyGroup();
    // Labels, the shown strategy page and which settings apply, after a change of bet or strategy.
    void UpdateChoiceControls();
    // The bet changed: its prices take the bet's defaults.
    void ResetPrices();
    // The back-test: the ranked rule on the đề.
    void RunBackTestOfRule();
    // A replay of the chosen strategy on the chosen bet.
    void RunStrategyReplay();
    // Reads the replay's settings; false (with the message in `why`) when one does not read.
    bool ReadReplayParams(TReplayParams& params, QString& why) const;
    // The grid shows the back-test's table, or the replay's, with that table's column widths.
    void ShowTable(bool replay);
    void ShowRunResult(TBackTestResult result);
    void ShowReplayResult(TReplayResult result);
    // A run that did not happen: the labels say so, and that the rows shown (if any) are the last run's.
    void ShowRunRefused(const QString& why);
    // Says `why` in place of the summary, and that the rows below belong to the last run, until the next one.
    void ShowRunOld(const QString& why);
    void ShowRulesTried(int64_t count);
    void DropChosenOrigin();
    void SetUpKeyboard();
    void FitScreen();

    TKQXSMemoryManager* FMemoryManager = nullptr;
    bool FUpdatingControls = false;
    TTanSuatResultModel* FMemTableRes = nullptr; // child QObject of the window
    TTanSuatReplayModel* FReplayRes = nullptr;   // child QObject of the window
    int64_t FTongCong = 0;
    TTanSuatChart* FChart = nullptr;
    bool FRememberSettings = false;
    TChosenOrigin FChosen;     // the loaded rule's origin; Given false once a setting changed by hand
    bool FLoadingRule = false; // set while the window writes settings itself (LoadChosenRule, a bet's prices)
    QString FShownRange;       // the range of the rows on show, for the refused-run note
    TRuleTries FTries;         // the rules run since the window was made or "Đếm lại"
    int64_t FRulesTriedShown = 0;
};

// The main window's "Test Ngược" button. Without a store shows "Chưa có dữ liệu RODA để thống kê!", with a
// store that holds no digit row "Dữ liệu RODA trống!", and in both cases shows no window. Otherwise creates the
// window owned by `owner` when `window` is null (and stores it there), hands it the store and shows it modeless,
// raised and active. An error on the way is shown as "Lỗi mở form Tần Suất: " followed by its text, and `window`
// stays as it was. `create` makes the window when there is none (tests use it to fail the creation); by default
// `new TfrmTanSuat(owner)`.
using TBackTestWindowFactory = std::function<TfrmTanSuat*(QWidget* owner)>;
void OpenBackTestWindow(QWidget* owner, TfrmTanSuat*& window, TKQXSMemoryManager* store,
                        const TBackTestWindowFactory& create = {});

} // namespace morvanel
