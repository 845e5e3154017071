// The back-test window's bet, strategy and prices, offscreen: the default choice is the back-test, any other runs
// the replay engine and shows its rows, a new bet takes its own prices, and a setting that does not read is named
// while the last run's rows stay.
#include "tests/ui/common/TanSuatTestSupport.h"

#include "data/TextFormat.h"
#include "stats/DanBuilder.h"
#include "stats/LoDays.h"
#include "ui/tansuat/TanSuatChart.h"
#include "ui/tansuat/TanSuatModels.h"
#include "ui/tansuat/frmTanSuat_u.h"
#include "ui/taodan/TaoDan.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <functional>

namespace morvanel::test {
namespace {

// The program's number style, restored when the test ends.
struct TVietnameseNumbers
{
    TVietnameseNumbers()
    {
        // Comma decimals and dot grouping let FormatGrouped and the grid format money, and let the
        // refusal bounds read as "1.000.000".
        FormatSettings().DecimalSeparator = ",";
        FormatSettings().ThousandSeparator = ".";
    }
    // Copy-assigns the whole saved settings back. The destructor also runs when an ASSERT leaves
    // the test early, so later tests always see the separators as they were.
    ~TVietnameseNumbers() { FormatSettings() = Saved; }
    // Default member initializers run before the constructor body, so this copy holds the settings
    // as they were before the constructor changed them.
    TFormatSettings Saved = FormatSettings();
};

// Each test gets a fresh store of 120 random days from 2024-01-01, a seam recorder for messages
// and open dialogs, and a window bound to that store with its range already set.
class TanSuatStrategyTest : public ::testing::Test
{
protected:
    // Store is declared before Window, so it is built first and destroyed after the window, which
    // holds its memory manager.
    TanSuatStrategyTest() : Store(MakeRandomDays(EncodeDate(2024, 1, 1), 120, 3))
    {
        // Called before the window is constructed, so the widgets are made only after it.
        TestApp();
        Window = std::make_unique<TfrmTanSuat>();
        Window->SetMemoryManager(Store.Get());
        // The to-date goes first because a new to-date moves the from-date back by the day count.
        // Setting the from-date last keeps it at row 40.
        Window->DateTimePicker2->setDate(ToQDate(Store.Rows().back().Ngay));
        // Row 40 is the 41st stored day, so the range covers rows 40 through 119, 80 draws.
        Window->DateTimePicker1->setDate(ToQDate(Store.Rows()[40].Ngay));
    }

    // Finds each entry by its data value, the enum cast to int, not by its position in the list.
    // The bet is set before the strategy, and a bet change resets the prices.
    void Choose(TBetKind bet, TStrategyKind strategy)
    {
        Window->cboKieuChoi->setCurrentIndex(Window->cboKieuChoi->findData(static_cast<int>(bet)));
        Window->cboChienLuoc->setCurrentIndex(Window->cboChienLuoc->findData(static_cast<int>(strategy)));
    }

    // The replay the window should ask for over its range, at the bet's default prices, as the first try.
    TReplayParams Expected(TBetKind bet, TStrategyKind strategy) const
    {
        // Fields not set here keep TReplayParams' own defaults. Callers override Frame, Tries,
        // Top, Set or Picks to match what they typed.
        TReplayParams params;
        // Reads the range back from the pickers, so the expectation follows whatever range the
        // window actually holds.
        params.From = FromQDate(Window->DateTimePicker1->date());
        params.To = FromQDate(Window->DateTimePicker2->date());
        params.Bet = bet;
        params.Prices = DefaultPrices(bet);
        params.Strategy.Kind = strategy;
        // The strategy's rule gets the same range as the run.
        params.Strategy.Rule.FromDate = params.From;
        params.Strategy.Rule.ToDate = params.To;
        return params;
    }

    TReplayResult Engine(const TReplayParams& params) const
    {
        // Runs the engine directly on the same rows and their lô days, recomputed on each call.
        // The result is the reference the window's replay is compared against.
        return RunReplay(Store.Rows(), BuildLoDays(Store.Rows()), params);
    }

