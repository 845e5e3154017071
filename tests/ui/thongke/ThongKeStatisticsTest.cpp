// The statistics run, the position filter, the picks and the number sets as the main window shows them, on the
// worked-example history (only position 7 repeats the base day's digit; see WorkedExampleDays).

#include "stats/BackTestRun.h"
#include "tests/ui/thongke/ThongKeSupport.h"
#include "tests/update/UpdateTestSupport.h"
#include "ui/common/QtSupport.h"
#include "ui/tansuat/frmTanSuat_u.h"

#include <QTextCursor>

#include <chrono>
#include <fstream>
#include <thread>

namespace morvanel::test {
namespace {

using namespace std::chrono_literals;

class ThongKeRunTest : public ThongKeWindowTest
{
protected:
    void SetUp() override
    {
        ThongKeWindowTest::SetUp();
        MakeDatabase(Dir.Path(), WorkedExampleDays());
    }

    // Opens the window and runs "Thống Kê" for 2024-03-06 with a look-back of 4: the base day is 2024-03-05.
    TfrmThongKe& OpenAndRun()
    {
        TfrmThongKe& w = Open();
        w.dtpNgayTK->setDate(QDate(2024, 3, 6));
        w.edtSoNgayTK->setText("4");
        QTest::mouseClick(w.btnThongKe, Qt::LeftButton);
        return w;
    }

    // Double-clicks the row of a ratio grid that shows `digit`.
    void DoubleClickDigit(QTableView* grid, int digit)
    {
        const int row = static_cast<int>(Column(grid, 0).indexOf(QString::number(digit)));
        ASSERT_GE(row, 0);
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        // Through the window system, as a real double-click arrives: press, release, press, double-click.
        QWidget* window = grid->window();
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, grid->viewport()->mapTo(window, cell.center()));
    }
};

TEST_F(ThongKeRunTest, RunFillsTheTablesWithTheEngineRowsAndTheChosenDatesResult)
{
    TfrmThongKe& w = OpenAndRun();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
    EXPECT_EQ(w.lblKQ->text(), "Kết Quả: 61");

    // 4,280 rows in insertion order; position 7 matched twice, on days followed by 99 and 58.
    ASSERT_EQ(w.grViTri->model()->rowCount(), 4280);
    EXPECT_EQ(Cell(w.grViTri, 0, 0), "1");
    EXPECT_EQ(Cell(w.grViTri, 4279, 0), "4280");
    EXPECT_EQ(Cell(w.grViTri, 4279, 1), "107");
    QStringList position7Hits;
    for (int row = 6 * 40; row < 7 * 40; ++row) {
        EXPECT_EQ(Cell(w.grViTri, row, 1), "7");
        EXPECT_EQ(Cell(w.grViTri, row, 2), "4");
        EXPECT_EQ(Cell(w.grViTri, row, 3), "2");
        if (Cell(w.grViTri, row, 5) != "0") {
            position7Hits << Cell(w.grViTri, row, 4) + "=" + Cell(w.grViTri, row, 5);
        }
    }
    EXPECT_EQ(position7Hits, QStringList({"Đầu 5=1", "Đầu 9=1", "Đuôi 8=1", "Đuôi 9=1", "Tổng 3=1", "Tổng 8=1",
                                          "Chạm 5=1", "Chạm 8=1", "Chạm 9=1"}));

    // Ratio tables ordered by ratio, lowest first; with all matches valid head 5 and 9 share the total of 2.
    EXPECT_EQ(Column(w.grDau, 0), QStringList({"0", "1", "2", "3", "4", "6", "7", "8", "5", "9"}));
    EXPECT_EQ(Column(w.grDau, 1), QStringList({"0", "0", "0", "0", "0", "0", "0", "0", "50", "50"}));
    EXPECT_EQ(Column(w.grCham, 0).mid(7), QStringList({"5", "8", "9"}));
    EXPECT_EQ(w.lblKQThongKe->text(), "Hoàn thành! 107 vị trí, tổng 2 lần về");
    // "50" of two matches: the sample and one digit's chance beside it, and what the best of ten makes by chance.
    EXPECT_TRUE(w.lblMayRui->text().startsWith("n = 2 lần về · một số: Đầu, Đuôi, Tổng 10 %, Chạm 19 % · May rủi: "))
        << w.lblMayRui->text().toStdString();
    const QString tip = w.grDau->model()->index(9, 1).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.startsWith("1 trong n = 2 lần về (50.00 %); một số Đầu về 10 % số ngày khi may rủi\nMay rủi: số "
                               "đứng thứ 1 trong 10 thường "))
        << tip.toStdString();
    // No row is highlighted before the player selects one: a highlight would read as a pick.
    EXPECT_FALSE(w.grDau->currentIndex().isValid());
    EXPECT_FALSE(w.grViTri->currentIndex().isValid());
}

