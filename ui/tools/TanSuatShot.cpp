// Opens the back-test window on a RODA.db, runs it, and either saves pictures of its two tabs or times runs over
// the whole history. Used for the README's screenshots and for checking the window's speed by hand:
//
//   morvanel-shot-tansuat [--db PATH] [--out DIR] [--days N]   pictures after a run of N stored draws (default 60)
//                                                              ending on the last stored day
//   morvanel-shot-tansuat [--db PATH] --time [--repeat K]      every stored day, look-back 30, all positions
//   ... --csv FILE                                             also saves the rows through "Xuất CSV"
//   (the table and chart in frames of two days at a payout of 1 to 80; then the "Tối Ưu" tab after a search of
//   the whole history, look-back 30, and the best rule found replayed over the whole history; then lô on the ten
//   longest gaps over the same N stored draws, at the common prices)
//
// --db defaults to RODA.db beside the program. Any Qt platform works (offscreen, xcb under Xvfb).
#include "data/DBConnection.h"
#include "data/DataFolder.h"
#include "data/KQXSMemoryManager_u.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/tansuat/TanSuatModels.h"
#include "ui/tansuat/TanSuatSearchTab.h"
#include "ui/tansuat/TanSuatChart.h"
#include "ui/tansuat/frmTanSuat_u.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QThread>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

using namespace morvanel;

namespace {

struct TOptions
{
    QString Db;
    QString Out = QStringLiteral(".");
    int Days = 60;
    QString Csv;
    bool Time = false;
    int Repeat = 5;
};

bool ReadOptions(const QStringList& args, TOptions& o)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--db") && hasValue) {
            o.Db = args[++i];
        } else if (a == QLatin1String("--out") && hasValue) {
            o.Out = args[++i];
        } else if (a == QLatin1String("--csv") && hasValue) {
            o.Csv = args[++i];
        } else if (a == QLatin1String("--days") && hasValue) {
            o.Days = args[++i].toInt();
        } else if (a == QLatin1String("--repeat") && hasValue) {
            o.Repeat = std::max(1, args[++i].toInt());
        } else if (a == QLatin1String("--time")) {
            o.Time = true;
        } else {
            std::fprintf(stderr, "unknown or incomplete option: %s\n", qPrintable(a));
            return false;
        }
    }
    return true;
}

// Clicks "Test Ngược" and paints the window at once; returns the milliseconds for the click alone and for the
// click with the paint.
std::pair<double, double> TimedClick(TfrmTanSuat& window)
{
    QElapsedTimer timer;
    timer.start();
    window.btnTestNguoc->click();
    const double click = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    // Work the views put off (the chart's scene lays itself out on a posted event), then the paint itself.
    QApplication::processEvents();
    window.repaint();
    return {click, static_cast<double>(timer.nsecsElapsed()) / 1e6};
}

} // namespace

