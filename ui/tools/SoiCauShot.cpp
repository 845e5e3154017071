// Opens the "Soi Cầu" window on a RODA.db at 1366×768, shows the live bridges of a day, the road of the longest
// one and the hit rates by bridges per number over the whole store (the grid's evidence, one click away from it),
// and saves a picture of it. Used for docs/cau.md:
//
//   morvanel-shot-soicau [--db PATH] [--out FILE] [--date YYYY-MM-DD] [--kind NAME] [--show road|sheet]
//
// --db defaults to RODA.db beside the program, --date to the day after the newest stored day, --kind to bach-thu.
#include "data/DBConnection.h"
#include "data/DataFolder.h"
#include "data/KQXSMemoryManager_u.h"
#include "ui/common/KetQuaPanel.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/soicau/SoiCau.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QThread>

#include <cstdio>

using namespace morvanel;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    UseVietnamese(); // the program's number forms and Qt's own texts, as the window shows them
    ApplyLocaleFormatSettings(QLocale());
    app.setFont(ApplicationFont());
    QString db = QString::fromStdU16String((ProgramFolder() / "RODA.db").u16string());
    QString out = QStringLiteral("screenshot-cau.png");
    QString date;
    QString kind = QStringLiteral("bach-thu");
    bool sheet = false; // the road's tab, or the base day's sheet with the bridge's two digits marked
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--db")) {
            db = args[i + 1];
        } else if (args[i] == QLatin1String("--out")) {
            out = args[i + 1];
        } else if (args[i] == QLatin1String("--date")) {
            date = args[i + 1];
        } else if (args[i] == QLatin1String("--show")) {
            sheet = args[i + 1] == QLatin1String("sheet");
        } else if (args[i] == QLatin1String("--kind")) {
            kind = args[i + 1];
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    SetMessagePresenter([](const QString& text) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); });

    std::shared_ptr<TDBConnection> connection;
    try {
        connection = TDBConnection::OpenExisting(db.toStdString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(db), e.what());
        return 1;
    }
    TKQXSMemoryManager store(connection);
    store.LoadFromDatabase(TLoadScope::DigitRowsOnly);
    if (store.GetOptimizedCount() == 0) {
        std::fprintf(stderr, "%s holds no draw\n", qPrintable(db));
        return 1;
    }
    TDateValue day = store.OptimizedRows().back().Ngay + 1;
    if (!date.isEmpty() && !TryParseNgayText(date.toStdString(), day)) {
        std::fprintf(stderr, "--date: %s is not a date\n", qPrintable(date));
        return 2;
    }
    const auto parsed = ParseBridgeKind(kind.toStdString());
    if (!parsed) {
        std::fprintf(stderr, "--kind: %s is not a kind\n", qPrintable(kind));
        return 2;
    }

    TfrmSoiCau window;
    window.SetMemoryManager(&store);
    window.SetChosenDate(day);
    window.cboKieu->setCurrentIndex(window.cboKieu->findData(static_cast<int>(*parsed)));
    window.show();
    window.grCau->selectRow(0);
    if (sheet) {
        window.tabDuongCau->setCurrentWidget(window.pgKetQua);
    }
    window.btnTyLeSoCau->click();
    while (window.RatesRunning()) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    QApplication::processEvents();
    if (!window.grab().save(out)) {
        std::fprintf(stderr, "cannot save %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s: %zu live bridges\n", qPrintable(out), window.Live().Live.size());
    return 0;
}
