// The "Thống Kê Lô" window offscreen on the bundled history: it shows what the engine computes for its inputs,
// copies and exports the table in focus, refuses a bad set without showing half a table, and the gan tab's
// weekday recomputes the main window's gan table.
#include "ui/lo/ThongKeLo.h"
#include "stats/LoTextTables.h"
#include "tests/stats/StatsTestSupport.h"
#include "tests/ui/common/LayoutChecks.h"
#include "ui/common/FileDialog.h"
#include "ui/common/KetQuaPanel.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/taodan/TaoDan.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace morvanel::test {
namespace {

class ThongKeLoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        History = new TTempDir;
        auto connection = TDBConnection::CreateNew(*History / "RODA.db");
        std::ifstream in(std::string(MORVANEL_SOURCE_DIR) + "/resources/xsmb.csv", std::ios::binary);
        ImportCsv(*connection, in);
        Store = new TKQXSMemoryManager(connection);
        Store->LoadFromDatabase();
    }
    static void TearDownTestSuite()
    {
        delete Store;
        delete History;
    }
    void SetUp() override
    {
        FormatSettings() = TFormatSettings{};
        SetMessagePresenter([this](const QString& text) { Messages.append(text); });
        Window.SetStore(Store);
    }
    void TearDown() override
    {
        SetMessagePresenter({});
        SetFileChooser({});
    }
    std::span<const TKQXSOptimized> HistoryRows() const { return Store->OptimizedRows(); }

    static QString Cell(const QTableView* grid, int row, int column)
    {
        return grid->model()->index(row, column).data().toString();
    }
    static int Rows(const QTableView* grid) { return grid->model()->rowCount(); }

    static inline TTempDir* History = nullptr;
    static inline TKQXSMemoryManager* Store = nullptr;
    TfrmThongKeLo Window;
    QStringList Messages;
};

