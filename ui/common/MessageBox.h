#pragma once
// Every message box of the application goes through ShowMessage: a plain box with the text, an OK button, no
// icon, centred on the screen and titled with the application's title. Tests replace the presenter to record
// the texts instead of blocking on a modal dialog.

#include <QString>

#include <functional>

namespace morvanel {

inline const QString kApplicationTitle = QStringLiteral("Phần Mềm Morvanel");

using TMessagePresenter = std::function<void(const QString& text)>;

// Shows the text. Called on the user-interface thread only.
void ShowMessage(const QString& text);

// Replaces how messages are shown (an empty function restores the real box); returns the previous presenter.
TMessagePresenter SetMessagePresenter(TMessagePresenter presenter);

} // namespace morvanel
