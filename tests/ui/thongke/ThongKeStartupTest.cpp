// Start-up of the main window: defaults, the status sequence of the load, and every way RODA.db can be wrong.

#include "tests/ui/common/LayoutChecks.h"
#include "tests/ui/thongke/ThongKeSupport.h"
#include "ui/common/QtSupport.h"

#include <QApplication>

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStatusBar>

namespace morvanel::test {
namespace {

// The status texts the load shows, in order, before it reports the database connection; each
// start-up test's expected sequence begins with them.
const QStringList kStartSteps = {
    "Bắt đầu khởi tạo...",
    "Đang kết nối database...",
    "Đang khởi tạo memory manager...",
    "Đang kiểm tra cập nhật RODA...",
    "Đang load dữ liệu RODA...",
};

TEST_F(ThongKeWindowTest, LoadOfTwoHundredFiftyRowsShowsEachProgressStepThenTheStoreStatus)
{
    // The newest day expected below, 06/09/2024, is the 250th calendar day when 2024-01-01 counts
    // as the first.
    MakeDatabase(Dir.Path(), MakeRandomDays(EncodeDate(2024, 1, 1), 250));
    TfrmThongKe& w = Open();

    QStringList expected = kStartSteps;
    // Progress is reported at 0 and then every 100 rows, with a final step at the total. For
    // example, 100 of 250 gives 100 / 250 × 100 = 40.0 %, shown with one decimal.
    expected << "Connecting to database..."
             << "Đang load: 0/250 (0.0%)"
             << "Đang load: 100/250 (40.0%)"
             << "Đang load: 200/250 (80.0%)"
             << "Đang load: 250/250 (100.0%)"
             << "RODA có: 250 ngày (đến 06/09/2024)";
    // The whole recorded sequence is compared, so an extra, missing or reordered status fails the
    // test.
    EXPECT_EQ(Statuses, expected);
    EXPECT_EQ(w.StatusText(), expected.last());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();

    // Defaults come from the clock and the fixed look-back, not from whatever the controls held.
    EXPECT_EQ(w.dtpNgayTK->date(), QDate(2024, 6, 15));
    // The look-back field starts at 30.
    EXPECT_EQ(w.edtSoNgayTK->text(), "30");
    EXPECT_EQ(w.lblKQ->text(), "Kết Quả: --");
    EXPECT_TRUE(w.lblKQThongKe->text().isEmpty());
    // The position table exists but is empty: no statistics run has happened yet.
    ASSERT_NE(w.MemTableViTri(), nullptr);
    EXPECT_EQ(w.grViTri->model()->rowCount(), 0);
    // All 250 rows reach the store, so none was skipped during the load.
    EXPECT_EQ(w.MemoryManager()->GetOptimizedCount(), 250);
}

// Counts and dates use the separators in FormatSettings rather than fixed characters. For example,
// 1000 days from 2020-01-01 end on 26/09/2022.
TEST_F(ThongKeWindowTest, LoadShowsCountsWithTheLocaleSeparators)
{
    MakeDatabase(Dir.Path(), MakeRandomDays(EncodeDate(2020, 1, 1), 1000));
    // The settings are changed before Open, so the load already formats its statuses with them.
    FormatSettings().ThousandSeparator = ".";
    FormatSettings().DecimalSeparator = ",";
    FormatSettings().DateSeparator = "-";
    Open();
    // 100 of 1000 is 10.0 %. It is shown with the comma decimal separator and the dot thousands
    // separator.
    EXPECT_TRUE(Statuses.contains("Đang load: 100/1.000 (10,0%)")) << Statuses.join('|').toStdString();
    EXPECT_EQ(Statuses.last(), "RODA có: 1.000 ngày (đến 26-09-2022)");
}

// What the user sees for each kind of database that is not a usable history, and that the window stays usable.
TEST_F(ThongKeWindowTest, EachUnusableDatabaseGivesItsMessagesAndLeavesAUsableWindow)
{
    // Describes one broken-database scenario and what the window must show for it.
    struct TCase
    {
        const char* Name;
        std::function<void()> Prepare;
        QString FinalStatusPrefix;
        QStringList MessagePrefixes; // at start-up, in order
        // Whether MemoryManager() is non-null after start-up. A missing file still gets a store; a
        // file that is not a database gets none.
        bool StoreExists;
        QString ThongKeMessage; // what pressing "Thống Kê" shows
        // The single message that pressing "Test Ngược" shows.
        QString TestNguocMessage;
    };
    const QString noData = "Chưa có dữ liệu RODA để thống kê!";
    const std::vector<TCase> cases = {
        {"missing file", [] {}, "Load thất bại", {"Không tìm thấy file RODA.db"}, true, noData, "Dữ liệu RODA trống!"},
        {"not a database",
         [this] { WriteFile("RODA.db", std::string(4096, 'x')); },
         "Lỗi khởi tạo: ",
         {"Lỗi kết nối database: ", "Lỗi khởi tạo form: "},
         false,
         noData,
         noData},
        {"empty file (no RODA table)",
         [this] { WriteFile("RODA.db", ""); },
         "Load thất bại",
         {},
         true,
         noData,
         "Dữ liệu RODA trống!"},
        {"table without rows",
         [this] { MakeDatabase(Dir.Path(), {}); },
         "RODA có: 0 ngày",
         {},
         true,
         noData,
         "Dữ liệu RODA trống!"},
    };
    // All cases share one test body. TearDown and SetUp rebuild the fixture between cases, and the
    // file is removed first. This lets "missing file" start without one and keeps each Prepare
    // free of the previous case's file.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        Messages.clear();
        Statuses.clear();
        std::filesystem::remove(Dir / "RODA.db");
        SetUp();
        c.Prepare();

        TfrmThongKe& w = Open();
        EXPECT_TRUE(w.StatusText().startsWith(c.FinalStatusPrefix)) << w.StatusText().toStdString();
        // ASSERT rather than EXPECT: the loop below indexes MessagePrefixes with the count of
        // Messages.
        ASSERT_EQ(Messages.size(), c.MessagePrefixes.size()) << Messages.join('|').toStdString();
        for (qsizetype i = 0; i < Messages.size(); ++i) {
            EXPECT_TRUE(Messages[i].startsWith(c.MessagePrefixes[i])) << Messages[i].toStdString();
        }
        // Only the "not a database" case produces two boxes.
        if (Messages.size() == 2) {
            // Both boxes and the status end with the same error, which names the file.
            const QString error = Messages[0].mid(c.MessagePrefixes[0].size());
            EXPECT_TRUE(error.contains("RODA.db")) << error.toStdString();
            // The second box must be its own prefix followed by exactly the error text cut from
            // the first box.
            EXPECT_EQ(Messages[1], c.MessagePrefixes[1] + error);
            EXPECT_EQ(w.StatusText(), "Lỗi khởi tạo: " + error);
        }
        // Compares presence only, not contents.
        EXPECT_EQ(w.MemoryManager() != nullptr, c.StoreExists);

        Messages.clear();
        // Even without usable data, the button must answer with one message and leave the table
        // and result label at their empty state.
        QTest::mouseClick(w.btnThongKe, Qt::LeftButton);
        EXPECT_EQ(Messages, QStringList{c.ThongKeMessage});
        EXPECT_EQ(w.grViTri->model()->rowCount(), 0);
        EXPECT_EQ(w.lblKQ->text(), "Kết Quả: --");

        Messages.clear();
        QTest::mouseClick(w.btnTestNguoc, Qt::LeftButton);
        EXPECT_EQ(Messages, QStringList{c.TestNguocMessage});
    }
}

// Adds two faulty rows to the worked example. One has a prize cleared; the other has a date text
// but NgayDate 0.
TEST_F(ThongKeWindowTest, RowsWithAnEmptyPrizeOrAnImpossibleDateAreCountedButNotComputed)
{
    std::vector<TKQXSRecord> rows = WorkedExampleDays();
    TKQXSRecord emptyPrize = MakeRecord(EncodeDate(2024, 2, 28), '5');
    emptyPrize.G7_4.clear();
    TKQXSRecord badDate = MakeRecord(EncodeDate(2024, 1, 5), '5');
    badDate.Ngay = "05/01/2024";
    badDate.NgayDate = 0;
    rows.push_back(emptyPrize);
    rows.push_back(badDate);
    MakeDatabase(Dir.Path(), rows);

    TfrmThongKe& w = Open();
    // The status counts all 8 stored rows, faulty ones included.
    EXPECT_EQ(w.StatusText(), "RODA có: 8 ngày (đến 06/03/2024)");
    EXPECT_TRUE(Messages.isEmpty());
    // Only the 6 good rows reach the store: the two faulty ones are left out of the computation.
    EXPECT_EQ(w.MemoryManager()->GetOptimizedCount(), 6);

    w.dtpNgayTK->setDate(QDate(2024, 3, 6));
    w.edtSoNgayTK->setText("4");
    QTest::mouseClick(w.btnThongKe, Qt::LeftButton);
    EXPECT_TRUE(Messages.isEmpty());
    // Same date and look-back as the worked example's run, so 61 shows that the faulty rows change
    // nothing.
    EXPECT_EQ(w.lblKQ->text(), "Kết Quả: 61");
}

TEST_F(ThongKeWindowTest, LayoutShowsEveryCaptionWholeAndFitsSmallScreens)
{
    MakeDatabase(Dir.Path(), {});
    TfrmThongKe& w = Open();

    EXPECT_EQ(w.windowTitle(), "Phần Mềm Morvanel");
    // The classic window and the day's result panel beside it fit the free area of both small screens.
    for (const QSize free : {kFree1366At100, kFree1920At150}) {
        // Checked against both free areas, since either screen may be the smaller in one
        // dimension.
        EXPECT_LE(w.minimumSizeHint().width(), free.width()) << free.width();
        EXPECT_LE(w.minimumSizeHint().height(), free.height()) << free.height();
    }
    // The initial size must already fit the 1366-wide screen without the user resizing.
    EXPECT_LE(w.width(), kFree1366At100.width());
    EXPECT_LE(w.height(), kFree1366At100.height());
    EXPECT_EQ(w.font().pixelSize(), 16);
    // The status line: the fixed text whole, the status beside it, both as high as their text.
    EXPECT_TRUE(TextFits(w.StatusPanel0)) << w.StatusPanel0->text().toStdString();
    // Panel 1 starts at or after panel 0's right edge, so the two never overlap.
    EXPECT_GE(w.StatusPanel1->x(), w.StatusPanel0->geometry().right());
    EXPECT_GE(w.StatusPanel1->width(), 50);
    EXPECT_GE(w.StatusBar1->height(), w.StatusPanel1->fontMetrics().height());
    // The picks memo must be wider than ten digits plus a 12-pixel margin.
    EXPECT_GT(w.mmChonDan->width(), w.mmChonDan->fontMetrics().horizontalAdvance("0123456789") + 12);

    struct TLabelCase
    {
        QWidget* Control;
        QString Caption;
    };
    const std::vector<TLabelCase> captions = {
        {w.lblNgayTK, "Chọn Ngày: "},   {w.lblSoNgayTK, "Số Ngày Thống Kê: "},
        {w.btnThongKe, "Thống Kê"},     {w.lblViTri, "Chọn Vị Trí: "},
        {w.lblKQ, "Kết Quả: --"},       {w.lblTitle, "KẾT QUẢ THỐNG KÊ"},
        {w.btnTestNguoc, "Test Ngược"},
    };
    for (const TLabelCase& c : captions) {
        SCOPED_TRACE(c.Caption.toStdString());
        // Reading the "text" property works for both labels and buttons, so one loop checks both
        // kinds of control.
        const QVariant text = c.Control->property("text");
        EXPECT_EQ(text.toString(), c.Caption);
        // TextFits is applied only to QLabel controls; buttons are checked for their caption
        // alone.
        if (const auto* label = qobject_cast<const QLabel*>(c.Control)) {
            EXPECT_TRUE(TextFits(label));
        }
    }
    EXPECT_EQ(w.lblTitle->font().pixelSize(), 20);
    EXPECT_TRUE(w.lblTitle->font().bold());
    EXPECT_EQ(w.lblKQThongKe->font().pixelSize(), 17);
    EXPECT_TRUE(w.lblKQThongKe->font().italic());

    // Every grid's captions in order, each shown whole, and its columns within the grid, on both screens.
    struct TGridCase
    {
        QTableView* Grid;
        QStringList Titles;
    };
    const std::vector<TGridCase> grids = {
        {w.grViTri, {"STT", "Vị Trí", "Số", "Xuất Hiện", "Ra", "Số Lần"}},
        {w.grDau, {"Đầu", "Tỷ Lệ"}},
        {w.grDuoi, {"Đuôi", "Tỷ Lệ"}},
        {w.grTong, {"Tổng", "Tỷ Lệ"}},
        {w.grCham, {"Chạm", "Tỷ Lệ"}},
    };
    for (const QSize free : {kFree1366At100, kFree1920At150}) {
        // Shrinks to the free area but never enlarges. processEvents lets the layout settle before
        // the grids are measured.
        w.resize(std::min(w.width(), free.width()), std::min(w.height(), free.height()));
        QApplication::processEvents();
        for (const TGridCase& g : grids) {
            SCOPED_TRACE(g.Grid->objectName().toStdString() + " at " + std::to_string(free.width()));
            // ASSERT keeps the header loop below within the model's columns.
            ASSERT_EQ(g.Grid->model()->columnCount(), g.Titles.size());
            for (int c = 0; c < g.Titles.size(); ++c) {
                EXPECT_EQ(g.Grid->model()->headerData(c, Qt::Horizontal).toString(), g.Titles[c]);
                EXPECT_TRUE(CaptionFits(g.Grid, c)) << g.Titles[c].toStdString();
            }
            EXPECT_TRUE(ColumnsFit(g.Grid));
            // Whole-row selection and no editing are required on every grid, at both sizes.
            EXPECT_EQ(g.Grid->selectionBehavior(), QAbstractItemView::SelectRows);
            EXPECT_EQ(g.Grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        }
    }
    // Every tab of the result panel on both screens: nothing past the edge, every caption and title whole.
    for (const QSize free : {kFree1366At100, kFree1920At150}) {
        SCOPED_TRACE(free.width());
        // CutControls lists each control that is cut off. Joining the list and comparing it to ""
        // prints every offender in one failure.
        EXPECT_EQ(CutControls(&w, free).join(QStringLiteral("\n")).toStdString(), "");
    }
}

// Checks LocaleFormatSettings against locales whose separators differ. German and Vietnamese share
// "." and "," for numbers but differ in the date separator.
TEST(QtSupportTest, LocaleSeparatorsComeFromTheLocale)
{
    struct TCase
    {
        QLocale Locale;
        const char* Thousand;
        const char* Decimal;
        const char* Date;
    };
    const std::vector<TCase> cases = {
        {QLocale(QLocale::English, QLocale::UnitedStates), ",", ".", "/"},
        {QLocale(QLocale::German, QLocale::Germany), ".", ",", "."},
        {QLocale(QLocale::Vietnamese, QLocale::Vietnam), ".", ",", "/"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Locale.name().toStdString());
        // Each locale is built explicitly, so the result does not depend on the machine's locale.
        const TFormatSettings s = LocaleFormatSettings(c.Locale);
        EXPECT_EQ(s.ThousandSeparator, c.Thousand);
        EXPECT_EQ(s.DecimalSeparator, c.Decimal);
        EXPECT_EQ(s.DateSeparator, c.Date);
    }
}

} // namespace
} // namespace morvanel::test
