// Opens the main window on a folder holding RODA.db (and DAVARurezav.ini), runs the statistics for the newest
// stored day, chooses two positions by clicking their digits in the day's result sheet, picks two digits, and
// saves pictures of the whole window, the day's result panel, the gan table and the outcome of "Cập Nhật"; it
// also says whether both windows fit the screen. Used for the README's screenshots:
//
//   morvanel-shot-thongke --dir DIR [--out DIR] [--main FILE]   (FILE: the whole window, default
//                                                                 DIR/screenshot-main.png)
//
// Not part of the application, not a test. Any Qt platform works (offscreen, xcb under Xvfb).
#include "ui/common/KetQuaPanel.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/tansuat/frmTanSuat_u.h"
#include "ui/thongke/frmThongKe_u.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <clocale>
#include <cstdio>

using namespace morvanel;

namespace {

bool Save(QWidget* widget, const QString& path)
{
    QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED to write", qPrintable(path));
    return ok;
}

// Every visible control of the window lies on the screen's available area.
bool FitsScreen(QWidget* window)
{
    const QRect screen = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const bool fits = screen.contains(frame);
    std::printf("%s: %dx%d at %d,%d on a %dx%d screen: %s\n", qPrintable(window->windowTitle()), frame.width(),
                frame.height(), frame.x(), frame.y(), screen.width(), screen.height(), fits ? "fits" : "DOES NOT FIT");
    return fits;
}

} // namespace

// Long on purpose: the script of the pictures, step after step as a player would click; not part of the program.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setFont(ApplicationFont());
    UseVietnamese();
    QString dir;
    QString out = QStringLiteral(".");
    QString mainShot;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--dir")) {
            dir = args[i + 1];
        } else if (args[i] == QLatin1String("--out")) {
            out = args[i + 1];
        } else if (args[i] == QLatin1String("--main")) {
            mainShot = args[i + 1];
        }
    }
    if (dir.isEmpty()) {
        std::fprintf(stderr, "usage: morvanel-shot-thongke --dir DIR [--out DIR] [--main FILE]\n");
        return 2;
    }
    SetMessagePresenter([](const QString& text) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); });

    TThongKeOptions options;
    options.DataDir = dir.toStdString();
    options.UpdateCheck = false;
    TfrmThongKe window(options);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    TKQXSMemoryManager* store = window.MemoryManager();
    if (!store || store->GetOptimizedCount() == 0) {
        std::fprintf(stderr, "%s holds no draw\n", qPrintable(dir));
        return 1;
    }
    const TDateValue newest = store->OptimizedRows().back().Ngay;
    window.dtpNgayTK->setDate(ToQDate(newest));
    window.btnThongKe->click();
    // Two positions chosen on the result sheet: the special prize's last digit and G3.4's second; the filter
    // follows after its pause.
    for (const int position : {5, 37}) {
        QTest::mouseClick(window.pnlKetQua->grKetQua->viewport(), Qt::LeftButton, {},
                          window.pnlKetQua->DigitRect(position).center());
    }
    QTest::qWait(700);
    // Two picks: the lowest-ranked head and touch digits.
    for (QTableView* grid : {window.grDau, window.grCham}) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Return);
    }
    bool fits = FitsScreen(&window);
    window.pnlKetQua->setCurrentWidget(window.pnlKetQua->pgKetQua);
    bool ok = Save(&window, mainShot.isEmpty() ? QDir(out).filePath(QStringLiteral("screenshot-main.png")) : mainShot);
    ok = Save(window.pnlKetQua, QDir(out).filePath(QStringLiteral("screenshot-result-panel.png"))) && ok;
    window.pnlKetQua->setCurrentWidget(window.pnlKetQua->pgGan);
    ok = Save(window.pnlKetQua, QDir(out).filePath(QStringLiteral("screenshot-gan.png"))) && ok;
    window.pnlKetQua->setCurrentWidget(window.pnlKetQua->pgKetQua);

    // "Cập Nhật": the window answers while it runs; its outcome stays in the status line.
    QElapsedTimer timer;
    timer.start();
    window.btnCapNhat->click();
    qint64 slowestRedraw = 0;
    while (!window.btnCapNhat->isEnabled() && timer.elapsed() < 120000) {
        QApplication::processEvents();
        QElapsedTimer redraw;
        redraw.start();
        window.repaint();
        slowestRedraw = std::max(slowestRedraw, redraw.elapsed());
        QTest::qWait(20);
    }
    QTest::qWait(200); // the reload after the completion
    std::printf("Cập Nhật: %lld ms, slowest repaint meanwhile %lld ms, status: %s\n",
                static_cast<long long>(timer.elapsed()), static_cast<long long>(slowestRedraw),
                qPrintable(window.StatusText()));
    ok = Save(&window, QDir(out).filePath(QStringLiteral("screenshot-update.png"))) && ok;

    window.btnTestNguoc->click();
    if (TfrmTanSuat* backTest = window.BackTestWindow()) {
        (void)QTest::qWaitForWindowExposed(backTest);
        fits = FitsScreen(backTest) && fits;
    }
    return ok && fits ? 0 : 1;
}
