// The "Soi Cầu" window offscreen on a small random history: it shows the engine's figures for its inputs, follows
// the main window's day, runs the hit rates off its thread and cancels them.
#include "ui/soicau/SoiCau.h"
#include "stats/NumberList.h"
#include "stats/PositionNames.h"
#include "tests/ui/common/LayoutChecks.h"
#include "tests/ui/common/TanSuatTestSupport.h"
#include "ui/common/KetQuaPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <map>
#include <set>

using namespace morvanel;
using namespace morvanel::test;

namespace {

// Each test builds its own store and window; the fixture only starts the test application and
// keeps FSeams, whose Messages the tests count and read to check what the window reported.
class SoiCauWindow : public ::testing::Test
{
protected:
    void SetUp() override { TestApp(); }

    // Chooses the three inputs the engine's figures depend on. The kind is looked up by its data
    // value, not its index, so the combo box's order does not matter; a kind not listed gives
    // findData -1, which clears the selection.
    static void Choose(TfrmSoiCau& window, TBridgeKind kind, int minDays, bool weekday)
    {
        window.cboKieu->setCurrentIndex(window.cboKieu->findData(static_cast<int>(kind)));
        window.edtChayToiThieu->setValue(minDays);
        window.chkTheoThu->setChecked(weekday);
    }

    // The lo days are derived from the same rows the store holds and are passed, with those rows,
    // to FindLiveBridges and ComputeBridgeRates, just as the window does.
    static std::vector<TLoDay> Lo(const TTestStore& store) { return BuildLoDays(store.Rows()); }