// Step by step, as a player goes: no label, table or status text that belonged to an earlier input stays beside
// a refused input, a failed run or a stopped download.
TEST_F(ThongKeRunTest, RefusedInputsAndStoppedRunsLeaveNoStaleText)
{
    // The download sources: every page is missing, and each answer takes a while, so a download is still running
    // when "Dừng" is pressed.
    TScriptedServer server;
    server.SetHandler([](const TSeenRequest&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        res.status = 404;
    });
    {
        std::ofstream ini(Dir / "DAVARurezav.ini", std::ios::binary);
        ini << "[HTTP]\nTimeoutMs=20000\nRetryCount=1\nRetryDelayMs=0\n[Sources]\n";
        for (int i = 1; i <= 3; ++i) {
            ini << "Source" << i << "=" << server.Base() << "\n";
        }
    }
    TfrmThongKe& w = OpenAndRun();
    ASSERT_EQ(w.grViTri->model()->rowCount(), 4280);
    const QString storeStatus = w.StoreStatusText();

    enum class TAction {
        ThongKe,          // sets the date and the look-back, presses "Thống Kê"
        TypeDate,         // types Typed over the date field and presses Enter
        FailedBackTest,   // opens the back-test window and runs it to a day without a result
        CancelledDownload // presses "Cập Nhật", then "Dừng" while the download runs
    };
    struct TStep
    {
        const char* What;
        QDate Date;
        QString LookBack;
        QString Typed;   // for TypeDate: the text typed over the whole date field
        QString Message; // empty: no message box
        QString Label;
        int Rows;        // rows of the per-position table afterwards
        QString BaseDay; // lblNgayCoSo afterwards
        QString Status;  // the status line afterwards
        TAction Action = TAction::ThongKe;
        QString BackTest = {}; // the back-test window's summary line afterwards; empty: not looked at
    };
    const QString warned = "Số ngày thống kê \"abc\" không phải số: dùng 30 ngày";
    const std::vector<TStep> steps = {
        {"look-back 0 stops", QDate(2024, 3, 6), "0", "", "Số ngày thống kê phải > 0!", "Kết Quả: --", 0,
         "Cơ sở: 05/03/2024", storeStatus},
        {"a good run again", QDate(2024, 3, 6), "4", "", "", "Kết Quả: 61", 4280, "Cơ sở: 05/03/2024", storeStatus},
        {"no earlier day stops", QDate(2024, 3, 1), "4", "", "Không tìm thấy ngày dữ liệu phù hợp!", "Kết Quả: --", 0,
         "Cơ sở: --", storeStatus},
        {"a bad look-back warns", QDate(2024, 3, 7), "abc", "", "", "Kết Quả: --", 4280, "Cơ sở: 06/03/2024", warned},
        {"a good look-back clears the warning", QDate(2024, 3, 2), "", "", "", "Kết Quả: 58", 4280, "Cơ sở: 01/03/2024",
         storeStatus},
        {"a refused date keeps the day shown", QDate(2024, 3, 6), "4", "31022024",
         "Ngày \"31022024\" không hợp lệ, hãy nhập ngày/tháng/năm", "Kết Quả: 61", 4280, "Cơ sở: 05/03/2024",
         storeStatus, TAction::TypeDate},
        // The back-test's busy text gives way to why it stopped; the main window keeps what belongs to its input.
        {"a failed back-test", QDate(2024, 3, 6), "4", "", ToQString(kMsgToDateHasNoResult), "Kết Quả: 61", 4280,
         "Cơ sở: 05/03/2024", storeStatus, TAction::FailedBackTest, ToQString(kMsgToDateHasNoResult)},
        // The 101 draw days without a row from the first stored day to today (15/06/2024) are sought and none is
        // found; the statistics of the shown input are worked out again on the reloaded store.
        {"a cancelled download", QDate(2024, 3, 6), "4", "", "", "Kết Quả: 61", 4280, "Cơ sở: 05/03/2024",
         "Đã tải 0/101 ngày — còn thiếu 101 ngày quay, cũ nhất 07/03/2024 (xem DAVARurezav.log); đã dừng",
         TAction::CancelledDownload},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.What);
        Messages.clear();
        w.dtpNgayTK->setDate(step.Date);
        w.edtSoNgayTK->setText(step.LookBack);
        switch (step.Action) {
        case TAction::ThongKe:
            QTest::mouseClick(w.btnThongKe, Qt::LeftButton);
            break;
        case TAction::TypeDate:
            w.dtpNgayTK->setFocus();
            w.dtpNgayTK->findChild<QLineEdit*>()->selectAll();
            QTest::keyClicks(w.dtpNgayTK, step.Typed);
            QTest::keyClick(w.dtpNgayTK, Qt::Key_Return);
            break;
        case TAction::FailedBackTest: {
            QTest::mouseClick(w.btnTestNguoc, Qt::LeftButton);
            TfrmTanSuat* backTest = w.BackTestWindow();
            ASSERT_NE(backTest, nullptr);
            backTest->DateTimePicker2->setDate(QDate(2024, 3, 9)); // after the newest stored day
            QTest::mouseClick(backTest->btnTestNguoc, Qt::LeftButton);
            break;
        }
        case TAction::CancelledDownload:
            QTest::mouseClick(w.btnCapNhat, Qt::LeftButton);
            ASSERT_TRUE(PumpEventsUntil(
                [&] { return w.StatusText().startsWith("Đang tải: ") && !w.StatusText().startsWith("Đang tải: 0/"); },
                20s))
                << w.StatusText().toStdString();
            EXPECT_EQ(w.btnCapNhat->text(), "Đang tải…");
            QTest::mouseClick(w.btnDung, Qt::LeftButton);
            break;
        }
        EXPECT_EQ(Messages, step.Message.isEmpty() ? QStringList{} : QStringList{step.Message});
        EXPECT_EQ(w.lblKQ->text(), step.Label);
        EXPECT_EQ(w.grViTri->model()->rowCount(), step.Rows);
        EXPECT_EQ(w.grDau->model()->rowCount(), step.Rows == 0 ? 0 : 10);
        if (step.Rows == 0) {
            EXPECT_TRUE(w.lblKQThongKe->text().isEmpty()) << w.lblKQThongKe->text().toStdString();
        }
        EXPECT_EQ(w.lblNgayCoSo->text(), step.BaseDay);
        EXPECT_EQ(w.StatusText(), step.Status);
        // No download is left announced, and the back-test never stays "busy".
        EXPECT_TRUE(w.btnCapNhat->isEnabled());
        EXPECT_EQ(w.btnCapNhat->text(), "Cập Nhật");
        EXPECT_FALSE(w.btnDung->isVisible());
        if (TfrmTanSuat* backTest = w.BackTestWindow(); backTest != nullptr) {
            EXPECT_NE(backTest->lblKetQua->text(), ToQString(kBackTestBusyText));
            if (!step.BackTest.isEmpty()) {
                EXPECT_EQ(backTest->lblKetQua->text(), step.BackTest);
                EXPECT_TRUE(backTest->lblNgauNhien->text().isEmpty()) << backTest->lblNgauNhien->text().toStdString();
            }
        }
    }
}

