// The main window's day panels (the base day's full result, the gan table), the base day named under "Kết Quả",
// the look-back fallback in the status line and the remembered settings, on the worked-example history (days
// 2024-03-01..06 whose digits are all the day's index, result numbers 27, 58, 03, 99, 40, 61).

#include "tests/ui/thongke/ThongKeSupport.h"
#include "ui/common/DateField.h"
#include "ui/common/KetQuaPanel.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

namespace morvanel::test {
namespace {

class ThongKePanelsTest : public ThongKeWindowTest
{
protected:
    void SetUp() override
    {
        ThongKeWindowTest::SetUp();
        MakeDatabase(Dir.Path(), WorkedExampleDays());
    }

    void Run(TfrmThongKe& w, QDate date, const QString& lookBack)
    {
        w.dtpNgayTK->setDate(date);
        w.edtSoNgayTK->setText(lookBack);
        QTest::mouseClick(w.btnThongKe, Qt::LeftButton);
    }
};

TEST_F(ThongKePanelsTest, ShowsTheBaseDaysFullResultAndItsGanTable)
{
    TfrmThongKe& w = Open();
    // Before the first run the panel shows the newest stored day, and says so.
    EXPECT_EQ(w.pnlKetQua->lblNgayKQ->text(), "Kết quả ngày 06/03/2024 (T4) — ngày mới nhất đã lưu");
    Run(w, QDate(2024, 3, 6), "4");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
    EXPECT_EQ(w.lblKQ->text(), "Kết Quả: 61");
    EXPECT_EQ(w.lblNgayCoSo->text(), "Cơ sở: 05/03/2024");

    // The base day 2024-03-05: every digit 4, its special prize 44440.
    TKetQuaPanel* panel = w.pnlKetQua;
    EXPECT_EQ(panel->lblNgayKQ->text(), "Kết quả ngày 05/03/2024 (T3) — ngày cơ sở");
    ASSERT_EQ(panel->grKetQua->rowCount(), 10); // ĐB, G1, G2, G3 in two lines, G4, G5 in two lines, G6, G7
    EXPECT_EQ(panel->grKetQua->verticalHeaderItem(0)->text(), "ĐB");
    EXPECT_EQ(panel->grKetQua->item(0, 0)->text(), "44440");
    EXPECT_EQ(panel->grKetQua->verticalHeaderItem(9)->text(), "G7");
    EXPECT_EQ(panel->grKetQua->item(9, 9)->text(), "44");
    // The lô-tô by đầu: 40 once and 44 on the other 26 prizes; no other tens digit came.
    QTextDocument loto;
    loto.setHtml(panel->lblLoto->text());
    EXPECT_TRUE(loto.toPlainText().contains("4: 0, 4×26")) << loto.toPlainText().toStdString();
    EXPECT_TRUE(loto.toPlainText().contains("0: \n5: \n1: ")) << loto.toPlainText().toStdString();
    EXPECT_TRUE(panel->lblLoto->toolTip().startsWith("Lô tô theo đầu. Lô: 40, 44, 44, "));

    // The gan table over the 4 days before 2024-03-06 (indices 1..4).
    const TGanTable& gan = panel->GanModel()->Table();
    ASSERT_TRUE(gan.Ok);
    EXPECT_EQ(panel->grGan->model()->rowCount(), 100);
    EXPECT_EQ(gan.Loto[44].Seen, 26);
    EXPECT_EQ(gan.Loto[44].Gan, 0);
    EXPECT_EQ(gan.Loto[0].Gan, 4); // every prize of the first day but the special prize ended 00
    EXPECT_EQ(gan.Special[40].Seen, 1);
    EXPECT_EQ(panel->lblGan->text(), "Lô gan đến 05/03/2024 (T3) — Lần: 4 ngày gần nhất; Gan, Gan Max: toàn bộ 5 ngày");

    // Sorted by the current gan, longest first, as integers; the longest are marked.
    QAbstractItemModel* sorted = panel->grGan->model();
    panel->grGan->sortByColumn(TGanTableModel::ColGan, Qt::DescendingOrder);
    int previous = 1 << 30;
    for (int row = 0; row < 100; ++row) {
        const int value = sorted->index(row, TGanTableModel::ColGan).data(Qt::UserRole).toInt();
        EXPECT_LE(value, previous);
        previous = value;
    }
    EXPECT_EQ(sorted->index(0, TGanTableModel::ColGan).data().toString(), "5"); // never seen in the 5 stored days
    EXPECT_TRUE(sorted->index(0, TGanTableModel::ColGan).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(sorted->index(99, TGanTableModel::ColGan).data(Qt::BackgroundRole).isValid());
}

// Whether the digit of a position is drawn in the pick colour: just above the glyph, where only the mark is.
bool DrawnChosen(TKetQuaPanel* panel, const QImage& sheet, int position)
{
    const QRect box = panel->DigitRect(position);
    const int y = box.center().y() - QFontMetrics(panel->grKetQua->font()).height() / 2 - 1;
    const qreal scale = sheet.devicePixelRatio();
    return sheet.pixelColor(QPoint(static_cast<int>((box.left() + 1) * scale), static_cast<int>(y * scale))) ==
           QColor(0x1B, 0x6E, 0x20);
}

TEST_F(ThongKePanelsTest, ClickingResultDigitsTogglesTheirPositionsAndTypingMarksThem)
{
    TfrmThongKe& w = Open();
    Run(w, QDate(2024, 3, 6), "4");
    TKetQuaPanel* panel = w.pnlKetQua;
    QWidget* sheet = panel->grKetQua->viewport();
    const auto click = [&](int position) {
        const QRect box = panel->DigitRect(position);
        ASSERT_FALSE(box.isEmpty()) << position;
        ASSERT_EQ(panel->PositionAt(box.center()), position);
        QTest::mouseClick(sheet, Qt::LeftButton, {}, box.center());
    };
    const auto chosen = [&] {
        std::vector<int> out;
        for (int p = 1; p <= kDigitCount; ++p) {
            if (panel->IsPositionChosen(p)) {
                out.push_back(p);
            }
        }
        return out;
    };

    // 37 is G3.4's second digit, 5 the special prize's last, 107 the last digit of G7.4.
    click(37);
    click(5);
    EXPECT_EQ(w.edtChonViTri->text(), "37, 5");
    EXPECT_EQ(chosen(), (std::vector<int>{5, 37}));
    QImage image = sheet->grab().toImage();
    EXPECT_TRUE(DrawnChosen(panel, image, 37));
    EXPECT_TRUE(DrawnChosen(panel, image, 5));
    EXPECT_FALSE(DrawnChosen(panel, image, 4));
    EXPECT_FALSE(DrawnChosen(panel, image, 36));
    // The clicked list filters the table as a typed one does: 40 rows per position.
    QTRY_COMPARE(w.grViTri->model()->rowCount(), 80);

    // The tooltip names the digit and what a click does.
    QHelpEvent help(QEvent::ToolTip, panel->DigitRect(37).center(), sheet->mapToGlobal(panel->DigitRect(37).center()));
    QCoreApplication::sendEvent(sheet, &help);
    EXPECT_EQ(QToolTip::text(), "37 · G3.4 số 2 — bấm để bỏ khỏi Chọn Vị Trí");
    EXPECT_EQ(sheet->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(sheet, panel->DigitRect(107).center());
    EXPECT_EQ(sheet->cursor().shape(), Qt::PointingHandCursor);

    // A second click takes the position out again.
    click(37);
    EXPECT_EQ(w.edtChonViTri->text(), "5");
    EXPECT_EQ(chosen(), (std::vector<int>{5}));
    EXPECT_FALSE(DrawnChosen(panel, sheet->grab().toImage(), 37));

    // Typing marks what it names, bad pieces aside, and a click keeps the typed pieces.
    w.edtChonViTri->setText("107;x 12");
    EXPECT_EQ(chosen(), (std::vector<int>{12, 107}));
    image = sheet->grab().toImage();
    EXPECT_TRUE(DrawnChosen(panel, image, 107));
    EXPECT_TRUE(DrawnChosen(panel, image, 12));
    EXPECT_FALSE(DrawnChosen(panel, image, 5));
    click(12);
    EXPECT_EQ(w.edtChonViTri->text(), "107, x");
    w.edtChonViTri->clear();
    EXPECT_TRUE(chosen().empty());
}

TEST_F(ThongKePanelsTest, PanelsSayWhatTheyShowAndWhy)
{
    TfrmThongKe& w = Open();
    // After the newest stored day: no result for the date, and the base day is named.
    Run(w, QDate(2024, 6, 15), "4");
    EXPECT_EQ(w.lblKQ->text(), "Kết Quả: --");
    EXPECT_EQ(w.lblNgayCoSo->text(), "Cơ sở: 06/03/2024");
    EXPECT_EQ(w.pnlKetQua->lblNgayKQ->text(), "Kết quả ngày 06/03/2024 (T4) — ngày cơ sở");
    // Over three months past it, the panel says so in the warning colour; the day after it is no surprise.
    EXPECT_TRUE(w.pnlKetQua->lblCanhBao->isVisibleTo(w.pnlKetQua));
    EXPECT_EQ(w.pnlKetQua->lblCanhBao->text(),
              "Chưa có kết quả từ 07/03/2024 — thống kê tính trên ngày cơ sở 06/03/2024");
    Run(w, QDate(2024, 3, 7), "4");
    EXPECT_FALSE(w.pnlKetQua->lblCanhBao->isVisibleTo(w.pnlKetQua));

    // No stored day before the date.
    Messages.clear();
    Run(w, QDate(2024, 3, 1), "4");
    EXPECT_EQ(Messages, QStringList{"Không tìm thấy ngày dữ liệu phù hợp!"});
    EXPECT_EQ(w.lblNgayCoSo->text(), "Cơ sở: --");
    EXPECT_EQ(w.pnlKetQua->lblNgayKQ->text(), "Không có ngày RODA nào trước 01/03/2024");
    EXPECT_EQ(w.pnlKetQua->grGan->model()->rowCount(), 0);
    EXPECT_EQ(w.pnlKetQua->lblGan->text(), "Không tìm thấy ngày dữ liệu phù hợp!");

    // A look-back of 0, and one beyond the history.
    Messages.clear();
    Run(w, QDate(2024, 3, 6), "0");
    EXPECT_EQ(w.pnlKetQua->lblGan->text(), "Số ngày thống kê phải > 0!");
    Run(w, QDate(2024, 3, 6), "400");
    EXPECT_TRUE(w.pnlKetQua->lblGan->text().endsWith("Lần: 400 ngày gần nhất (có 5); Gan, Gan Max: toàn bộ 5 ngày"))
        << w.pnlKetQua->lblGan->text().toStdString();

    // A look-back that is not a number is named when it falls back to 30; an empty one is not.
    Run(w, QDate(2024, 3, 6), "3o");
    EXPECT_EQ(w.StatusText(), "Số ngày thống kê \"3o\" không phải số: dùng 30 ngày");
    Statuses.clear();
    Run(w, QDate(2024, 3, 6), "");
    EXPECT_FALSE(Statuses.join('|').contains("không phải số"));
}

TEST_F(ThongKePanelsTest, KeysPickRowsMarkedInTheirTablesAndCopyButtonsCopyTheNumbers)
{
    TfrmThongKe& w = Open();
    Run(w, QDate(2024, 3, 6), "4");
    ASSERT_GT(w.grDau->model()->rowCount(), 0);

    // Enter on the current head row and Space on the second touch row pick them, as double-clicks do.
    const QString head = Cell(w.grDau, 0, 0);
    w.grDau->setFocus();
    w.grDau->setCurrentIndex(w.grDau->model()->index(0, 0));
    QTest::keyClick(w.grDau, Qt::Key_Return);
    const QString touch = Cell(w.grCham, 1, 0);
    w.grCham->setCurrentIndex(w.grCham->model()->index(1, 0));
    QTest::keyClick(w.grCham, Qt::Key_Space);
    EXPECT_EQ(w.Selected()[KindHead], head.toStdString());
    EXPECT_EQ(w.Selected()[KindTouch], touch.toStdString());

    // The picked rows are marked wherever the current row goes, with a check mark that no highlight hides, and
    // the delegate keeps their colour under the selection.
    w.grDau->setCurrentIndex(w.grDau->model()->index(5, 0));
    EXPECT_TRUE(w.grDau->itemDelegate()->inherits("QStyledItemDelegate"));
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(w.MemTableDau()->IsMarked(row), Cell(w.grDau, row, 0) == head);
        EXPECT_EQ(MarkedCell(w.grDau, row, 0).startsWith("✓ "), Cell(w.grDau, row, 0) == head);
        EXPECT_EQ(w.grDau->model()->index(row, 1).data(kPickedRole).toBool(), Cell(w.grDau, row, 0) == head);
        EXPECT_EQ(w.grDau->model()->index(row, 1).data(Qt::BackgroundRole).isValid(), Cell(w.grDau, row, 0) == head);
        EXPECT_EQ(w.MemTableCham()->IsMarked(row), Cell(w.grCham, row, 0) == touch);
        EXPECT_FALSE(w.MemTableDuoi()->IsMarked(row));
    }

    // "Sao chép" copies the numbers alone: "05,15,25", or one per line.
    const QString lay = SetText(w.mmDanLay);
    QTest::mouseClick(w.btnSaoChepLay, Qt::LeftButton);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, lay.mid(lay.indexOf(": ") + 2));
    EXPECT_EQ(w.StatusText(), QStringLiteral("Đã sao chép %1 số của Dàn Lấy").arg(copied.split(',').size()));
    w.chkMoiSoMotDong->setChecked(true);
    QTest::mouseClick(w.btnSaoChepLoai, Qt::LeftButton);
    const QString loai = SetText(w.mmDanLoai);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), loai.mid(loai.indexOf(": ") + 2).replace(',', '\n'));
}

