/*
 * Routes every save-file question through one replaceable chooser kept in a function-local static;
 * when none is set, the modal Qt dialog asks.
 */
#include "ui/TanSuatFileDialog.h"

#include <QFileDialog>

namespace morvanel {

namespace {

TSaveFileChooser& Chooser()
{
    static TSaveFileChooser chooser;
    return chooser;
}

} // namespace

QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& suggestedPath, const QString& filter)
{
    if (Chooser()) {
        return Chooser()(parent, caption, suggestedPath, filter);
    }
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

TSaveFileChooser SetSaveFileChooser(TSaveFileChooser chooser)
{
    // Moved out first, so the caller can later put back the chooser it replaced.
    TSaveFileChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

} // namespace morvanel
