// The back-test window's frame and payout, its refused runs, its keyboard, its tooltips and its fit on small
// screens, offscreen.
#include "tests/ui/common/TanSuatTestSupport.h"

#include "tests/ui/common/LayoutChecks.h"
#include "ui/tansuat/TanSuatSearchTab.h"

#include "data/TextFormat.h"
#include "stats/BackTestRun.h"
#include "ui/tansuat/TanSuatModels.h"
#include "ui/tansuat/frmTanSuat_u.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <cmath>

namespace morvanel::test {
namespace {

class TanSuatRunSettingsTest : public ::testing::Test
{
protected:
    TanSuatRunSettingsTest() : Store(MakeRandomDays(EncodeDate(2024, 1, 1), 120, 3))
    {
        TestApp();
        Window = std::make_unique<TfrmTanSuat>();
        Window->SetMemoryManager(Store.Get());
        Window->DateTimePicker2->setDate(ToQDate(Store.Rows().back().Ngay));
        Window->DateTimePicker1->setDate(ToQDate(Store.Rows()[40].Ngay));
    }

    TBackTestParams ShownRange() const
    {
        TBackTestParams params;
        params.FromDate = FromQDate(Window->DateTimePicker1->date());
        params.ToDate = FromQDate(Window->DateTimePicker2->date());
        return params;
    }

