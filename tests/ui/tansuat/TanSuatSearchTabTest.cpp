// The back-test window's "Tối Ưu" tab offscreen: a search off the window's thread with its progress and result
// table, a double-click that loads a rule into the settings, a stop that shows nothing, and refused input.
#include "tests/ui/common/TanSuatTestSupport.h"

#include "tests/ui/common/LayoutChecks.h"

#include "stats/BackTestRun.h"
#include "stats/Search.h"
#include "ui/tansuat/TanSuatChart.h"
#include "ui/tansuat/TanSuatModels.h"
#include "ui/tansuat/TanSuatSearchTab.h"
#include "ui/tansuat/frmTanSuat_u.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QThread>

namespace morvanel::test {
namespace {

TDateValue FirstDay()
{
    return EncodeDate(2024, 1, 1);
}

struct TFixture
{
    TFixture() : Store((TestApp(), MakeRandomDays(FirstDay(), 160, 5))), Window(nullptr)
    {
        Window.SetMemoryManager(Store.Get());
        Window.DateTimePicker2->setDate(ToQDate(FirstDay() + 159));
        Window.DateTimePicker1->setDate(ToQDate(FirstDay() + 30));
        Tab = Window.findChild<TTanSuatSearchTab*>();
    }

    // Pumps events until the search has ended; false after 30 s.
    bool WaitForEnd()
    {
        QElapsedTimer clock;
        clock.start();
        while (Tab->IsRunning()) {
            if (clock.elapsed() > 30000) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return true;
    }

    TTestStore Store;
    TfrmTanSuat Window;
    TTanSuatSearchTab* Tab = nullptr;
};

TEST(TanSuatSearchTabTest, SearchesOffTheWindowThreadAndLoadsARuleIntoTheSettings)
{
    TFixture f;
    ASSERT_NE(f.Tab, nullptr);
    EXPECT_EQ(f.Window.tabKetQua->tabText(f.Window.tabKetQua->indexOf(f.Tab)), QStringLiteral("Tối Ưu"));
    f.Tab->edtSoNgay->setText(QStringLiteral("5, 12"));
    f.Tab->edtTop->setText(QStringLiteral("6"));
    // The split is shown with the window's decimal comma; a point is read too (the refused-input cases use it).
    EXPECT_EQ(f.Tab->edtTyLe->text(), QStringLiteral("0,7"));

    f.Tab->btnTim->click();
    EXPECT_TRUE(f.Tab->IsRunning());
    EXPECT_FALSE(f.Tab->btnTim->isEnabled());
    EXPECT_TRUE(f.Tab->btnDung->isEnabled());
    ASSERT_TRUE(f.WaitForEnd());

    const TSearchResult& result = f.Tab->Result();
    ASSERT_TRUE(result.Ok) << result.Refusal;
    const auto* model = qobject_cast<QStandardItemModel*>(f.Tab->grKetQua->model());
    ASSERT_EQ(model->rowCount(), 6);
    EXPECT_EQ(f.Tab->pbTim->value(), 100);
    EXPECT_TRUE(f.Tab->btnTim->isEnabled());
    EXPECT_FALSE(f.Tab->btnDung->isEnabled());
    EXPECT_TRUE(f.Tab->lblThongBao->text().contains(QString::fromUtf8(kSearchCaution.data())));
    // The search used the window's range: its older part starts at the from-date.
    EXPECT_EQ(result.OlderFrom, FirstDay() + 30);
    EXPECT_EQ(result.NewerTo, FirstDay() + 159);

    // A double-click on the third row loads its rule, as the ranked rule on the đề whatever strategy was chosen; a run
    // of the window then replays it on the newer part.
    const TSearchRow& chosen = result.Rows[2];
    f.Window.cboChienLuoc->setCurrentIndex(f.Window.cboChienLuoc->findData(static_cast<int>(TStrategyKind::Gan)));
    emit f.Tab->grKetQua->doubleClicked(model->index(2, 4));
    EXPECT_TRUE(f.Window.RunsBackTest());
    EXPECT_EQ(f.Window.cboCachLay->currentIndex(), chosen.Rule.ExcludeMode ? 0 : 1);
    EXPECT_EQ(f.Window.cboSapXep->currentIndex(), chosen.Rule.Ascending ? 0 : 1);
    EXPECT_EQ(f.Window.SLDau->text().toInt(), chosen.Rule.Counts[KindHead]);
    EXPECT_EQ(f.Window.SLDuoi->text().toInt(), chosen.Rule.Counts[KindTail]);
    EXPECT_EQ(f.Window.SLTong->text().toInt(), chosen.Rule.Counts[KindSum]);
    EXPECT_EQ(f.Window.SLCham->text().toInt(), chosen.Rule.Counts[KindTouch]);
    EXPECT_EQ(f.Window.Edit2->text().toInt(), chosen.Rule.LookBack);
    f.Window.DateTimePicker1->setDate(ToQDate(result.NewerFrom));
    f.Window.btnTestNguocClick();
    EXPECT_EQ(f.Window.TongCong(), chosen.Newer.Total);
    // The lines under the summary say where the rule was chosen and compare the newer part with a fair draw.
    const QString chance = QString::fromStdString(FormatChanceLine(chosen.Newer.Chance));
    EXPECT_TRUE(f.Window.lblNgauNhien->text().contains(QStringLiteral("\nQuy tắc chọn từ ")));
    EXPECT_TRUE(f.Window.lblNgauNhien->text().endsWith(chance));

    // Over the whole range, the older part included, the headline and the verdict are still those of the newer
    // part alone, the older part's figures stand on a line labelled as the part used to choose, the chart shades
    // that part and the grid says each row's part.
    f.Window.DateTimePicker1->setDate(ToQDate(result.OlderFrom));
    f.Window.btnTestNguocClick();
    EXPECT_NE(f.Window.TongCong(), chosen.Newer.Total);
    EXPECT_TRUE(f.Window.lblKetQua->text().startsWith(ToQString(
        FormatBackTestSummary(chosen.Newer.Wins, chosen.Newer.Tested, chosen.Newer.Total) + " (ngoài phần chọn: sau ")))
        << f.Window.lblKetQua->text().toStdString();
    EXPECT_TRUE(f.Window.lblNgauNhien->text().startsWith(ToQString(
        "Phần dùng để chọn: " + FormatBackTestSummary(chosen.Older.Wins, chosen.Older.Tested, chosen.Older.Total))))
        << f.Window.lblNgauNhien->text().toStdString();
    EXPECT_TRUE(f.Window.lblNgauNhien->text().endsWith(chance)) << f.Window.lblNgauNhien->text().toStdString();
    const qreal halfDay = 12 * 60 * 60 * 1000;
    EXPECT_EQ(f.Window.Chart()->ChosenSpan(), qMakePair(TTanSuatChart::DayToX(result.OlderFrom) - halfDay,
                                                        TTanSuatChart::DayToX(result.OlderTo) + halfDay));
    EXPECT_TRUE(f.Window.Chart()->ChosenLabel().startsWith(QStringLiteral("Phần dùng để chọn")));
    EXPECT_FALSE(f.Window.DBGrid1->isColumnHidden(TTanSuatResultModel::ColPhan));
    const QAbstractItemModel* grid = f.Window.DBGrid1->model();
    EXPECT_EQ(grid->data(grid->index(0, TTanSuatResultModel::ColPhan)).toString(), QStringLiteral("Ngoài"));
    EXPECT_EQ(grid->data(grid->index(grid->rowCount() - 1, TTanSuatResultModel::ColPhan)).toString(),
              QStringLiteral("Chọn"));

    // Over the older part alone there is no verdict at all.
    f.Window.DateTimePicker2->setDate(ToQDate(result.OlderTo));
    f.Window.DateTimePicker1->setDate(ToQDate(result.OlderFrom)); // the new to-date moved it by the day count
    f.Window.btnTestNguocClick();
    EXPECT_TRUE(f.Window.lblNgauNhien->text().endsWith(
        QStringLiteral("không đánh giá được: quy tắc được chọn trên chính những ngày này")));

    // A hand-made change of any setting makes it the player's own rule: judged on every day again.
    f.Window.SLDau->setText(QString::number(chosen.Rule.Counts[KindHead]));
    EXPECT_TRUE(f.Window.ChosenOrigin().Given); // the same text is no change
    f.Window.cboSapXep->setCurrentIndex(chosen.Rule.Ascending ? 1 : 0);
    EXPECT_FALSE(f.Window.ChosenOrigin().Given);
    f.Window.btnTestNguocClick();
    EXPECT_TRUE(f.Window.lblNgauNhien->text().startsWith(QStringLiteral("So với ngẫu nhiên: ")));
    EXPECT_TRUE(f.Window.lblKetQua->text().endsWith(
        ToQString(FormatGrouped(std::abs(f.Window.TongCong()))))); // the plain summary, over every day
    EXPECT_TRUE(f.Window.DBGrid1->isColumnHidden(TTanSuatResultModel::ColPhan));
    EXPECT_EQ(f.Window.Chart()->ChosenSpan(), qMakePair(qreal(0), qreal(0)));

    // Another row loaded after a run: the run's summary gives way to what to do, its rows stay, named as its own.
    emit f.Tab->grKetQua->doubleClicked(model->index(0, 4));
    EXPECT_EQ(f.Window.lblKetQua->text(), QStringLiteral("Đã nạp quy tắc từ Tối Ưu: bấm Test Ngược (Enter) để chạy."));
    EXPECT_TRUE(f.Window.lblNgauNhien->text().startsWith(QStringLiteral("Bảng dưới là kết quả lần chạy trước (")));
}

// The window's payout reaches the search, each row ends with its newer part's verdict in words, and a payout that
// is not a number 1..100 starts nothing and says so.
TEST(TanSuatSearchTabTest, UsesTheWindowsPayoutAndShowsEachRowsVerdict)
{
    TFixture f;
    TSeamRecorder seams;
    f.Tab->edtSoNgay->setText(QStringLiteral("9"));
    f.Tab->edtTop->setText(QStringLiteral("5"));
    f.Window.edtTraThuong->setText(QStringLiteral("abc"));
    f.Tab->btnTim->click();
    EXPECT_FALSE(f.Tab->IsRunning());
    EXPECT_EQ(seams.Messages, QStringList{QStringLiteral("Tỷ lệ trả thưởng \"abc\" không hợp lệ (1-100)")});

    f.Window.edtTraThuong->setText(QStringLiteral("80"));
    f.Tab->btnTim->click();
    ASSERT_TRUE(f.WaitForEnd());
    const TSearchResult& result = f.Tab->Result();
    ASSERT_TRUE(result.Ok) << result.Refusal;
    TSearchParams params;
    params.FromDate = FirstDay() + 30;
    params.ToDate = FirstDay() + 159;
    params.LookBacks = {9};
    params.Top = 5;
    params.Payout = 80;
    const TSearchResult direct = RunSearch(f.Store.Rows(), params);
    ASSERT_EQ(result.Rows.size(), direct.Rows.size());
    const auto* model = qobject_cast<QStandardItemModel*>(f.Tab->grKetQua->model());
    const int verdict = model->columnCount() - 1;
    EXPECT_EQ(model->headerData(verdict, Qt::Horizontal).toString(), QStringLiteral("Mới:\nKết luận"));
    // Shown, every title and every figure is whole (a narrow window scrolls sideways instead).
    f.Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Window));
    f.Window.tabKetQua->setCurrentWidget(f.Tab);
    QCoreApplication::processEvents();
    const QFontMetrics cells(f.Tab->grKetQua->font());
    for (int c = 0; c < model->columnCount(); ++c) {
        EXPECT_TRUE(CaptionFits(f.Tab->grKetQua, c)) << model->headerData(c, Qt::Horizontal).toString().toStdString();
        for (int r = 0; r < model->rowCount(); ++r) {
            EXPECT_LE(cells.horizontalAdvance(model->item(r, c)->text()), f.Tab->grKetQua->columnWidth(c))
                << r << "," << c;
        }
    }
    for (std::size_t i = 0; i < direct.Rows.size(); ++i) {
        EXPECT_EQ(result.Rows[i].Older.Total, direct.Rows[i].Older.Total) << i;
        EXPECT_EQ(model->item(static_cast<int>(i), verdict)->text(),
                  QString::fromStdString(ChanceVerdict(direct.Rows[i].Newer.Chance)));
    }
}

TEST(TanSuatSearchTabTest, AStoppedSearchShowsNothingAndClosingStopsARunningOne)
{
    TFixture f;
    f.Tab->edtTop->setText(QStringLiteral("3"));
    f.Tab->btnTim->click();
    ASSERT_TRUE(f.WaitForEnd());
    ASSERT_TRUE(f.Tab->Result().Ok);

    // Many look-backs make a search long enough to stop; the rows of the search before it go too.
    QStringList many;
    for (int n = 1; n <= 300; ++n) {
        many << QString::number(n);
    }
    f.Tab->edtSoNgay->setText(many.join(QLatin1Char(',')));
    f.Tab->btnTim->click();
    f.Tab->btnDung->click();
    ASSERT_TRUE(f.WaitForEnd());
    EXPECT_TRUE(f.Tab->Result().Cancelled);
    EXPECT_FALSE(f.Tab->Result().Ok);
    EXPECT_EQ(f.Tab->grKetQua->model()->rowCount(), 0);
    EXPECT_TRUE(f.Tab->lblThongBao->text().startsWith(QStringLiteral("Đã dừng")));
    EXPECT_EQ(f.Tab->pbTim->value(), 0);
    EXPECT_TRUE(f.Tab->btnTim->isEnabled());

    // Started again and left running: the window goes with the fixture and takes the search down with it.
    f.Tab->btnTim->click();
    EXPECT_TRUE(f.Tab->IsRunning());
}

TEST(TanSuatSearchTabTest, BadInputIsNamedAndRunsNothing)
{
    struct TCase
    {
        const char* Name;
        QString LookBacks, Split, Top, Positions;
        QString Named;
        TBetKind Bet = TBetKind::De;
    };
    const TCase cases[] = {
        {"look-back piece", "7,x", "0.7", "20", "", "\"x\""},
        {"split text", "30", "abc", "20", "", "\"abc\""},
        {"split too large", "30", "1.5", "20", "", "1.5"},
        {"top", "30", "0.7", "0", "", "0"},
        {"position", "30", "0.7", "20", "5 108", "108"},
        {"split with two marks", "30", "0,7,1", "20", "", "\"0,7,1\""},
        {"a bet other than the đề, whose rules it ranks", "30", "0.7", "20", "", "\"Đề\"", TBetKind::Lo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFixture f;
        TSeamRecorder seams;
        f.Tab->edtSoNgay->setText(c.LookBacks);
        f.Tab->edtTyLe->setText(c.Split);
        f.Tab->edtTop->setText(c.Top);
        f.Window.mmChonViTri->setPlainText(c.Positions);
        f.Window.cboKieuChoi->setCurrentIndex(f.Window.cboKieuChoi->findData(static_cast<int>(c.Bet)));
        f.Tab->btnTim->click();
        ASSERT_TRUE(f.WaitForEnd());
        ASSERT_EQ(seams.Messages.size(), 1);
        EXPECT_TRUE(seams.Messages.front().contains(c.Named)) << seams.Messages.front().toStdString();
        EXPECT_FALSE(f.Tab->Result().Ok);
        EXPECT_EQ(f.Tab->grKetQua->model()->rowCount(), 0);
    }
}

} // namespace
} // namespace morvanel::test