    // A good lô gan run, whose rows the refusals below must leave on show.
    void RunLoGan()
    {
        Choose(TBetKind::Lo, TStrategyKind::Gan);
        Window->edtGanTop->setText(QStringLiteral("10"));
        // Calls the run handler directly rather than clicking the button.
        Window->btnTestNguocClick();
        // The run must switch the grid to the replay model and fill it. The refusal cases compare
        // their rows against this run.
        ASSERT_TRUE(Window->ShowsReplay());
        ASSERT_FALSE(Window->ReplayTable()->Rows().empty());
        // Clears the messages so each later case sees only the messages it caused.
        Seams.Messages.clear();
    }

    TTestStore Store;
    // Stands in for the window's message boxes and open dialog. Tests read Messages and
    // OpenDialogs and set OpenAnswer.
    TSeamRecorder Seams;
    std::unique_ptr<TfrmTanSuat> Window;
};

// Compares the shown replay with the engine's result field by field, then checks both text lines
// and the total.
void ExpectSameReplay(const TfrmTanSuat& window, const TReplayResult& engine)
{
    // Checked first, so a refused engine run reports its Refusal text instead of a size mismatch.
    ASSERT_TRUE(engine.Ok) << engine.Refusal;
    const std::vector<TReplayRow>& shown = window.ReplayTable()->Rows();
    ASSERT_EQ(shown.size(), engine.Rows.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(shown[i].STT, engine.Rows[i].STT);
        EXPECT_EQ(shown[i].Ngay, engine.Rows[i].Ngay);
        EXPECT_EQ(shown[i].Played, engine.Rows[i].Played);
        EXPECT_EQ(shown[i].Items, engine.Rows[i].Items);
        EXPECT_EQ(shown[i].Came, engine.Rows[i].Came);
        EXPECT_EQ(shown[i].Score.Wins, engine.Rows[i].Score.Wins);
        EXPECT_EQ(shown[i].Score.Gain, engine.Rows[i].Score.Gain);
        EXPECT_EQ(shown[i].TongCong, engine.Rows[i].TongCong);
        EXPECT_EQ(shown[i].FrameDay, engine.Rows[i].FrameDay);
    }
    EXPECT_EQ(window.lblKetQua->text(), ToQString(engine.Summary));
    // The frame line and its line break appear only when the engine gave one. An empty FrameLine
    // leaves just ChanceLine; otherwise the label reads FrameLine, a newline, then ChanceLine.
    EXPECT_EQ(window.lblNgauNhien->text(),
              ToQString((engine.FrameLine.empty() ? "" : engine.FrameLine + "\n") + engine.ChanceLine));
    EXPECT_EQ(window.TongCong(), engine.Total);
}

TEST_F(TanSuatStrategyTest, OpensOnTheRankedRuleOnTheDe)
{
    TfrmTanSuat& w = *Window;
    EXPECT_EQ(w.cboKieuChoi->currentText(), QStringLiteral("Đề"));
    EXPECT_EQ(w.cboChienLuoc->currentText(), QStringLiteral("Quy tắc xếp hạng"));
    // Each combo's count equals the size of its kind list, so every kind has one entry.
    EXPECT_EQ(w.cboKieuChoi->count(), static_cast<int>(kBetKinds.size()));
    EXPECT_EQ(w.cboChienLuoc->count(), static_cast<int>(kStrategyKinds.size()));
    EXPECT_TRUE(w.RunsBackTest());
    EXPECT_EQ(w.grpGia->title(), QStringLiteral("Giá"));
    EXPECT_EQ(w.lblCuoc->text(), QStringLiteral("Cược:"));
    EXPECT_EQ(w.lblTraThuong->text(), QStringLiteral("1 ăn"));
    EXPECT_EQ(w.edtCuoc->text(), QStringLiteral("1"));
    // Đề with the ranked rule means back-test mode, so the stake stays locked at 1 and the payout
    // shows 100.
    EXPECT_FALSE(w.edtCuoc->isEnabled()); // the back-test scores one unit a number
    EXPECT_EQ(w.edtTraThuong->text(), QStringLiteral("100"));
    EXPECT_FALSE(w.ShowsReplay());
}

// After a replay, the default choice runs the back-test again: its rows, columns, lines and chart, as if no replay
// had been run before it.
TEST_F(TanSuatStrategyTest, BackToTheDefaultRunsTheBackTestAsBefore)
{
    // The first back-test on the default choice; its rows and both label lines are the baseline.
    Window->btnTestNguocClick();
    const std::vector<TBackTestRow> first = Window->ResultTable()->Rows();
    const QString summary = Window->lblKetQua->text();
    const QString chance = Window->lblNgauNhien->text();
    ASSERT_FALSE(first.empty());

    // A replay in between switches the grid model and raises the tries count.
    RunLoGan();
    Choose(TBetKind::De, TStrategyKind::Rule);
    Window->btnDemLai->click(); // so that the chance line reads one try, as the first run did
    Window->btnTestNguocClick();
    EXPECT_FALSE(Window->ShowsReplay());
    // The grid's model is switched back to ResultTable, not merely refilled.
    EXPECT_EQ(Window->DBGrid1->model(), Window->ResultTable());
    const std::vector<TBackTestRow>& again = Window->ResultTable()->Rows();
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].DanLoai, first[i].DanLoai) << i;
        EXPECT_EQ(again[i].ThangThua, first[i].ThangThua) << i;
        EXPECT_EQ(again[i].TongCong, first[i].TongCong) << i;
    }
    EXPECT_EQ(Window->lblKetQua->text(), summary);
    EXPECT_EQ(Window->lblNgauNhien->text(), chance);
    const QStringList titles = {QStringLiteral("STT"),  QStringLiteral("Ngày"),     QStringLiteral("Dàn Loại"),
                                QStringLiteral("RODA"), QStringLiteral("Win/Miss"), QStringLiteral("Tổng Cộng")};
    // Every column before ColKhung carries its back-test title and stays visible. The frame column
    // stays hidden for a one-day back-test.
    for (int c = 0; c < TTanSuatResultModel::ColKhung; ++c) {
        EXPECT_EQ(Window->DBGrid1->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_FALSE(Window->DBGrid1->isColumnHidden(c)) << c;
    }
    EXPECT_TRUE(Window->DBGrid1->isColumnHidden(TTanSuatResultModel::ColKhung));
    // The chart has one point per back-test row.
    EXPECT_EQ(Window->Chart()->TotalPoints().size(), static_cast<qsizetype>(first.size()));
}

