#include "ui/common/DateField.h"

#include "ui/common/MessageBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace morvanel {

TDateField::TDateField(QWidget* parent) : QDateEdit(parent) {}

QDate TDateField::ParseTypedDate(const QString& text)
{
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})$"));
    static const QRegularExpression packed(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch m = separated.match(trimmed);
    if (!m.hasMatch()) {
        m = packed.match(trimmed);
    }
    if (!m.hasMatch()) {
        return {};
    }
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

bool TDateField::WholeTextSelected() const
{
    const QLineEdit* edit = lineEdit();
    return edit->hasSelectedText() && edit->selectedText() == edit->text();
}

bool TDateField::event(QEvent* event)
{
    // Esc while a date is being typed takes the typing back, before the window's Esc closes the window.
    if (event->type() == QEvent::ShortcutOverride && FTyping &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QDateEdit::event(event);
}

void TDateField::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool dateChar = typed.size() == 1 && (typed[0].isDigit() || QStringLiteral("/.-").contains(typed[0]));
    if (dateChar && (FTyping || WholeTextSelected())) {
        if (!FTyping) {
            FTyping = true;
            FTyped.clear();
        }
        FTyped += typed;
        ShowTyped();
        Commit(false);
        return;
    }
    if (FTyping && event->key() == Qt::Key_Backspace) {
        FTyped.chop(1);
        ShowTyped();
        return;
    }
    if (FTyping && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Commit(true);
        // The window's own Enter handling (a filter on this field) saw the key already; let it through too.
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (FTyping && event->key() == Qt::Key_Escape) {
        FTyping = false;
        FTyped.clear();
        setDate(date()); // shows the date as it was
        lineEdit()->setText(textFromDateTime(dateTime()));
        return;
    }
    FTyping = false;
    QDateEdit::keyPressEvent(event);
}

void TDateField::ShowTyped()
{
    // The field would read a half-typed text as it comes and fix it up into some other day; it sees the text only
    // once it is complete.
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(FTyped);
}

void TDateField::FinishTyping()
{
    if (FTyping) {
        Commit(true);
    }
}

void TDateField::focusOutEvent(QFocusEvent* event)
{
    if (FTyping) {
        Commit(true);
    }
    QDateEdit::focusOutEvent(event);
}

void TDateField::Commit(bool finished)
{
    // Complete when it has a four-digit year after two separators, or eight digits.
    static const QRegularExpression complete(QStringLiteral("^(\\d{1,2}[/.-]\\d{1,2}[/.-]\\d{4}|\\d{8})$"));
    const bool isComplete = complete.match(FTyped).hasMatch();
    if (!isComplete && !finished) {
        return;
    }
    const QString typed = FTyped;
    FTyping = false;
    FTyped.clear();
    const QDate parsed = ParseTypedDate(typed);
    if (parsed.isValid() && parsed >= minimumDate() && parsed <= maximumDate()) {
        setDate(parsed);
        lineEdit()->setText(textFromDateTime(dateTime()));
        return;
    }
    lineEdit()->setText(textFromDateTime(dateTime())); // the date as it was
    if (!typed.isEmpty()) {
        ShowMessage(QStringLiteral("Ngày \"%1\" không hợp lệ, hãy nhập ngày/tháng/năm").arg(typed));
    }
}

} // namespace morvanel
