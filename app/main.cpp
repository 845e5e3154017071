// morvanel: the window application. Starts the main window, which opens RODA.db and loads the draw history before
// it is shown; a splash screen carries the start-up status until then. RODA.db lies beside this program when it is
// there (the portable layout), otherwise in the user's data folder, where the first start makes it from the
// bundled history.

#include "data/DataFolder.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/common/SingleInstance.h"
#include "ui/thongke/frmThongKe_u.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QSplashScreen>

#include <clocale>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>

using namespace morvanel;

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
            ShowMessage(ToQString(e.what()));
        } catch (...) {
            ShowMessage(QStringLiteral("Lỗi không xác định"));
        }
        return false;
    }
};

// The folder of RODA.db, DAVARurezav.ini and DAVARurezav.log; makes RODA.db there at the first start of an
// installed program, saying so on the splash. A folder or bundled history that fails is shown and the start goes
// on: the window then reports the missing RODA.db as it always does. Empty when no folder can be chosen.
std::filesystem::path PrepareDataFolder(const std::function<void(const QString&)>& showOnSplash)
{
    const std::filesystem::path exeDir = ProgramFolder();
    std::filesystem::path folder;
    try {
        const TDataFolder chosen = ChooseDataFolder(exeDir);
        folder = chosen.Folder;
        if (chosen.Layout == TDataLayout::UserData) {
            EnsureDatabase(folder, BundledHistoryPath(exeDir), [&] {
                showOnSplash(QStringLiteral("Lần đầu khởi động: đang tạo RODA.db\ntừ dữ liệu kèm theo, trong\n%1")
                                 .arg(QDir::toNativeSeparators(QString::fromStdU16String(folder.u16string()))));
                QApplication::processEvents();
            });
        }
    } catch (const TDataFolderError& e) {
        ShowMessage(QStringLiteral("Không tạo được RODA.db: ") + ToQString(e.what()));
    }
    return folder;
}

} // namespace

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    // Qt switches the C library to the user's locale; numbers the program formats itself take the locale's
    // separators from FormatSettings() instead, so the C functions keep the neutral '.'.
    std::setlocale(LC_NUMERIC, "C");
    // Remembered window settings: $XDG_CONFIG_HOME/Morvanel/.
    QApplication::setOrganizationName(QStringLiteral("Morvanel"));
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationDisplayName(kApplicationTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral("morvanel"));
    QApplication::setFont(ApplicationFont());
    UseVietnamese();

    // One copy per RODA.db: a second start brings the running window forward and ends.
    std::filesystem::path dataFolder = ProgramFolder();
    try {
        dataFolder = ChooseDataFolder(dataFolder).Folder;
    } catch (const std::exception&) {
        // The start below reports the folder's trouble; the key then follows the program's own folder.
    }
    const QString database = QString::fromStdU16String((dataFolder / "RODA.db").u16string());
    auto instance = std::make_unique<TSingleInstance>(TSingleInstance::KeyForDatabase(database));
    if (instance->ActivateRunning()) {
        return 0;
    }
    TfrmThongKe* running = nullptr;
    instance->Listen([&running] {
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
    options.DataDir = PrepareDataFolder(showOnSplash);
    options.SkipUpdateWait = [&skip] { return skip; };
    options.RememberSettings = true;
    TfrmThongKe window(options);
    running = &window;
    window.CreateBackTestWindow();
    window.show();
    splash.finish(&window);
    // A close that arrives while the window is being shown is handled before the event loop runs, when quitting
    // does nothing: the program would go on without a window, and hold RODA.db's single instance, for ever.
    const int exitCode = window.isVisible() ? QApplication::exec() : 0;
    // The window is closed: a start from now on opens normally instead of bringing this ending copy forward,
    // while the shutdown below stops the download and lets go of RODA.db.
    running = nullptr;
    instance.reset();
    return exitCode;
}
