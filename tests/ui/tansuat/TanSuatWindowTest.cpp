// The back-test window offscreen: opening from the main window, the defaults, the linked date range, the run
// against the engine, its refusals, and reopening.
#include "tests/ui/common/TanSuatTestSupport.h"

#include "tests/ui/common/LayoutChecks.h"

#include "stats/BackTestRun.h"
#include "stats/DateRange.h"
#include "ui/tansuat/TanSuatChart.h"
#include "ui/tansuat/TanSuatModels.h"
#include "ui/tansuat/frmTanSuat_u.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace morvanel::test {
namespace {

// 150 calendar days from 2024-01-01 with a gap every ninth day (no draw that day), and two stored days whose
// special prize has no last digit, so they have no result number.
constexpr int kCalendarDays = 150;

TDateValue FirstDay()
{
    return EncodeDate(2024, 1, 1);
}

bool IsGap(int i)
{
    return i % 9 == 4;
}

std::vector<TKQXSRecord> FixtureRecords()
{
    std::vector<TKQXSRecord> records;
    for (const TKQXSRecord& r : MakeRandomDays(FirstDay(), kCalendarDays, 7)) {
        const int i = static_cast<int>(r.NgayDate - FirstDay());
        if (IsGap(i)) {
            continue;
        }
        records.push_back(r);
        if (i == 100 || i == 140) {
            records.back().GDB[4] = 'x';
        }
    }
    return records;
}

TDateValue Day(int i)
{
    return FirstDay() + i;
}

class TanSuatWindowTest : public ::testing::Test
{
protected:
    TanSuatWindowTest() : Store(FixtureRecords())
    {
        TestApp();
        Window = std::make_unique<TfrmTanSuat>();
        Window->SetMemoryManager(Store.Get());
    }

    // Sets a picker as the user would: its change event runs.
    static void Pick(QDateEdit* picker, TDateValue day) { picker->setDate(ToQDate(day)); }
    static TDateValue DateOfPicker(const QDateEdit* picker) { return FromQDate(picker->date()); }

    // A range of the fixture ending on stored days: for example from day 40 to day 131.
    void SetRange(int fromDay, int toDay)
    {
        Pick(Window->DateTimePicker2, Day(toDay));
        Pick(Window->DateTimePicker1, Day(fromDay));
    }

    void Click() { QTest::mouseClick(Window->btnTestNguoc, Qt::LeftButton); }

    TTestStore Store;
    TSeamRecorder Seams;
    std::unique_ptr<TfrmTanSuat> Window;
};

void ExpectSameRows(const std::vector<TBackTestRow>& actual, const std::vector<TBackTestRow>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(actual[i].STT, expected[i].STT);
        EXPECT_EQ(actual[i].Ngay, expected[i].Ngay);
        EXPECT_EQ(actual[i].DanLoai, expected[i].DanLoai);
        EXPECT_EQ(actual[i].RODA, expected[i].RODA);
        EXPECT_EQ(actual[i].ThangThua, expected[i].ThangThua);
        EXPECT_EQ(actual[i].TongCong, expected[i].TongCong);
    }
}