TEST_F(ThongKePanelsTest, NumberListsWrapBetweenNumbersNeverInsideOne)
{
    TfrmThongKe& w = Open();
    w.mmChonDan->setPlainText("Đầu:\n5\nĐuôi:\n\nTổng:\n\nChạm:\n");
    int wrapped = 0;
    for (QPlainTextEdit* box : {w.mmDanLay, w.mmDanLoai}) {
        QTextDocument* doc = box->document();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            doc->documentLayout()->blockBoundingRect(block); // lays the block out at the box's width
            const QString text = block.text();
            const QTextLayout* layout = block.layout();
            for (int i = 1; i < layout->lineCount(); ++i) {
                ++wrapped;
                const int start = layout->lineAt(i).textStart();
                SCOPED_TRACE(text.mid(start).toStdString());
                ASSERT_GT(start, 0);
                const QChar before = text.at(start - 1);
                EXPECT_TRUE(before == QChar(0x200B) || before == QLatin1Char(' ')) << "line starts inside a number";
            }
        }
    }
    EXPECT_GT(wrapped, 0); // the 90 excluded numbers do not fit on one line
}

// 1366 x 768 at 100 % and 1920 x 1080 at 150 % leave about 1350 x 688 and 1264 x 640 pixels for the window. At
// both, the number-set boxes and the pick memo show no half line: every line that shows is whole, at the top and
// scrolled down, and the text's last line can be read whole.
TEST_F(ThongKePanelsTest, NumberSetBoxesShowTheirLastLineWhole)
{
    TfrmThongKe& w = Open();
    const auto lineRects = [](QPlainTextEdit* box) {
        std::vector<QRect> rects;
        for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
            for (int i = 0; i < block.layout()->lineCount(); ++i) {
                QTextCursor at(block);
                at.setPosition(block.position() + block.layout()->lineAt(i).textStart());
                rects.push_back(box->cursorRect(at));
            }
        }
        return rects;
    };
    for (const QSize free : {QSize(1350, 688), QSize(1264, 640)}) {
        w.resize(std::min(w.width(), free.width()), std::min(w.height(), free.height()));
        // One head digit: 10 numbers to take, 90 to exclude; every head digit: all 100 to take.
        for (const char* memo : {"Đầu:\n5\nĐuôi:\n\nTổng:\n\nChạm:\n", "Đầu:\n0123456789\nĐuôi:\n\nTổng:\n\nChạm:\n"}) {
            w.mmChonDan->setPlainText(QString::fromUtf8(memo));
            QApplication::processEvents();
            for (QPlainTextEdit* box : {w.mmDanLay, w.mmDanLoai, w.mmChonDan}) {
                SCOPED_TRACE(std::to_string(free.width()) + "x" + std::to_string(free.height()) + " " +
                             box->objectName().toStdString() + " " + memo);
                QScrollBar* bar = box->verticalScrollBar();
                for (const int scroll : {0, bar->maximum()}) {
                    bar->setValue(scroll);
                    const QRect viewport = box->viewport()->rect();
                    const std::vector<QRect> lines = lineRects(box);
                    ASSERT_FALSE(lines.empty());
                    // A line that shows in the box shows whole. A line's top and bottom pixel rows are blank (the
                    // spacing between lines), and where the first line starts moves by a pixel with the scroll
                    // history, so one row of a neighbour's edge does not count as showing it.
                    int shown = 0;
                    for (const QRect& line : lines) {
                        if (line.intersected(viewport).height() > 1) {
                            ++shown;
                            EXPECT_TRUE(viewport.contains(line)) << "line at " << line.top() << ".." << line.bottom()
                                                                 << " in a viewport " << viewport.height() << " high";
                        }
                    }
                    EXPECT_GE(shown, std::min<int>(static_cast<int>(lines.size()), 5));
                }
                EXPECT_TRUE(box->viewport()->rect().contains(lineRects(box).back())) << "the last line scrolled down";
            }
        }
    }
}

