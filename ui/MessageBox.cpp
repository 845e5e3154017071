#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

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
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        box.move(area.center() - box.rect().center());
    }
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
