#pragma once
// Shared by the back-test window's tests: one offscreen application per test program, a small digit store built
// from a RODA.db in a temp dir, and recorders for the message-box and save-file seams.

#include "data/KQXSMemoryManager_u.h"
#include "tests/TestSupport.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"

#include <QApplication>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>

#include <memory>
#include <vector>

namespace morvanel::test {

// The application every window test needs; created on first use, offscreen unless the caller chose a platform.
inline QApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "morvanel_ui_tansuat_tests";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static QApplication* app = [] {
        auto* created = new QApplication(argc, argv);
        // Remembered window settings go to a temp dir, never to the user's configuration folder.
        static QTemporaryDir settingsDir;
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, settingsDir.path());
            QSettings::setPath(format, QSettings::SystemScope, settingsDir.path());
        }
        // QApplication takes the environment's locale; numbers are formatted with the separators the tests set.
        std::setlocale(LC_NUMERIC, "C");
        // The application's font, so that what fits here fits in the program.
        QApplication::setFont(ApplicationFont());
        return created;
    }();
    return *app;
}

// A digit store loaded from a RODA.db of the given records in its own temp dir.
class TTestStore
{
public:
    explicit TTestStore(const std::vector<TKQXSRecord>& records)
    {
        FConnection = MakeDatabase(FDir.Path(), records);
        FStore = std::make_unique<TKQXSMemoryManager>(FConnection);
        FStore->LoadFromDatabase();
    }
    TKQXSMemoryManager* Get() const { return FStore.get(); }
    std::span<const TKQXSOptimized> Rows() const { return FStore->OptimizedRows(); }

private:
    TTempDir FDir;
    std::shared_ptr<TDBConnection> FConnection;
    std::unique_ptr<TKQXSMemoryManager> FStore;
};

// Records every message box instead of showing it, and answers the save-file and open-file dialogs with set paths;
// both seams are restored when the recorder goes.
class TSeamRecorder
{
public:
    TSeamRecorder()
    {
        FPreviousPresenter = SetMessagePresenter([this](const QString& text) { Messages.append(text); });
        FPreviousChooser = SetFileChooser(
            [this](TFileDialogMode mode, QWidget*, const QString&, const QString& suggested, const QString&) {
                if (mode == TFileDialogMode::Open) {
                    ++OpenDialogs;
                    return OpenAnswer;
                }
                SuggestedPaths.append(suggested);
                return SaveAnswer;
            });
    }
    ~TSeamRecorder()
    {
        SetMessagePresenter(std::move(FPreviousPresenter));
        SetFileChooser(std::move(FPreviousChooser));
    }
    TSeamRecorder(const TSeamRecorder&) = delete;
    TSeamRecorder& operator=(const TSeamRecorder&) = delete;

    QStringList Messages;
    QStringList SuggestedPaths;
    QString SaveAnswer; // empty: the user cancels
    int OpenDialogs = 0;
    QString OpenAnswer; // empty: the user cancels

private:
    TMessagePresenter FPreviousPresenter;
    TFileChooser FPreviousChooser;
};

} // namespace morvanel::test
