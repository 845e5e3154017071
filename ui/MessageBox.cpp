/*
 * ShowMessage passes the text to the installed presenter when one is set, and otherwise shows a
 * modal box centred on the primary screen. SetMessagePresenter swaps in a new presenter and
 * returns the previous one, so a caller can put it back afterwards.
 */
#include "ui/MessageBox.h"

#include "ui/QtSupport.h"

#include <QApplication>
#include <QMessageBox>

namespace morvanel {

namespace {

TMessagePresenter& Presenter()
{
    static TMessagePresenter presenter;
    return presenter;
}

void ShowPlainBox(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, text, QMessageBox::Ok);
    box.adjustSize();
    CentreOnScreen(&box);
    box.exec();
}

} // namespace

void ShowMessage(const QString& text)
{
    if (Presenter()) {
        Presenter()(text);
    } else {
        ShowPlainBox(text);
    }
}

TMessagePresenter SetMessagePresenter(TMessagePresenter presenter)
{
    TMessagePresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}

} // namespace morvanel
