// The "Tạo Dàn" window offscreen: the set follows every filter as it is typed or ticked, a bad filter is named
// without dropping the others, a saved dàn comes back as the set it was, "Chơi thử" replays the set on the
// store with its chance line, and "Dò số" checks a stored day against it.
#include "ui/taodan/TaoDan.h"

#include "data/KQXSMemoryManager_u.h"
#include "data/TextFormat.h"
#include "tests/TestSupport.h"
#include "ui/common/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace morvanel::test {
namespace {

class TaoDanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FormatSettings() = TFormatSettings{};
        SetMessagePresenter([this](const QString& text) { Messages.append(text); });
    }
    void TearDown() override { SetMessagePresenter({}); }
    QStringList Messages;
};

TEST_F(TaoDanTest, TheSetFollowsTheFiltersAsTheyChange)
{
    TfrmTaoDan w;
    EXPECT_EQ(w.lblDan->text(), "Dàn (0 số): chưa có bộ lọc nào");
    QTest::keyClicks(w.edtLoc[0], "1"); // Đầu 1
    EXPECT_EQ(w.lblDan->text(), "Dàn (10 số)");
    w.chkChanLe[3]->setChecked(true); // lẻ-lẻ
    EXPECT_EQ(w.mmDan->toPlainText(), "11,13,15,17,19");
    w.rdoHoac->setChecked(true);
    EXPECT_EQ(w.lblDan->text(), "Dàn (30 số)");
    QTest::keyClicks(w.edtBoRa, "11 31");
    EXPECT_EQ(w.lblDan->text(), "Dàn (28 số)");

    // A bad filter is named and left out; the others still make the set.
    QTest::keyClicks(w.edtLoc[3], "19"); // Tổng mới
    EXPECT_EQ(w.lblLoi->text(), "Tổng mới: \"19\" không hợp lệ (cần 0–18) — bộ lọc này chưa được tính");
    EXPECT_EQ(w.lblDan->text(), "Dàn (28 số)");

    QTest::mouseClick(w.btnSaoChep, Qt::LeftButton);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("10,12,13,14,15,16,17,18,19,33,"));
}

TEST_F(TaoDanTest, ASavedDanComesBackAsTheSetItWasAndCanBeDeleted)
{
    {
        TfrmTaoDan w;
        w.chkKep[2]->setChecked(true); // kép âm
        w.edtTenDan->setText("Kép âm");
        QTest::mouseClick(w.btnLuu, Qt::LeftButton);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
    }
    TfrmTaoDan w;
    QTest::keyClicks(w.edtLoc[0], "5");
    const int index = w.cboDanDaLuu->findText("Kép âm");
    ASSERT_GE(index, 0);
    w.cboDanDaLuu->setCurrentIndex(index);
    w.cboDanDaLuuActivated(index);
    EXPECT_EQ(w.edtLoc[0]->text(), "") << "the other filters are cleared";
    EXPECT_EQ(w.mmDan->toPlainText(), "07,14,29,36,41,58,63,70,85,92");
    QTest::mouseClick(w.btnXoa, Qt::LeftButton);
    EXPECT_EQ(w.cboDanDaLuu->findText("Kép âm"), -1);
}

TEST_F(TaoDanTest, ChoiThuReplaysTheSetAndDoSoChecksADayAgainstIt)
{
    TTempDir dir;
    auto connection = MakeDatabase(dir.Path(), MakeRandomDays(EncodeDate(2024, 1, 1), 40));
    TKQXSMemoryManager store(connection);
    store.LoadFromDatabase();
    TfrmTaoDan w;
    QTest::mouseClick(w.btnChoiThu, Qt::LeftButton);
    EXPECT_EQ(Messages, QStringList{"Chưa có dữ liệu RODA để thống kê!"});
    w.SetStore(&store);
    QTest::keyClicks(w.edtLoc[4], "3"); // Chạm 3: 19 numbers
    w.cboKieuChoi->setCurrentIndex(0);  // lô
    w.edtSoNgay->setValue(30);
    QTest::mouseClick(w.btnChoiThu, Qt::LeftButton);
    EXPECT_TRUE(w.lblKetQua->text().startsWith("30 ngày đến 09/02/2024: Win: ")) << w.lblKetQua->text().toStdString();
    EXPECT_TRUE(w.lblKetQua->text().contains("So với ngẫu nhiên: tổng ")) << w.lblKetQua->text().toStdString();

    // Dò số: the newest stored day at first; the set checked against it, and a day that is not stored named.
    EXPECT_EQ(w.dtpDoSo->date(), QDate(2024, 2, 9));
    w.dtpDoSo->setDate(QDate(2024, 2, 8)); // the random store holds the eve of Tết too, which had no draw
    QTest::mouseClick(w.btnDoSo, Qt::LeftButton);
    EXPECT_TRUE(w.lblKetQua->text().startsWith("Dò số ngày 08/02/2024 (T5): 19 số 03 13 "))
        << w.lblKetQua->text().toStdString();
    EXPECT_TRUE(w.lblKetQua->text().contains("\nLô (23/điểm, 80/nháy): vốn 437, "))
        << w.lblKetQua->text().toStdString();
    w.dtpDoSo->setDate(QDate(2024, 3, 1));
    QTest::mouseClick(w.btnDoSo, Qt::LeftButton);
    EXPECT_EQ(w.lblKetQua->text(), "Không có kết quả ngày 01/03/2024 trong RODA");
}

} // namespace
} // namespace morvanel::test
