// The keys of every window, in one table: Enter in a field presses that window's button for it (once, and no
// other), Ctrl+Tab types a tab in a memo while Tab leaves every memo and table, and Esc closes every window but
// the main one, except while a date is being typed over, when it takes the typing back.

#include "tests/ui/common/LayoutChecks.h"
#include "tests/ui/common/TanSuatTestSupport.h"
#include "tests/ui/thongke/ThongKeSupport.h"
#include "ui/common/DateField.h"
#include "ui/common/KetQuaPanel.h"
#include "ui/lo/ThongKeLo.h"
#include "ui/soicau/SoiCau.h"
#include "ui/tansuat/TanSuatSearchTab.h"
#include "ui/tansuat/frmTanSuat_u.h"
#include "ui/taodan/TaoDan.h"
#include "ui/thongke/ThongKePicksPanel.h"
#include "ui/thongke/frmThongKe_u.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <map>
#include <vector>

namespace morvanel::test {
namespace {

// Brings the tab pages holding a control to the front, so that it can take the focus.
void Reveal(QWidget* control)
{
    // Climbs from the control through its ancestors; a QTabWidget keeps its pages inside an inner
    // stacked widget, so a page's grandparent is the tab widget, and indexOf checks that the
    // widget really is one of its pages. Every enclosing tab level is switched, the outermost
    // included.
    for (QWidget* page = control; page->parentWidget() != nullptr; page = page->parentWidget()) {
        auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
        if (tabs != nullptr && tabs->indexOf(page) >= 0) {
            tabs->setCurrentWidget(page);
        }
    }
    // Lets the page switches take effect before the caller sets the focus, which a widget on a
    // hidden page would not take.
    QApplication::processEvents();
}

// One field of a window and the single button that Enter in it must click exactly once.
struct TEnterCase
{
    QWidget* Field;
    QAbstractButton* Presses; // none: Enter runs nothing
};

// What one window must do with its keys; EscapeCloses is false only for the main window.
struct TWindowCase
{
    QWidget* Window;
    std::vector<TEnterCase> Enter;
    bool EscapeCloses;
    TDateField* DateField; // a date field of the window, for Esc while typing it over
};

class WindowKeysTest : public ThongKeWindowTest
{
protected:
    // After the base setup, a RODA.db of the worked-example days is written into the fixture's
    // directory.
    void SetUp() override
    {
        ThongKeWindowTest::SetUp();
        MakeDatabase(Dir.Path(), WorkedExampleDays());
    }
};

TEST_F(WindowKeysTest, EnterEscAndTabDoWhatEveryWindowPromises)
{
    // Sixty random days from 1/1/2024, shared by the four other windows.
    const TTestStore store(MakeRandomDays(EncodeDate(2024, 1, 1), 60, 7));
    TfrmThongKe& main = Open();
    TfrmTanSuat tanSuat;
    tanSuat.SetMemoryManager(store.Get());
    auto* search = tanSuat.findChild<TTanSuatSearchTab*>(QStringLiteral("tabToiUu"));
    ASSERT_NE(search, nullptr);
    search->edtSoNgay->setText(QStringLiteral("x")); // the search refuses at once instead of running
    TfrmSoiCau soiCau;
    soiCau.SetMemoryManager(store.Get());
    TfrmThongKeLo thongKeLo;
    thongKeLo.SetStore(store.Get());
    TfrmTaoDan taoDan;
    taoDan.SetStore(store.Get());

    const std::vector<TWindowCase> cases = {
        {&main,
         {{main.dtpNgayTK, main.btnThongKe},
          {main.edtSoNgayTK, main.btnThongKe},
          {main.edtChonViTri, main.btnThongKe},
          {main.pnlKetQua->cboThuGan, nullptr}},
         false,
         static_cast<TDateField*>(main.dtpNgayTK)},
        {&tanSuat,
         {{tanSuat.Edit1, tanSuat.btnTestNguoc},
          {tanSuat.DateTimePicker2, tanSuat.btnTestNguoc},
          {tanSuat.cboCachLay, tanSuat.btnTestNguoc},
          {search->edtSoNgay, search->btnTim}},
         true,
         static_cast<TDateField*>(tanSuat.DateTimePicker1)},
        {&soiCau, {{soiCau.edtChayToiThieu, nullptr}, {soiCau.cboKieu, nullptr}}, true, nullptr},
        {&thongKeLo, {{thongKeLo.edtSoNgay, thongKeLo.btnXem}, {thongKeLo.cboThu, thongKeLo.btnXem}}, true, nullptr},
        {&taoDan,
         {{taoDan.edtLoc[0], taoDan.btnChoiThu},
          {taoDan.edtSoNgay, taoDan.btnChoiThu},
          {taoDan.dtpDoSo, taoDan.btnDoSo},
          {taoDan.edtTenDan, taoDan.btnLuu}},
         true,
         nullptr},
    };
    for (const TWindowCase& c : cases) {
        SCOPED_TRACE(c.Window->windowTitle().toStdString());
        c.Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.Window));
        // Made active so that key clicks reach this window and not the one shown before.
        QApplication::setActiveWindow(c.Window);