TEST(TanSuatOpenTest, NoStoreOrEmptyStoreShowsItsMessageAndNoWindow)
{
    TestApp();
    TSeamRecorder seams;
    TTestStore empty({});
    // Rows that are all invalid leave the store without a digit row: nothing to test either.
    TKQXSRecord broken = MakeRecord(EncodeDate(2024, 1, 1));
    broken.G7_4.clear();
    TTestStore noDigitRows({broken});

    struct Case
    {
        const char* Name;
        TKQXSMemoryManager* Store;
        QString Message;
    };
    const Case cases[] = {
        {"no store", nullptr, QStringLiteral("Chưa có dữ liệu RODA để thống kê!")},
        {"empty table", empty.Get(), QStringLiteral("Dữ liệu RODA trống!")},
        {"no valid row", noDigitRows.Get(), QStringLiteral("Dữ liệu RODA trống!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        seams.Messages.clear();
        TfrmTanSuat* window = nullptr;
        OpenBackTestWindow(nullptr, window, c.Store);
        EXPECT_EQ(window, nullptr);
        EXPECT_EQ(seams.Messages, QStringList{c.Message});
    }
}

TEST(TanSuatOpenTest, OpensModelessOnceAndReusesTheWindow)
{
    TestApp();
    TSeamRecorder seams;
    TTestStore store(MakeRandomDays(EncodeDate(2024, 1, 1), 20));
    QWidget owner;
    owner.show();

    TfrmTanSuat* window = nullptr;
    OpenBackTestWindow(&owner, window, store.Get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(seams.Messages.isEmpty());
    EXPECT_EQ(window->parentWidget(), &owner); // owned by the main window
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->MemoryManager(), store.Get());

    TfrmTanSuat* const first = window;
    window->close();
    EXPECT_FALSE(window->isVisible());
    OpenBackTestWindow(&owner, window, store.Get());
    EXPECT_EQ(window, first);
    EXPECT_TRUE(window->isVisible());
}

TEST(TanSuatOpenTest, FailedCreationShowsTheErrorAndNoWindow)
{
    TestApp();
    TSeamRecorder seams;
    TTestStore store(MakeRandomDays(EncodeDate(2024, 1, 1), 5));
    TfrmTanSuat* window = nullptr;
    OpenBackTestWindow(nullptr, window, store.Get(),
                       [](QWidget*) -> TfrmTanSuat* { throw std::runtime_error("out of window handles"); });
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(seams.Messages, QStringList{QStringLiteral("Lỗi mở form Tần Suất: out of window handles")});
}

TEST_F(TanSuatWindowTest, NewWindowShowsItsDesign)
{
    TfrmTanSuat& w = *Window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Test Ngược Kết Quả Loại Dàn Trong Quá Khứ"));
    // Fits the free area of a 1366 x 768 screen as it opens, and can shrink to that of 1920 x 1080 at 150 %.
    EXPECT_LE(w.width(), kFree1366At100.width());
    EXPECT_LE(w.height(), kFree1366At100.height());
    EXPECT_LE(w.minimumSizeHint().width(), kFree1920At150.width());
    EXPECT_LE(w.minimumSizeHint().height(), kFree1920At150.height());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.GroupBox1->title(), QStringLiteral("Chọn Ngày Test Ngược"));
    EXPECT_EQ(w.GroupBox2->title(), QStringLiteral("Cài Đặt Cách Lấy Dàn"));
    EXPECT_EQ(w.GroupBox3->title(), QStringLiteral("Chọn Vị Trí"));
    EXPECT_EQ(w.GroupBox4->title(), QStringLiteral("Kiểu Chơi Và Chiến Lược"));
    // The three groups side by side in that order, the bet and strategy beside them, each high enough for all it holds.
    EXPECT_LT(w.GroupBox1->geometry().right(), w.GroupBox2->x());
    EXPECT_LT(w.GroupBox2->geometry().right(), w.GroupBox3->x());
    EXPECT_LT(w.GroupBox3->geometry().right(), w.GroupBox4->x());
    for (const QGroupBox* box : {w.GroupBox1, w.GroupBox2, w.GroupBox3, w.GroupBox4}) {
        EXPECT_EQ(box->y(), w.GroupBox1->y()) << box->title().toStdString();
        EXPECT_LE(box->minimumSizeHint().height(), box->height()) << box->title().toStdString();
        EXPECT_LE(box->minimumSizeHint().width(), box->width()) << box->title().toStdString();
    }

    // The store stops before yesterday: the range ends at its newest day, so that the first run works, and starts
    // 30 stored draws back.
    const TDateValue newest = Store.Get()->OptimizedRows().back().Ngay;
    ASSERT_LT(newest, Today() - 1);
    EXPECT_EQ(DateOfPicker(w.DateTimePicker2), newest);
    EXPECT_EQ(DateOfPicker(w.DateTimePicker1), w.FindStartDate(30, newest));
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("30"));
    // Without a store the range is the opening one.
    TfrmTanSuat bare;
    EXPECT_EQ(DateOfPicker(bare.DateTimePicker1), Today() - 30);
    EXPECT_EQ(DateOfPicker(bare.DateTimePicker2), Today() - 1);
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("30"));
    EXPECT_EQ(w.cboCachLay->currentText(), QStringLiteral("Loại"));
    EXPECT_EQ(w.cboCachLay->itemText(1), QStringLiteral("Lấy"));
    EXPECT_EQ(w.cboSapXep->currentText(), QStringLiteral("Tăng"));
    EXPECT_EQ(w.cboSapXep->itemText(1), QStringLiteral("Giảm"));
    for (const QLineEdit* count : {w.SLDau, w.SLDuoi, w.SLTong, w.SLCham}) {
        EXPECT_EQ(count->text(), QStringLiteral("1"));
        EXPECT_EQ(count->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    }
    EXPECT_TRUE(w.mmChonViTri->toPlainText().isEmpty());
    EXPECT_TRUE(w.lblKetQua->text().isEmpty());
    EXPECT_TRUE(w.lblKetQua->wordWrap());
    EXPECT_TRUE(w.lblKetQua->font().bold() && w.lblKetQua->font().italic());
    EXPECT_EQ(w.lblKetQua->font().pixelSize(), 20);
    EXPECT_EQ(w.lblKetQua->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(w.lblKetQua->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(w.btnTestNguoc->text(), QStringLiteral("Test Ngược"));
    EXPECT_TRUE(w.btnTestNguoc->font().bold());
    EXPECT_EQ(w.btnXuatCSV->text(), QStringLiteral("Xuất CSV"));
    EXPECT_EQ(w.lblDaThu->text(), QStringLiteral("Đã thử: 0 quy tắc"));
    EXPECT_EQ(w.btnDemLai->text(), QStringLiteral("Đếm lại"));
    EXPECT_EQ(w.tabKetQua->tabText(1), QStringLiteral("Biểu Đồ"));

    const QStringList titles = {QStringLiteral("STT"),  QStringLiteral("Ngày"),     QStringLiteral("Dàn Loại"),
                                QStringLiteral("RODA"), QStringLiteral("Win/Miss"), QStringLiteral("Tổng Cộng")};
    ASSERT_EQ(w.DBGrid1->model()->columnCount(), 8);
    EXPECT_TRUE(w.DBGrid1->isColumnHidden(TTanSuatResultModel::ColKhung)); // shown for frames of 2 or 3 days
    EXPECT_TRUE(w.DBGrid1->isColumnHidden(TTanSuatResultModel::ColPhan));  // shown for a rule from the search
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(w.DBGrid1->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_TRUE(CaptionFits(w.DBGrid1, c)) << titles[c].toStdString();
    }
    EXPECT_TRUE(ColumnsFit(w.DBGrid1));
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 0);
}

TEST_F(TanSuatWindowTest, DayCountMovesTheFromDateOnlyWhenItIsAPositiveNumber)
{
    Pick(Window->DateTimePicker2, Day(131));
    const TDateValue before = DateOfPicker(Window->DateTimePicker1);

    struct Case
    {
        const char* Text;
        bool Moves;
    };
    const Case cases[] = {{"0", false}, {"-5", false}, {"abc", false}, {"", false}, {"12x", false}, {"12", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Pick(Window->DateTimePicker1, before);
        Window->Edit1->setText(QString::fromLatin1(c.Text));
        const TDateValue expected = c.Moves ? FindStartDate(Store.Rows(), 12, Day(131)) : before;
        EXPECT_EQ(DateOfPicker(Window->DateTimePicker1), expected);
    }
    // Stored draws are counted, not calendar days: 12 draws back from day 131 cross the gaps at 130 and 121.
    ASSERT_TRUE(IsGap(130) && IsGap(121));
    EXPECT_EQ(CountDrawsInRange(Store.Rows(), DateOfPicker(Window->DateTimePicker1), Day(131)), 12);
    EXPECT_EQ(DateOfPicker(Window->DateTimePicker1), Day(131 - 13));
}

TEST_F(TanSuatWindowTest, LinkedDatesFollowTheStoredDraws)
{
    // A new to-date keeps the day count and moves the from-date back by that many stored draws.
    Window->Edit1->setText(QStringLiteral("20"));
    Pick(Window->DateTimePicker2, Day(120));
    EXPECT_EQ(DateOfPicker(Window->DateTimePicker1), FindStartDate(Store.Rows(), 20, Day(120)));
    EXPECT_EQ(Window->Edit1->text(), QStringLiteral("20"));

    // A new from-date recounts the draws in the range.
    Pick(Window->DateTimePicker1, Day(100));
    EXPECT_EQ(Window->Edit1->text(), QString::number(CountDrawsInRange(Store.Rows(), Day(100), Day(120))));
    EXPECT_EQ(DateOfPicker(Window->DateTimePicker1), Day(100)); // the recount does not move the from-date again

    // Same stored day: 1; a day without a draw: 0.
    Pick(Window->DateTimePicker2, Day(110));
    Pick(Window->DateTimePicker1, Day(110));
    EXPECT_EQ(Window->Edit1->text(), QStringLiteral("1"));
    ASSERT_TRUE(IsGap(103));
    Pick(Window->DateTimePicker2, Day(103));
    Pick(Window->DateTimePicker1, Day(103));
    EXPECT_EQ(Window->Edit1->text(), QStringLiteral("0"));

    // A from-date later than the to-date leaves the count as it is.
    Window->Edit1->setText(QStringLiteral("7"));
    Pick(Window->DateTimePicker2, Day(120));
    Pick(Window->DateTimePicker1, Day(125));
    EXPECT_EQ(Window->Edit1->text(), QStringLiteral("7"));
}

TEST_F(TanSuatWindowTest, CountBeyondTheStoredDrawsStopsAtTheEnds)
{
    // More draws than stored up to the to-date: the first stored day, and the field shows the draws there are.
    Pick(Window->DateTimePicker2, Day(60));
    Window->Edit1->setText(QStringLiteral("1000"));
    EXPECT_EQ(DateOfPicker(Window->DateTimePicker1), Day(0));
    EXPECT_EQ(Window->Edit1->text(), QString::number(Window->CountDrawsInRange(Day(0), Day(60))));

    // A to-date before the first stored day: the from-date becomes the to-date.
    Window->Edit1->setText(QStringLiteral("5"));
    Pick(Window->DateTimePicker2, Day(-10));
    EXPECT_EQ(DateOfPicker(Window->DateTimePicker1), Day(-10));
    EXPECT_EQ(Window->Edit1->text(), QStringLiteral("5"));
}

TEST_F(TanSuatWindowTest, RunShowsTheEngineRowsAndSummary)
{
    struct Case
    {
        const char* Name;
        int Mode, Order;                       // selector indices
        const char *Head, *Tail, *Sum, *Touch; // count texts
        const char* LookBack;                  // look-back text
        const char* Positions;                 // memo text
        TBackTestParams Expected;              // what the window must hand the engine (dates filled below)
    };
    const auto params = [](bool exclude, bool ascending, int h, int t, int s, int c, int n, std::vector<int> pos) {
        TBackTestParams p;
        p.ExcludeMode = exclude;
        p.Ascending = ascending;
        p.HeadCount = h;
        p.TailCount = t;
        p.SumCount = s;
        p.TouchCount = c;
        p.LookBack = n;
        p.Positions = std::move(pos);
        return p;
    };
    const Case cases[] = {
        {"defaults", 0, 0, "1", "1", "1", "1", "30", "", params(true, true, 1, 1, 1, 1, 30, AllPositions())},
        {"take, descending, typed positions", 1, 1, "2", "0", "1", "1", "15", "5 ; 7\n, 5,,99",
         params(false, false, 2, 0, 1, 1, 15, {5, 7, 5, 99})},
        {"bad counts and look-back", 0, 1, "abc", "-2", "15", "3", "x", "1 2 3",
         params(true, false, 0, -2, 15, 3, 30, {1, 2, 3})},
        {"look-back 0", 1, 0, "1", "1", "0", "0", "0", "", params(false, true, 1, 1, 0, 0, 0, AllPositions())},
    };

    SetRange(40, 131);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Window->cboCachLay->setCurrentIndex(c.Mode);
        Window->cboSapXep->setCurrentIndex(c.Order);
        Window->SLDau->setText(QString::fromLatin1(c.Head));
        Window->SLDuoi->setText(QString::fromLatin1(c.Tail));
        Window->SLTong->setText(QString::fromLatin1(c.Sum));
        Window->SLCham->setText(QString::fromLatin1(c.Touch));
        Window->Edit2->setText(QString::fromLatin1(c.LookBack));
        Window->mmChonViTri->setPlainText(QString::fromLatin1(c.Positions));
        // Delivered by the run's one pump: the busy text is up before the work starts.
        QString seenDuringPump;
        QMetaObject::invokeMethod(
            Window.get(), [&] { seenDuringPump = Window->lblKetQua->text(); }, Qt::QueuedConnection);
        Click();
        EXPECT_EQ(seenDuringPump, ToQString(kBackTestBusyText));

        TBackTestParams expected = c.Expected;
        expected.FromDate = Day(40);
        expected.ToDate = Day(131);
        const TBackTestResult engine = RunBackTestLiteral(Store.Rows(), expected);
        ASSERT_TRUE(engine.Ok);
        ASSERT_GT(engine.Rows.size(), 50u);

        EXPECT_TRUE(Seams.Messages.isEmpty()) << Seams.Messages.join('\n').toStdString();
        ExpectSameRows(Window->ResultTable()->Rows(), engine.Rows);
        EXPECT_EQ(Window->lblKetQua->text(), QString::fromStdString(engine.Summary));
        EXPECT_EQ(Window->TongCong(), engine.TongCong);
        EXPECT_EQ(Window->DBGrid1->model()->headerData(2, Qt::Horizontal).toString(),
                  ToQString(c.Expected.ExcludeMode ? kRuleTitleExclude : kRuleTitleTake));
        EXPECT_EQ(Window->DBGrid1->currentIndex().row(), 0); // the newest day
        EXPECT_EQ(Window->DBGrid1->model()->data(Window->DBGrid1->model()->index(0, 1)).toString(),
                  QString::fromStdString(FormatDateDMY(Day(131))));

        // The chart draws the money of the run, oldest day left: it starts at the oldest day's gain and ends at
        // the run's total.
        const QList<QPointF> points = Window->Chart()->TotalPoints();
        ASSERT_EQ(points.size(), static_cast<qsizetype>(engine.Rows.size()));
        EXPECT_EQ(points.constFirst().y(), engine.Rows.back().ThangThua);
        EXPECT_EQ(points.constFirst().x(), TTanSuatChart::DayToX(engine.Rows.back().Ngay));
        EXPECT_EQ(points.constLast().y(), engine.TongCong);
    }
}

TEST_F(TanSuatWindowTest, RunWithFromDateAfterToDateWritesNoRow)
{
    SetRange(40, 131);
    Click();
    ASSERT_GT(Window->ResultTable()->rowCount(), 0);

    Pick(Window->DateTimePicker2, Day(60));
    Pick(Window->DateTimePicker1, Day(61));
    Click();
    EXPECT_TRUE(Seams.Messages.isEmpty());
    EXPECT_EQ(Window->ResultTable()->rowCount(), 0);
    EXPECT_EQ(Window->lblKetQua->text(), QStringLiteral("Win: 0/0 - Tổng Cộng: +0"));
    EXPECT_EQ(Window->TongCong(), 0);
    EXPECT_TRUE(Window->Chart()->TotalPoints().isEmpty());
}

TEST_F(TanSuatWindowTest, ToDateWithoutResultKeepsThePreviousRun)
{
    SetRange(40, 131);
    Click();
    const std::vector<TBackTestRow> previous = Window->ResultTable()->Rows();
    ASSERT_FALSE(previous.empty());

    struct Case
    {
        const char* Name;
        int ToDay;
    };
    const Case cases[] = {{"no draw that day", 121}, {"special prize without its last digit", 140}};
    ASSERT_TRUE(IsGap(121));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Seams.Messages.clear();
        Window->cboCachLay->setCurrentIndex(1); // a take run would retitle the rule column
        Pick(Window->DateTimePicker2, Day(c.ToDay));
        Click();
        EXPECT_EQ(Seams.Messages, QStringList{ToQString(kMsgToDateHasNoResult)});
        // The busy text does not stay: the label says why, and that the rows are the last run's.
        EXPECT_EQ(Window->lblKetQua->text(), ToQString(kMsgToDateHasNoResult));
        EXPECT_TRUE(Window->lblNgauNhien->text().startsWith(QStringLiteral("Bảng dưới là kết quả lần chạy trước")));
        ExpectSameRows(Window->ResultTable()->Rows(), previous);
        EXPECT_EQ(Window->ResultTable()->RuleTitle(), ToQString(kRuleTitleExclude));
    }
}

