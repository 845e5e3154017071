// A small program that the process tests start, race and kill:
//
//   save-settings DIR FIRST COUNT   an updater on DIR (no database) saves DAVARurezav.ini COUNT times (0: until
//                                   killed); save i carries settings that all name i (see SettingsOfSave), and
//                                   "i" is printed on its own line once save i has returned.
//   hold-write-lock DB MS           takes the write lock of the SQLite file DB, prints "locked", and holds it
//                                   until a file DB.release appears, or MS milliseconds at most.

#include "tests/update/SettingsOfSave.h"
#include "update/DebugChannel.h"
#include "update/Dispatcher.h"
#include "update/KQXSAutoUpdater_u.h"

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace morvanel;

// Printed with one write, unbuffered, so that a kill right after it still leaves the line in the output file.
void Say(const std::string& text)
{
    const std::string line = text + "\n";
    [[maybe_unused]] const ssize_t n = ::write(1, line.data(), line.size());
}

int SaveSettings(const std::filesystem::path& dir, long first, long count)
{
    // Only what went wrong reaches standard error, for the test to show.
    SetDebugSink([](const std::string& line) {
        if (line.find("Error") != std::string::npos) {
            std::cerr << line << '\n';
        }
    });
    TUpdaterEnvironment environment;
    environment.Directory = dir;
    TKQXSAutoUpdater updater(nullptr, std::make_shared<TQueueDispatcher>(), environment);
    // The log would only grow by a line a save.
    updater.SetLogToFile(false);
    for (long i = first; count == 0 || i < first + count; ++i) {
        const test::TSettingsOfSave s = test::SettingsOfSave(i);
        updater.SetAutoUpdateHour(s.Hour);
        updater.SetAutoUpdateMinute(s.Minute);
        updater.SetMaxParallelFetches(s.MaxParallelFetches);
        updater.Fetcher().SetTimeoutMs(s.TimeoutMs);
        updater.Fetcher().SetRetryCount(s.RetryCount);
        updater.Fetcher().SetRetryDelayMs(s.RetryDelayMs);
        updater.SaveSettings();
        Say(std::to_string(i));
    }
    // The destructor saves once more, the last values again.
    return 0;
}

int HoldWriteLock(const std::string& file, long ms)
{
    SQLite::Database db(file, SQLite::OPEN_READWRITE);
    db.setBusyTimeout(10000);
    db.exec("BEGIN IMMEDIATE");
    Say("locked");
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!std::filesystem::exists(file + ".release") && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    db.exec("ROLLBACK");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "save-settings" && argc == 5) {
            return SaveSettings(argv[2], std::stol(argv[3]), std::stol(argv[4]));
        }
        if (command == "hold-write-lock" && argc == 4) {
            return HoldWriteLock(argv[2], std::stol(argv[3]));
        }
        std::cerr << "usage: save-settings DIR FIRST COUNT | hold-write-lock DB MS\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
