#include "ui/common/MessageBox.h"

#include "ui/common/QtSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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
    // Named here too, so that the box says it in Vietnamese even where Qt's texts are not translated.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("Đồng ý"));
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