TEST_F(ThongKeLoTest, EveryTabShowsTheEnginesFiguresForTheSameInputs)
{
    const TDateValue chosen = EncodeDate(2024, 2, 20);
    Window.cboThu->setCurrentIndex(Window.cboThu->findData(3)); // Thứ 3
    Window.edtGanDan->setText(QStringLiteral("07 70 77"));
    Window.SetInputs(chosen, 60);
    const std::vector<TLoDay> lo = BuildLoDays(HistoryRows());
    const TLoQuery query{chosen, 60, 3};

    const TLoRoiResult roi = ComputeLoRoi(HistoryRows(), lo, query);
    ASSERT_TRUE(roi.Ok);
    ASSERT_EQ(Rows(Window.grRoiNgay), static_cast<int>(roi.Window.size()));
    EXPECT_EQ(Cell(Window.grRoiNgay, 0, 2).toInt(), roi.Window[0].Fallen);
    EXPECT_EQ(Rows(Window.grRoiSo), static_cast<int>(roi.Numbers.size()));
    EXPECT_TRUE(Window.lblRoi->text().contains(QStringLiteral("· Thứ 3 đến 13/02/2024 (T3)")))
        << Window.lblRoi->text().toStdString();

    Window.ShowTab(TLoTab::LoKep);
    const TLoKepResult kep = ComputeLoKep(HistoryRows(), lo, query);
    for (int d = 0; d < 10; ++d) {
        EXPECT_EQ(Cell(Window.grKep, d, 0), ToQString(TwoDigitText(d * 11)));
        EXPECT_EQ(Cell(Window.grKep, d, 1).toInt(), kep.Rows[static_cast<std::size_t>(d)].Days);
        EXPECT_EQ(Cell(Window.grKep, d, 4).toInt(), kep.Rows[static_cast<std::size_t>(d)].Gan);
    }

    Window.ShowTab(TLoTab::LoXien);
    const TLoXienResult xien = ComputeLoXien(HistoryRows(), lo, {query, 2, 30, {}});
    ASSERT_EQ(Rows(Window.grXien), 30);
    EXPECT_EQ(Cell(Window.grXien, 0, 1).toInt(), xien.Top[0].Days);

    Window.ShowTab(TLoTab::GanDan);
    const TGanDanResult gan = ComputeGanDan(HistoryRows(), lo, {chosen, 3, {7, 70, 77}, false});
    EXPECT_EQ(Rows(Window.grGanDan), static_cast<int>(gan.Gaps.size()));
    EXPECT_TRUE(Window.lblGanDan->text().contains(QStringLiteral("Gan hiện tại %1 ngày").arg(gan.Current)));

    // Tết 2024 (09–12/02) in the base day's month reads as no draw, not as a blank.
    Window.ShowTab(TLoTab::DacBiet);
    bool tet = false;
    for (int r = 0; r < Rows(Window.grDeTuan); ++r) {
        for (int c = 1; c <= 7; ++c) {
            tet = tet || Cell(Window.grDeTuan, r, c) == QStringLiteral("Không quay (Tết)");
        }
    }
    EXPECT_TRUE(tet);
    const TDeCounts counts = ComputeDeCounts(HistoryRows(), lo, query);
    for (int d = 0; d < 10; ++d) {
        EXPECT_EQ(Cell(Window.grDeDem, d, 1).toInt(), counts.Dau[static_cast<std::size_t>(d)]);
    }
    // 13/02/2024 (a Tuesday, the third week row of February): the special prize 39100, so 3 càng 100 and đề 00.
    EXPECT_EQ(Cell(Window.grDeTuan, 2, 2), QStringLiteral("100 (0 0 0)"));
    const TDeGanResult deGan = ComputeDeGan(HistoryRows(), lo, query);
    for (int d = 0; d < 10; ++d) {
        EXPECT_EQ(Cell(Window.grDeGan, d, 1).toInt(), deGan.Dau[static_cast<std::size_t>(d)].Gan);
        EXPECT_EQ(Cell(Window.grDeGan, d, 4).toInt(), deGan.Duoi[static_cast<std::size_t>(d)].MaxGan);
    }
    // The caption follows the inner tab: the gan's window is every Tuesday up to the base day.
    Window.ShowDeTab(TDeTab::Gan);
    EXPECT_EQ(Window.lblDe->text(), ToQString(DeGanCaption(deGan, HistoryRows(), 3)));
    Window.ShowDeTab(TDeTab::Dem);
    EXPECT_TRUE(Window.lblDe->text().startsWith(QStringLiteral("Đầu, đuôi, tổng của đề, 60 ngày · Thứ 3")))
        << Window.lblDe->text().toStdString();
    // Over the week grid, what its cells are; a grid ranks nothing, so no chance line.
    Window.ShowDeTab(TDeTab::Tuan);
    EXPECT_EQ(Window.lblDe->text(), QStringLiteral("3 càng theo tuần, 02/2024 – 02/2024 (đề là hai số cuối; trong "
                                                   "ngoặc: đầu, đuôi, tổng của đề)"));
    EXPECT_TRUE(Window.lblDeMayRui->isHidden());
    // Changing the year shows the year's grid.
    Window.edtNam->setValue(2023);
    EXPECT_EQ(Window.CurrentDeTab(), TDeTab::Nam);
    EXPECT_EQ(Window.lblDe->text(), QStringLiteral("3 càng năm 2023 theo ngày (đề là hai số cuối)"));
}

