// The back-test window's settings beyond one run: what it remembers between sessions, the rule loaded from the
// search with where it was chosen, its keyboard, and its size on the screen.
#include "ui/frmTanSuat_u.h"

#include "stats/Bridges.h"
#include "stats/Kinds.h"
#include "ui/QtSupport.h"
#include "ui/TanSuatModels.h"
#include "ui/TanSuatSearchTab.h"
#include "ui/WindowKeys.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>

namespace morvanel {

namespace {

// The design's 685 pixels and the bet, strategy and price group beside its three groups.
constexpr int kClientWidth = 980;
// Fits a 1366 x 768 screen with its task bar and title bar; the grid and the chart take what the controls leave.
constexpr int kClientHeight = 680;

} // namespace

void TfrmTanSuat::EnableSettings()
{
    FRememberSettings = true;
    QSettings settings;
    settings.beginGroup(QStringLiteral("TanSuat"));
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
    }
    const auto restoreText = [&](const char* key, QLineEdit* edit) {
        if (settings.contains(QLatin1String(key))) {
            edit->setText(settings.value(QLatin1String(key)).toString());
        }
    };
    // The day count moves the from-date; the range itself is the day's own and is not remembered.
    restoreText("SoNgayTK", Edit2);
    restoreText("SLDau", SLDau);
    restoreText("SLDuoi", SLDuoi);
    restoreText("SLTong", SLTong);
    restoreText("SLCham", SLCham);
    const auto restoreIndex = [&](const char* key, QComboBox* box) {
        const int index = settings.value(QLatin1String(key), box->currentIndex()).toInt();
        if (index >= 0 && index < box->count()) {
            box->setCurrentIndex(index);
        }
    };
    restoreIndex("CachLay", cboCachLay);
    restoreIndex("SapXep", cboSapXep);
    restoreIndex("Khung", cboKhung);
    if (settings.contains(QStringLiteral("ChonViTri"))) {
        mmChonViTri->setPlainText(settings.value(QStringLiteral("ChonViTri")).toString());
    }
    // Kept by name, so that a list that grows keeps the player's choice; a name the program does not know is left.
    const auto restoreNamed = [&](const char* key, QComboBox* box, auto parse) {
        if (const auto kind = parse(settings.value(QLatin1String(key)).toString().toStdString())) {
            const int index = box->findData(static_cast<int>(*kind));
            if (index >= 0) {
                box->setCurrentIndex(index);
            }
        }
    };
    // The bet first: choosing it sets its default prices, which the remembered ones then replace.
    restoreNamed("KieuChoi", cboKieuChoi, ParseBetKind);
    restoreNamed("ChienLuoc", cboChienLuoc, ParseStrategyKind);
    restoreNamed("LoaiCau", cboLoaiCau, ParseBridgeKind);
    restoreText("Cuoc", edtCuoc);
    restoreText("TraThuong", edtTraThuong);
    restoreText("Dan", edtDan);
    restoreText("CauNgay", edtCauNgay);
    restoreText("CauTop", edtCauTop);
    restoreText("GanTop", edtGanTop);
    restoreText("FileSo", edtFileSo);
    UpdateChoiceControls();
}

void TfrmTanSuat::SaveSettings()
{
    if (!FRememberSettings) {
        return;
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("TanSuat"));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("SoNgayTK"), Edit2->text());
    settings.setValue(QStringLiteral("SLDau"), SLDau->text());
    settings.setValue(QStringLiteral("SLDuoi"), SLDuoi->text());
    settings.setValue(QStringLiteral("SLTong"), SLTong->text());
    settings.setValue(QStringLiteral("SLCham"), SLCham->text());
    settings.setValue(QStringLiteral("CachLay"), cboCachLay->currentIndex());
    settings.setValue(QStringLiteral("SapXep"), cboSapXep->currentIndex());
    settings.setValue(QStringLiteral("Khung"), cboKhung->currentIndex());
    settings.setValue(QStringLiteral("TraThuong"), edtTraThuong->text());
    settings.setValue(QStringLiteral("ChonViTri"), mmChonViTri->toPlainText());
    settings.setValue(QStringLiteral("KieuChoi"), ToQString(BetKindName(BetKind())));
    settings.setValue(QStringLiteral("ChienLuoc"), ToQString(StrategyKindName(StrategyKind())));
    settings.setValue(QStringLiteral("LoaiCau"),
                      ToQString(BridgeKindName(static_cast<TBridgeKind>(cboLoaiCau->currentData().toInt()))));
    settings.setValue(QStringLiteral("Cuoc"), edtCuoc->text());
    settings.setValue(QStringLiteral("Dan"), edtDan->text());
    settings.setValue(QStringLiteral("CauNgay"), edtCauNgay->text());
    settings.setValue(QStringLiteral("CauTop"), edtCauTop->text());
    settings.setValue(QStringLiteral("GanTop"), edtGanTop->text());
    settings.setValue(QStringLiteral("FileSo"), edtFileSo->text());
}

