#pragma once
// The back-test window's "Tối Ưu" tab: the search over every rule for the window's date range and positions,
// with its own look-backs, split and number of rules listed, a run button, a progress bar, a stop button and the
// table of the best rules with both parts' figures. The search runs on a thread of its own, so the window stays
// responsive; a stopped search shows no rows. A double-click on a row loads that rule into the window's settings.

#include "stats/Search.h"
#include "ui/common/BackgroundWork.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace morvanel {

class TfrmTanSuat;

class TTanSuatSearchTab : public QWidget
{
    Q_OBJECT

public:
    // What a search reads from the window, at the moment it starts.
    struct TInputs
    {
        std::span<const TKQXSOptimized> Rows; // the borrowed store's rows; a search copies them when it starts
        TDateValue FromDate = 0;
        TDateValue ToDate = 0;
        QString PositionsText;
        int Payout = kDefaultPayout; // checked by the window: 1..kMaxPayout
        // False: the window has shown why (a payout that does not read, a bet other than the đề, whose rules the
        // search ranks), and no search starts.
        bool Ok = true;
    };
    using TInputsSource = std::function<TInputs()>;
    // The rule of a row, with where it was chosen (the older part and the number of rules tried).
    using TRuleSink = std::function<void(const TSearchRule&, const TChosenOrigin&)>;

    TTanSuatSearchTab(TInputsSource inputs, TRuleSink loadRule, QWidget* parent = nullptr);
    // Stops a running search and waits for its thread.
    ~TTanSuatSearchTab() override;

    // "Tìm": reads the inputs, refuses bad ones with a message naming the value, otherwise empties the table and
    // starts the search. Does nothing while a search runs.
    void btnTimClick();
    // "Dừng": asks the running search to stop; it ends within a fraction of a second and shows no rows.
    void btnDungClick();
    bool IsRunning() const { return FSearch.Running(); }

    // The last finished search (Ok false before the first one, and after a stop or a refusal).
    const TSearchResult& Result() const { return FResult; }

    QLineEdit* edtSoNgay = nullptr; // look-backs, e.g. "7,14,30,60"
    QLineEdit* edtTyLe = nullptr;   // share of the tested days in the older part
    QLineEdit* edtTop = nullptr;    // rules listed
    QPushButton* btnTim = nullptr;
    QPushButton* btnDung = nullptr;
    QProgressBar* pbTim = nullptr;
    QLabel* lblThongBao = nullptr; // the parts, the caution, or the outcome of a stop
    QTableView* grKetQua = nullptr;

signals:
    // A search ended: finished, stopped or failed.
    void SearchEnded();

private:
    void Finish(TSearchResult result);
    void ShowRows();
    void LoadRow(int row);

    TInputsSource FInputs;
    TRuleSink FLoadRule;
    QStandardItemModel* FModel = nullptr;
    TSearchResult FResult;
    TBackgroundWork<TSearchResult> FSearch;
};

// Adds the "Tối Ưu" tab to the window's result tabs, reading the window's range, positions, payout and store (a bet
// other than the đề refuses the search with a message), and loading a chosen rule, with its origin, into the
// window's settings as the ranked rule on the đề (TfrmTanSuat::LoadChosenRule).
TTanSuatSearchTab* AddSearchTab(TfrmTanSuat& window);

} // namespace morvanel
