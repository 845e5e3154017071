#pragma once
// Paths to and from the UTF-8 text that arguments, settings and messages carry. A path made from a plain
// std::string is read in the system's narrow encoding (on Windows byte by byte or in the ANSI code page, so
// "Dữ liệu" turns into other letters) and path::string() may turn letters that encoding lacks into '?'; going
// through std::u8string gives the same path and the same text on every system.

#include <filesystem>
#include <string>
#include <string_view>

namespace morvanel {

// The path that the UTF-8 text names. Bytes that are not UTF-8 are kept as they are on Linux.
inline std::filesystem::path PathFromUtf8(std::string_view AText)
{
    return std::filesystem::path(std::u8string(AText.begin(), AText.end()));
}

// The path as UTF-8 text, for messages and for handing to a library that takes UTF-8 (SQLite).
inline std::string PathToUtf8(const std::filesystem::path& APath)
{
    const std::u8string text = APath.u8string();
    return std::string(text.begin(), text.end());
}

#ifdef _WIN32
// The UTF-8 form of a zero-terminated wide (UTF-16) text that the Windows API gives (a command line, a module
// path); an unpaired surrogate becomes U+FFFD. Empty when the text is empty or cannot be converted.
std::string Utf8FromWide(const wchar_t* AWide);
#endif

} // namespace morvanel