TEST_F(TanSuatWindowTest, BadPositionRefusesTheRunAndLeavesLabelAndRows)
{
    SetRange(40, 131);
    Click();
    const std::vector<TBackTestRow> previous = Window->ResultTable()->Rows();
    const QString summary = Window->lblKetQua->text();
    ASSERT_FALSE(previous.empty());

    struct Case
    {
        QString Text;
        QString Piece;
    };
    const Case cases[] = {
        {QStringLiteral("5, abc"), QStringLiteral("abc")},
        {QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("1;108"), QStringLiteral("108")},
        {QStringLiteral("5\n7"), QStringLiteral("5\n7")}, // a line break does not separate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        Seams.Messages.clear();
        Window->mmChonViTri->setPlainText(c.Text);
        Click();
        EXPECT_EQ(Seams.Messages, QStringList{QStringLiteral("Vị trí %1 không hợp lệ (1-107)").arg(c.Piece)});
        EXPECT_EQ(Window->lblKetQua->text(), Seams.Messages.value(0)); // the old summary does not stay
        ExpectSameRows(Window->ResultTable()->Rows(), previous);
    }

    // The window is usable afterwards.
    Seams.Messages.clear();
    Window->mmChonViTri->setPlainText(QStringLiteral("4 5"));
    Click();
    EXPECT_TRUE(Seams.Messages.isEmpty());
    EXPECT_NE(Window->lblKetQua->text(), summary);
}

