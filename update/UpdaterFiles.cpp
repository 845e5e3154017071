#include "update/UpdaterFiles.h"

#include "data/TextFormat.h"
#include "data/Utf8Path.h"
#include "data/WindowsApi.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <thread>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace morvanel {

TDateValue LocalNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const std::tm local = LocalTimeOf(seconds);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const double dayFraction =
        (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(millis) / 1000.0) / 86400.0;
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + dayFraction;
}

TDateValue LatestResultDate(TDateValue AVietnamNow, int AHour, int AMinute)
{
    const TDateValue today = DateOf(AVietnamNow);
    const auto secondOfDay = static_cast<long long>(std::floor((AVietnamNow - today) * 86400.0 + 1e-6));
    const auto hour = static_cast<int>(secondOfDay / 3600);
    const auto minute = static_cast<int>((secondOfDay / 60) % 60);
    const bool out = hour > AHour || (hour == AHour && minute >= AMinute);
    return out ? today : today - 1;
}

std::string FormatLogTimestamp(TDateValue AValue)
{
    const TDateValue day = DateOf(AValue);
    const TYmd d = DecodeDate(day);
    // Whole seconds, truncated; a value a hair below the next second (binary fractions) still reads as it.
    long long secs = static_cast<long long>(std::floor((AValue - day) * 86400.0 + 1e-6));
    secs = std::clamp(secs, 0LL, 86399LL);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld:%02lld", d.Year, d.Month, d.Day, secs / 3600,
                  (secs / 60) % 60, secs % 60);
    return buf;
}

bool AppendLogLine(const std::filesystem::path& AFile, const std::string& ALine)
{
    // Threads of this process take turns; other processes are kept apart by O_APPEND and the single write.
    static std::mutex mutex;
    try {
        std::lock_guard<std::mutex> guard(mutex);
        RotateLogIfLarge(AFile);
#ifdef _WIN32
        // Only a handle opened for appending alone (FILE_APPEND_DATA without FILE_WRITE_DATA) makes the system put
        // each write at the end in one step; the C runtime's _O_APPEND seeks to the end and then writes, so two
        // programs could write over each other's line. Sharing delete lets another program rotate the log meanwhile.
        const HANDLE file =
            ::CreateFileW(AFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        DWORD written = 0;
        const BOOL ok = ::WriteFile(file, ALine.data(), static_cast<DWORD>(ALine.size()), &written, nullptr);
        ::CloseHandle(file);
        return ok && written == ALine.size();
#else
        const int fd = ::open(AFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            return false;
        }
        ssize_t written;
        do {
            written = ::write(fd, ALine.data(), ALine.size());
        } while (written < 0 && errno == EINTR);
        ::close(fd);
        return written == static_cast<ssize_t>(ALine.size());
#endif
    } catch (...) {
        return false;
    }
}

void RotateLogIfLarge(const std::filesystem::path& AFile)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(AFile, ec);
    if (ec || size <= kMaxLogFileBytes) {
        return;
    }
    // rename() replaces the old file in one step; a failure leaves the log growing, which beats losing lines.
    std::filesystem::path old = AFile;
    old += ".1";
    std::filesystem::rename(AFile, old, ec);
}

bool IsSettingsFileTooLarge(const std::filesystem::path& AFile)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(AFile, ec)) {
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(AFile, ec);
    return !ec && size > kMaxSettingsFileBytes;
}

namespace {

// "<file name>.<process>-<call>.tmp" beside AFile: the process's number is drawn at random once, the call's counts.
std::filesystem::path TemporaryBeside(const std::filesystem::path& AFile)
{
    static const unsigned long long processTag = [] {
        std::random_device random;
        return (static_cast<unsigned long long>(random()) << 32) ^ random();
    }();
    static std::atomic<unsigned long long> calls{0};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%016llx-%llu.tmp", processTag, calls.fetch_add(1));
    std::filesystem::path temporary = AFile;
    temporary += suffix;
    return temporary;
}

// Temporary files of AFile's replacements older than a minute: a save takes milliseconds, so these were left by
// a program killed while writing, and nobody will rename them any more.
void RemoveStaleTemporaries(const std::filesystem::path& AFile)
{
    const std::string prefix = PathToUtf8(AFile.filename()) + ".";
    const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
    const std::filesystem::path folder = AFile.has_parent_path() ? AFile.parent_path() : ".";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = PathToUtf8(it->path().filename());
        std::error_code fileError;
        if (name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".tmp") &&
            it->is_regular_file(fileError) && std::filesystem::last_write_time(it->path(), fileError) < before &&
            !fileError) {
            std::filesystem::remove(it->path(), fileError);
        }
    }
}

} // namespace

bool ReplaceFileWhole(const std::filesystem::path& AFile, const std::string& ABytes, std::string& AError)
{
    try {
        RemoveStaleTemporaries(AFile);
        const std::filesystem::path temporary = TemporaryBeside(AFile);
        errno = 0;
#ifdef _WIN32
        std::FILE* file = ::_wfopen(temporary.c_str(), L"wb");
#else
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
#endif
        bool written = file != nullptr && std::fwrite(ABytes.data(), 1, ABytes.size(), file) == ABytes.size() &&
                       std::fflush(file) == 0;
        // On the disk before the rename: after a power cut the new name never points at an empty file.
#ifdef _WIN32
        written = written && ::_commit(::_fileno(file)) == 0;
#else
        written = written && ::fsync(::fileno(file)) == 0;
#endif
        const int writeErrno = errno;
        written = (file != nullptr && std::fclose(file) == 0) && written;
        std::error_code ec;
        if (!written) {
            AError = "cannot write \"" + PathToUtf8(temporary) +
                     "\": " + (writeErrno != 0 ? std::strerror(writeErrno) : "write failed");
            std::filesystem::remove(temporary, ec);
            return false;
        }
        // The new file takes the old one's permissions (a file only its owner may read stays so).
        const std::filesystem::file_status old = std::filesystem::status(AFile, ec);
        if (!ec && std::filesystem::exists(old)) {
            std::filesystem::permissions(temporary, old.permissions(), ec);
        }
        ec.clear();
        std::filesystem::rename(temporary, AFile, ec);
#ifdef _WIN32
        // Windows refuses to replace a file that another program holds open (a start reading the settings,
        // another save loading them) for as long as it reads; that takes milliseconds, so the save waits for it.
        for (int attempt = 0; ec == std::errc::permission_denied && attempt < 400; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ec.clear();
            std::filesystem::rename(temporary, AFile, ec);
        }
#endif
        if (ec) {
            AError = "cannot replace \"" + PathToUtf8(AFile) + "\": " + ec.message();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        AError = e.what();
        return false;
    }
}

bool TryParseIniInteger(std::string_view AText, int& AValue)
{
    AText = TrimControl(AText);
    if (AText.size() > 2 && AText[0] == '0' && (AText[1] == 'x' || AText[1] == 'X')) {
        const std::string_view hex = AText.substr(2);
        if (hex.size() > 8) {
            return false;
        }
        unsigned long long value = 0;
        for (char c : hex) {
            int digit;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                return false;
            }
            value = value * 16 + static_cast<unsigned long long>(digit);
        }
        if (value > 0x7FFFFFFFULL) {
            return false;
        }
        AValue = static_cast<int>(value);
        return true;
    }
    return TryParseInt(AText, AValue);
}

} // namespace morvanel
