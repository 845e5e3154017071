/*
 * Sends every file choice either to a replaceable chooser function or, when none is set, to a
 * modal Qt dialog with Vietnamese labels in the program's locale. The chooser lives in one
 * function-local static that both ChooseFile and SetFileChooser reach through Chooser().
 * SetFileChooser hands back the old chooser so the caller can put it back.
 */
#include "ui/common/FileDialog.h"

#include "ui/common/QtSupport.h"

#include <QFileDialog>

namespace morvanel {

namespace {

TFileChooser& Chooser()
{
    // Built empty on first use, so ChooseFile runs the real dialog until a chooser is set.
    static TFileChooser chooser;
    return chooser;
}

QString RunDialog(TFileDialogMode mode, QWidget* parent, const QString& caption, const QString& suggestedPath,
                  const QString& filter)
{
    QFileDialog dialog(parent, caption, suggestedPath, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLocale(ProgramLocale());
    const bool save = mode == TFileDialogMode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Save accepts any name, new or existing; Open accepts only an existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Tìm trong:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Tên tệp:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Loại tệp:"));
    dialog.setLabelText(QFileDialog::Accept, save ? QStringLiteral("Lưu") : QStringLiteral("Mở"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Hủy"));
    // Both cancelling and accepting with nothing selected return an empty string, which callers
    // treat as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString ChooseFile(TFileDialogMode mode, QWidget* parent, const QString& caption, const QString& suggestedPath,
                   const QString& filter)
{
    // An empty std::function tests false, so passing an empty chooser to SetFileChooser brings the
    // real dialog back.
    if (Chooser()) {
        return Chooser()(mode, parent, caption, suggestedPath, filter);
    }
    return RunDialog(mode, parent, caption, suggestedPath, filter);
}

TFileChooser SetFileChooser(TFileChooser chooser)
{
    // The old chooser is moved out before the new one is moved in, so the caller gets it back
    // intact.
    TFileChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

} // namespace morvanel