    TSeamRecorder FSeams;
};

TEST_F(SoiCauWindow, ShowsTheEngineFiguresForTheDayAndKind)
{
    const TTestStore store(MakeRandomDays(EncodeDate(2024, 1, 1), 60, 7));
    const auto lo = Lo(store);
    TfrmSoiCau window;
    window.SetMemoryManager(store.Get());
    const TDateValue day = EncodeDate(2024, 2, 27);
    window.SetChosenDate(day);
    // The three cases change kind, minimum run and weekday mode together, so a window that kept an
    // earlier input after a later choice would differ from the engine on a later case.
    for (const auto& [kind, minDays, weekday] :
         {std::tuple{TBridgeKind::BachThu, 3, false}, std::tuple{TBridgeKind::Lon, 2, true},
          std::tuple{TBridgeKind::Loai, 4, false}}) {
        SCOPED_TRACE(std::string(BridgeKindName(kind)));
        Choose(window, kind, minDays, weekday);
        const TLiveBridges expected = FindLiveBridges(store.Rows(), lo, day, kind, minDays, weekday);
        ASSERT_TRUE(expected.Ok);
        const QAbstractItemModel* model = window.grCau->model();
        ASSERT_EQ(model->rowCount(), static_cast<int>(expected.Live.size()));
        for (int r = 0; r < model->rowCount(); ++r) {
            const TLiveBridge& b = expected.Live[static_cast<std::size_t>(r)];
            // Column 0 is the number padded to two digits (7 shows as "07"), column 1 the name of
            // the bridge's first position, column 3 its run length; the rows must come in the
            // engine's order.
            EXPECT_EQ(model->index(r, 0).data().toString(), QStringLiteral("%1").arg(b.Number, 2, 10, QChar('0')));
            EXPECT_EQ(model->index(r, 1).data().toString(), ToQString(PositionName(b.Pos1)));
            EXPECT_EQ(model->index(r, 3).data().toInt(), b.Length);
        }
        // The chance figures depend only on kind and minimum run, so the count lines are rebuilt
        // here from the same inputs the window was given.
        const TLiveBridgesChance chance = SimulateLiveBridgesChance(kind, minDays);
        EXPECT_EQ(window.lblMayRui->text(), ToQString(FormatLiveCountLine(expected, chance)));
        EXPECT_EQ(window.lblSoNhieuNhat->text(), ToQString(FormatBestNumberLine(expected, chance)));
        EXPECT_TRUE(window.lblNgayCoSo->text().contains(ToQString(FormatDateDMY(expected.BaseDate))));
        // The grid is ten by ten, number n at row n / 10 and column n % 10: 27 sits at row 2,
        // column 7. A cell's second line holds the count and is empty when the count is zero.
        for (int n : {0, 27, 99}) {
            const QString cell = window.grSo->item(n / 10, n % 10)->text();
            const int count = expected.PerNumber[static_cast<std::size_t>(n)];
            EXPECT_EQ(cell.section('\n', 1), count > 0 ? QString::number(count) : QString()) << n;
        }
    }

    // The copy holds each live number once.
    window.CopyLiveNumbers();
    // The expected copy lists, in ascending order, every number with at least one live bridge.
    std::vector<int> numbers;
    for (int n = 0; n < 100; ++n) {
        if (window.Live().PerNumber[static_cast<std::size_t>(n)] > 0) {
            numbers.push_back(n);
        }
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ToQString(NumberListText(numbers, false)));
}

// The grid is coloured by how often chance gives one number that many bridges, not by the raw count: numbers of one
// band share one colour and bands differ; the legend says what the colours mean; the hit rates by bridges per
// number, the evidence on whether a number many bridges point to hits more often, are one click away.
TEST_F(SoiCauWindow, GridColouredByChanceWithItsLegendAndTheEvidenceOneClickAway)
{
    // This seed with a minimum run of 1 must give counts in at least two bands, which the
    // assertion after the loop checks.
    const TTestStore store(MakeRandomDays(EncodeDate(2024, 1, 1), 60, 11));
    TfrmSoiCau window;
    window.SetMemoryManager(store.Get());
    window.SetChosenDate(EncodeDate(2024, 2, 27));
    Choose(window, TBridgeKind::BachThu, 1, false);
    ASSERT_TRUE(window.Live().Ok && window.Chance().has_value());
    const TLiveBridgesChance& chance = *window.Chance();
    EXPECT_EQ(chance.MinDays, 1);

    // The first number of a band sets that band's colour and every later number of the band must
    // match it; counts gathers each band's counts for the check that one colour spans several
    // counts.
    std::map<TNumberChanceBand, QRgb> colours;
    std::map<TNumberChanceBand, std::vector<int>> counts;
    for (int n = 0; n < 100; ++n) {
        const int count = window.Live().PerNumber[static_cast<std::size_t>(n)];
        const TNumberChanceBand band = NumberChanceBand(chance, n, count);
        const QBrush background = window.grSo->item(n / 10, n % 10)->background();
        // A number in no band has no background brush and takes no part in the colour checks.
        if (band == TNumberChanceBand::None) {
            EXPECT_EQ(background.style(), Qt::NoBrush) << n;
            continue;
        }
        counts[band].push_back(count);
        // emplace never overwrites, so it->second is the colour of the first number seen in this
        // band.
        const auto [it, first] = colours.emplace(band, background.color().rgb());
        EXPECT_EQ(it->second, background.color().rgb()) << "number " << n << " has its band's colour";
        EXPECT_TRUE(window.grSo->item(n / 10, n % 10)->toolTip().contains(QStringLiteral("hạng"))) << n;
    }
    ASSERT_GE(colours.size(), 2U) << "the history gives counts in more than one band";
    std::set<QRgb> distinct;
    for (const auto& [band, rgb] : colours) {
        distinct.insert(rgb);
    }
    // As many distinct colours as bands: no two bands share a colour.
    EXPECT_EQ(distinct.size(), colours.size());
    EXPECT_TRUE(std::any_of(counts.begin(), counts.end(), [](const auto& band) {
        return std::set<int>(band.second.begin(), band.second.end()).size() > 1;
    })) << "some band holds several counts, so one colour per count would have shown";

    const QString legend = window.lblChuGiai->text();
    // The band labels are compared in HTML-escaped form because the legend is held as marked-up
    // text, as its <i> shows.
    EXPECT_TRUE(legend.contains(QStringLiteral("may rủi cho <i>một</i> số từ ngần ấy cầu trở lên")));
    for (const TNumberChanceBand band : {TNumberChanceBand::Common, TNumberChanceBand::Uncommon,
                                         TNumberChanceBand::Rare, TNumberChanceBand::VeryRare}) {
        EXPECT_TRUE(legend.contains(ToQString(NumberChanceBandLabel(band)).toHtmlEscaped()));
    }

    // The click switches to the second rates tab and starts the scan off the window's thread: it
    // is still running right after the click, and the test waits up to 30 seconds for it to end.
    window.btnTyLeSoCau->click();
    EXPECT_EQ(window.tabTyLe->currentIndex(), 1);
    EXPECT_TRUE(window.RatesRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!window.RatesRunning(), 30000);
    // The expected rates use the window's inputs: bach thu, weekday mode off, minimum run 1.
    const TBridgeRates expected = ComputeBridgeRates(store.Rows(), Lo(store), TBridgeKind::BachThu, 0, 0, false, 1);
    ASSERT_TRUE(window.Rates().Ok);
    // Row 0 holds the tests and row 1 the hits, one column per bridges-per-number row, in the form
    // FormatGrouped gives.
    for (int r = 0; r < kBridgesRows; ++r) {
        EXPECT_EQ(window.grTyLeSoCau->item(0, r)->text(), ToQString(FormatGrouped(expected.ByBridges[r].Tests))) << r;
        EXPECT_EQ(window.grTyLeSoCau->item(1, r)->text(), ToQString(FormatGrouped(expected.ByBridges[r].Hits))) << r;
    }
    EXPECT_TRUE(window.lblTyLeSoCau->text().endsWith(ToQString(FormatBridgeCountRatesLine(expected))));
    window.btnTyLeSoCau->click();
    EXPECT_FALSE(window.RatesRunning()) << "the table already holds these inputs' rates";
}

// Five days from 01/01/2024 in weekday mode hold no test, so the scan must end with one message,
// show it as the rates line, fill no table cell and give no chance judgement.
TEST_F(SoiCauWindow, RatesOverAStoreWithNoTestAreRefusedNotJudged)
{
    // Five days hold no two of one weekday: no step of a weekday series.
    const TTestStore store(MakeRandomDays(EncodeDate(2024, 1, 1), 5, 12));
    TfrmSoiCau window;
    window.SetMemoryManager(store.Get());
    window.SetChosenDate(EncodeDate(2024, 1, 6));
    Choose(window, TBridgeKind::BachThu, 3, true);
    window.btnTyLeClick();
    QTRY_VERIFY_WITH_TIMEOUT(!window.RatesRunning(), 10000);
    ASSERT_EQ(FSeams.Messages.size(), 1);
    EXPECT_TRUE(FSeams.Messages.front().contains(QStringLiteral("không có lần thử nào theo thứ")))
        << FSeams.Messages.front().toStdString();
    EXPECT_EQ(window.lblTyLe->text(), FSeams.Messages.front());
    EXPECT_EQ(window.grTyLe->item(0, 0), nullptr);
    EXPECT_FALSE(window.lblTyLe->text().contains(QStringLiteral("may rủi")));
}

// Selecting a live bridge fills its road: one row per day of its run, each a hit, then a row for
// the chosen day holding the bridge's number.
TEST_F(SoiCauWindow, RoadOfALiveBridgeHitsOnEveryDayOfItsRun)
{
    const TTestStore store(MakeRandomDays(EncodeDate(2024, 1, 1), 60, 8));
    TfrmSoiCau window;
    window.SetMemoryManager(store.Get());
    window.SetChosenDate(EncodeDate(2024, 3, 1));
    Choose(window, TBridgeKind::BachThu, 2, false);
    ASSERT_GT(window.grCau->model()->rowCount(), 0);
    window.grCau->selectRow(0);
    // The test takes the engine's first live bridge as the table's row 0.
    const TLiveBridge& longest = window.Live().Live.front();
    // A run of 4 days, for example, gives 4 hit rows and then the chosen day's row.
    ASSERT_EQ(window.grDuongCau->rowCount(), longest.Length + 1);
    for (int r = 0; r < longest.Length; ++r) {
        EXPECT_EQ(window.grDuongCau->item(r, 4)->text(), QStringLiteral("✔ trúng")) << r;
    }
    EXPECT_EQ(window.grDuongCau->item(longest.Length, 3)->text(),
              QStringLiteral("%1").arg(longest.Number, 2, 10, QChar('0')));
    EXPECT_TRUE(window.grDuongCau->item(0, 1)->text().contains('['));
    // The base day's sheet marks the bridge's two digits, and only those.
    for (int position = 1; position <= 107; ++position) {
        EXPECT_EQ(window.pnlKetQua->IsPositionChosen(position), position == longest.Pos1 || position == longest.Pos2)
            << position;
    }
    // The sheet shows 29/02/2024, the base day right before the chosen 01/03/2024.
    EXPECT_TRUE(window.pnlKetQua->lblNgayKQ->text().startsWith(QStringLiteral("Kết quả ngày 29/02/2024")))
        << window.pnlKetQua->lblNgayKQ->text().toStdString();
    // 01/03/2024 is after the store: its row waits. A stored day looked at again shows its hit or miss.
    EXPECT_EQ(window.grDuongCau->item(longest.Length, 4)->text(), QStringLiteral("(ngày cần soi)"));
    // 20/02/2024 has its result in the store, so the last road row shows a real hit or miss rather
    // than waiting.
    window.SetChosenDate(EncodeDate(2024, 2, 20));
    ASSERT_GT(window.grCau->model()->rowCount(), 0);
    window.grCau->selectRow(0);
    const int last = window.grDuongCau->rowCount() - 1;
    const QString next = window.grDuongCau->item(last, 4)->text();
    EXPECT_TRUE(next == QStringLiteral("✔ trúng") || next == QStringLiteral("✘ trượt")) << next.toStdString();
}

// The window opened by OpenSoiCauWindow is the owner's child and takes as base the day before the
// edit's date, 19/01 for 20/01, following each later change of the edit.
TEST_F(SoiCauWindow, FollowsTheMainWindowsDayAndSaysWhenThereIsNoBase)
{
    const TTestStore store(MakeRandomDays(EncodeDate(2024, 1, 1), 30, 9));
    QWidget owner;
    auto* chosenDay = new QDateEdit(QDate(2024, 1, 20), &owner);
    OpenSoiCauWindow(&owner, store.Get(), chosenDay);
    auto* window = owner.findChild<TfrmSoiCau*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Live().BaseDate, EncodeDate(2024, 1, 19));

