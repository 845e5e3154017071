// The back-test window's settings beyond one run: what it remembers between sessions, the rule loaded from the
// search with where it was chosen, its keyboard, and its size on the screen.
#include "ui/tansuat/frmTanSuat_u.h"

#include "stats/Bridges.h"
#include "stats/Kinds.h"
#include "ui/common/QtSupport.h"
#include "ui/tansuat/TanSuatModels.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>

namespace morvanel {

// Sets FRememberSettings first, so SaveSettings writes from now on; before this call it does
// nothing. Values are read from the "TanSuat" group.
void TfrmTanSuat::EnableSettings()
{
    FRememberSettings = true;
    QSettings settings;
    settings.beginGroup(QStringLiteral("TanSuat"));
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    // No stored geometry, as on the first run, leaves the window's size as it is.
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
    }
    // A key that is absent leaves the control's default text.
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
        // The current index is the default, and a stored index outside the box's range is ignored;
        // for example, 5 for a three-item box.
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
        // Each parse returns an optional kind, and the kind's int value is looked up as item data.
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
    // Runs after every restore, so the controls that depend on the bet and the strategy match the
    // restored choices.
    UpdateChoiceControls();
}

void TfrmTanSuat::SaveSettings()
{
    if (!FRememberSettings) {
        return;
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("TanSuat"));
    // The three fixed boxes are saved by index, while bet, strategy and bridge are saved by name,
    // matching how EnableSettings reads them back.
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

void TfrmTanSuat::LoadChosenRule(const TSearchRule& rule, const TChosenOrigin& origin)
{
    {
        // The previous flag is saved and restored, so a nested load cannot clear it early. While
        // it is set, DropChosenOrigin keeps FChosen.
        const bool wasLoading = FLoadingRule;
        FLoadingRule = true;
        cboCachLay->setCurrentIndex(rule.ExcludeMode ? 0 : 1);
        cboSapXep->setCurrentIndex(rule.Ascending ? 0 : 1);
        SLDau->setText(QString::number(rule.Counts[KindHead]));
        SLDuoi->setText(QString::number(rule.Counts[KindTail]));
        SLTong->setText(QString::number(rule.Counts[KindSum]));
        SLCham->setText(QString::number(rule.Counts[KindTouch]));
        Edit2->setText(QString::number(rule.LookBack));
        // Frame index 0 is chosen, matching the search, which scores each day afresh.
        cboKhung->setCurrentIndex(0); // the search scores every day afresh
        // The search ranks the rule on the đề.
        cboKieuChoi->setCurrentIndex(cboKieuChoi->findData(static_cast<int>(TBetKind::De)));
        cboChienLuoc->setCurrentIndex(cboChienLuoc->findData(static_cast<int>(TStrategyKind::Rule)));
        FLoadingRule = wasLoading;
    }
    // The origin is stored after the control changes, so it outlives the drop those changes could
    // trigger.
    FChosen = origin;
    // The message appears only when the result label already shows text.
    if (!lblKetQua->text().isEmpty()) {
        ShowRunOld(QStringLiteral("Đã nạp quy tắc từ Tối Ưu: bấm Test Ngược (Enter) để chạy."));
    }
}

void TfrmTanSuat::DropChosenOrigin()
{
    // Clears the chosen origin, unless a rule is being loaded from the search.
    if (!FLoadingRule) {
        FChosen = TChosenOrigin{};
    }
}

} // namespace morvanel