    TTestStore Store;
    TSeamRecorder Seams;
    std::unique_ptr<TfrmTanSuat> Window;
};

TEST_F(TanSuatRunSettingsTest, FrameAndPayoutReachTheEngineAndTheGrid)
{
    Window->cboKhung->setCurrentIndex(2);
    Window->edtTraThuong->setText(QStringLiteral("80"));
    Window->btnTestNguocClick();
    TBackTestParams params = ShownRange();
    params.Frame = 3;
    params.Payout = 80;
    const TBackTestResult engine = RunBackTest(Store.Rows(), params);
    ASSERT_TRUE(engine.Ok);
    ASSERT_EQ(Window->ResultTable()->Rows().size(), engine.Rows.size());
    for (std::size_t i = 0; i < engine.Rows.size(); ++i) {
        EXPECT_EQ(Window->ResultTable()->Rows()[i].ThangThua, engine.Rows[i].ThangThua) << i;
        EXPECT_EQ(Window->ResultTable()->Rows()[i].FrameDay, engine.Rows[i].FrameDay) << i;
    }
    EXPECT_EQ(Window->lblKetQua->text(), ToQString(engine.Summary));
    EXPECT_EQ(Window->lblNgauNhien->text(), ToQString(engine.FrameLine + "\n" + engine.ChanceLine));
    EXPECT_FALSE(Window->DBGrid1->isColumnHidden(TTanSuatResultModel::ColKhung));

    // Back to one day a set: the frame column goes.
    Window->cboKhung->setCurrentIndex(0);
    Window->btnTestNguocClick();
    EXPECT_TRUE(Window->DBGrid1->isColumnHidden(TTanSuatResultModel::ColKhung));
}

// Each refused run shows why in the summary's place, and says that the rows left on show are the last run's; a
// good run afterwards replaces both lines.
TEST_F(TanSuatRunSettingsTest, RefusedRunsLeaveNoStaleSummary)
{
    Window->btnTestNguocClick();
    const QString goodSummary = Window->lblKetQua->text();
    ASSERT_TRUE(goodSummary.startsWith(QStringLiteral("Win: ")));
    const struct
    {
        const char* Name;
        const char* Payout;
        const char* Positions;
        int ToRowsBack; // to-date this many days after the newest stored day (no result there)
        QString Message;
    } steps[] = {
        {"payout not a number", "abc", "", 0, QStringLiteral("Tỷ lệ trả thưởng \"abc\" không hợp lệ (1-100)")},
        {"payout 0", "0", "", 0, QStringLiteral("Tỷ lệ trả thưởng \"0\" không hợp lệ (1-100)")},
        {"payout 101", "101", "", 0, QStringLiteral("Tỷ lệ trả thưởng \"101\" không hợp lệ (1-100)")},
        {"bad position", "100", "4, 200", 0, QStringLiteral("Vị trí 200 không hợp lệ (1-107)")},
        {"to-date without a result", "100", "", 5, ToQString(kMsgToDateHasNoResult)},
    };
    const QDate newest = ToQDate(Store.Rows().back().Ngay);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        Seams.Messages.clear();
        Window->edtTraThuong->setText(QString::fromUtf8(step.Payout));
        Window->mmChonViTri->setPlainText(QString::fromUtf8(step.Positions));
        Window->DateTimePicker2->setDate(newest.addDays(step.ToRowsBack));
        Window->btnTestNguocClick();
        EXPECT_EQ(Seams.Messages, QStringList{step.Message});
        EXPECT_EQ(Window->lblKetQua->text(), step.Message);
        EXPECT_TRUE(Window->lblNgauNhien->text().startsWith(QStringLiteral("Bảng dưới là kết quả lần chạy trước (")))
            << Window->lblNgauNhien->text().toStdString();
        EXPECT_FALSE(Window->ResultTable()->Rows().empty());
    }
    Seams.Messages.clear();
    Window->DateTimePicker2->setDate(newest);
    Window->btnTestNguocClick();
    EXPECT_TRUE(Seams.Messages.isEmpty());
    EXPECT_TRUE(Window->lblKetQua->text().startsWith(QStringLiteral("Win: ")));
    EXPECT_TRUE(Window->lblNgauNhien->text().startsWith(QStringLiteral("So với ngẫu nhiên: ")));
}

// Trying rule after rule is a search: the window counts the distinct rules run over ranges that overlap, shows the
// count, and its chance line gives p corrected for them beside the raw p, in the program's number style.
TEST_F(TanSuatRunSettingsTest, TriesAreCountedAndPCorrectedForThem)
{
    struct TRestore
    {
        TFormatSettings Saved = FormatSettings();
        ~TRestore() { FormatSettings() = Saved; }
    } restore;
    FormatSettings().DecimalSeparator = ",";
    FormatSettings().ThousandSeparator = ".";
    Window->btnTestNguocClick();
    EXPECT_EQ(Window->lblDaThu->text(), QStringLiteral("Đã thử: 1 quy tắc"));
    EXPECT_FALSE(Window->lblNgauNhien->text().contains(QStringLiteral("đã thử"))); // one try: p as it is

    // 56 rules by hand over the same days (the first among them).
    for (int head = 0; head < 7; ++head) {
        for (int tail = 0; tail < 8; ++tail) {
            Window->SLDau->setText(QString::number(head));
            Window->SLDuoi->setText(QString::number(tail));
            Window->btnTestNguocClick();
        }
    }
    EXPECT_EQ(Window->RulesTried(), 56);
    EXPECT_EQ(Window->lblDaThu->text(), QStringLiteral("Đã thử: 56 quy tắc"));
    TBackTestParams params = ShownRange();
    params.HeadCount = 6;
    params.TailCount = 7;
    params.RulesTriedByHand = 56;
    const TBackTestResult engine = RunBackTest(Store.Rows(), params);
    ASSERT_TRUE(engine.Ok);
    EXPECT_EQ(Window->lblNgauNhien->text(), ToQString(engine.ChanceLine));
    EXPECT_NEAR(engine.Chance.AdjustedP(), 1 - std::pow(1 - engine.Chance.P, 56), 1e-12);
    EXPECT_TRUE(Window->lblNgauNhien->text().contains(
        QRegularExpression(QStringLiteral("p (=|<) [01],[0-9]+; đã thử 56 quy tắc → p sau khi tính số lần thử (=|<) "
                                          "[01],[0-9]+ — "))))
        << Window->lblNgauNhien->text().toStdString();

    // Another payout changes the money, not the plays: no new rule.
    Window->edtTraThuong->setText(QStringLiteral("80"));
    Window->btnTestNguocClick();
    EXPECT_EQ(Window->RulesTried(), 56);
    // A range that shares no day with the others has seen this rule only.
    Window->DateTimePicker2->setDate(ToQDate(Store.Rows()[39].Ngay));
    Window->DateTimePicker1->setDate(ToQDate(Store.Rows()[0].Ngay));
    Window->btnTestNguocClick();
    EXPECT_EQ(Window->RulesTried(), 1);
    // "Đếm lại" starts again.
    Window->DateTimePicker2->setDate(ToQDate(Store.Rows().back().Ngay));
    Window->DateTimePicker1->setDate(ToQDate(Store.Rows()[40].Ngay));
    Window->btnDemLai->click();
    EXPECT_EQ(Window->lblDaThu->text(), QStringLiteral("Đã thử: 0 quy tắc"));
    Window->btnTestNguocClick();
    EXPECT_EQ(Window->RulesTried(), 1);
    EXPECT_FALSE(Window->lblNgauNhien->text().contains(QStringLiteral("đã thử")));
}

TEST_F(TanSuatRunSettingsTest, EnterRunsItAndTabLeavesTheGrid)
{
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Window->activateWindow();
    for (QWidget* field : std::initializer_list<QWidget*>{Window->Edit2, Window->SLDau, Window->edtTraThuong,
                                                          Window->DateTimePicker1, Window->DateTimePicker2}) {
        SCOPED_TRACE(field->objectName().toStdString());
        Window->lblKetQua->clear();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(Window->lblKetQua->text().startsWith(QStringLiteral("Win: ")));
    }
    ASSERT_GT(Window->ResultTable()->rowCount(), 1);
    Window->tabKetQua->setCurrentWidget(Window->DBGrid1);
    Window->DBGrid1->setFocus();
    Window->DBGrid1->setCurrentIndex(Window->ResultTable()->index(0, 0));
    QTest::keyClick(Window->DBGrid1, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), Window->DBGrid1);
    EXPECT_EQ(Window->DBGrid1->currentIndex().row(), 0);