    chosenDay->setDate(QDate(2024, 1, 25));
    EXPECT_EQ(window->Live().BaseDate, EncodeDate(2024, 1, 24));

    // 01/01/2024 is the store's first day, so no day before it can serve as base: no result, an
    // empty table, and a count line naming the date.
    chosenDay->setDate(QDate(2024, 1, 1));
    EXPECT_FALSE(window->Live().Ok);
    EXPECT_EQ(window->grCau->model()->rowCount(), 0);
    EXPECT_TRUE(window->lblMayRui->text().contains(QStringLiteral("01/01/2024")));

    // A second call finds the owner's existing window instead of making another.
    OpenSoiCauWindow(&owner, store.Get(), chosenDay); // the same window again, not a second one
    EXPECT_EQ(owner.findChildren<TfrmSoiCau*>().size(), 1);
    window->close();
    // After the window closes, a call without a store must report exactly one message.
    OpenSoiCauWindow(&owner, nullptr, chosenDay);
    EXPECT_EQ(FSeams.Messages.size(), 1);
}

// 20/02/2024 is a draw day the store lacks (09–12/02, Tết, are stored in this history): the count line says why no
// bridge is live right after it, the base day before it is named as not the day before, and the rates name it.
TEST_F(SoiCauWindow, AMissingDrawDayStopsTheRunsAndIsNamed)
{
    // The index is the day count from 01/01 to 20/02, 50, so it removes 20/02 because the history
    // holds one record per calendar day, Tết included.
    std::vector<TKQXSRecord> days = MakeRandomDays(EncodeDate(2024, 1, 1), 60, 7);
    days.erase(days.begin() + static_cast<std::ptrdiff_t>(EncodeDate(2024, 2, 20) - EncodeDate(2024, 1, 1)));
    const TTestStore store(days);
    TfrmSoiCau window;
    window.SetMemoryManager(store.Get());
    Choose(window, TBridgeKind::BachThu, 3, false);
    // With 22/02 chosen the base is 21/02 and runs cannot cross the gap; with 21/02 chosen the
    // base falls back to 19/02, which is not the day before.
    const struct
    {
        TDateValue Chosen;
        QString Line; // the second line of the count
    } cases[] = {
        {EncodeDate(2024, 2, 22), "Cầu không chạy qua ngày quay không có trong dữ liệu: thiếu 20/02/2024"},
        {EncodeDate(2024, 2, 21), "Ngày cơ sở 19/02/2024 không liền trước ngày cần soi 21/02/2024: thiếu 20/02/2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FormatDateDMY(c.Chosen));
        window.SetChosenDate(c.Chosen);
        ASSERT_TRUE(window.Live().Ok);
        EXPECT_EQ(window.lblMayRui->text().section('\n', 1), c.Line);
    }
    // Base 21/02 leaves one day after the gap, fewer than the minimum of 3, so no bridge is live.
    window.SetChosenDate(EncodeDate(2024, 2, 22));
    EXPECT_EQ(window.grCau->model()->rowCount(), 0);
    EXPECT_EQ(window.lblMayRui->text().section('\n', 0, 0),
              QStringLiteral("Cầu sống: 0 — chưa cầu nào chạy đủ 3 ngày từ sau ngày quay không có trong dữ liệu "
                             "(thiếu 20/02/2024)"));
    EXPECT_EQ(window.lblSoNhieuNhat->text(), QStringLiteral("Không số nào có cầu sống."));

    window.btnTyLeClick();
    QTRY_VERIFY_WITH_TIMEOUT(!window.RatesRunning(), 10000);
    ASSERT_TRUE(window.Rates().Ok);
    // The rates line names the store's span and the day it lacks.
    EXPECT_TRUE(window.lblTyLe->text().contains(QStringLiteral("01/01/2024 – 29/02/2024 · thiếu 20/02/2024: ")))
        << window.lblTyLe->text().toStdString();
}

TEST_F(SoiCauWindow, RatesRunOffTheWindowsThreadAndCancel)
{
    // 1500 days of weekday hai nhay keep the scan long enough that the cancel lands before it
    // ends.
    const TTestStore store(MakeRandomDays(EncodeDate(2020, 1, 1), 1500, 10));
    const auto lo = Lo(store);
    TfrmSoiCau window;
    window.SetMemoryManager(store.Get());
    window.SetChosenDate(EncodeDate(2024, 3, 1));
    Choose(window, TBridgeKind::HaiNhay, 3, true);

    window.btnTyLeClick();
    EXPECT_TRUE(window.RatesRunning());
    // A cancelled scan leaves no result and says so in the rates line.
    window.btnHuyClick();
    QTRY_VERIFY_WITH_TIMEOUT(!window.RatesRunning(), 10000);
    EXPECT_FALSE(window.Rates().Ok);
    EXPECT_TRUE(window.lblTyLe->text().startsWith(QStringLiteral("Đã hủy")));

    window.btnTyLeClick();
    QTRY_VERIFY_WITH_TIMEOUT(!window.RatesRunning(), 30000);
    // Weekday mode on and minimum run 3, the choice the window ran with.
    const TBridgeRates expected = ComputeBridgeRates(store.Rows(), lo, TBridgeKind::HaiNhay, 0, 0, true, 3);
    ASSERT_TRUE(window.Rates().Ok);
    for (int r = 0; r < kLengthRows; ++r) {
        EXPECT_EQ(window.grTyLe->item(0, r)->text(), ToQString(FormatGrouped(expected.ByLength[r].Tests))) << r;
        EXPECT_EQ(window.grTyLe->item(1, r)->text(), ToQString(FormatGrouped(expected.ByLength[r].Hits))) << r;
    }
    EXPECT_TRUE(window.lblTyLe->text().endsWith(ToQString(FormatBridgeRatesLine(expected))));

    // Another choice greys the tables and says whose they are until the scan runs again; the scan's own choice
    // shows them plainly again.
    for (const auto& [kind, minDays, weekday, current] :
         {std::tuple{TBridgeKind::Lon, 3, true, false}, std::tuple{TBridgeKind::HaiNhay, 4, true, false},
          std::tuple{TBridgeKind::HaiNhay, 3, false, false}, std::tuple{TBridgeKind::HaiNhay, 3, true, true}}) {
        SCOPED_TRACE(std::string(BridgeKindName(kind)) + " " + std::to_string(minDays) + " " + std::to_string(weekday));
        Choose(window, kind, minDays, weekday);
        EXPECT_EQ(window.grTyLe->isEnabled(), current);
        EXPECT_EQ(window.grTyLeSoCau->isEnabled(), current);
        EXPECT_EQ(window.lblTyLe->text().endsWith(ToQString(FormatBridgeRatesLine(expected))), current);
        EXPECT_EQ(window.lblTyLeSoCau->text().startsWith(QStringLiteral("Bảng là của lần tính trước")), !current);
    }
}

// On both small screens: nothing past the window's edge on either rates tab, every caption and title whole.
TEST_F(SoiCauWindow, FitsBothSmallScreensWithItsTextsWhole)
{
    const TTestStore store(MakeRandomDays(EncodeDate(2024, 1, 1), 60, 7));
    TfrmSoiCau window;
    window.SetMemoryManager(store.Get());
    // Both free sizes are checked in turn; the joined list must be empty, so any control listed
    // fails the test with its name shown.
    for (const QSize free : {kFree1366At100, kFree1920At150}) {
        SCOPED_TRACE(free.width());
        EXPECT_EQ(CutControls(&window, free).join(QStringLiteral("\n")).toStdString(), "");
    }
}

// Tab moves on from every table of the window, on both rates tabs: none walks its cells.
TEST_F(SoiCauWindow, TabLeavesEveryTable)
{
    const TTestStore store(MakeRandomDays(EncodeDate(2024, 1, 1), 60, 7));
    TfrmSoiCau window;
    window.SetMemoryManager(store.Get());
    window.grCau->selectRow(0); // a road in its table
    window.show();
    // The window must be shown and active before Tab can move keyboard focus through it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    // Each rates tab is shown in turn, since a table on a hidden tab cannot take focus and would
    // go unchecked.
    for (int i = 0; i < window.tabTyLe->count(); ++i) {
        window.tabTyLe->setCurrentIndex(i);
        EXPECT_EQ(TabTraps(&window).join(QLatin1Char(' ')).toStdString(), "") << i;
    }
}

} // namespace
