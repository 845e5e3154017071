/*
 * Sets up Enter, Esc and Tab handling for a window once its controls exist. SetUpWindowKeys turns
 * the Enter entries into one map from each field widget to its button. It installs a single
 * TKeyFilter, owned by the window, on every mapped field and every plain-text memo. The filter
 * acts on key presses only: Ctrl+Tab in an editable memo types a tab, and a plain Return or Enter
 * in a mapped field commits its typed text and clicks that field's button. Tables stop taking Tab,
 * so Tab moves focus on.
 */
#include "ui/common/WindowKeys.h"

#include "ui/common/DateField.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QWidget>

#include <map>

namespace morvanel {
namespace {

class TKeyFilter : public QObject
{
public:
    TKeyFilter(QObject* owner, std::map<QObject*, QAbstractButton*> buttons)
        : QObject(owner), FButtons(std::move(buttons))
    {
    }

protected:
    // Returns true only when it consumed the key; every other event and key goes on to the widget
    // as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked off, so Enter on the number pad counts as a plain Enter.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // Memos are handled before the Enter map, so Enter in a memo still breaks lines; only
        // Ctrl+Tab is taken.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(watched)) {
            if (key->key() == Qt::Key_Tab && modifiers == Qt::ControlModifier && !memo->isReadOnly()) {
                memo->insertPlainText(QStringLiteral("\t"));
                return true;
            }
            return false;
        }
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || modifiers != Qt::NoModifier) {
            return false;
        }
        const auto found = FButtons.find(watched);
        if (found == FButtons.end()) {
            return false;
        }
        // What was typed counts, as it would on leaving the field: a date typed over is set or refused first.
        if (auto* date = dynamic_cast<TDateField*>(watched)) {
            date->FinishTyping();
        }
        if (auto* number = qobject_cast<QAbstractSpinBox*>(watched)) {
            number->interpretText();
        }
        // A disabled button still swallows the key, so Enter never reaches the field's own
        // handling.
        if (found->second->isEnabled()) {
            found->second->click();
        }
        return true;
    }

private:
    std::map<QObject*, QAbstractButton*> FButtons;
};

// Only lines, number and date boxes, choice boxes and tick boxes count; buttons, memos and tables
// are never mapped.
bool IsField(QWidget* control)
{
    if (qobject_cast<QLineEdit*>(control) != nullptr) {
        // The text line inside a number, date or choice field is reached through that field.
        QWidget* parent = control->parentWidget();
        return qobject_cast<QAbstractSpinBox*>(parent) == nullptr && qobject_cast<QComboBox*>(parent) == nullptr;
    }
    return qobject_cast<QAbstractSpinBox*>(control) != nullptr || qobject_cast<QComboBox*>(control) != nullptr ||
           qobject_cast<QCheckBox*>(control) != nullptr;
}

} // namespace

void SetUpWindowKeys(QWidget* window, const TWindowKeys& keys)
{
    std::map<QObject*, QAbstractButton*> buttons;
    // A part maps itself, if it is a field, and each field below it; assigning through operator[]
    // lets a later entry replace an earlier entry's button.
    for (const auto& [part, button] : keys.Enter) {
        if (IsField(part)) {
            buttons[part] = button;
        }
        for (QWidget* control : part->findChildren<QWidget*>()) {
            if (IsField(control)) {
                buttons[control] = button;
            }
        }
    }
    auto* filter = new TKeyFilter(window, buttons);
    for (const auto& entry : buttons) {
        entry.first->installEventFilter(filter);
    }
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
            memo->setTabChangesFocus(true);
            memo->installEventFilter(filter);
        } else if (auto* table = qobject_cast<QAbstractItemView*>(control)) {
            table->setTabKeyNavigation(false);
        }
    }
    if (keys.EscapeCloses) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
    }
}

} // namespace morvanel
