#pragma once
// Small pieces of the updater's settings file and log: the local clock, the log line's time stamp, appending a
// whole line to the log, and reading an integer setting.

#include "data/DateValue.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace morvanel {

// The local date and time as a date value (the fraction is the time of day).
TDateValue LocalNow();

// The latest day whose results are out at AVietnamNow (a date value with the time of day): that day from
// AHour:AMinute on, the day before earlier.
TDateValue LatestResultDate(TDateValue AVietnamNow, int AHour, int AMinute);

// "yyyy-mm-dd hh:nn:ss" (24-hour clock) of a date value, to the second.
std::string FormatLogTimestamp(TDateValue AValue);

// Appends the bytes to the file (created when missing; set aside first by RotateLogIfLarge) with one write, the file
// opened and closed again, so that lines written at the same time, from this process or another, never interleave.
// False when the line could not be written whole. Never throws.
bool AppendLogLine(const std::filesystem::path& AFile, const std::string& ALine);

// A log file that has grown above this is set aside before the next line.
inline constexpr std::uintmax_t kMaxLogFileBytes = 5ull * 1024 * 1024;

// When AFile is larger than kMaxLogFileBytes, renames it to AFile + ".1" (replacing the older one there), so that
// the next line starts a new file and at most one old file is kept. Does nothing otherwise. Never throws.
void RotateLogIfLarge(const std::filesystem::path& AFile);

// A settings file above this is not read: nothing in it is worth the time and memory a huge file would take.
inline constexpr std::uintmax_t kMaxSettingsFileBytes = 1024 * 1024;

// True when AFile is a file larger than kMaxSettingsFileBytes. Never throws.
bool IsSettingsFileTooLarge(const std::filesystem::path& AFile);

// Replaces the file's content with ABytes in one step: the bytes are written whole to a temporary file of their own
// beside it (a name no other call, thread or program uses), flushed to the disk, given AFile's permissions and
// renamed over AFile. A reader, and a crash or kill at any moment, finds the old file or the new one, never a part
// of one; two programs saving at once each put a whole file in place, the later one staying. Temporary files that such
// a replacement left behind over a minute ago (killed while writing) are removed first. On Windows, where a file
// another program holds open cannot be replaced, it waits up to two seconds for that program to let go. False with the
// reason in AError when AFile was not replaced; it is then as it was. Never throws.
bool ReplaceFileWhole(const std::filesystem::path& AFile, const std::string& ABytes, std::string& AError);

// Reads a setting's integer: decimal with an optional sign, or hexadecimal after "0x" (or "0X"); blanks around it
// are ignored. False (and AValue untouched) for anything else, or a value outside 32-bit signed range.
bool TryParseIniInteger(std::string_view AText, int& AValue);

} // namespace morvanel
