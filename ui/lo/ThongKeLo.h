#pragma once
// "Thống Kê Lô": the players' daily tables in one window, a tab each: lô rơi, lô kép, lô xiên, gan of a set and
// the special prize's tables. It reads its inputs (chosen date, look-back, weekday, the set typed), calls the
// engine over the borrowed store's rows and shows the rows; "Sao chép" copies the table in focus (or the tab's
// first) as tab-separated text and "Xuất CSV" saves it as the back-test's export does. A bad input shows its
// message over the tab's tables, which stay empty. Used on the user-interface thread only.

#include "data/DateValue.h"
#include "stats/LoTextTables.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace morvanel {

class TKQXSMemoryManager;

// A lô table as the grid shows it: the engine's text, untouched; a day without a draw and a day the store lacks
// (a "Thiếu" cell, or a cell naming one: "15/02/2024 (T5) · thiếu 16/02/2024") get a background of their own.
class TLoTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TLoTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void SetTable(TLoTextTable table);
    const TLoTextTable& Table() const { return FTable; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TLoTextTable FTable;
};

class TfrmThongKeLo : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmThongKeLo(QWidget* parent = nullptr);

    // The store whose rows every table reads; borrowed, read at each computation. nullptr shows nothing.
    void SetStore(const TKQXSMemoryManager* store) { FStore = store; }
    // The main window's chosen date and look-back; recomputes the tab shown.
    void SetInputs(TDateValue chosen, int days);
    // Recomputes the tab shown from the controls; the others are recomputed when they are shown, so the window
    // never blocks on tables nobody looks at.
    void Recompute();

    // The table "Sao chép" and "Xuất CSV" act on: the one in focus on the current tab, else the tab's first.
    QTableView* CurrentTable() const;
    // What a grid shows, as built by the engine's table builders; empty for a grid not shown yet.
    static const TLoTextTable& TableOf(const QTableView* grid);

    void btnSaoChepClick();
    void btnXuatCsvClick();

    QDateEdit* dtpNgay = nullptr;
    QSpinBox* edtSoNgay = nullptr;
    QComboBox* cboThu = nullptr; // "Mọi ngày", "Thứ 2" .. "Thứ 7", "Chủ Nhật"
    QPushButton* btnXem = nullptr;
    QPushButton* btnSaoChep = nullptr;
    QPushButton* btnXuatCsv = nullptr;
    QTabWidget* tabLo = nullptr;

    // Each ranked table's chance line ("May rủi: …", what a fair draw makes of its top row) sits under its caption;
    // its tooltip says where the range came from (the simulation's draws and seed, or an exact sum).
    QLabel* lblRoi = nullptr;
    QLabel* lblRoiMayRui = nullptr;
    QTableView* grRoiSo = nullptr;
    QTableView* grRoiNgay = nullptr;
    QLabel* lblKep = nullptr;
    QLabel* lblKepMayRui = nullptr;
    QTableView* grKep = nullptr;
    QComboBox* cboXien = nullptr; // 2 or 3
    QLineEdit* edtXienDan = nullptr;
    QLabel* lblXien = nullptr;
    QLabel* lblXienMayRui = nullptr;
    QTableView* grXien = nullptr;
    QTableView* grXienDan = nullptr;
    QLineEdit* edtGanDan = nullptr;
    QCheckBox* chkDe = nullptr;
    QLabel* lblGanDan = nullptr;
    QTableView* grGanDan = nullptr;
    QDateEdit* dtpTuThang = nullptr;
    QDateEdit* dtpDenThang = nullptr;
    QSpinBox* edtNam = nullptr;
    QLabel* lblDe = nullptr;
    QLabel* lblDeMayRui = nullptr; // of the đầu/đuôi/tổng counts
    QTabWidget* tabDe = nullptr;
    QTableView* grDeTuan = nullptr;
    QTableView* grDeNam = nullptr;
    QTableView* grDeDem = nullptr;

private:
    static void Show(QTableView* grid, TLoTextTable table);
    void ComputeTab(int tab);
    void ShowCaption(QLabel* label, const std::string& text, bool ok);
    static void ShowChance(QLabel* label, const std::string& line, const TChanceTop& top);
    QString TabFileName() const;

    const TKQXSMemoryManager* FStore = nullptr;
    std::vector<bool> FStale; // per tab of tabLo: its tables predate the last Recompute
};

// Shows the owner's "Thống Kê Lô" window (made on first use, a child of the owner) with the store and inputs.
// With no store, says so in a message box.
TfrmThongKeLo* OpenThongKeLo(QWidget* owner, const TKQXSMemoryManager* store, TDateValue chosen, int days);
// Passes the owner's new inputs to its "Thống Kê Lô" window when it is open; nothing otherwise.
void SyncThongKeLo(QWidget* owner, TDateValue chosen, int days);

} // namespace morvanel
