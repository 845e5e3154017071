// The back-test window's remembered settings and its Esc key.
#include "tests/ui/common/TanSuatTestSupport.h"

#include "ui/tansuat/frmTanSuat_u.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

namespace morvanel::test {
namespace {

TEST(TanSuatSettingsTest, SettingsAreRestoredOnlyWhenTheWindowRemembers)
{
    TestApp();
    QSettings().clear();
    {
        TfrmTanSuat w;
        w.EnableSettings();
        w.Edit2->setText("45");
        w.cboCachLay->setCurrentIndex(1);
        w.cboSapXep->setCurrentIndex(1);
        w.SLDau->setText("2");
        w.SLCham->setText("0");
        w.mmChonViTri->setPlainText("4, 5");
        w.cboKhung->setCurrentIndex(2);
        w.edtTraThuong->setText("80");
        w.show();
        w.close(); // closing hides the window and saves
    }
    TfrmTanSuat again;
    again.EnableSettings();
    EXPECT_EQ(again.Edit2->text(), "45");
    EXPECT_EQ(again.cboCachLay->currentIndex(), 1);
    EXPECT_EQ(again.cboSapXep->currentIndex(), 1);
    EXPECT_EQ(again.SLDau->text(), "2");
    EXPECT_EQ(again.SLDuoi->text(), "1");
    EXPECT_EQ(again.SLCham->text(), "0");
    EXPECT_EQ(again.mmChonViTri->toPlainText(), "4, 5");
    EXPECT_EQ(again.cboKhung->currentIndex(), 2);
    EXPECT_EQ(again.edtTraThuong->text(), "80");

    TfrmTanSuat plain; // a window that does not remember keeps its defaults
    EXPECT_EQ(plain.Edit2->text(), "30");
    EXPECT_EQ(plain.cboCachLay->currentIndex(), 0);
    QSettings().clear();
}

// The bet, the strategy, every strategy's fields and the prices come back as they were left: the prices after the
// bet, whose choice sets its defaults first.
TEST(TanSuatSettingsTest, BetStrategyAndPricesAreRemembered)
{
    TestApp();
    QSettings().clear();
    const auto choose = [](QComboBox* box, auto kind) { box->setCurrentIndex(box->findData(static_cast<int>(kind))); };
    {
        TfrmTanSuat w;
        w.EnableSettings();
        choose(w.cboKieuChoi, TBetKind::Lo);
        choose(w.cboChienLuoc, TStrategyKind::Cau);
        choose(w.cboLoaiCau, TBridgeKind::HaiNhay);
        w.edtCauNgay->setText("4");
        w.edtCauTop->setText("6");
        w.edtGanTop->setText("12");
        w.edtDan->setText("13 54");
        w.edtFileSo->setText("/tmp/so.csv");
        w.edtCuoc->setText("22");
        w.edtTraThuong->setText("78");
        w.show();
        w.close();
    }
    TfrmTanSuat again;
    again.EnableSettings();
    EXPECT_EQ(again.BetKind(), TBetKind::Lo);
    EXPECT_EQ(again.StrategyKind(), TStrategyKind::Cau);
    EXPECT_EQ(again.cboLoaiCau->currentData().toInt(), static_cast<int>(TBridgeKind::HaiNhay));
    EXPECT_EQ(again.edtCauNgay->text(), "4");
    EXPECT_EQ(again.edtCauTop->text(), "6");
    EXPECT_EQ(again.edtGanTop->text(), "12");
    EXPECT_EQ(again.edtDan->text(), "13 54");
    EXPECT_EQ(again.edtFileSo->text(), "/tmp/so.csv");
    EXPECT_EQ(again.edtCuoc->text(), "22");
    EXPECT_EQ(again.edtTraThuong->text(), "78");
    EXPECT_EQ(again.lblTraThuong->text(), QStringLiteral("1 nháy:"));
    EXPECT_EQ(again.stkChienLuoc->currentIndex(), 2); // the bridges' fields on show

    // Settings kept before the bet was a choice: the đề and its ranked rule, with the payout that was typed.
    QSettings().clear();
    QSettings().setValue("TanSuat/TraThuong", "80");
    TfrmTanSuat older;
    older.EnableSettings();
    EXPECT_TRUE(older.RunsBackTest());
    EXPECT_EQ(older.edtTraThuong->text(), "80");
    EXPECT_EQ(older.edtCuoc->text(), "1");
    QSettings().clear();
}

TEST(TanSuatSettingsTest, EscapeClosesTheWindow)
{
    TestApp();
    TfrmTanSuat w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QTest::keyClick(w.mmChonViTri, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
} // namespace morvanel::test