TEST_F(ThongKeRunTest, FilterNarrowsRowsAfterThePauseAndABadListKeepsThem)
{
    TfrmThongKe& w = OpenAndRun();

    // Typed positions take effect only after the pause; the rows keep their order and numbers.
    w.edtChonViTri->setText("107,7");
    EXPECT_EQ(w.grViTri->model()->rowCount(), 4280);
    QTRY_COMPARE(w.grViTri->model()->rowCount(), 80);
    EXPECT_EQ(Cell(w.grViTri, 0, 0), "241");
    EXPECT_EQ(Cell(w.grViTri, 40, 1), "107");
    EXPECT_EQ(w.lblKQThongKe->text(), "Hoàn thành! 2 vị trí, tổng 2 lần về");

    // A bad list: one box naming the piece, and the rows and ratios of the last good list stay.
    w.edtChonViTri->setText("7, abc");
    QTRY_COMPARE(Messages.size(), 1);
    EXPECT_EQ(Messages[0], "Vị trí abc không hợp lệ (1-107)");
    EXPECT_EQ(w.grViTri->model()->rowCount(), 80);
    // Enter right after refuses the same text with the same words: no second box.
    QTest::keyClick(w.edtChonViTri, Qt::Key_Return);
    EXPECT_EQ(Messages.size(), 1);

    const std::vector<std::pair<QString, QString>> badLists = {
        {"0", "0"}, {"108", "108"}, {"1-5", "1-5"}, {"3,x,200", "x"}, {"-3", "-3"},
    };
    for (const auto& [text, piece] : badLists) {
        SCOPED_TRACE(text.toStdString());
        Messages.clear();
        w.edtChonViTri->setText(text);
        w.FilterTimerTick();
        EXPECT_EQ(Messages, QStringList{"Vị trí " + piece + " không hợp lệ (1-107)"});
        EXPECT_EQ(w.grViTri->model()->rowCount(), 80);
        EXPECT_EQ(w.lblKQThongKe->text(), "Hoàn thành! 2 vị trí, tổng 2 lần về");
    }

    // A position without matches: its rows, and ratios over it alone (all 0).
    Messages.clear();
    w.edtChonViTri->setText("1");
    w.FilterTimerTick();
    EXPECT_EQ(w.grViTri->model()->rowCount(), 40);
    EXPECT_EQ(w.lblKQThongKe->text(), "Hoàn thành! 1 vị trí, tổng 0 lần về");
    EXPECT_EQ(Column(w.grDau, 1), QStringList(10, "0"));
    EXPECT_EQ(w.lblMayRui->text(), "n = 0: không có lần về nào để so với may rủi");

    // Separators alone name nothing: every row shows again, and a later list still narrows them.
    w.edtChonViTri->setText(",;");
    w.FilterTimerTick();
    EXPECT_EQ(w.grViTri->model()->rowCount(), 4280);
    EXPECT_EQ(w.lblKQThongKe->text(), "Hoàn thành! 107 vị trí, tổng 2 lần về");
    w.edtChonViTri->setText("7,7");
    w.FilterTimerTick();
    EXPECT_EQ(w.grViTri->model()->rowCount(), 40);
    EXPECT_EQ(w.lblKQThongKe->text(), "Hoàn thành! 1 vị trí, tổng 2 lần về");
    EXPECT_TRUE(Messages.isEmpty());

    // The filter in force stays on the rows of the next run.
    QTest::mouseClick(w.btnThongKe, Qt::LeftButton);
    EXPECT_EQ(w.grViTri->model()->rowCount(), 40);
    EXPECT_EQ(Cell(w.grViTri, 0, 1), "7");
}

