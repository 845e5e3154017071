// Opens the "Tạo Dàn" window on a RODA.db, builds a dàn (đầu 1 and 3, chẵn/lẻ lẻ-lẻ, or chạm 7), replays it on
// lô over the last 100 stored days and saves a picture. Used for the docs' screenshot:
//
//   morvanel-shot-taodan --db PATH --out FILE
//
// Any Qt platform works.
#include "data/DBConnection.h"
#include "data/KQXSMemoryManager_u.h"
#include "ui/common/QtSupport.h"
#include "ui/taodan/TaoDan.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace morvanel;
    QApplication app(argc, argv);
    UseVietnamese();
    QApplication::setFont(ApplicationFont());
    std::string db, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        (std::string(argv[i]) == "--db" ? db : out) = argv[i + 1];
    }
    if (db.empty() || out.empty()) {
        std::fprintf(stderr, "usage: morvanel-shot-taodan --db PATH --out FILE\n");
        return 1;
    }
    auto connection = TDBConnection::OpenExisting(db);
    TKQXSMemoryManager store(connection);
    store.LoadFromDatabase();
    TfrmTaoDan window;
    window.SetStore(&store);
    window.edtLoc[0]->setText(QStringLiteral("1,3"));
    window.chkChanLe[3]->setChecked(true);
    window.rdoHoac->setChecked(true);
    window.edtLoc[4]->setText(QStringLiteral("7"));
    window.rdoVa->setChecked(true);
    window.btnChoiThuClick();
    window.show();
    QApplication::processEvents();
    return window.grab().save(QString::fromStdString(out)) ? 0 : 1;
}
