#pragma once
// The keys a player expects in every window, set up in one place:
// - Enter in a field (a line, number, date, choice or tick box) presses the window's main button, once, after a
//   date being typed over has been taken; a part of the window may have its own button (the "Dò số" date presses
//   "Dò số").
// - Esc closes a window opened from the main one.
// - Tab leaves every memo and table; Ctrl+Tab in a memo types a tab, should one ever be needed.
// Used on the user-interface thread only.

#include <QObject>

#include <utility>
#include <vector>

class QAbstractButton;
class QWidget;

namespace morvanel {

struct TWindowKeys
{
    // Where Enter goes: each entry is a field, or a part of the window whose fields all press that button; a later
    // entry overrides an earlier one for the fields it covers. A window whose figures follow every input as it
    // changes has none.
    std::vector<std::pair<QWidget*, QAbstractButton*>> Enter;
    bool EscapeCloses = true;
};

// Installs the keys on the fields, memos and tables that the window holds now; call it once its controls are
// built.
void SetUpWindowKeys(QWidget* window, const TWindowKeys& keys);

} // namespace morvanel
