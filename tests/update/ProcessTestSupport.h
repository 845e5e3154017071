#pragma once
// Helpers of the tests that run morvanel-cli as separate processes on one temp dir: starting it, waiting for it
// with a bound, killing it, a loopback server publishing a month of draws, and comparing RODA.db with what was
// served.

#include "tests/TestSupport.h"
#include "tests/update/UpdateTestSupport.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace morvanel::test {

// The program with the arguments, its standard output and error going to the given files.
inline pid_t StartProgram(const std::string& AProgram, const std::vector<std::string>& AArguments,
                          const std::filesystem::path& AOut, const std::filesystem::path& AErr)
{
    std::vector<std::string> args{AProgram};
    args.insert(args.end(), AArguments.begin(), AArguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, AOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, AErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, AProgram.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// morvanel-cli with the arguments, its standard output and error going to the given files.
inline pid_t StartCli(const std::vector<std::string>& AArguments, const std::filesystem::path& AOut,
                      const std::filesystem::path& AErr)
{
    return StartProgram(MORVANEL_CLI, AArguments, AOut, AErr);
}

// The exit code of the process once it ends within ATimeout; -1 when it does not (it is killed then) and the
// negative signal number when a signal ended it.
inline int WaitForExit(pid_t APid, std::chrono::milliseconds ATimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + ATimeout;
    int status = 0;
    while (::waitpid(APid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(APid, SIGKILL);
            ::waitpid(APid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A loopback server publishing the given draws on all three sources' addresses, each in its website's layout, each
// answer held back a little so that an update of many days takes long enough to be interrupted anywhere. Days it does
// not publish get 404.
class TPublishedDraws
{
public:
    TPublishedDraws(std::vector<TKQXSRecord> ADraws, std::chrono::milliseconds ADelay)
    {
        for (TKQXSRecord& r : ADraws) {
            FDraws.emplace(r.NgayDate, std::move(r));
        }
        FServer.SetHandler([this, ADelay](const TSeenRequest& request, httplib::Response& response) {
            std::this_thread::sleep_for(ADelay);
            const auto it = FDraws.find(request.Date);
            if (request.Source == 0 || it == FDraws.end()) {
                response.status = 404;
                return;
            }
            response.set_content(MakeSourcePage(request.Source, it->second), "text/html; charset=utf-8");
        });
    }

    const std::map<TDateValue, TKQXSRecord>& Draws() const { return FDraws; }
    TScriptedServer& Server() { return FServer; }

    // The settings that point the tool at this server, with one attempt per source and no pause between.
    std::string SettingsText() const
    {
        std::string ini = "[HTTP]\nRetryCount=1\nRetryDelayMs=0\nTimeoutMs=10000\n[Sources]\n";
        for (int i = 1; i <= 3; ++i) {
            ini += "Source" + std::to_string(i) + "=" + FServer.Base() + "\n";
        }
        return ini;
    }

private:
    std::map<TDateValue, TKQXSRecord> FDraws;
    TScriptedServer FServer;
};

// Read and write, like any program that opens the file: a transaction cut short by a kill leaves a journal that
// only a connection allowed to write can roll back.
inline SQLite::Database OpenAsAProgramWould(const std::filesystem::path& ADatabase)
{
    SQLite::Database db(ADatabase.string(), SQLite::OPEN_READWRITE);
    db.setBusyTimeout(5000);
    return db;
}

// Every row of RODA, read on a connection of its own, by Ngay.
inline std::map<std::string, TKQXSRecord> ReadStoredDays(const std::filesystem::path& ADatabase)
{
    std::map<std::string, TKQXSRecord> rows;
    SQLite::Database db = OpenAsAProgramWould(ADatabase);
    SQLite::Statement q(db, "SELECT * FROM RODA");
    while (q.executeStep()) {
        TKQXSRecord r;
        r.Ngay = q.getColumn("Ngay").getString();
        r.Thu = q.getColumn("Thu").getString();
        for (const TPrizeInfo& p : kPrizes) {
            r.*p.Field = q.getColumn(std::string(p.Column).c_str()).getString();
        }
        rows.emplace(r.Ngay, r);
    }
    return rows;
}

inline std::string IntegrityCheck(const std::filesystem::path& ADatabase)
{
    SQLite::Database db = OpenAsAProgramWould(ADatabase);
    return db.execAndGet("PRAGMA integrity_check").getString();
}

// Each stored day of the published ones equals the day as served, weekday and all 27 prizes; `AlsoStored` are
// the days that were there before. Returns the number of published days stored.
inline int ExpectStoredDaysAsServed(const std::filesystem::path& ADatabase,
                                    const std::map<TDateValue, TKQXSRecord>& APublished,
                                    const std::vector<TKQXSRecord>& AAlsoStored)
{
    std::map<std::string, TKQXSRecord> expected;
    for (const auto& [day, r] : APublished) {
        expected.emplace(r.Ngay, r);
    }
    for (const TKQXSRecord& r : AAlsoStored) {
        expected.emplace(r.Ngay, r);
    }
    int published = 0;
    for (const auto& [ngay, stored] : ReadStoredDays(ADatabase)) {
        SCOPED_TRACE(ngay);
        const auto it = expected.find(ngay);
        if (it == expected.end()) {
            ADD_FAILURE() << "a day that was never served is stored";
            continue;
        }
        EXPECT_EQ(stored.Thu, it->second.Thu);
        for (const TPrizeInfo& p : kPrizes) {
            EXPECT_EQ(stored.*p.Field, it->second.*p.Field) << p.Column;
        }
        published += APublished.count(it->second.NgayDate) ? 1 : 0;
    }
    return published;
}

} // namespace morvanel::test
