#include "data/DataFolder.h"

#include "data/CsvImport.h"
#include "data/DBConnection.h"
#include "data/Utf8Path.h"
#include "data/WindowsApi.h"

#include <SQLiteCpp/Exception.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

namespace morvanel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabaseName = "RODA.db";
constexpr const char* kPartialSuffix = ".partial";
// A first start takes well under a second; a piece older than this was left by one that was interrupted, not by
// one still running beside us.
constexpr auto kStalePartialAge = std::chrono::minutes(1);

std::string Quoted(const fs::path& path)
{
    return "\"" + PathToUtf8(path) + "\"";
}

bool IsAbsoluteHome(const fs::path& path)
{
    return !path.empty() && path.is_absolute();
}

// Removes the temporary files (and their SQLite journals) that an interrupted first start left in folder.
void RemoveStalePartials(const fs::path& folder)
{
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    const std::string prefix = std::string(kDatabaseName) + ".";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = PathToUtf8(it->path().filename());
        if (name.rfind(prefix, 0) != 0 || name.find(kPartialSuffix) == std::string::npos) {
            continue;
        }
        std::error_code timeEc;
        const auto written = fs::last_write_time(it->path(), timeEc);
        if (!timeEc && now - written > kStalePartialAge) {
            std::error_code removeEc;
            fs::remove(it->path(), removeEc);
        }
    }
}

fs::path NewPartialName(const fs::path& folder)
{
    std::random_device device;
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random()));
    return folder / (std::string(kDatabaseName) + "." + hex + kPartialSuffix);
}

void RemoveQuietly(const fs::path& file)
{
    std::error_code ec;
    fs::remove(file, ec);
    fs::path journal = file;
    journal += "-journal"; // appended to the path itself: a round trip through a narrow string mangles letters
    fs::remove(journal, ec);
}

// Fills the new file at `partial` from the bundled CSV; throws TDataFolderError naming the CSV or the folder.
void FillFromBundledHistory(const fs::path& partial, const fs::path& bundledCsv, const fs::path& folder)
{
    std::ifstream in(bundledCsv, std::ios::binary);
    if (!in) {
        std::error_code ec;
        throw TDataFolderError(fs::exists(bundledCsv, ec)
                                   ? "The bundled history " + Quoted(bundledCsv) + " cannot be read"
                                   : "The bundled history " + Quoted(bundledCsv) + " is missing");
    }
    std::shared_ptr<TDBConnection> connection;
    try {
        connection = TDBConnection::CreateNew(partial);
    } catch (const TDatabaseError& e) {
        throw TDataFolderError("Cannot write in the data folder " + Quoted(folder) + ": " + e.what());
    }
    TImportReport report;
    try {
        report = ImportCsv(*connection, in);
    } catch (const TDatabaseError& e) {
        throw TDataFolderError("Cannot write in the data folder " + Quoted(folder) + ": " + e.what());
    } catch (const SQLite::Exception& e) {
        throw TDataFolderError("Cannot write in the data folder " + Quoted(folder) + ": " + e.what());
    } catch (const std::exception& e) {
        throw TDataFolderError("The bundled history " + Quoted(bundledCsv) + " is damaged: " + e.what());
    }
    // The bundled file is ours: any row it refuses means the file was damaged, not that the day is bad.
    if (!report.Refused.empty()) {
        const TRefusedRow& first = report.Refused.front();
        throw TDataFolderError("The bundled history " + Quoted(bundledCsv) + " is damaged: line " +
                               std::to_string(first.Line) + ": " + first.Reason);
    }
    if (report.Imported == 0) {
        throw TDataFolderError("The bundled history " + Quoted(bundledCsv) + " holds no day");
    }
    connection->Close();
}

} // namespace

fs::path ProgramFolder(const char* argv0)
{
    std::error_code ec;
#ifdef _WIN32
    std::wstring buffer(260, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            break;
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            return fs::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2); // the path was cut off
    }