        // Counts clicks on every button of the window, so a second button or a double press fails
        // the check, not just a missing press; the window as context drops the connections with
        // it.
        std::map<QAbstractButton*, int> clicks;
        for (QAbstractButton* button : c.Window->findChildren<QAbstractButton*>()) {
            QObject::connect(button, &QAbstractButton::clicked, c.Window, [&clicks, button] { ++clicks[button]; });
        }
        for (const TEnterCase& enter : c.Enter) {
            SCOPED_TRACE(enter.Field->objectName().toStdString());
            Reveal(enter.Field);
            enter.Field->setFocus();
            // Cleared after the reveal and focus so that only the Enter itself is counted.
            clicks.clear();
            // Sent to whatever holds the focus after setFocus, which may be a widget inside the
            // field.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            std::map<QAbstractButton*, int> expected;
            // With no button expected the map stays empty, so any click at all fails.
            if (enter.Presses != nullptr) {
                expected[enter.Presses] = 1;
            }
            EXPECT_EQ(clicks, expected);
            // Enter must never close the window.
            EXPECT_TRUE(c.Window->isVisible());
        }

        // Only editable, visible memos: Ctrl+Tab at the end must leave a literal tab there.
        for (QPlainTextEdit* memo : c.Window->findChildren<QPlainTextEdit*>()) {
            if (memo->isReadOnly() || !memo->isVisibleTo(c.Window)) {
                continue;
            }
            SCOPED_TRACE(memo->objectName().toStdString());
            memo->setFocus();
            memo->moveCursor(QTextCursor::End);
            QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_TRUE(memo->toPlainText().endsWith(QLatin1Char('\t')));
            // The cursor copy still edits the same document, so this takes the typed tab back out.
            memo->textCursor().deletePreviousChar();
        }
        // Compared as text against empty so that any controls listed show in the failure message.
        EXPECT_EQ(TabTraps(c.Window).join(QLatin1Char(' ')).toStdString(), "");

        // The first Esc, while a date is typed over, must restore the old date and leave the
        // window open; only the second Esc below may close it.
        if (c.DateField != nullptr) {
            Reveal(c.DateField);
            const QDate before = c.DateField->date();
            c.DateField->setFocus();
            c.DateField->selectAll();
            QTest::keyClicks(c.DateField, "0102");
            QTest::keyClick(c.DateField, Qt::Key_Escape);
            EXPECT_TRUE(c.Window->isVisible()) << "Esc takes back a date being typed first";
            EXPECT_EQ(c.DateField->date(), before);
        }
        // Esc from the focus widget closes every window except the main one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(c.Window->isVisible(), !c.EscapeCloses);
        // Hidden so the next window's case starts from its own activation.
        c.Window->hide();
    }
}

} // namespace
} // namespace morvanel::test