// Long on purpose: the script of the pictures, step after step as a player would click; not part of the program.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // As the application sets itself up: its font, and Vietnamese texts and number forms.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setFont(ApplicationFont());
    UseVietnamese();
    TOptions options;
    if (!ReadOptions(QApplication::arguments(), options)) {
        return 2;
    }
    if (options.Db.isEmpty()) {
        options.Db = QString::fromStdU16String((ProgramFolder() / "RODA.db").u16string());
    }
    // Any box would block a program that runs unattended: print it instead.
    SetMessagePresenter([](const QString& text) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); });

    std::shared_ptr<TDBConnection> connection;
    try {
        connection = TDBConnection::OpenExisting(options.Db.toStdString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(options.Db), e.what());
        return 1;
    }
    TKQXSMemoryManager store(connection);
    store.LoadFromDatabase();
    if (store.GetOptimizedCount() == 0) {
        std::fprintf(stderr, "%s holds no draw\n", qPrintable(options.Db));
        return 1;
    }
    const auto rows = store.OptimizedRows();

    TfrmTanSuat* window = nullptr;
    OpenBackTestWindow(nullptr, window, &store);
    if (!window) {
        return 1;
    }
    std::unique_ptr<TfrmTanSuat> owned(window);
    QApplication::processEvents();

    // The to-date moves the from-date back by the day count, as a user's choice would.
    window->Edit1->setText(options.Time ? QStringLiteral("1000000") : QString::number(options.Days));
    window->DateTimePicker2->setDate(ToQDate(rows.back().Ngay));

    if (options.Time) {
        std::printf("%d stored days, %s .. %s, look-back %s, all positions\n", static_cast<int>(rows.size()),
                    qPrintable(window->DateTimePicker1->date().toString(Qt::ISODate)),
                    qPrintable(window->DateTimePicker2->date().toString(Qt::ISODate)),
                    qPrintable(window->Edit2->text()));
        // The engine alone with the same settings, to tell its share from the window's.
        TBackTestParams params;
        params.FromDate = FromQDate(window->DateTimePicker1->date());
        params.ToDate = FromQDate(window->DateTimePicker2->date());
        std::vector<double> engine;
        for (int i = 0; i < options.Repeat; ++i) {
            QElapsedTimer timer;
            timer.start();
            const TBackTestResult result = RunBackTest(rows, params);
            engine.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(engine.begin(), engine.end());
        std::printf("engine alone: %.1f ms (median of %d, worst %.1f)\n", engine[engine.size() / 2], options.Repeat,
                    engine.back());

        for (int tab = 0; tab < 2; ++tab) {
            window->tabKetQua->setCurrentIndex(tab);
            QApplication::processEvents();
            std::vector<double> clicks, shown;
            for (int i = 0; i < options.Repeat; ++i) {
                const auto [click, all] = TimedClick(*window);
                clicks.push_back(click);
                shown.push_back(all);
                QApplication::processEvents();
            }
            std::sort(clicks.begin(), clicks.end());
            std::sort(shown.begin(), shown.end());
            std::printf(
                "%s tab: click %.1f ms (median of %d, worst %.1f); click + paint %.1f ms (worst %.1f); %d rows; "
                "%s\n",
                tab == 0 ? "table" : "chart", clicks[clicks.size() / 2], options.Repeat, clicks.back(),
                shown[shown.size() / 2], shown.back(), window->ResultTable()->rowCount(),
                qPrintable(window->lblKetQua->text()));
        }
        return 0;
    }

    // The table and the chart are taken in frames of two days at a payout of 1 to 80, so that both settings show.
    window->cboKhung->setCurrentIndex(1);
    window->edtTraThuong->setText(QStringLiteral("80"));
    window->btnTestNguoc->click();
    window->btnTestNguoc->setFocus();
    QApplication::processEvents();
    std::printf("%s\n", qPrintable(window->lblKetQua->text()));
    if (!options.Csv.isEmpty()) {
        SetFileChooser(
            [&](TFileDialogMode, QWidget*, const QString&, const QString&, const QString&) { return options.Csv; });
        window->btnXuatCSV->click();
    }
    const QDir out(options.Out);
    const QString names[] = {QStringLiteral("screenshot-backtest-table.png"),
                             QStringLiteral("screenshot-backtest-chart.png")};
    for (int tab = 0; tab < 2; ++tab) {
        window->tabKetQua->setCurrentIndex(tab);
        QApplication::processEvents();
        const QString path = out.filePath(names[tab]);
        if (!window->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }

    // The "Tối Ưu" tab after a search over the whole history with one look-back.
    TTanSuatSearchTab* search = window->findChild<TTanSuatSearchTab*>();
    if (search == nullptr) {
        return 0;
    }
    window->cboKhung->setCurrentIndex(0);
    window->edtTraThuong->setText(QString::number(kDefaultPayout));
    window->Edit1->setText(QStringLiteral("1000000"));
    window->tabKetQua->setCurrentWidget(search);
    search->btnTim->click();
    while (search->IsRunning()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    QApplication::processEvents();
    const QString path = out.filePath(QStringLiteral("screenshot-backtest-search.png"));
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));

    // The best rule loaded from the search and replayed over the whole history: its summary and chance line cover
    // only the part that took no share in choosing it, and the chart shades the part that did.
    if (search->Result().Rows.empty()) {
        return 0;
    }
    emit search->grKetQua->doubleClicked(search->grKetQua->model()->index(0, 0));
    window->btnTestNguoc->click();
    window->tabKetQua->setCurrentWidget(window->Chart());
    QApplication::processEvents();
    std::printf("%s\n%s\n", qPrintable(window->lblKetQua->text()), qPrintable(window->lblNgauNhien->text()));
    const QString chosenPath = out.filePath(QStringLiteral("screenshot-backtest-chosen.png"));
    if (!window->grab().save(chosenPath)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(chosenPath));
        return 1;
    }
    std::printf("%s\n", qPrintable(chosenPath));

    // Lô on the ten longest gaps over the last N stored draws, at the common prices: a replay in the same window, as
    // the first try of a session.
    window->btnDemLai->click();
    window->cboKhung->setCurrentIndex(0);
    window->cboKieuChoi->setCurrentIndex(window->cboKieuChoi->findData(static_cast<int>(TBetKind::Lo)));
    window->cboChienLuoc->setCurrentIndex(window->cboChienLuoc->findData(static_cast<int>(TStrategyKind::Gan)));
    window->edtGanTop->setText(QStringLiteral("10"));
    window->Edit1->setText(QString::number(options.Days));
    window->DateTimePicker2->setDate(ToQDate(rows.back().Ngay));
    window->btnTestNguoc->click();
    window->tabKetQua->setCurrentWidget(window->DBGrid1);
    window->DBGrid1->setFocus();
    QApplication::processEvents();
    std::printf("%s\n%s\n", qPrintable(window->lblKetQua->text()), qPrintable(window->lblNgauNhien->text()));
    const QString loPath = out.filePath(QStringLiteral("screenshot-backtest-lo.png"));
    if (!window->grab().save(loPath)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(loPath));
        return 1;
    }
    std::printf("%s\n", qPrintable(loPath));
    return 0;
}
