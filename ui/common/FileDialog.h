#pragma once
// The save and open dialogs of every window, in Vietnamese whatever the system's language: Qt's own dialog (a
// native one would speak the system's language) with its labels set here. Tests replace the chooser to answer
// instead of blocking on a modal dialog. Used on the user-interface thread only.

#include <QString>

#include <functional>

class QWidget;

namespace morvanel {

enum class TFileDialogMode {
    Save,
    Open,
};

// Returns the chosen path, or an empty string when the user cancels.
using TFileChooser = std::function<QString(TFileDialogMode mode, QWidget* parent, const QString& caption,
                                           const QString& suggestedPath, const QString& filter)>;

// Asks for a file to save to (an existing one is replaced only after the dialog asked) or to open.
QString ChooseFile(TFileDialogMode mode, QWidget* parent, const QString& caption, const QString& suggestedPath,
                   const QString& filter);

// Replaces the chooser (an empty function restores the real dialog); returns the previous one.
TFileChooser SetFileChooser(TFileChooser chooser);

} // namespace morvanel