    // The focus follows the screen: the range, the look-back, the rule, the frame, the buttons, the positions, then the
    // bet, the strategy, its own fields and the prices; fields that do not apply are passed over.
    const auto walk = [](std::initializer_list<QWidget*> expected) {
        expected.begin()[0]->setFocus();
        for (auto it = expected.begin() + 1; it != expected.end(); ++it) {
            // A date field walks its day, month and year on Tab before it lets the focus go.
            for (int press = 0; press < 3 && QApplication::focusWidget() == it[-1]; ++press) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            EXPECT_EQ(QApplication::focusWidget(), *it) << "after " << it[-1]->objectName().toStdString() << ": "
                                                        << QApplication::focusWidget()->objectName().toStdString();
        }
    };
    TfrmTanSuat& w = *Window;
    walk({w.DateTimePicker1, w.DateTimePicker2, w.Edit1, w.Edit2, w.cboCachLay, w.cboSapXep, w.SLDau, w.SLDuoi,
          w.SLTong, w.SLCham, w.cboKhung, w.btnTestNguoc, w.btnXuatCSV, w.mmChonViTri, w.cboKieuChoi, w.cboChienLuoc,
          w.edtTraThuong, w.btnDemLai}); // the back-test's stake is 1, not to be typed
    w.cboKieuChoi->setCurrentIndex(w.cboKieuChoi->findData(static_cast<int>(TBetKind::Lo)));
    w.cboChienLuoc->setCurrentIndex(w.cboChienLuoc->findData(static_cast<int>(TStrategyKind::Cau)));
    walk({w.DateTimePicker1, w.DateTimePicker2, w.Edit1, w.cboKhung, w.btnTestNguoc, w.btnXuatCSV, w.cboKieuChoi,
          w.cboChienLuoc, w.cboLoaiCau, w.edtCauNgay, w.edtCauTop, w.edtCuoc, w.edtTraThuong, w.btnDemLai});
    w.cboChienLuoc->setCurrentIndex(w.cboChienLuoc->findData(static_cast<int>(TStrategyKind::File)));
    walk({w.cboChienLuoc, w.edtFileSo, w.btnChonFile, w.edtCuoc});

    // Enter in a strategy's own field runs it too.
    w.cboChienLuoc->setCurrentIndex(w.cboChienLuoc->findData(static_cast<int>(TStrategyKind::Gan)));
    w.lblKetQua->clear();
    w.edtGanTop->setFocus();
    QTest::keyClick(w.edtGanTop, Qt::Key_Return);
    EXPECT_TRUE(w.lblKetQua->text().startsWith(QStringLiteral("Win: ")));
    EXPECT_TRUE(w.ShowsReplay());

    // No table or memo of any tab keeps the focus on Tab.
    for (int i = 0; i < w.tabKetQua->count(); ++i) {
        w.tabKetQua->setCurrentIndex(i);
        EXPECT_EQ(TabTraps(&w).join(QLatin1Char(' ')).toStdString(), "") << i;
    }
}

