/*
 * Asks the user where to save a CSV text, starting in the documents folder, writes it there
 * through QSaveFile, and reports the outcome in a message box.
 */
#include "ui/common/CsvExport.h"

#include "ui/common/FileDialog.h"
#include "ui/common/MessageBox.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace morvanel {

bool ExportCsv(QWidget* parent, const QString& fileName, const std::string& content, std::size_t rowCount)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = ChooseFile(TFileDialogMode::Save, parent, QStringLiteral("Xuất CSV"),
                                    QDir(folder).filePath(fileName), QStringLiteral("CSV (*.csv);;Tất cả (*)"));
    // An empty path means the user cancelled: nothing is written and no message is shown.
    if (path.isEmpty()) {
        return false;
    }
    // Written beside the target and renamed over it only when complete, so a failed write leaves no half file.
    QSaveFile file(path);
    // The && chain stops at the first failure, so commit runs only after a complete write. A short
    // write counts as a failure, and without commit the temporary file is discarded.
    const bool written =
        file.open(QIODevice::WriteOnly) &&
        file.write(content.data(), static_cast<qint64>(content.size())) == static_cast<qint64>(content.size()) &&
        file.commit();
    if (!written) {
        ShowMessage(QStringLiteral("Lỗi ghi file CSV %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    // rowCount only appears in the message; it is never checked against the content.
    ShowMessage(QStringLiteral("Đã xuất %1 dòng vào file %2")
                    .arg(static_cast<qulonglong>(rowCount))
                    .arg(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace morvanel