TEST_F(TanSuatWindowTest, ReopeningKeepsSettingsRowsAndSummary)
{
    TfrmTanSuat* window = nullptr;
    OpenBackTestWindow(nullptr, window, Store.Get());
    ASSERT_NE(window, nullptr);
    std::unique_ptr<TfrmTanSuat> owned(window);

    window->Edit2->setText(QStringLiteral("12"));
    window->cboCachLay->setCurrentIndex(1);
    window->mmChonViTri->setPlainText(QStringLiteral("4, 5"));
    Pick(window->DateTimePicker2, Day(131));
    Pick(window->DateTimePicker1, Day(90));
    QTest::mouseClick(window->btnTestNguoc, Qt::LeftButton);
    const std::vector<TBackTestRow> rows = window->ResultTable()->Rows();
    const QString summary = window->lblKetQua->text();
    ASSERT_FALSE(rows.empty());

    window->close();
    ASSERT_FALSE(window->isVisible());
    OpenBackTestWindow(nullptr, window, Store.Get());
    EXPECT_EQ(window, owned.get());
    EXPECT_TRUE(window->isVisible());
    ExpectSameRows(window->ResultTable()->Rows(), rows);
    EXPECT_EQ(window->lblKetQua->text(), summary);
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("12"));
    EXPECT_EQ(window->cboCachLay->currentIndex(), 1);
    EXPECT_EQ(window->mmChonViTri->toPlainText(), QStringLiteral("4, 5"));
    EXPECT_EQ(DateOfPicker(window->DateTimePicker1), Day(90));
    EXPECT_EQ(window->ResultTable()->RuleTitle(), ToQString(kRuleTitleTake));
    EXPECT_TRUE(Seams.Messages.isEmpty());
}

} // namespace
} // namespace morvanel::test