void TfrmTanSuat::closeEvent(QCloseEvent* event)
{
    SaveSettings();
    QWidget::closeEvent(event);
}

void TfrmTanSuat::LoadChosenRule(const TSearchRule& rule, const TChosenOrigin& origin)
{
    {
        const bool wasLoading = FLoadingRule;
        FLoadingRule = true;
        cboCachLay->setCurrentIndex(rule.ExcludeMode ? 0 : 1);
        cboSapXep->setCurrentIndex(rule.Ascending ? 0 : 1);
        SLDau->setText(QString::number(rule.Counts[KindHead]));
        SLDuoi->setText(QString::number(rule.Counts[KindTail]));
        SLTong->setText(QString::number(rule.Counts[KindSum]));
        SLCham->setText(QString::number(rule.Counts[KindTouch]));
        Edit2->setText(QString::number(rule.LookBack));
        cboKhung->setCurrentIndex(0); // the search scores every day afresh
        // The search ranks the rule on the đề.
        cboKieuChoi->setCurrentIndex(cboKieuChoi->findData(static_cast<int>(TBetKind::De)));
        cboChienLuoc->setCurrentIndex(cboChienLuoc->findData(static_cast<int>(TStrategyKind::Rule)));
        FLoadingRule = wasLoading;
    }
    FChosen = origin;
    if (!lblKetQua->text().isEmpty()) {
        ShowRunOld(QStringLiteral("Đã nạp quy tắc từ Tối Ưu: bấm Test Ngược (Enter) để chạy."));
    }
}

void TfrmTanSuat::DropChosenOrigin()
{
    if (!FLoadingRule) {
        FChosen = TChosenOrigin{};
    }
}

void TfrmTanSuat::SetUpKeyboard()
{
    // Enter in any field runs the back-test, or the search in the search tab; Esc closes the window; Tab leaves
    // the grid and the position list instead of moving inside them.
    TWindowKeys keys;
    keys.Enter = {{this, btnTestNguoc}};
    if (auto* search = findChild<TTanSuatSearchTab*>(QStringLiteral("tabToiUu"))) {
        keys.Enter.emplace_back(search, search->btnTim);
    }
    SetUpWindowKeys(this, keys);
    // A hand-made change of the rule's settings makes it a rule of the player's own.
    for (QLineEdit* edit : {Edit2, SLDau, SLDuoi, SLTong, SLCham, edtTraThuong}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { DropChosenOrigin(); });
    }
    for (QComboBox* box : {cboCachLay, cboSapXep, cboKhung}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { DropChosenOrigin(); });
    }
    connect(mmChonViTri, &QPlainTextEdit::textChanged, this, [this] { DropChosenOrigin(); });
    // The focus follows the screen: left group top to bottom, then the settings, the positions, the bet with the
    // strategy's inputs and the prices, the tries, the results. Fields of a strategy not chosen are hidden and
    // skipped.
    QWidget* const order[] = {DateTimePicker1, DateTimePicker2, Edit1,       Edit2,        cboCachLay, cboSapXep,
                              SLDau,           SLDuoi,          SLTong,      SLCham,       cboKhung,   btnTestNguoc,
                              btnXuatCSV,      mmChonViTri,     cboKieuChoi, cboChienLuoc, edtDan,     btnLayDan,
                              cboLoaiCau,      edtCauNgay,      edtCauTop,   edtGanTop,    edtFileSo,  btnChonFile,
                              edtCuoc,         edtTraThuong,    btnDemLai,   tabKetQua,    DBGrid1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}

void TfrmTanSuat::FitScreen()
{
    // Inside the screen's free area whatever its size and scaling (1366 x 768 at 100 %, 1920 x 1080 at 150 %):
    // the grid and the chart take what the controls leave, and shrink first.
    int width = kClientWidth;
    int height = kClientHeight;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        constexpr int kFrameAllowance = 40; // title bar and borders
        width = std::min(width, free.width());
        height = std::min(height, free.height() - kFrameAllowance);
    }
    resize(width, height);
    CentreOnScreen(this);
}

} // namespace morvanel
