#pragma once
// The main window's side panel, two tabs: "Kết Quả Ngày", the full result of the day the statistics are based on
// (the 27 prizes by rank and the day's loto endings), and "Lô Gan / Tần Suất", the gan and frequency table of the
// loto numbers 00..99 and of the special prize over the look-back, with sortable columns and the longest current
// gans marked. It shows what the engine computed; when there is nothing to show it says why.
// Each digit of the result sheet is one of the 107 positions: a click on it asks for that position
// (PositionClicked), and the positions set as chosen are drawn in the pick marks' colour.
// Used on the user-interface thread only.

#include "stats/FullResult.h"
#include "stats/Gan.h"

#include <QAbstractTableModel>
#include <QTabWidget>

#include <QPoint>
#include <QRect>

#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QSortFilterProxyModel;
class QTableView;
class QTableWidget;

namespace morvanel {

// The gan table: one row per number 00..99; the number, then times seen, gan and longest gan of the loto numbers
// ("Lô") and of the special prize ("ĐB").
// Display text is the number; the sort role (Qt::UserRole) is the number as an integer, so sorting is numeric.
class TGanTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TColumn { ColSo, ColSeen, ColGan, ColMaxGan, ColSpecialSeen, ColSpecialGan, ColSpecialMaxGan, ColCount };
    explicit TGanTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Shows the table; a table that is not Ok empties the grid. `chance` (GanChanceTops of the table) gives the
    // marked gans' tooltips the range a fair draw gives the gan of the same rank, and the headers their windows.
    void SetTable(const TGanTable& table, std::vector<TGanChanceTop> chance = {});
    const TGanTable& Table() const { return FTable; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TGanTable FTable;
    std::vector<TGanChanceTop> FChance;
};

class TResultSheetDelegate;

class TKetQuaPanel : public QTabWidget
{
    Q_OBJECT

public:
    explicit TKetQuaPanel(QWidget* parent = nullptr);

    // The positions drawn as chosen; positions outside 1..107 are ignored. Repaints the sheet.
    void SetChosenPositions(const std::vector<int>& positions);
    bool IsPositionChosen(int position) const;
    // The position of the digit drawn at `point` (grKetQua's viewport coordinates); 0 where there is none (between
    // prizes, an empty sheet).
    int PositionAt(QPoint point) const;
    // Where the digit of `position` is drawn, in grKetQua's viewport coordinates; an empty rectangle when the sheet
    // does not show it.
    QRect DigitRect(int position) const;

    // The day's full result under its title, followed by which day it is when `role` is given ("ngày cơ sở":
    // "Kết quả ngày 14/08/2026 (T6) — ngày cơ sở"); a loto line below.
    void ShowResult(const TFullResult& result, const QString& role = {});
    // No day to show: the grid empties and the title says why.
    void ShowNoResult(const QString& why);
    // A warning over the sheet, in the warning colour: the statistics rest on an older base day than the chosen
    // day's eve (BaseDayNote). Empty hides it.
    void ShowBaseDayNote(const QString& note);
    // The gan table under its title, with what a fair draw makes of the top of each ranked column under the table
    // (GanChanceTops: computed here, remembered by the engine); a table that is not Ok shows its stop message
    // instead.
    void ShowGan(const TGanTable& table, const QString& title);
    // The gan table of the chosen date and look-back for the tab's weekday (0: every day): `compute` runs now and
    // again whenever the weekday changes, so it must read the store's rows afresh each time.
    using TGanCompute = std::function<std::pair<TGanTable, QString>(int weekday)>;
    void ShowGanOf(TGanCompute compute);

    QWidget* pgKetQua = nullptr;      // the page of the day's result sheet
    QWidget* pgGan = nullptr;         // the page of the gan table
    QLabel* lblNgayKQ = nullptr;      // "Kết quả ngày 22/08/2026 (T7)" or why there is none
    QLabel* lblCanhBao = nullptr;     // BaseDayNote when there is one; hidden otherwise
    QTableWidget* grKetQua = nullptr; // ranks down, prizes across
    QLabel* lblLoto = nullptr;        // the day's loto endings, wrapped between numbers
    QLabel* lblGan = nullptr;         // the gan table's title or why it is empty
    QTableView* grGan = nullptr;
    // What a fair draw makes of the top of Lần, Gan and Gan Max: a short line for the lô and one for the đề; the
    // full lines with their sources in the tooltip.
    QLabel* lblGanMayRui = nullptr;
    QComboBox* cboThuGan = nullptr; // "Mọi ngày", "Thứ 2" .. "Chủ Nhật": that weekday's draws only
    TGanTableModel* GanModel() const { return FGanModel; }

signals:
    // A click on the digit of a position 1..107.
    void PositionClicked(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TResultSheetDelegate* FSheetDelegate = nullptr;
    TGanTableModel* FGanModel = nullptr;
    QSortFilterProxyModel* FGanSorter = nullptr;
    TGanCompute FGanCompute;
};

} // namespace morvanel
