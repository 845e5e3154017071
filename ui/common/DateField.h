#pragma once
// A date field whose whole text can be typed over: with all of its text selected (Ctrl+A, or a click that
// selected it), the keys typed are taken as one date "dd/mm/yyyy" (separators optional, "22082026" too) and set
// when complete, or refused with a message naming what was typed, never turned into another day. Typing into a
// single section works as in any date field. Used on the user-interface thread only.

#include <QDateEdit>
#include <QString>

namespace morvanel {

class TDateField : public QDateEdit
{
    Q_OBJECT

public:
    explicit TDateField(QWidget* parent = nullptr);

    // Ends typing over the whole field as Enter does: sets the typed date or refuses it. Nothing when not typing.
    void FinishTyping();

    // The date of a text typed as a whole: day, month and four-digit year with '/', '-' or '.' between them, or
    // eight digits ddmmyyyy. Invalid when it is no calendar date.
    static QDate ParseTypedDate(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool WholeTextSelected() const;
    void ShowTyped();
    // Sets the date when the typed text is complete; refuses it (message, the date as it was) when it cannot be
    // one. `finished`: no more keys will come (Enter, leaving the field).
    void Commit(bool finished);

    QString FTyped;
    bool FTyping = false;
};

} // namespace morvanel
