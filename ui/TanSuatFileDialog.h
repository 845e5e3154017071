#pragma once
// The back-test window's save-file dialog goes through ChooseSaveFile, so that tests answer it instead of
// blocking on a modal dialog.

#include <QString>

#include <functional>

class QWidget;

namespace morvanel {

// Returns the chosen path, or an empty string when the user cancels.
using TSaveFileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& suggestedPath,
                                               const QString& filter)>;

// Asks for a file to save to. Called on the user-interface thread only.
QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& suggestedPath, const QString& filter);

// Replaces the chooser (an empty function restores the real dialog); returns the previous one.
TSaveFileChooser SetSaveFileChooser(TSaveFileChooser chooser);

} // namespace morvanel
