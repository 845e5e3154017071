// The back-test window's "Xuất CSV": the rows on show saved as CSV through the save-file seam.
#include "ui/frmTanSuat_u.h"

#include "stats/BackTestCsv.h"
#include "ui/MessageBox.h"
#include "ui/QtSupport.h"
#include "ui/TanSuatFileDialog.h"
#include "ui/TanSuatModels.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace morvanel {

void TfrmTanSuat::btnXuatCSVClick()
{
    const std::vector<TBackTestRow>& rows = FMemTableRes->Rows();
    if (rows.empty()) {
        ShowMessage(QStringLiteral("Chưa có kết quả Test Ngược để xuất CSV!"));
        return;
    }
    const QString from = ToQDate(rows.back().Ngay).toString(QStringLiteral("yyyyMMdd"));
    const QString to = ToQDate(rows.front().Ngay).toString(QStringLiteral("yyyyMMdd"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested = QDir(folder).filePath(QStringLiteral("TestNguoc_%1_%2.csv").arg(from, to));
    const QString path =
        ChooseSaveFile(this, QStringLiteral("Xuất CSV"), suggested, QStringLiteral("CSV (*.csv);;Tất cả (*)"));
    if (path.isEmpty()) {
        return;
    }

    const std::string content = BackTestRowsToCsv(rows, FMemTableRes->RuleTitle().toStdString(), FMemTableRes->Frame());
    // Written beside the target and renamed over it only when complete, so a failed write leaves no half file.
    QSaveFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) &&
        file.write(content.data(), static_cast<qint64>(content.size())) == static_cast<qint64>(content.size()) &&
        file.commit();
    if (!written) {
        ShowMessage(QStringLiteral("Lỗi ghi file CSV %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    ShowMessage(QStringLiteral("Đã xuất %1 dòng vào file %2")
                    .arg(static_cast<qulonglong>(rows.size()))
                    .arg(QDir::toNativeSeparators(path)));
}

} // namespace morvanel
