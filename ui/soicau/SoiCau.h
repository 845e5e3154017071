#pragma once
// The "Soi Cầu" window: the live position bridges for a day to predict, what chance alone would make of them (the
// live count's range, the most pointed-at number's range, each number's colour by how often chance gives one number
// that many), how many bridges point to each number, the road of a chosen bridge, and the next-day hit rates by
// length and by bridges per number over the whole store. Every figure comes from the engine (stats/Bridges.h,
// stats/LiveBridgesChance.h, stats/BridgeRates.h); the window reads its controls, calls it and shows the rows.
//
// Runs on the user-interface thread, apart from the hit-rate scan, which runs on a thread of its own over a copy
// of the digit rows and their lô (so a reload of the store under it harms nothing); the window polls its progress
// and takes its result. The destructor cancels a running scan and waits for it. What chance makes of the live
// bridges depends on the kind and minimum only, so it is simulated again only when one of them changes.

#include "stats/BridgeRates.h"
#include "stats/Bridges.h"
#include "stats/LiveBridgesChance.h"
#include "ui/common/BackgroundWork.h"
#include "ui/common/TableModels.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QHBoxLayout;
class QSplitter;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace morvanel {

class TKQXSMemoryManager;
class TKetQuaPanel;

using TLiveBridgeModel = TRowTableModel<TLiveBridge>;

class TfrmSoiCau : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmSoiCau(QWidget* parent = nullptr);
    ~TfrmSoiCau() override;

    // Borrows the store (null: no data). Its digit rows and their lô are copied once per load: whenever the rows
    // differ in number, first or last day or place from the ones copied, the next use copies them again.
    void SetMemoryManager(const TKQXSMemoryManager* store);
    // The day to predict; the live bridges follow.
    void SetChosenDate(TDateValue date);

    // The live bridges of the controls' inputs, shown in the table, the grid and the chance line. A stop (no day
    // before, no data) shows in the chance line and empties the table and the grid.
    void btnSoiCauClick();
    // Starts the hit-rate scan of the controls' kind, weekday and minimum over the whole store; a scan already
    // running is cancelled first. A range with no test is refused in one message box.
    void btnTyLeClick();
    // The evidence behind the grid: shows the table of hit rates by bridges per number, starting the scan when the
    // last one (finished or running) was not of the controls' inputs.
    void btnTyLeSoCauClick();
    // Cancels a running scan; the table keeps the last finished one.
    void btnHuyClick();
    // Copies the live numbers (each once, ascending) as "05,15,25".
    void CopyLiveNumbers();
    // The road of the bridge shown at this row of the table; empties the road outside the rows.
    void ShowRoad(int viewRow);

    const TLiveBridges& Live() const { return FLive; }
    // What chance makes of the live bridges of the controls' kind and minimum (empty before the first data).
    const std::optional<TLiveBridgesChance>& Chance() const { return FChance; }
    // The last scan that finished (Ok false before the first).
    const TBridgeRates& Rates() const { return FRates; }
    bool RatesRunning() const { return FRatesWork.Running(); }

    QDateEdit* dtpNgay = nullptr;
    QLabel* lblNgayCoSo = nullptr;
    QComboBox* cboKieu = nullptr;
    QSpinBox* edtChayToiThieu = nullptr;
    QCheckBox* chkTheoThu = nullptr;
    QPushButton* btnSaoChep = nullptr;
    QLabel* lblMayRui = nullptr; // "Cầu sống: 227 — may rủi thường 105–208 (trung vị 152, trung bình 154.6); …"
    QLabel* lblSoNhieuNhat = nullptr; // "Số nhiều cầu nhất: 00, 07 (8 cầu). May rủi: số đứng đầu trong 100 số …"
    QTableView* grCau = nullptr;  // Số, Vị trí 1, Vị trí 2, Chạy
    QTableWidget* grSo = nullptr; // 10 × 10: how many live bridges point to each number, coloured by chance
    QLabel* lblChuGiai = nullptr; // the grid's legend: what each colour means and how many chance gives a day
    QPushButton* btnTyLeSoCau = nullptr;
    QLabel* lblDuongCau = nullptr;
    QTableWidget* grDuongCau = nullptr;
    // The road, and the base day's result sheet with the chosen bridge's two digits marked, as two tabs.
    QTabWidget* tabDuongCau = nullptr;
    QWidget* pgDuongCau = nullptr; // the road's tab
    QWidget* pgKetQua = nullptr;   // the base day's sheet's tab
    TKetQuaPanel* pnlKetQua = nullptr;
    QPushButton* btnTyLe = nullptr;
    QPushButton* btnHuy = nullptr;
    QProgressBar* prgTyLe = nullptr;
    QTabWidget* tabTyLe = nullptr;
    QWidget* pgTyLeSoCau = nullptr;      // the tab of the rates by bridges per number
    QTableWidget* grTyLe = nullptr;      // columns: lengths 0 .. 11+; rows: tests, hits, rate, chance
    QLabel* lblTyLe = nullptr;           // the plain line on the rates by length
    QTableWidget* grTyLeSoCau = nullptr; // columns: live bridges per number 0 .. 10+; rows as grTyLe
    QLabel* lblTyLeSoCau = nullptr;      // the plain line on the rates by bridges per number

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct TInputs
    {
        std::vector<TKQXSOptimized> Rows;
        std::vector<TLoDay> Lo;
    };

    // The scan's inputs: which finished or running scan the evidence button can show.
    struct TRatesInputs
    {
        TBridgeKind Kind = TBridgeKind::BachThu;
        bool Weekday = false;
        int MinDays = kDefaultBridgeDays;
        bool operator==(const TRatesInputs&) const = default;
    };

    void BuildControls();

    QHBoxLayout* BuildTopBar();

    void BuildTables();

    QSplitter* BuildMiddle();

    void BuildRates();
    QWidget* BuildRatesPage(QTableWidget*& grid, QLabel*& line, const QStringList& columns);
    // The copy of the store's rows and lô, made again after a load; null without rows.
    std::shared_ptr<const TInputs> Inputs();
    TBridgeKind ChosenKind() const;
    TRatesInputs ChosenRatesInputs() const;
    void ShowChance();
    void ShowNumberGrid();
    void ShowRates();
    // Greys the rates tables and says so when they were computed for another kind, weekday or minimum than the
    // chosen one, until the player runs the scan again; shows them plainly when the choice is theirs again.
    void MarkRatesAge();
    void SetRatesText(const QString& text);
    void RatesDone(TBridgeRates rates);
    void StopRates();

    const TKQXSMemoryManager* FStore = nullptr;
    std::shared_ptr<const TInputs> FInputs;
    const void* FInputsData = nullptr; // where the copied rows lay in the store, and their days
    std::size_t FInputsSize = 0;
    TDateValue FInputsFirst = 0;
    TDateValue FInputsLast = 0;

    TLiveBridges FLive;
    std::optional<TLiveBridgesChance> FChance;
    std::unique_ptr<TLiveBridgeModel> FLiveModel;

    TBridgeRates FRates;
    TRatesInputs FRunningInputs; // of the running scan
    TBackgroundWork<TBridgeRates> FRatesWork;
};

// Shows the window of `owner` (made once, as its child), on the store, its day following `chosenDay` from now
// on. Without a store or rows it says so in a message box instead.
void OpenSoiCauWindow(QWidget* owner, const TKQXSMemoryManager* store, QDateEdit* chosenDay);

} // namespace morvanel
