// The back-test window's remembered settings and its Esc key.
#include "tests/ui/TanSuatTestSupport.h"

#include "ui/frmTanSuat_u.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>

namespace morvanel::test {
namespace {

// Two tests of the back-test window: one fills its fields in a window that remembers, closes it,
// and checks that a second remembering window reads the same values back while a window without
// EnableSettings keeps its defaults; the other checks that Esc typed in the memo closes the
// window.
TEST(TanSuatSettingsTest, SettingsAreRestoredOnlyWhenTheWindowRemembers)
{
    TestApp();
    // Start from empty settings so values left by an earlier run cannot pass for restored ones.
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
    // The first window is gone here, so these values can only come from saved settings.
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
    // Clear again so later tests open windows on their defaults.
    QSettings().clear();
}

TEST(TanSuatSettingsTest, EscapeClosesTheWindow)
{
    TestApp();
    TfrmTanSuat w;
    w.show();
    // The key click needs a shown, exposed window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QTest::keyClick(w.mmChonViTri, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
} // namespace morvanel::test
