#pragma once
// A copy of the bundled history without its newest 3 days, beside settings that point the three sources at a
// result server on 127.0.0.1 serving those days' pages, each answer after a given delay.

#include "bench/BenchSupport.h"
#include "data/DateValue.h"
#include "tests/update/UpdateTestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

namespace morvanel::bench {

class TMissingDaysFolder
{
public:
    // ATimeoutMs: the updater's download timeout, above ADelay.
    TMissingDaysFolder(const std::string& AName, std::chrono::milliseconds ADelay, int ATimeoutMs)
    {
        FDir = std::filesystem::temp_directory_path() / ("morvanel-bench-" + AName + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
        const auto& history = TBundledHistory::Instance();
        const auto all = history.LoadStore();
        FNewest = all->GetLastUpdateDate();
        FExpectedRows = all->GetOptimizedCount();
        for (const TKQXSRecord& day : all->OriginalData()) {
            if (day.NgayDate > FNewest - 3) {
                FPages[day.NgayDate] = day;
            }
        }
        std::filesystem::copy_file(history.Connection()->Path(), FDir / "RODA.db");
        FServer.SetHandler([this, ADelay](const test::TSeenRequest& r, httplib::Response& res) {
            // Waits in small steps so that the server can stop at the end of the run.
            const auto until = std::chrono::steady_clock::now() + ADelay;
            while (std::chrono::steady_clock::now() < until && !FStopping) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            const auto day = FPages.find(r.Date);
            if (day != FPages.end()) {
                res.set_content(test::MakeResultPage(day->second), "text/html; charset=utf-8");
            } else {
                res.status = 404;
            }
        });
        std::ofstream ini(FDir / "DAVARurezav.ini", std::ios::binary);
        ini << "[HTTP]\nTimeoutMs=" << ATimeoutMs << "\nRetryCount=1\nRetryDelayMs=0\n[Sources]\n";
        for (int i = 1; i <= 3; ++i) {
            ini << "Source" << i << "=" << FServer.Base() << "\n";
        }
        ini.close();
        ForgetNewestDays();
    }
    ~TMissingDaysFolder()
    {
        FStopping = true;
        std::error_code ec;
        std::filesystem::remove_all(FDir, ec);
    }
    TMissingDaysFolder(const TMissingDaysFolder&) = delete;
    TMissingDaysFolder& operator=(const TMissingDaysFolder&) = delete;

    // Deletes the newest 3 days from the copy again.
    void ForgetNewestDays()
    {
        auto connection = TDBConnection::OpenExisting(FDir / "RODA.db");
        connection->Use([this](SQLite::Database& db) {
            SQLite::Statement del(db, "DELETE FROM RODA WHERE Ngay > :Ngay");
            del.bind(":Ngay", DateToNgayText(FNewest - 3));
            del.exec();
        });
    }

    const std::filesystem::path& Dir() const { return FDir; }
    // 20:00 on the newest day: its draw is out, so the 3 newest days are missing.
    TDateValue Clock() const { return FNewest + 20.0 / 24.0; }
    // The rows a start-up that downloaded the 3 days loads.
    int ExpectedRows() const { return FExpectedRows; }

private:
    std::filesystem::path FDir;
    TDateValue FNewest = 0;
    int FExpectedRows = 0;
    std::map<TDateValue, TKQXSRecord> FPages; // the newest 3 days, as the server publishes them
    std::atomic<bool> FStopping{false};
    test::TScriptedServer FServer;
};

} // namespace morvanel::bench
