#pragma once
// Runs morvanel-cli as a user runs it, for the tests of its commands, and makes a file read-only as a user can.

#include "tests/TestSupport.h"
#include "tests/update/ProcessTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace morvanel::test {

struct TRun
{
    int ExitCode;
    std::string Out;
    std::string Err;
};

// Windows' standard output ends lines with CR LF; the tests compare lines.
inline std::string WithoutCarriageReturns(std::string AText)
{
#ifdef _WIN32
    std::string text;
    for (std::size_t i = 0; i < AText.size(); ++i) {
        if (!(AText[i] == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n')) {
            text.push_back(AText[i]);
        }
    }
    return text;
#else
    return AText;
#endif
}

// The program under test: the build's own, unless MORVANEL_CLI_UNDER_TEST names a copy (a test run by another user,
// who cannot reach the build folder).
inline std::string CliUnderTest()
{
    const char* copy = std::getenv("MORVANEL_CLI_UNDER_TEST");
    return copy != nullptr && *copy != '\0' ? std::string(copy) : std::string(MORVANEL_CLI);
}

// The program with the arguments (UTF-8, each passed as it is), its standard output and error kept in files of dir.
inline TRun RunCli(const TTempDir& dir, const std::vector<std::string>& arguments)
{
    TProgramRun run = RunProgram(CliUnderTest(), arguments, dir.Path());
    return {run.ExitCode, WithoutCarriageReturns(std::move(run.Out)), WithoutCarriageReturns(std::move(run.Err))};
}

// The same, with the arguments written as one line: words split at blanks, a word in single quotes kept whole
// (a path with blanks). No shell runs: the quotes are the test's own notation.
inline TRun RunCli(const TTempDir& dir, const std::string& line)
{
    std::vector<std::string> arguments;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '\'') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord) {
                arguments.push_back(word);
                word.clear();
                inWord = false;
            }
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord) {
        arguments.push_back(word);
    }
    return RunCli(dir, arguments);
}

// A path as the UTF-8 text a user types.
inline std::string Utf8(const std::filesystem::path& APath)
{
    const std::u8string text = APath.u8string();
    return std::string(text.begin(), text.end());
}

// Makes a file read-only for the test's user, and writable again when it goes: the read-only attribute on
// Windows; on Linux the permissions, or for root (whom permissions do not stop) the immutable flag.
class TReadOnlyFile
{
public:
    explicit TReadOnlyFile(const std::filesystem::path& APath) : FPath(APath) { FOk = Set(true); }
    ~TReadOnlyFile()
    {
        if (FOk) {
            Set(false);
        }
    }
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

    // False when this file system cannot make the file read-only.
    bool Ok() const { return FOk; }

private:
    bool Set(bool AOn)
    {
#ifdef _WIN32
        const DWORD attributes = ::GetFileAttributesW(FPath.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return false;
        }
        if (!::SetFileAttributesW(FPath.c_str(), AOn ? (attributes | FILE_ATTRIBUTE_READONLY)
                                                     : (attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}))) {
            return false;
        }
        if (!AOn) {
            return true;
        }
        // Wine run by root keeps the attribute but lets every write through: that is no read-only file.
        const HANDLE probe = ::CreateFileW(FPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE) {
            return true;
        }
        ::CloseHandle(probe);
        ::SetFileAttributesW(FPath.c_str(), attributes);
        return false;
#else
        if (::geteuid() != 0) {
            return ::chmod(FPath.c_str(), AOn ? 0444 : 0644) == 0;
        }
        const int fd = ::open(FPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = AOn ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
#endif
    }

    std::filesystem::path FPath;
    bool FOk = false;
};

} // namespace morvanel::test
