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

#include <array>
#include <optional>
#include <string_view>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace morvanel {

class TKQXSMemoryManager;

// The window's tabs, in their order on the screen.
enum class TLoTab { LoRoi, LoKep, LoXien, GanDan, DacBiet };
inline constexpr std::size_t kLoTabCount = 5;
// The Đặc Biệt tab's inner tabs.
enum class TDeTab { Tuan, Nam, Dem, Gan };
inline constexpr std::size_t kDeTabCount = 4;

// A tab's name as scripts and tools write it: the command-line tool's command for the same table ("lo-roi",
// "lo-kep", "lo-xien", "gan-dan", "dac-biet").
std::string_view LoTabKey(TLoTab tab);
// The tab a text names: its key, its title as the window shows it ("Đặc Biệt", any case), or its place "0".."4".
std::optional<TLoTab> LoTabNamed(std::string_view text);
// The same for the Đặc Biệt tab's inner tabs: "tuan", "nam", "dem", "gan", their titles, or "0".."3".
std::string_view DeTabKey(TDeTab tab);
std::optional<TDeTab> DeTabNamed(std::string_view text);

// A lô table as the grid shows it: the engine's text, untouched; a cell the engine marks as a day without a draw or
// as a day the store lacks (TLoCellKind) gets a background of its own.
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

    // Shows a tab (computing it when its tables predate the inputs), and the tab shown.
    void ShowTab(TLoTab tab);
    TLoTab CurrentTab() const;
    QWidget* Page(TLoTab tab) const { return FPages[static_cast<std::size_t>(tab)]; }
    // Shows an inner tab of Đặc Biệt (not the Đặc Biệt tab itself), and its grid.
    void ShowDeTab(TDeTab tab);
    TDeTab CurrentDeTab() const;
    QTableView* DeGrid(TDeTab tab) const;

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
    // The caption and chance line follow the inner tab: what the grid shows (its error in red), the counts' window
    // and chance line, the gan's whole series and its two chance lines. Changing the months or the year shows the
    // grid they are for.
    QLabel* lblDe = nullptr;
    QLabel* lblDeMayRui = nullptr;
    QTabWidget* tabDe = nullptr;
    QTableView* grDeTuan = nullptr;
    QTableView* grDeNam = nullptr;
    QTableView* grDeDem = nullptr;
    QTableView* grDeGan = nullptr;

private:
    QHBoxLayout* BuildTopBar();
    void BuildTabs();
    void ConnectInputs();
    // What lblDe and lblDeMayRui show for one inner tab.
    struct TDeLines
    {
        std::string Caption;
        bool Ok = false;
        std::string Chance; // one line or several, "\n" between
        std::string ChanceTip;
    };

    static void Show(QTableView* grid, TLoTextTable table);
    void ComputeTab(int index);
    void Compute(TLoTab tab);
    void ComputeDacBiet(std::span<const TKQXSOptimized> rows, const std::vector<TLoDay>& lo, const TLoQuery& query);
    void ShowDeLines();
    void ShowCaption(QLabel* label, const std::string& text, bool ok);
    static void ShowChance(QLabel* label, const std::string& line, const TChanceTop& top);
    QString TabFileName() const;

    const TKQXSMemoryManager* FStore = nullptr;
    std::array<QWidget*, kLoTabCount> FPages{};
    std::array<bool, kLoTabCount> FStale{};     // per tab: its tables predate the last Recompute
    std::array<TDeLines, kDeTabCount> FDeLines; // per inner tab
};

// Shows the owner's "Thống Kê Lô" window (made on first use, a child of the owner) with the store and inputs.
// With no store, says so in a message box.
TfrmThongKeLo* OpenThongKeLo(QWidget* owner, const TKQXSMemoryManager* store, TDateValue chosen, int days);
// Passes the owner's new inputs to its "Thống Kê Lô" window when it is open; nothing otherwise.
void SyncThongKeLo(QWidget* owner, TDateValue chosen, int days);

} // namespace morvanel