// Under each ranked table, the plain line of what a fair draw makes of its top row, with its source in the
// tooltip; the xiên rows each with the range of their rank; the main window's gan tab the same for its columns.
TEST_F(ThongKeLoTest, EachRankedTableShowsWhatChanceMakesOfItsTopRow)
{
    const TDateValue chosen = EncodeDate(2026, 8, 1);
    Window.SetInputs(chosen, 60);
    const std::vector<TLoDay> lo = BuildLoDays(HistoryRows());
    const TLoQuery query{chosen, 60, 0};
    const TLoRoiResult roi = ComputeLoRoi(HistoryRows(), lo, query);
    const TLoKepResult kep = ComputeLoKep(HistoryRows(), lo, query);
    const TLoXienResult xien = ComputeLoXien(HistoryRows(), lo, {query, 2, 30, {}});
    const TDeCounts counts = ComputeDeCounts(HistoryRows(), lo, query);
    const TChanceTop xienTop = LoXienChanceTop(xien);
    const TDeGanChanceTops deGan = DeGanChanceTops(ComputeDeGan(HistoryRows(), lo, query));
    const struct
    {
        TLoTab Tab;
        TDeTab Inner; // on the Đặc Biệt tab
        QLabel* Label;
        std::string Line;
        std::string Tip;
    } cases[] = {
        {TLoTab::LoRoi, TDeTab::Tuan, Window.lblRoiMayRui, LoRoiChanceLine(LoRoiChanceTop(roi)),
         ChanceTopSourceText(LoRoiChanceTop(roi))},
        {TLoTab::LoKep, TDeTab::Tuan, Window.lblKepMayRui, LoKepChanceLine(LoKepChanceTop(kep)),
         ChanceTopSourceText(LoKepChanceTop(kep))},
        {TLoTab::LoXien, TDeTab::Tuan, Window.lblXienMayRui, LoXienChanceLine(xien, xienTop),
         ChanceTopSourceText(xienTop)},
        {TLoTab::DacBiet, TDeTab::Dem, Window.lblDeMayRui, DeCountsChanceLine(DeCountsChanceTop(counts)),
         ChanceTopSourceText(DeCountsChanceTop(counts))},
        // The gan of each đầu and đuôi ranks 10 digits by a longest gan: both its lines, in place of the counts'.
        {TLoTab::DacBiet, TDeTab::Gan, Window.lblDeMayRui,
         DeGanChanceLine(deGan.Gan) + "\n" + DeMaxGanChanceLine(deGan.MaxGan),
         "Gan: " + ChanceTopSourceText(deGan.Gan) + "\nGan max: " + ChanceTopSourceText(deGan.MaxGan)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        Window.ShowTab(c.Tab);
        Window.ShowDeTab(c.Inner);
        ASSERT_FALSE(c.Line.empty());
        EXPECT_FALSE(c.Label->isHidden());
        EXPECT_EQ(c.Label->text(), ToQString(c.Line));
        EXPECT_EQ(c.Label->toolTip(), ToQString(c.Tip));
    }
    EXPECT_TRUE(Window.lblDeMayRui->text().contains(QStringLiteral("chữ số đứng đầu trong 10 chữ số thường gan ")));
    Window.ShowDeTab(TDeTab::Tuan);
    EXPECT_TRUE(Window.lblXienMayRui->text().startsWith(QStringLiteral("May rủi: cặp đứng đầu trong 4,950 cặp")));
    for (const int row : {0, 29}) {
        EXPECT_EQ(Cell(Window.grXien, row, 3), ToQString(RangeText(xienTop.Ranks[static_cast<std::size_t>(row)])));
    }

    TKetQuaPanel panel;
    const TGanTable gan = ComputeGan(HistoryRows(), chosen, 30);
    panel.ShowGan(gan, ToQString(GanTitle(gan, HistoryRows())));
    const std::vector<TGanChanceTop> tops = GanChanceTops(gan);
    // The panel is narrow: a short line for each table under it, the six full lines with their sources in the
    // tooltip.
    EXPECT_EQ(panel.lblGanMayRui->text().remove(QChar(0x2060)),
              ToQString(GanChanceShortLine(tops, false) + "\n" + GanChanceShortLine(tops, true)));
    EXPECT_TRUE(panel.lblGanMayRui->text().startsWith(QStringLiteral("May rủi, số lô đứng đầu trong 100: Lần ")))
        << panel.lblGanMayRui->text().toStdString();
    for (const TGanChanceTop& top : tops) {
        EXPECT_TRUE(panel.lblGanMayRui->toolTip().contains(ToQString(top.Line + " " + ChanceTopSourceText(top.Top))))
            << top.Line;
    }
    EXPECT_TRUE(panel.lblGanMayRui->toolTip().contains(QStringLiteral("(mô phỏng 100 lần, hạt giống 20050101)")));
    // The longest current lô gan: marked, with what a fair draw gives the longest of 100.
    const auto longest = std::max_element(gan.Loto.begin(), gan.Loto.end(),
                                          [](const TGanRow& a, const TGanRow& b) { return a.Gan < b.Gan; });
    const QString tip =
        panel.GanModel()->index(longest->Number, TGanTableModel::ColGan).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(
        QStringLiteral(", thứ 1; may rủi gan thứ 1 thường %1 ngày").arg(ToQString(RangeText(tops[1].Top.Best)))))
        << tip.toStdString();
    // The headers name each column's window.
    EXPECT_EQ(panel.GanModel()->headerData(TGanTableModel::ColSeen, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("Số lần về (lô) trong 30 ngày gần nhất"));
    EXPECT_EQ(
        panel.GanModel()->headerData(TGanTableModel::ColSpecialMaxGan, Qt::Horizontal, Qt::ToolTipRole).toString(),
        QStringLiteral("Gan Max (đề) trong toàn bộ %1 ngày đến ngày cơ sở")
            .arg(ToQString(FormatGrouped(gan.SeriesDays))));
}

TEST_F(ThongKeLoTest, CopyAndExportTakeTheTableInFocus)
{
    Window.SetInputs(EncodeDate(2026, 8, 1), 30);
    Window.ShowTab(TLoTab::LoKep); // Lô Kép
    Window.btnSaoChepClick();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Số\tNgày về\tLần\tVề gần nhất\tGan\tCác ngày về\n00\t")))
        << copied.left(80).toStdString();

    TTempDir out;
    SetFileChooser([&](TFileDialogMode mode, QWidget*, const QString&, const QString& suggested, const QString&) {
        EXPECT_EQ(mode, TFileDialogMode::Save);
        EXPECT_TRUE(suggested.endsWith(QStringLiteral("LoKep_20260801.csv"))) << suggested.toStdString();
        return QString::fromStdString((out / "kep.csv").string());
    });
    Window.btnXuatCsvClick();
    const std::string csv = ReadFile(out / "kep.csv");
    EXPECT_EQ(csv, LoTableCsv(Window.TableOf(Window.grKep)));
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(csv.find("\r\n00,"), std::string::npos);
    EXPECT_EQ(Messages.back().left(11), QStringLiteral("Đã xuất 10 "));

    // The special prize's tab exports the inner tab shown.
    Window.ShowTab(TLoTab::DacBiet);
    Window.ShowDeTab(TDeTab::Dem);
    EXPECT_EQ(Window.CurrentTable(), Window.grDeDem);
}

TEST_F(ThongKeLoTest, ABadSetShowsItsMessageAndNoTable)
{
    Window.SetInputs(EncodeDate(2026, 8, 1), 30);
    Window.ShowTab(TLoTab::GanDan);
    ASSERT_GT(Rows(Window.grGanDan), 0);
    const struct
    {
        QLineEdit* Edit;
        QTableView* Grid;
        QLabel* Caption;
        QString Text;
        QString Message;
    } cases[] = {
        {Window.edtGanDan, Window.grGanDan, Window.lblGanDan, QStringLiteral("12,1x"), QStringLiteral("\"1x\"")},
        {Window.edtGanDan, Window.grGanDan, Window.lblGanDan, QStringLiteral(" , "), QStringLiteral("Dàn số trống")},
        {Window.edtXienDan, Window.grXien, Window.lblXien, QStringLiteral("1,2,3,4"), QStringLiteral("không phải 4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        Window.ShowTab(c.Edit == Window.edtGanDan ? TLoTab::GanDan : TLoTab::LoXien);
        c.Edit->setText(c.Text);
        Window.Recompute();
        EXPECT_TRUE(c.Caption->text().contains(c.Message)) << c.Caption->text().toStdString();
        EXPECT_EQ(Rows(c.Grid), 0);
        c.Edit->setText(QString());
    }
    Window.edtGanDan->setText(QStringLiteral("00"));
    Window.ShowTab(TLoTab::DacBiet); // its first showing takes the base day's month and year
    Window.edtNam->setValue(1990);
    Window.Recompute();
    EXPECT_TRUE(Window.lblDe->text().contains(QStringLiteral("Không có ngày nào của năm 1990 trong dữ liệu")));
    EXPECT_EQ(Rows(Window.grDeNam), 0);
}

// Tools and scripts name a tab by its key, its title as shown, or its place as the tool's --tab N always took it.
TEST_F(ThongKeLoTest, TabsAreReachedByName)
{
    const struct
    {
        const char* Text;
        std::optional<TLoTab> Tab;
    } cases[] = {
        {"dac-biet", TLoTab::DacBiet}, {"Đặc Biệt", TLoTab::DacBiet}, {"đặc biệt", TLoTab::DacBiet},
        {"1", TLoTab::LoKep},          {"gan-dan", TLoTab::GanDan},   {"5", std::nullopt},
        {"-1", std::nullopt},          {"lo", std::nullopt},          {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(LoTabNamed(c.Text), c.Tab);
    }
    for (const TLoTab tab : {TLoTab::LoRoi, TLoTab::LoKep, TLoTab::LoXien, TLoTab::GanDan, TLoTab::DacBiet}) {
        ASSERT_EQ(LoTabNamed(LoTabKey(tab)), tab);
        Window.ShowTab(tab);
        EXPECT_EQ(Window.CurrentTab(), tab);
        EXPECT_EQ(Window.tabLo->currentWidget(), Window.Page(tab));
    }
    EXPECT_EQ(Window.tabLo->tabText(Window.tabLo->currentIndex()), QStringLiteral("Đặc Biệt"));
    for (const TDeTab tab : {TDeTab::Tuan, TDeTab::Nam, TDeTab::Dem, TDeTab::Gan}) {
        ASSERT_EQ(DeTabNamed(DeTabKey(tab)), tab);
        Window.ShowDeTab(tab);
        EXPECT_EQ(Window.CurrentDeTab(), tab);
        EXPECT_EQ(Window.CurrentTable(), Window.DeGrid(tab));
    }
    EXPECT_EQ(DeTabNamed("Gan đầu / đuôi"), TDeTab::Gan);
    EXPECT_EQ(DeTabNamed("4"), std::nullopt);
}

TEST_F(ThongKeLoTest, OpenedFromItsOwnerOnceAndSyncedWithItsInputs)
{
    QWidget owner;
    TfrmThongKeLo* first = OpenThongKeLo(&owner, Store, EncodeDate(2026, 8, 1), 30);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OpenThongKeLo(&owner, Store, EncodeDate(2026, 8, 1), 30), first);
    SyncThongKeLo(&owner, EncodeDate(2025, 1, 10), 45);
    EXPECT_EQ(first->edtSoNgay->value(), 45);
    EXPECT_EQ(first->dtpNgay->date(), QDate(2025, 1, 10));
    EXPECT_EQ(OpenThongKeLo(&owner, nullptr, EncodeDate(2026, 8, 1), 30), nullptr);
    EXPECT_EQ(Messages.back(), QStringLiteral("Chưa có dữ liệu RODA để thống kê!"));
}

TEST_F(ThongKeLoTest, GanTabsWeekdayRecomputesThroughItsSource)
{
    TKetQuaPanel panel;
    std::vector<int> asked;
    panel.ShowGanOf([&](int weekday) {
        asked.push_back(weekday);
        const TGanTable table = ComputeGan(HistoryRows(), EncodeDate(2026, 8, 1), 30, weekday);
        return std::make_pair(table, ToQString(GanTitle(table, HistoryRows())));
    });
    panel.cboThuGan->setCurrentIndex(panel.cboThuGan->findData(1));
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
    EXPECT_TRUE(panel.lblGan->text().contains(QStringLiteral("· Chủ Nhật đến 26/07/2026 (CN)")))
        << panel.lblGan->text().toStdString();
}

// Every column title says what it holds, the week and year grids' day and month columns included (a 3 càng each).
TEST_F(ThongKeLoTest, EveryColumnTitleHasATooltip)
{
    Window.edtGanDan->setText(QStringLiteral("07 70"));
    Window.edtXienDan->setText(QStringLiteral("07 70"));
    Window.SetInputs(EncodeDate(2026, 8, 1), 30);
    constexpr TLoTab kTabs[] = {TLoTab::LoRoi, TLoTab::LoKep, TLoTab::LoXien, TLoTab::GanDan, TLoTab::DacBiet};
    for (const TLoTab tab : kTabs) {
        Window.ShowTab(tab);
    }
    for (const QTableView* grid : {Window.grRoiSo, Window.grRoiNgay, Window.grKep, Window.grXien, Window.grXienDan,
                                   Window.grGanDan, Window.grDeTuan, Window.grDeNam, Window.grDeDem, Window.grDeGan}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        ASSERT_GT(grid->model()->columnCount(), 0);
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            EXPECT_FALSE(grid->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty())
                << grid->model()->headerData(c, Qt::Horizontal).toString().toStdString();
        }
    }
}

// Each input, changed alone, recomputes the shown tab at once: what shows is what "Xem" would show, and it
// differs from what the old input gave.
TEST_F(ThongKeLoTest, EveryInputRecomputesTheShownTab)
{
    Window.SetInputs(EncodeDate(2026, 8, 1), 30);
    const struct
    {
        TLoTab Tab;
        QLabel* Caption;
        QTableView* Grid;
        std::function<void()> Change;
    } steps[] = {
        {TLoTab::LoRoi, Window.lblRoi, Window.grRoiSo,
         [&] { Window.cboThu->setCurrentIndex(Window.cboThu->findData(1)); }},
        {TLoTab::LoKep, Window.lblKep, Window.grKep, [&] { Window.edtSoNgay->setValue(45); }},
        {TLoTab::LoKep, Window.lblKep, Window.grKep, [&] { Window.dtpNgay->setDate(QDate(2026, 7, 1)); }},
        {TLoTab::LoXien, Window.lblXien, Window.grXien, [&] { Window.cboXien->setCurrentIndex(1); }},
        {TLoTab::GanDan, Window.lblGanDan, Window.grGanDan, [&] { Window.chkDe->setChecked(true); }},
        {TLoTab::GanDan, Window.lblGanDan, Window.grGanDan,
         [&] { Window.edtGanDan->setText(QStringLiteral("05,50")); }},
        {TLoTab::DacBiet, Window.lblDe, Window.grDeNam, [&] { Window.edtNam->setValue(2020); }},
        {TLoTab::DacBiet, Window.lblDe, Window.grDeGan, [&] { Window.cboThu->setCurrentIndex(0); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Caption->objectName().toStdString() + " " + std::to_string(&step - steps));
        Window.ShowTab(step.Tab);
        const QString before = step.Caption->text() + Cell(step.Grid, 0, 0) + Cell(step.Grid, 0, 1);
        step.Change();
        const QString shown = step.Caption->text() + Cell(step.Grid, 0, 0) + Cell(step.Grid, 0, 1);
        EXPECT_NE(shown, before);
        Window.Recompute();
        EXPECT_EQ(step.Caption->text() + Cell(step.Grid, 0, 0) + Cell(step.Grid, 0, 1), shown);
    }
}

// Both windows of this program, every tab of them, on both small screens: nothing past the edge, every caption
// and column title whole, and the lô tables with ten rows or more in view.
TEST_F(ThongKeLoTest, EveryTabFitsBothSmallScreensWithItsTextsWhole)
{
    // The program's own font, which the other tests here do without.
    const QFont font = QApplication::font();
    QApplication::setFont(ApplicationFont());
    const auto restore = qScopeGuard([&] { QApplication::setFont(font); });
    TfrmThongKeLo window;
    window.SetStore(Store);
    window.SetInputs(HistoryRows().back().Ngay, 30);
    TfrmTaoDan taoDan;
    taoDan.SetStore(Store);
    for (QWidget* window : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&taoDan)}) {
        for (const QSize free : {kFree1366At100, kFree1920At150}) {
            SCOPED_TRACE(window->windowTitle().toStdString() + " at " + std::to_string(free.width()));
            EXPECT_EQ(CutControls(window, free).join(QStringLiteral("\n")).toStdString(), "");
        }
    }
    window.resize(kFree1366At100);
    window.ShowDeTab(TDeTab::Gan); // all ten digits in view, under the gan's caption and its two chance lines
    const std::pair<QTableView*, TLoTab> grids[] = {
        {window.grRoiNgay, TLoTab::LoRoi},   {window.grKep, TLoTab::LoKep},       {window.grXien, TLoTab::LoXien},
        {window.grGanDan, TLoTab::GanDan}, {window.grDeGan, TLoTab::DacBiet},
    };
    for (const auto& [grid, tab] : grids) {
        window.ShowTab(tab);
        QApplication::processEvents();
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_GE(grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize(), 10);
    }
}

// Tab moves on from every table and memo of both windows, on every tab: none walks its cells or types a tab.
TEST_F(ThongKeLoTest, TabLeavesEveryTableAndMemo)
{
    Window.SetInputs(HistoryRows().back().Ngay, 30);
    TfrmTaoDan taoDan;
    taoDan.SetStore(Store);
    QTest::keyClicks(taoDan.edtLoc[0], "1"); // a dàn in the memo
    for (QWidget* window : {static_cast<QWidget*>(&Window), static_cast<QWidget*>(&taoDan)}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        QApplication::setActiveWindow(window);
        const auto tabs = window->findChildren<QTabWidget*>();
        for (int i = 0; i < (tabs.isEmpty() ? 1 : tabs.front()->count()); ++i) {
            if (!tabs.isEmpty()) {
                tabs.front()->setCurrentIndex(i);
            }
            SCOPED_TRACE(window->windowTitle().toStdString() + " " + std::to_string(i));
            EXPECT_EQ(TabTraps(window).join(QLatin1Char(' ')).toStdString(), "");
        }
        window->hide();
    }
}

// January and February 2024 of the bundled history without 16/02, a draw day the store then lacks: the captions
// of the tables over consecutive draws name it, the row whose day before lies across it names it on its own cell,
// and the gan tab's title names it for both of its windows. Tết (09–12/02) is never named.
TEST_F(ThongKeLoTest, AMissingDrawDayIsNamedWhereItIsReadAcross)
{
    std::ifstream bundled(std::string(MORVANEL_SOURCE_DIR) + "/resources/xsmb.csv", std::ios::binary);
    std::stringstream csv;
    std::string line;
    std::getline(bundled, line);
    csv << line << '\n';
    while (std::getline(bundled, line)) {
        if (line.starts_with("2024-01") || (line.starts_with("2024-02") && !line.starts_with("2024-02-16"))) {
            csv << line << '\n';
        }
    }
    TTempDir dir;
    auto connection = TDBConnection::CreateNew(dir / "RODA.db");
    ImportCsv(*connection, csv);
    TKQXSMemoryManager store(connection);
    store.LoadFromDatabase();
    Window.SetStore(&store);
    Window.SetInputs(EncodeDate(2024, 2, 20), 30);
    const QString hole = QStringLiteral("· thiếu 16/02/2024");

    EXPECT_TRUE(Window.lblRoi->text().contains(QStringLiteral("đến 19/02/2024 (T2) ") + hole))
        << Window.lblRoi->text().toStdString();
    // Newest first: 19/02 (day before 18/02), 18/02, 17/02 (day before 15/02).
    EXPECT_EQ(Cell(Window.grRoiNgay, 2, 1), QStringLiteral("15/02/2024 (T5) ") + hole);
    EXPECT_EQ(Window.grRoiNgay->model()->index(2, 1).data(Qt::BackgroundRole), QVariant(QColor(0xFF, 0xD8, 0xD8)));
    EXPECT_FALSE(Window.grRoiNgay->model()->index(1, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(Cell(Window.grRoiNgay, 5, 1), QStringLiteral("08/02/2024 (T5)")); // 13/02's, across Tết
    Window.ShowTab(TLoTab::LoKep);
    EXPECT_TRUE(Window.lblKep->text().endsWith(hole)) << Window.lblKep->text().toStdString();
    Window.ShowTab(TLoTab::GanDan);
    EXPECT_TRUE(Window.lblGanDan->text().contains(hole)) << Window.lblGanDan->text().toStdString();
    // The special prize's week grid shows the day itself as missing; the gan of each đầu and đuôi names it.
    Window.ShowTab(TLoTab::DacBiet);
    EXPECT_EQ(Cell(Window.grDeTuan, 2, 5), QStringLiteral("Thiếu")); // Friday 16/02
    EXPECT_EQ(Window.grDeTuan->model()->index(2, 5).data(Qt::BackgroundRole), QVariant(QColor(0xFF, 0xD8, 0xD8)));
    EXPECT_EQ(Window.grDeTuan->model()->index(1, 5).data(Qt::BackgroundRole), QVariant(QColor(0xE0, 0xE0, 0xE0)));
    Window.ShowDeTab(TDeTab::Gan);
    EXPECT_TRUE(Window.lblDe->text().endsWith(hole)) << Window.lblDe->text().toStdString();

    TKetQuaPanel panel;
    panel.ShowGanOf([&](int weekday) {
        const TGanTable table = ComputeGan(store.OptimizedRows(), EncodeDate(2024, 2, 20), 30, weekday);
        return std::make_pair(table, ToQString(GanTitle(table, store.OptimizedRows())));
    });
    EXPECT_EQ(panel.lblGan->text().count(hole), 2) << panel.lblGan->text().toStdString();
    for (const QLabel* label : {Window.lblRoi, Window.lblKep, Window.lblGanDan, Window.lblDe, panel.lblGan}) {
        for (int tet = 9; tet <= 12; ++tet) {
            EXPECT_FALSE(label->text().contains(ToQString(FormatDateDMY(EncodeDate(2024, 2, tet)))))
                << label->text().toStdString();
        }
    }
}

} // namespace
} // namespace morvanel::test