TEST_F(ThongKeRunTest, BadListOnThongKeShowsTheRunUnderThePreviousFilter)
{
    TfrmThongKe& w = OpenAndRun();
    w.edtChonViTri->setText("7");
    w.FilterTimerTick();
    ASSERT_EQ(w.grViTri->model()->rowCount(), 40);

    w.edtChonViTri->setText("7;x");
    w.dtpNgayTK->setDate(QDate(2024, 3, 7));
    QTest::mouseClick(w.btnThongKe, Qt::LeftButton);
    EXPECT_EQ(Messages, QStringList{"Vị trí x không hợp lệ (1-107)"});
    EXPECT_EQ(w.lblKQ->text(), "Kết Quả: --");
    EXPECT_EQ(w.grViTri->model()->rowCount(), 40);
}

TEST_F(ThongKeRunTest, DoubleClicksPickDigitsAndHandEditsChangeTheSets)
{
    TfrmThongKe& w = OpenAndRun();

    // Before the first pick every memo is empty.
    EXPECT_TRUE(w.mmChonDan->toPlainText().isEmpty());
    EXPECT_TRUE(SetText(w.mmDanLay).isEmpty());

    DoubleClickDigit(w.grDau, 5);
    DoubleClickDigit(w.grDau, 9);
    EXPECT_EQ(w.Selected()[KindHead], "59");
    EXPECT_EQ(w.mmChonDan->toPlainText(), "Đầu:\n59\nĐuôi:\n\nTổng:\n\nChạm:\n");
    EXPECT_EQ(SetText(w.mmDanLay), "Dàn Lấy (20 Số): 50,51,52,53,54,55,56,57,58,59,90,91,92,93,94,95,96,97,98,99");
    EXPECT_TRUE(SetText(w.mmDanLoai).startsWith("Dàn Loại (80 Số): 00,01,"));

    // A second double-click takes the digit back; other kinds pick independently.
    DoubleClickDigit(w.grDau, 5);
    DoubleClickDigit(w.grCham, 7);
    EXPECT_EQ(w.mmChonDan->toPlainText(), "Đầu:\n9\nĐuôi:\n\nTổng:\n\nChạm:\n7");
    EXPECT_TRUE(SetText(w.mmDanLay).startsWith("Dàn Lấy (28 Số): 07,17,27,37,47,57,67,70,"))
        << SetText(w.mmDanLay).toStdString();

    // Hand edits count as soon as they are made, labels in any letter case included.
    w.mmChonDan->setPlainText("ĐẦU:\n1 2, 3");
    EXPECT_TRUE(SetText(w.mmDanLay).startsWith("Dàn Lấy (30 Số): 10,11,")) << SetText(w.mmDanLay).toStdString();
    w.mmChonDan->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.mmChonDan, "4");
    EXPECT_TRUE(SetText(w.mmDanLay).startsWith("Dàn Lấy (40 Số): ")) << SetText(w.mmDanLay).toStdString();
    w.mmChonDan->setPlainText("no labels here 5");
    EXPECT_EQ(SetText(w.mmDanLay), "Dàn Lấy (0 Số): ");
    EXPECT_TRUE(SetText(w.mmDanLoai).startsWith("Dàn Loại (100 Số): 00,"));
    EXPECT_EQ(w.StatusPanel1->text(), "Không đọc được dòng 1: \"no labels here 5\" (dạng: \"Đầu: 5 7\")");
    // What players type: a label and its digits on one line, no diacritics, the back-test's rule text.
    w.mmChonDan->setPlainText("dau: 5\nĐuôi 3, Chạm 7");
    EXPECT_TRUE(SetText(w.mmDanLay).startsWith("Dàn Lấy (36 Số): 03,07,13,")) << SetText(w.mmDanLay).toStdString();

    // A new run clears the picks and all three memos.
    QTest::mouseClick(w.btnThongKe, Qt::LeftButton);
    EXPECT_EQ(w.Selected(), TPicks{});
    EXPECT_TRUE(w.mmChonDan->toPlainText().isEmpty());
    EXPECT_TRUE(SetText(w.mmDanLay).isEmpty());
    EXPECT_TRUE(SetText(w.mmDanLoai).isEmpty());
}

