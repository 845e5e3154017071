// morvanel: the window application. Starts the main window, which opens RODA.db beside this program and loads
// the draw history before it is shown; a splash screen carries the start-up status until then.

#include "MessageBox.h"
#include "ThongKeAppSupport.h"
#include "frmThongKe_u.h"

#include <QApplication>
#include <QLocale>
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
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationDisplayName(kApplicationTitle);
    QApplication::setFont(ApplicationFont());
    ApplyLocaleFormatSettings(QLocale::system());

    QSplashScreen splash(SplashPixmap());
    splash.show();
    const auto showOnSplash = [&splash](const QString& status) {
        splash.showMessage(status, Qt::AlignHCenter | Qt::AlignBottom, QColor(0x00, 0x00, 0x80));
    };
    showOnSplash(QString());
    QApplication::processEvents();

    TThongKeOptions options;
    options.OnStatus = showOnSplash;
    TfrmThongKe window(options);
    window.CreateBackTestWindow();
    window.show();
    splash.finish(&window);
    return QApplication::exec();
}
