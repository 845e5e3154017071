#pragma once
// Helpers of the tests that run morvanel-cli as separate processes on one temp dir: starting it, waiting for it
// with a bound, killing it, a loopback server publishing a month of draws, and comparing RODA.db with what was
// served.

#include "tests/TestSupport.h"
#include "tests/update/UpdateTestSupport.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "data/WindowsApi.h"
#else
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace morvanel::test {

// A started process: its id on POSIX, its handle on Windows. kNoProcess when it could not be started.
#ifdef _WIN32
using TProcessId = std::intptr_t;
// What WaitForExit returns for a process that KillProcess ended.
inline constexpr int kKilledExit = 0x4B1;
#else
using TProcessId = pid_t;
inline constexpr int kKilledExit = -SIGKILL;
#endif
inline constexpr TProcessId kNoProcess = -1;

#ifdef _WIN32
inline std::wstring WideFromUtf8(const std::string& AText)
{
    if (AText.empty()) {
        return {};
    }
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), wide.data(), n);
    return wide;
}

// One argument as the C runtime's command-line parser reads it back: quoted, a quote escaped by a backslash, and
// the backslashes before a quote (or before the closing quote) doubled.
inline void AppendQuotedArgument(std::wstring& ALine, const std::wstring& AArgument)
{
    ALine += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : AArgument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        ALine.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        ALine += c;
    }
    ALine.append(backslashes * 2, L'\\');
    ALine += L'"';
}

inline HANDLE OpenForChild(const std::filesystem::path& AFile)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW(AFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

// Starts the program (a path) with the arguments (UTF-8, each passed as it is: no shell reads them), its standard
// output and error going to the given files. kNoProcess when it cannot be started.
inline TProcessId StartProgram(const std::string& AProgram, const std::vector<std::string>& AArguments,
                               const std::filesystem::path& AOut, const std::filesystem::path& AErr)
{
#ifdef _WIN32
    std::wstring line;
    AppendQuotedArgument(line, WideFromUtf8(AProgram));
    for (const std::string& a : AArguments) {
        line += L' ';
        AppendQuotedArgument(line, WideFromUtf8(a));
    }
    const HANDLE out = OpenForChild(AOut);
    const HANDLE err = OpenForChild(AErr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const std::wstring program = WideFromUtf8(AProgram);
    const bool started =
        out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    for (const HANDLE h : {out, err}) {
        if (h != INVALID_HANDLE_VALUE) {
            ::CloseHandle(h);
        }
    }
    if (!started) {
        return kNoProcess;
    }
    ::CloseHandle(process.hThread);
    return reinterpret_cast<TProcessId>(process.hProcess);
#else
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
    return rc == 0 ? pid : kNoProcess;
#endif
}

#ifdef MORVANEL_CLI // in the programs that test morvanel-cli
// morvanel-cli with the arguments, its standard output and error going to the given files.
inline TProcessId StartCli(const std::vector<std::string>& AArguments, const std::filesystem::path& AOut,
                           const std::filesystem::path& AErr)
{
    return StartProgram(MORVANEL_CLI, AArguments, AOut, AErr);
}
#endif

// Ends the process at once, as a power cut or the task manager would: it runs no more code of its own.
inline void KillProcess(TProcessId AProcess)
{
#ifdef _WIN32
    ::TerminateProcess(reinterpret_cast<HANDLE>(AProcess), kKilledExit);
#else
    ::kill(AProcess, SIGKILL);
#endif
}

// The exit code of the process once it ends within ATimeout; -1 when it does not (it is killed then), kKilledExit
// when KillProcess ended it and, on POSIX, the negative signal number when another signal did.
inline int WaitForExit(TProcessId AProcess, std::chrono::milliseconds ATimeout)
{
#ifdef _WIN32
    const HANDLE process = reinterpret_cast<HANDLE>(AProcess);
    int result = -1;
    if (::WaitForSingleObject(process, static_cast<DWORD>(ATimeout.count())) == WAIT_OBJECT_0) {
        DWORD code = 0;
        result = ::GetExitCodeProcess(process, &code) ? static_cast<int>(code) : -1;
    } else {
        ::TerminateProcess(process, kKilledExit);
        ::WaitForSingleObject(process, INFINITE);
    }
    ::CloseHandle(process);
    return result;
#else
    const auto deadline = std::chrono::steady_clock::now() + ATimeout;
    int status = 0;
    while (::waitpid(AProcess, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(AProcess, SIGKILL);
            ::waitpid(AProcess, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
#endif
}

// True, with the exit code (as WaitForExit gives it) in ACode, when the process has ended; it is then reaped and
// its id no longer valid. False at once while it runs.
inline bool TryExitCode(TProcessId AProcess, int& ACode)
{
#ifdef _WIN32
    if (::WaitForSingleObject(reinterpret_cast<HANDLE>(AProcess), 0) != WAIT_OBJECT_0) {
        return false;
    }
    ACode = WaitForExit(AProcess, std::chrono::milliseconds(0));
    return true;
#else
    int status = 0;
    if (::waitpid(AProcess, &status, WNOHANG) != AProcess) {
        return false;
    }
    ACode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return true;
#endif
}

// True when this Windows program runs under wine, whose file writes do not keep Windows' guarantees between
// processes (an append-only handle's write in one piece, a rename seen whole by a reader).
inline bool RunningUnderWine()
{
#ifdef _WIN32
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

struct TProgramRun
{
    int ExitCode = -1; // -1 when it could not be started or did not end in time
    std::string Out;
    std::string Err;
};

// Runs the program to its end (ATimeout at most), its standard output and error kept in files of ADir.
inline TProgramRun RunProgram(const std::string& AProgram, const std::vector<std::string>& AArguments,
                              const std::filesystem::path& ADir,
                              std::chrono::milliseconds ATimeout = std::chrono::minutes(2))
{
    const auto out = ADir / "stdout.txt";
    const auto err = ADir / "stderr.txt";
    const TProcessId process = StartProgram(AProgram, AArguments, out, err);
    TProgramRun run;
    if (process == kNoProcess) {
        run.Err = "cannot start " + AProgram;
        return run;
    }
    run.ExitCode = WaitForExit(process, ATimeout);
    run.Out = ReadFile(out);
    run.Err = ReadFile(err);
    return run;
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