TEST_F(ThongKeRunTest, DoubleClickBeforeAnyRunDoesNothing)
{
    TfrmThongKe& w = Open();
    w.RatioGridDblClick(w.grDau);
    w.RatioGridDblClick(w.grViTri);
    EXPECT_EQ(w.Selected(), TPicks{});
    EXPECT_TRUE(w.mmChonDan->toPlainText().isEmpty());
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(ThongKeRunTest, TestNguocOpensOneBackTestWindowOnTheStore)
{
    TfrmThongKe& w = Open();
    w.CreateBackTestWindow();
    TfrmTanSuat* backTest = w.BackTestWindow();
    ASSERT_NE(backTest, nullptr);
    EXPECT_FALSE(backTest->isVisible());

    QTest::mouseClick(w.btnTestNguoc, Qt::LeftButton);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("|").toStdString();
    EXPECT_EQ(w.BackTestWindow(), backTest);
    EXPECT_TRUE(backTest->isVisible());
    EXPECT_EQ(backTest->MemoryManager(), w.MemoryManager());

    // Closing only hides it; the next press shows the same window again.
    backTest->close();
    EXPECT_FALSE(backTest->isVisible());
    QTest::mouseClick(w.btnTestNguoc, Qt::LeftButton);
    EXPECT_EQ(w.BackTestWindow(), backTest);
    EXPECT_TRUE(backTest->isVisible());
}

TEST_F(ThongKeRunTest, EnterInTheQueryEditsRunsTheStatistics)
{
    TfrmThongKe& w = Open();
    w.dtpNgayTK->setDate(QDate(2024, 3, 6));
    w.edtSoNgayTK->setText("4");
    QWidget* edits[] = {w.dtpNgayTK, w.edtSoNgayTK, w.edtChonViTri};
    for (QWidget* edit : edits) {
        SCOPED_TRACE(edit->objectName().toStdString());
        w.lblKQ->setText("Kết Quả: --");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(w.lblKQ->text(), "Kết Quả: 61");
        EXPECT_EQ(w.grViTri->model()->rowCount(), 4280);
    }
    EXPECT_TRUE(Messages.isEmpty());
}

// A look-back across a draw day the store lacks says so under the tables, and a run that reads no hole does not.
TEST_F(ThongKeWindowTest, ALookBackAcrossAMissingDrawDayNamesIt)
{
    std::vector<TKQXSRecord> days = WorkedExampleDays();
    days.erase(days.begin() + 2); // 2024-03-03
    MakeDatabase(Dir.Path(), days);
    TfrmThongKe& w = Open();
    const QString line = "Số ngày TK tính qua ngày quay không có trong dữ liệu: thiếu 03/03/2024";
    for (const auto& [date, lookBack, named] :
         {std::tuple{QDate(2024, 3, 7), "4", true}, std::tuple{QDate(2024, 3, 3), "1", false},
          std::tuple{QDate(2024, 3, 6), "1", false}}) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString() + " " + lookBack);
        w.dtpNgayTK->setDate(date);
        w.edtSoNgayTK->setText(QString::fromLatin1(lookBack));
        QTest::mouseClick(w.btnThongKe, Qt::LeftButton);
        EXPECT_EQ(w.lblMayRui->text().endsWith("\n" + line), named) << w.lblMayRui->text().toStdString();
    }
}

// Tab moves on from every memo and table of the window, leaving the memo's text as it was: a tab typed into the
// picks would make a line the sets cannot read.
TEST_F(ThongKeRunTest, TabLeavesEveryMemoAndTable)
{
    TfrmThongKe& w = OpenAndRun();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    DoubleClickDigit(w.grDau, 5);
    const QString picks = w.mmChonDan->toPlainText();
    const QString taken = SetText(w.mmDanLay);
    for (QWidget* control : std::initializer_list<QWidget*>{w.mmChonDan, w.mmDanLay, w.mmDanLoai, w.grViTri, w.grDau,
                                                            w.grDuoi, w.grTong, w.grCham}) {
        SCOPED_TRACE(control->objectName().toStdString());
        control->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), control);
        QTest::keyClick(control, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), control);
    }
    EXPECT_EQ(w.mmChonDan->toPlainText(), picks);
    EXPECT_EQ(SetText(w.mmDanLay), taken);
}

} // namespace
} // namespace morvanel::test