// For each case it types the fields through Set and runs the window. It then builds the expected
// params by applying Expect to Expected() and compares the window with the engine's own run.
TEST_F(TanSuatStrategyTest, ReplayFillsTheGridChartAndLinesWithTheEnginesRun)
{
    // Held for the whole test, so the grid and FormatGrouped use the same separators.
    TVietnameseNumbers numbers;
    struct TCase
    {
        const char* Name;
        TBetKind Bet;
        TStrategyKind Strategy;
        int Frame;
        // Set types the text and Expect states the parsed values; both must describe the same
        // input.
        std::function<void(TfrmTanSuat&)> Set;  // the strategy's fields
        std::function<void(TStrategy&)> Expect; // what they must reach the engine as
    };
    const TCase cases[] = {
        {"lô on the ten longest gaps", TBetKind::Lo, TStrategyKind::Gan, 1,
         [](TfrmTanSuat& w) { w.edtGanTop->setText(QStringLiteral("10")); }, [](TStrategy& s) { s.Top = 10; }},
        {"lô on the ranked rule, typed positions", TBetKind::Lo, TStrategyKind::Rule, 1,
         [](TfrmTanSuat& w) {
             // Index 1 of cboCachLay is take mode, which reaches the engine as ExcludeMode false.
             w.cboCachLay->setCurrentIndex(1);
             w.SLDau->setText(QStringLiteral("2"));
             w.Edit2->setText(QStringLiteral("14"));
             // Spaces and semicolons both separate positions: "4 5; 9" parses to {4, 5, 9}.
             w.mmChonViTri->setPlainText(QStringLiteral("4 5; 9"));
         },
         [](TStrategy& s) {
             s.Rule.ExcludeMode = false;
             s.Rule.HeadCount = 2;
             s.Rule.LookBack = 14;
             s.Rule.Positions = {4, 5, 9};
         }},
        {"đề on a typed set, in frames of three days", TBetKind::De, TStrategyKind::Set, 3,
         [](TfrmTanSuat& w) { w.edtDan->setText(QStringLiteral("13, 54 83")); },
         [](TStrategy& s) {
             // Commas and spaces may be mixed: "13, 54 83" gives {13, 54, 83}.
             s.Set = {13, 54, 83};
         }},
        {"đầu đề on two digits", TBetKind::Dau, TStrategyKind::Set, 1,
         [](TfrmTanSuat& w) { w.edtDan->setText(QStringLiteral("3 7")); },
         [](TStrategy& s) {
             // A bet on digits takes single digits 0–9; the refusal test rejects "13" for such a
             // bet.
             s.Set = {3, 7};
         }},
        {"xiên 2 on the day before's lô", TBetKind::Xien2, TStrategyKind::Roi, 1, [](TfrmTanSuat&) {},
         [](TStrategy&) {}},
        {"lô on five numbers of the bridges of a run of two", TBetKind::Lo, TStrategyKind::Cau, 2,
         [](TfrmTanSuat& w) {
             // The bridge kind is picked by its data value, as Choose picks bets and strategies.
             w.cboLoaiCau->setCurrentIndex(w.cboLoaiCau->findData(static_cast<int>(TBridgeKind::Lon)));
             w.edtCauNgay->setText(QStringLiteral("2"));
             w.edtCauTop->setText(QStringLiteral("5"));
         },
         [](TStrategy& s) {
             s.BridgeKind = TBridgeKind::Lon;
             s.MinDays = 2;
             s.Top = 5;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Choose(c.Bet, c.Strategy);
        // The frame combo index is the frame minus one, so frame 3 selects index 2.
        Window->cboKhung->setCurrentIndex(c.Frame - 1);
        c.Set(*Window);
        // Resetting the count before each case makes every run the first try, matching Expected.
        Window->btnDemLai->click();
        // Delivered by the run's one pump: the busy text is up before the work starts.
        QString seenDuringPump;
        // A queued call fires only when events are processed. If the run never pumped events, it
        // would fire later and seenDuringPump would still be empty at the check.
        QMetaObject::invokeMethod(
            Window.get(), [&] { seenDuringPump = Window->lblKetQua->text(); }, Qt::QueuedConnection);
        Window->btnTestNguoc->click();
        EXPECT_EQ(seenDuringPump, ToQString(kBackTestBusyText));
        EXPECT_TRUE(Seams.Messages.isEmpty()) << Seams.Messages.join('\n').toStdString();

        // Built after the run from the same pickers the window read.
        TReplayParams params = Expected(c.Bet, c.Strategy);
        params.Frame = c.Frame;
        c.Expect(params.Strategy);
        const TReplayResult engine = Engine(params);
        // More than 50 rows shows the case ran over a real range rather than an empty one.
        ASSERT_GT(engine.Rows.size(), 50u);
        EXPECT_TRUE(Window->ShowsReplay());
        ExpectSameReplay(*Window, engine);

        // The replay's columns, the frame's only for frames, and the money in the program's style.
        const QAbstractItemModel* grid = Window->DBGrid1->model();
        for (int col = 0; col < TTanSuatReplayModel::ColKhung; ++col) {
            EXPECT_EQ(grid->headerData(col, Qt::Horizontal).toString(),
                      ToQString(kReplayColumnTitles[static_cast<std::size_t>(col)]));
            EXPECT_FALSE(Window->DBGrid1->isColumnHidden(col)) << col;
        }
        // The frame column is hidden exactly when the frame is one day.
        EXPECT_EQ(Window->DBGrid1->isColumnHidden(TTanSuatReplayModel::ColKhung), c.Frame == 1);
        EXPECT_EQ(Window->DBGrid1->currentIndex().row(), 0);
        EXPECT_EQ(grid->data(grid->index(0, TTanSuatReplayModel::ColSoChoi)).toString(),
                  ToQString(ReplayItemsText(engine, engine.Rows.front())));
        EXPECT_EQ(grid->data(grid->index(0, TTanSuatReplayModel::ColTongCong)).toString(),
                  ToQString(FormatGrouped(engine.Rows.front().TongCong)));

        // The chart: the money of the days played, oldest left, ending at the run's total.
        const QList<QPointF> points = Window->Chart()->TotalPoints();
        // One point per played day, not per row; rows that were not played draw no point.
        ASSERT_EQ(points.size(), engine.PlayedDays);
        // Rows run newest first, so the leftmost point comes from the last row. Its x is that day
        // and its y is that day's gain alone.
        EXPECT_EQ(points.constFirst().x(), TTanSuatChart::DayToX(engine.Rows.back().Ngay));
        EXPECT_EQ(points.constFirst().y(), engine.Rows.back().Score.Gain);
        EXPECT_EQ(points.constLast().y(), engine.Total);
        // The stats line must match the engine-side equity formatting.
        EXPECT_EQ(Window->Chart()->StatsLine().toStdString(), FormatEquityLine(ComputeEquityOfReplay(engine.Rows)));
    }
}

// A replay's settings are tries like the back-test's rules: the chance line corrects p for them. Its prices are not.
TEST_F(TanSuatStrategyTest, ReplaysCountAsTries)
{
    // A default back-test counts as the first try.
    Window->btnTestNguocClick();
    EXPECT_EQ(Window->RulesTried(), 1);
    RunLoGan();
    EXPECT_EQ(Window->RulesTried(), 2);
    TReplayParams params = Expected(TBetKind::Lo, TStrategyKind::Gan);
    params.Strategy.Top = 10;
    // With two tries, the engine's chance line must equal the window's, which also names the two
    // rules.
    params.Tries = 2;
    ExpectSameReplay(*Window, Engine(params));
    EXPECT_TRUE(Window->lblNgauNhien->text().contains(QStringLiteral("đã thử 2 quy tắc")));

    // A stake change alone keeps the count at 2, because prices are not a try.
    Window->edtCuoc->setText(QStringLiteral("20"));
    Window->btnTestNguocClick();
    EXPECT_EQ(Window->RulesTried(), 2);
    // A new gan top is a new setting, so the count goes to 3.
    Window->edtGanTop->setText(QStringLiteral("5"));
    Window->btnTestNguocClick();
    EXPECT_EQ(Window->RulesTried(), 3);
    EXPECT_EQ(Window->lblDaThu->text(), QStringLiteral("Đã thử: 3 quy tắc"));
}

// A new bet takes its own prices, named as the bet names them; the ranked rule on the đề stakes 1. The window's own
// reset is no change of a rule from the search by hand; a typed payout is.
TEST_F(TanSuatStrategyTest, SwitchingTheBetResetsThePrices)
{
    // Starts on Set rather than the ranked rule, which on Đề would lock the stake at 1.
    Choose(TBetKind::De, TStrategyKind::Set);
    // Each switch starts from the previous kind, so the typed 7 and 55 must give way to the new
    // bet's defaults every time.
    for (const TBetKind bet : kBetKinds) {
        SCOPED_TRACE(std::string(BetKindLabel(bet)));
        Window->edtCuoc->setText(QStringLiteral("7"));
        Window->edtTraThuong->setText(QStringLiteral("55"));
        // From the bet before it (Xiên 4 before Đề): the first, Lô, comes from the đề chosen above.
        Window->cboKieuChoi->setCurrentIndex(Window->cboKieuChoi->findData(static_cast<int>(bet)));
        const TBetPrices prices = DefaultPrices(bet);
        EXPECT_EQ(Window->edtCuoc->text(), QString::number(prices.Stake));
        EXPECT_EQ(Window->edtTraThuong->text(), QString::number(prices.Payout));
        // The stake stays editable for every bet under the Set strategy.
        EXPECT_TRUE(Window->edtCuoc->isEnabled());
        const bool lo = bet == TBetKind::Lo;
        EXPECT_EQ(Window->lblCuoc->text(), lo ? QStringLiteral("1 điểm:") : QStringLiteral("Cược:"));
        EXPECT_EQ(Window->lblTraThuong->text(), lo ? QStringLiteral("1 nháy:") : QStringLiteral("1 ăn"));
    }
    // Going through Lô and back to Đề under the ranked rule restores stake 1 and payout 100 and
    // locks the stake again.
    Choose(TBetKind::Lo, TStrategyKind::Rule);
    Choose(TBetKind::De, TStrategyKind::Rule);
    EXPECT_EQ(Window->edtCuoc->text(), QStringLiteral("1"));
    EXPECT_EQ(Window->edtTraThuong->text(), QStringLiteral("100"));
    EXPECT_FALSE(Window->edtCuoc->isEnabled());

    // A default rule is loaded as if chosen from the search, with an origin over rows 0–60 and 100
    // rules tried.
    TSearchRule rule;
    TChosenOrigin origin;
    origin.Given = true;
    origin.From = Store.Rows()[0].Ngay;
    origin.To = Store.Rows()[60].Ngay;
    origin.RulesTried = 100;
    Window->LoadChosenRule(rule, origin);
    // The window's own price reset on a bet switch keeps the origin; only the typed payout below
    // drops it.
    Choose(TBetKind::Lo, TStrategyKind::Rule);
    Choose(TBetKind::De, TStrategyKind::Rule);
    EXPECT_TRUE(Window->ChosenOrigin().Given);
    Window->edtTraThuong->setText(QStringLiteral("80"));
    EXPECT_FALSE(Window->ChosenOrigin().Given);
}

TEST_F(TanSuatStrategyTest, SettingThatDoesNotReadIsNamedAndTheLastRowsStay)
{
    TVietnameseNumbers numbers;
    TTempDir dir;
    // Writes the text into the temp dir in binary mode and returns the path. The temporary stream
    // closes, flushing the file, at the end of the statement.
    const auto write = [&](const char* name, const char* text) {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return QString::fromStdString(path.string());
    };
    const QString badHeader = write("bad-header.csv", "Date,Numbers\n2024-03-01,13\n");
    const QString badNumber = write("bad-number.csv", "Ngay,So\n2024-03-01,13 1x\n");
    // A path in the temp dir that is never written.
    const QString missing = QString::fromStdString((dir / "missing.csv").string());
    struct TCase
    {
        const char* Name;
        TBetKind Bet;
        TStrategyKind Strategy;
        std::function<void(TfrmTanSuat&)> Set;
        QString Message;
        bool StartsWith = false; // the message goes on with the system's reason
    };
    const TCase cases[] = {
        {"a set piece", TBetKind::Lo, TStrategyKind::Set, [](TfrmTanSuat& w) { w.edtDan->setText("13 5x"); },
         QStringLiteral("Dàn cố định: Số không hợp lệ: \"5x\" (cần 00–99)")},
        {"an empty set", TBetKind::Lo, TStrategyKind::Set, [](TfrmTanSuat& w) { w.edtDan->setText(" "); },
         QStringLiteral("Dàn cố định: Dàn số trống")},
        {"a number for a bet on digits", TBetKind::Dau, TStrategyKind::Set,
         [](TfrmTanSuat& w) { w.edtDan->setText("13"); },
         QStringLiteral("Dàn cố định: Số không hợp lệ: \"13\" (cần 0–9)")},
        {"lô gan of none", TBetKind::Lo, TStrategyKind::Gan, [](TfrmTanSuat& w) { w.edtGanTop->setText("0"); },
         QStringLiteral("Số lô gan chơi \"0\" không hợp lệ (1-100)")},
        {"a bridge run that is no number", TBetKind::Lo, TStrategyKind::Cau,
         [](TfrmTanSuat& w) { w.edtCauNgay->setText("ba"); },
         QStringLiteral("Cầu chạy tối thiểu \"ba\" không hợp lệ (1-99)")},
        {"a bridge top too large", TBetKind::Lo, TStrategyKind::Cau,
         [](TfrmTanSuat& w) {
             w.edtCauNgay->setText("3");
             w.edtCauTop->setText("101");
         },
         QStringLiteral("Số cầu lấy (Top) \"101\" không hợp lệ (1-100); để trống: mọi số có cầu")},
        {"a stake that is no number", TBetKind::Lo, TStrategyKind::Roi,
         [](TfrmTanSuat& w) { w.edtCuoc->setText("23k"); },
         QStringLiteral("Giá 1 điểm \"23k\" không hợp lệ (1-1.000.000)")},
        {"a payout of 0", TBetKind::Xien2, TStrategyKind::Roi, [](TfrmTanSuat& w) { w.edtTraThuong->setText("0"); },
         QStringLiteral("Tỷ lệ trả thưởng \"0\" không hợp lệ (1-1.000.000)")},
        {"a position", TBetKind::Lo, TStrategyKind::Rule, [](TfrmTanSuat& w) { w.mmChonViTri->setPlainText("4, 200"); },
         QStringLiteral("Vị trí 200 không hợp lệ (1-107)")},
        {"two-digit numbers for a bet on digits, refused by the engine", TBetKind::Duoi, TStrategyKind::Gan,
         [](TfrmTanSuat& w) { w.edtGanTop->setText("10"); },
         QStringLiteral("Lô gan cho ra số hai chữ số, không chơi được Đuôi đề: chọn dàn cố định hoặc file số")},
        {"no file chosen", TBetKind::Lo, TStrategyKind::File, [](TfrmTanSuat& w) { w.edtFileSo->clear(); },
         QStringLiteral("Chưa chọn file số: bấm \"Chọn file…\"")},
        {"a file that is not there", TBetKind::Lo, TStrategyKind::File,
         [&](TfrmTanSuat& w) { w.edtFileSo->setText(missing); },
         QStringLiteral("Không đọc được file số \"%1\": ").arg(missing), true},
        {"a file without its header", TBetKind::Lo, TStrategyKind::File,
         [&](TfrmTanSuat& w) { w.edtFileSo->setText(badHeader); },
         QStringLiteral("File số \"%1\": dòng 1: cần tiêu đề \"Ngay,So\", không phải \"Date,Numbers\"").arg(badHeader)},
        {"a file with a bad number", TBetKind::Lo, TStrategyKind::File,
         [&](TfrmTanSuat& w) { w.edtFileSo->setText(badNumber); },
         QStringLiteral("File số \"%1\": dòng 2: số \"1x\" không hợp lệ (cần 00–99)").arg(badNumber)},
    };
    // A good run first, whose rows every refusal must leave on show.
    RunLoGan();
    const std::vector<TReplayRow> last = Window->ReplayTable()->Rows();
    // The tries count before the refusals; none of them may change it.
    const int64_t tries = Window->RulesTried();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Seams.Messages.clear();
        Choose(c.Bet, c.Strategy);
        c.Set(*Window);
        Window->btnTestNguocClick();
        // Exactly one message per refusal.
        ASSERT_EQ(Seams.Messages.size(), 1);
        if (c.StartsWith) {
            EXPECT_TRUE(Seams.Messages.front().startsWith(c.Message)) << Seams.Messages.front().toStdString();
        } else {
            EXPECT_EQ(Seams.Messages.front(), c.Message);
        }
        // The summary label shows the refusal instead of the old summary.
        EXPECT_EQ(Window->lblKetQua->text(), Seams.Messages.front());
        // The chance label says the rows are the previous run's and names its bet and strategy.
        EXPECT_TRUE(Window->lblNgauNhien->text().startsWith(
            QStringLiteral("Bảng dưới là kết quả lần chạy trước (Lô, Lô gan, ")))
            << Window->lblNgauNhien->text().toStdString();
        EXPECT_TRUE(Window->ShowsReplay());
        ASSERT_EQ(Window->ReplayTable()->Rows().size(), last.size());
        EXPECT_EQ(Window->ReplayTable()->Rows().front().Items, last.front().Items);
        EXPECT_EQ(Window->RulesTried(), tries); // a run that did not happen is no try
        // Back to good values for the next case.
        Window->edtCuoc->setText(QString::number(DefaultPrices(c.Bet).Stake));
        Window->edtTraThuong->setText(QString::number(DefaultPrices(c.Bet).Payout));
        Window->mmChonViTri->clear();
    }
}

// A file of picks chosen through the open dialog: its days are played, the others are not.
TEST_F(TanSuatStrategyTest, FileOfPicksIsChosenAndReplayed)
{
    // The picks file uses the store's date text for two stored days.
    TTempDir dir;
    const std::filesystem::path path = dir / "so.csv";
    const std::string day1 = DateToNgayText(Store.Rows()[50].Ngay);
    const std::string day2 = DateToNgayText(Store.Rows()[90].Ngay);
    // Uses CRLF line ends; "07" must parse as 7, and day1 plays two numbers.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBFNgay,So\r\n" << day1 << ",13 54\r\n" << day2 << ",07\r\n";

    Choose(TBetKind::Lo, TStrategyKind::File);
    Seams.OpenAnswer.clear(); // cancelled: the field stays as it was
    Window->btnChonFile->click();
    EXPECT_EQ(Seams.OpenDialogs, 1);
    // The cancelled dialog was still opened once and left the field empty.
    EXPECT_TRUE(Window->edtFileSo->text().isEmpty());
    Seams.OpenAnswer = QString::fromStdString(path.string());
    Window->btnChonFile->click();
    // The field shows the chosen path with native separators.
    EXPECT_EQ(Window->edtFileSo->text(), QDir::toNativeSeparators(Seams.OpenAnswer));

    Window->btnTestNguocClick();
    EXPECT_TRUE(Seams.Messages.isEmpty()) << Seams.Messages.join('\n').toStdString();
    TReplayParams params = Expected(TBetKind::Lo, TStrategyKind::File);
    // Picks map each listed day to its numbers; any other day is not played.
    params.Strategy.Picks = {{Store.Rows()[50].Ngay, {13, 54}}, {Store.Rows()[90].Ngay, {7}}};
    const TReplayResult engine = Engine(params);
    ExpectSameReplay(*Window, engine);
    // Only two days are played, so the chart has two points.
    EXPECT_EQ(engine.PlayedDays, 2);
    EXPECT_EQ(Window->Chart()->TotalPoints().size(), 2);
    const QAbstractItemModel* grid = Window->DBGrid1->model();
    // Row 0 is the newest day, which the file does not list, so it shows as not played.
    EXPECT_EQ(grid->data(grid->index(0, TTanSuatReplayModel::ColSoChoi)).toString(), QStringLiteral("không chơi"));
}

// "Lấy từ Tạo Dàn" takes the set of the open dàn builder, and says why when there is none to take.
TEST_F(TanSuatStrategyTest, SetIsTakenFromTheOpenDanBuilder)
{
    Choose(TBetKind::Lo, TStrategyKind::Set);
    // The typed "99" must survive every failed take below.
    Window->edtDan->setText(QStringLiteral("99"));
    // No builder window is open yet, so the take is refused with a message.
    Window->btnLayDan->click();
    EXPECT_EQ(Seams.Messages,
              QStringList{QStringLiteral(
                  "Chưa mở cửa sổ Tạo Dàn: mở nó bằng nút \"Tạo Dàn\" ở thanh trạng thái của cửa sổ chính")});
    EXPECT_EQ(Window->edtDan->text(), QStringLiteral("99"));

    // A builder on the stack, shown so the window can find it; it is destroyed when the test ends.
    TfrmTaoDan builder;
    builder.show();
    Seams.Messages.clear();
    Window->btnLayDan->click();
    // An open but empty builder gives a different message.
    EXPECT_EQ(Seams.Messages, QStringList{QStringLiteral("Dàn trong cửa sổ Tạo Dàn đang trống")});

    Seams.Messages.clear();
    builder.edtLoc[0]->setText(QStringLiteral("1")); // Đầu 1
    // Head 1 gives 10–19; dropping 11 and 12 leaves the eight numbers expected below.
    builder.edtBoRa->setText(QStringLiteral("11 12"));
    Window->btnLayDan->click();
    EXPECT_TRUE(Seams.Messages.isEmpty());
    EXPECT_EQ(Window->edtDan->text(), QStringLiteral("10 13 14 15 16 17 18 19"));
    Window->btnTestNguocClick();
    TReplayParams params = Expected(TBetKind::Lo, TStrategyKind::Set);
    // The expected set is read back from the builder through DanNumbers rather than typed again.
    params.Strategy.Set = DanNumbers(builder.CurrentSet());
    ExpectSameReplay(*Window, Engine(params));

    // A closed builder is no open one.
    builder.close();
    // Once closed, the builder no longer counts as open, so the take fails again with one message.
    Window->btnLayDan->click();
    EXPECT_EQ(Seams.Messages.size(), 1);
}

} // namespace
} // namespace morvanel::test
