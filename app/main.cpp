// morvanel: the window application. Starts the main window, which opens RODA.db beside this program and loads
// the draw history before it is shown; a splash screen carries the start-up status until then.

#include "MessageBox.h"
#include "SingleInstance.h"
#include "ThongKeAppSupport.h"
#include "frmThongKe_u.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QSplashScreen>

#include <clocale>
#include <exception>

namespace {

// The last line of defence: an error that escapes an event handler is shown, not allowed to end the program.
class TApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            morvanel::ShowMessage(QString::fromUtf8(e.what()));
        } catch (...) {
            morvanel::ShowMessage(QStringLiteral("Lỗi không xác định"));
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    using namespace morvanel;
    TApplication app(argc, argv);
    // Qt switches the C library to the user's locale; numbers the program formats itself take the locale's
    // separators from FormatSettings() instead, so the C functions keep the neutral '.'.
    std::setlocale(LC_NUMERIC, "C");
    // Remembered window settings: $XDG_CONFIG_HOME/Morvanel/.
    QApplication::setOrganizationName(QStringLiteral("Morvanel"));
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationDisplayName(kApplicationTitle);
    QApplication::setFont(ApplicationFont());
    ApplyLocaleFormatSettings(QLocale::system());

    // One copy per RODA.db: a second start brings the running window forward and ends.
    const QString database = QString::fromStdString((ExecutableDir() / "RODA.db").string());
    TSingleInstance instance(TSingleInstance::KeyForDatabase(database));
    if (instance.ActivateRunning()) {
        return 0;
    }
    TfrmThongKe* running = nullptr;
    instance.Listen([&running] {
        if (running) {
            running->setWindowState((running->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            running->show();
            running->raise();
            running->activateWindow();
        }
    });

    QSplashScreen splash(SplashPixmap());
    // "Bỏ qua": open on what is stored at once; the download goes on and its days are loaded when it ends.
    bool skip = false;
    auto* skipButton = new QPushButton(QStringLiteral("Bỏ qua"), &splash);
    skipButton->setObjectName(QStringLiteral("btnBoQua"));
    skipButton->adjustSize();
    skipButton->move(splash.width() - skipButton->width() - 8, 8);
    QObject::connect(skipButton, &QPushButton::clicked, [&skip, skipButton] {
        skip = true;
        skipButton->setEnabled(false);
    });
    splash.show();
    const auto showOnSplash = [&splash](const QString& status) {
        splash.showMessage(status, Qt::AlignHCenter | Qt::AlignBottom, QColor(0x00, 0x00, 0x80));
    };
    showOnSplash(QString());
    QApplication::processEvents();

    TThongKeOptions options;
    options.OnStatus = showOnSplash;
    options.SkipUpdateWait = [&skip] { return skip; };
    options.RememberSettings = true;
    TfrmThongKe window(options);
    running = &window;
    window.CreateBackTestWindow();
    window.show();
    splash.finish(&window);
    return QApplication::exec();
}