TEST_F(TanSuatRunSettingsTest, ColumnsAndTheChanceLineExplainThemselves)
{
    for (int c = 0; c < TTanSuatResultModel::ColumnCount; ++c) {
        EXPECT_FALSE(Window->ResultTable()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty()) << c;
    }
    for (int c = 0; c < TTanSuatReplayModel::ColumnCount; ++c) {
        EXPECT_FALSE(Window->ReplayTable()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty()) << c;
    }
    const QString tip = Window->lblNgauNhien->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("z là")) && tip.contains(QStringLiteral("p là"))) << tip.toStdString();
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             Window->cboKhung, Window->edtTraThuong, Window->edtCuoc, Window->cboKieuChoi, Window->cboChienLuoc,
             Window->edtDan, Window->btnLayDan, Window->cboLoaiCau, Window->edtCauNgay, Window->edtCauTop,
             Window->edtGanTop, Window->edtFileSo}) {
        EXPECT_FALSE(control->toolTip().isEmpty()) << control->objectName().toStdString();
    }
}

// 1366 x 768 at 100 % and 1920 x 1080 at 150 % leave about 728 and 680 pixels of height under the task bar, less a
// title bar: the window fits with every control whole and room for the rows.
TEST_F(TanSuatRunSettingsTest, FitsSmallScreens)
{
    for (const QSize free : {QSize(1366, 728 - 40), QSize(1280, 680 - 40)}) {
        SCOPED_TRACE(std::to_string(free.width()) + "x" + std::to_string(free.height()));
        Window->resize(std::min(Window->width(), free.width()), std::min(Window->height(), free.height()));
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        EXPECT_LE(Window->minimumSizeHint().height(), free.height());
        EXPECT_LE(Window->height(), free.height());
        EXPECT_LE(Window->minimumSizeHint().width(), free.width());
        EXPECT_LE(Window->width(), free.width());
        for (const QGroupBox* box : {Window->GroupBox1, Window->GroupBox2, Window->GroupBox3, Window->GroupBox4}) {
            EXPECT_LE(box->minimumSizeHint().height(), box->height()) << box->title().toStdString();
        }
        // Each strategy's fields and each bet's prices fit the group, their captions whole.
        for (const TStrategyKind strategy : kStrategyKinds) {
            for (const TBetKind bet : {TBetKind::Lo, TBetKind::De}) {
                SCOPED_TRACE(std::string(StrategyKindLabel(strategy)) + " · " + std::string(BetKindLabel(bet)));
                Window->cboKieuChoi->setCurrentIndex(Window->cboKieuChoi->findData(static_cast<int>(bet)));
                Window->cboChienLuoc->setCurrentIndex(Window->cboChienLuoc->findData(static_cast<int>(strategy)));
                QApplication::processEvents();
                const QGroupBox* box = Window->GroupBox4;
                EXPECT_LE(box->minimumSizeHint().height(), box->height());
                EXPECT_LE(box->minimumSizeHint().width(), box->width());
                for (const QLabel* label : box->findChildren<QLabel*>()) {
                    if (label->isVisible() && !label->wordWrap()) {
                        EXPECT_TRUE(TextFits(label)) << label->text().toStdString();
                    }
                }
            }
        }
        EXPECT_GE(Window->tabKetQua->height(), 150);
        EXPECT_LE(Window->tabKetQua->geometry().bottom(), Window->height());
    }
    // Every tab on both screens: nothing past the edge, every caption and title whole, and the search's table with
    // ten rows or more in view.
    auto* search = Window->findChild<TTanSuatSearchTab*>();
    ASSERT_NE(search, nullptr);
    for (const QSize free : {kFree1366At100, kFree1920At150}) {
        SCOPED_TRACE(free.width());
        EXPECT_EQ(CutControls(Window.get(), free).join(QStringLiteral("\n")).toStdString(), "");
        Window->tabKetQua->setCurrentWidget(search);
        QApplication::processEvents();
        if (free == kFree1366At100) {
            const QTableView* grid = search->grKetQua;
            EXPECT_GE(grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize(), 10);
        }
    }
}

} // namespace
} // namespace morvanel::test
