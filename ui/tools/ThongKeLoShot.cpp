// Opens the "Thống Kê Lô" window on a RODA.db at 1366×768 and saves a picture of one tab. Used for the docs'
// screenshot:
//
//   morvanel-shot-thongkelo --db PATH --out FILE [--tab TAB] [--de-tab INNER] [--from MM/yyyy --to MM/yyyy]
//
// TAB is a tab's place 0..4, its key (lo-roi, lo-kep, lo-xien, gan-dan, dac-biet) or its title ("Đặc Biệt");
// INNER one of the Đặc Biệt tab's inner tabs, 0..3, tuan, nam, dem or gan. The chosen date is the day after the
// newest stored day, the look-back 30. Any Qt platform works.
#include "data/DBConnection.h"
#include "data/KQXSMemoryManager_u.h"
#include "ui/common/QtSupport.h"
#include "ui/lo/ThongKeLo.h"

#include <QApplication>
#include <QDateEdit>
#include <QPixmap>

#include <cstdio>
#include <optional>
#include <string>

int main(int argc, char** argv)
{
    using namespace morvanel;
    QApplication app(argc, argv);
    UseVietnamese(); // the program's number forms and Qt's own texts, as the window shows them
    QApplication::setFont(ApplicationFont());
    std::string db, out, from, to, tabText = "0", deTabText = "0";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        (name == "--db"       ? db
         : name == "--out"    ? out
         : name == "--from"   ? from
         : name == "--tab"    ? tabText
         : name == "--de-tab" ? deTabText
                              : to) = argv[i + 1];
    }
    const std::optional<TLoTab> tab = LoTabNamed(tabText);
    const std::optional<TDeTab> deTab = DeTabNamed(deTabText);
    if (db.empty() || out.empty() || !tab || !deTab) {
        std::fprintf(stderr, "usage: morvanel-shot-thongkelo --db PATH --out FILE [--tab 0..4|lo-roi|lo-kep|lo-xien|"
                             "gan-dan|dac-biet] [--de-tab 0..3|tuan|nam|dem|gan] [--from MM/yyyy --to MM/yyyy]\n");
        return 1;
    }
    auto connection = TDBConnection::OpenExisting(db);
    TKQXSMemoryManager store(connection);
    store.LoadFromDatabase();
    TfrmThongKeLo window;
    window.SetStore(&store);
    window.ShowTab(*tab);
    window.ShowDeTab(*deTab);
    window.SetInputs(store.OptimizedRows().back().Ngay + 1, 30);
    if (!from.empty()) {
        window.dtpTuThang->setDate(QDate::fromString(QString::fromStdString(from), QStringLiteral("MM/yyyy")));
        window.dtpDenThang->setDate(QDate::fromString(QString::fromStdString(to), QStringLiteral("MM/yyyy")));
        window.Recompute();
    }
    window.show();
    QApplication::processEvents();
    return window.grab().save(QString::fromStdString(out)) ? 0 : 1;
}