TEST_F(ThongKePanelsTest, AFullDateTypedOverTheFieldIsTakenAsTypedOrRefused)
{
    TfrmThongKe& w = Open();
    w.dtpNgayTK->setDate(QDate(2024, 6, 15));
    struct Case
    {
        const char* Typed;
        QDate Expected; // the date as it was when the text is refused
        bool Refused;
    };
    const Case cases[] = {
        {"05/03/2024", QDate(2024, 3, 5), false}, {"22/08/2026", QDate(2026, 8, 22), false},
        {"01012025", QDate(2025, 1, 1), false},   {"7-4-2024", QDate(2024, 4, 7), false},
        {"31/02/2026", QDate(2024, 4, 7), true},  {"5/3", QDate(2024, 4, 7), true}, // incomplete, then Enter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        Messages.clear();
        w.dtpNgayTK->setFocus();
        QTest::keyClick(w.dtpNgayTK, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.dtpNgayTK, c.Typed);
        static_cast<TDateField*>(w.dtpNgayTK)->FinishTyping();
        EXPECT_EQ(w.dtpNgayTK->date(), c.Expected);
        EXPECT_EQ(Messages.size(), c.Refused ? 1 : 0) << Messages.join('|').toStdString();
    }
    // Enter runs the statistics on the typed date.
    QTest::keyClick(w.dtpNgayTK, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.dtpNgayTK, "06/03/2024");
    QTest::keyClick(w.dtpNgayTK, Qt::Key_Return);
    EXPECT_EQ(w.dtpNgayTK->date(), QDate(2024, 3, 6));
    EXPECT_EQ(w.lblKQ->text(), "Kết Quả: 61");
}

TEST_F(ThongKePanelsTest, LookBackPositionsAndGeometryAreRememberedBetweenRuns)
{
    QSettings().clear();
    TThongKeOptions options;
    options.DataDir = Dir.Path();
    options.Today = [this] { return TodayValue; };
    options.UpdateCheck = false;
    options.RememberSettings = true;
    {
        TfrmThongKe w(options);
        w.show();
        w.edtSoNgayTK->setText("12");
        w.edtChonViTri->setText("5;7");
        w.close();
    }
    TfrmThongKe again(options);
    EXPECT_EQ(again.edtSoNgayTK->text(), "12");
    EXPECT_EQ(again.edtChonViTri->text(), "5;7");
    EXPECT_FALSE(QSettings().value("ThongKe/geometry").toByteArray().isEmpty());

    // Windows that do not ask to remember read nothing.
    options.RememberSettings = false;
    TfrmThongKe plain(options);
    EXPECT_EQ(plain.edtSoNgayTK->text(), "30");
    QSettings().clear();
}

} // namespace
} // namespace morvanel::test