#else
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        return exe.parent_path();
    }
#endif
    if (argv0 && *argv0) {
        const auto given = fs::absolute(fs::path(argv0), ec);
        if (!ec && fs::is_regular_file(given, ec)) {
            return given.parent_path();
        }
    }
    return fs::current_path(ec);
}

const char* DataLayoutName(TDataLayout layout)
{
    switch (layout) {
    case TDataLayout::Portable:
        return "portable";
    case TDataLayout::UserData:
        return "user data folder";
    case TDataLayout::Given:
        return "given";
    }
    return "";
}

fs::path ReadEnvironmentPath(const char* name)
{
#ifdef _WIN32
    // The wide form keeps a folder name that the ANSI code page cannot spell.
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide.c_str());
#else
    const char* value = std::getenv(name);
#endif
    return value ? fs::path(value) : fs::path();
}

TDataFolder ChooseDataFolder(const fs::path& exeDir, const TEnvironmentLookup& environment)
{
    std::error_code ec;
    if (!exeDir.empty() && fs::is_regular_file(exeDir / kDatabaseName, ec)) {
        return {exeDir, TDataLayout::Portable};
    }
#ifdef _WIN32
    const fs::path base = environment("LOCALAPPDATA");
    if (IsAbsoluteHome(base)) {
        return {base / "morvanel", TDataLayout::UserData};
    }
    throw TDataFolderError("LOCALAPPDATA is not set, so there is no user data folder for RODA.db");
#else
    // A relative XDG_DATA_HOME is to be ignored, as if it were not set.
    const fs::path xdg = environment("XDG_DATA_HOME");
    if (IsAbsoluteHome(xdg)) {
        return {xdg / "morvanel", TDataLayout::UserData};
    }
    const fs::path home = environment("HOME");
    if (IsAbsoluteHome(home)) {
        return {home / ".local" / "share" / "morvanel", TDataLayout::UserData};
    }
    throw TDataFolderError("Neither XDG_DATA_HOME nor HOME is set to an absolute folder, so there is no user data "
                           "folder for RODA.db");
#endif
}

fs::path BundledHistoryPath(const fs::path& exeDir)
{
    return exeDir.parent_path() / "share" / "morvanel" / "xsmb.csv";
}

bool EnsureDatabase(const fs::path& folder, const fs::path& bundledCsv, const std::function<void()>& beforeCreating)
{
    const fs::path target = folder / kDatabaseName;
    std::error_code ec;
    // The pieces an interrupted first start left go at every start, also once a later start has made RODA.db:
    // nothing else would ever remove them.
    if (fs::is_directory(folder, ec)) {
        RemoveStalePartials(folder);
    }
    if (fs::exists(target, ec)) {
        return false;
    }
    if (beforeCreating) {
        beforeCreating();
    }
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        throw TDataFolderError("Cannot create the data folder " + Quoted(folder) + ": " +
                               (ec ? ec.message() : std::string("a file of that name is in the way")));
    }

    const fs::path partial = NewPartialName(folder);
    try {
        FillFromBundledHistory(partial, bundledCsv, folder);
    } catch (...) {
        RemoveQuietly(partial);
        throw;
    }

    // A hard link gives the file its name only where no file has it: a RODA.db that another start made meanwhile
    // is kept, never replaced.
    fs::create_hard_link(partial, target, ec);
    if (!ec) {
        RemoveQuietly(partial);
        return true;
    }
    if (fs::exists(target)) {
        RemoveQuietly(partial);
        return false;
    }
    // A file system without hard links: a plain rename, having looked that nothing is in the way.
    fs::rename(partial, target, ec);
    if (ec) {
        RemoveQuietly(partial);
        throw TDataFolderError("Cannot write in the data folder " + Quoted(folder) + ": renaming " +
                               Quoted(partial.filename()) + " to " + kDatabaseName + " failed: " + ec.message());
    }
    return true;
}

} // namespace morvanel
