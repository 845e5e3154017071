#pragma once
// Small pieces of the updater's settings file and log: the local clock, the log line's time stamp, appending a
// whole line to the log, and reading an integer setting.

#include "DateValue.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace morvanel {

// The local date and time as a date value (the fraction is the time of day).
TDateValue LocalNow();

// "yyyy-mm-dd hh:nn:ss" (24-hour clock) of a date value, to the second.
std::string FormatLogTimestamp(TDateValue AValue);

// Appends the bytes to the file (created when missing) with one write, the file opened and closed again, so that
// lines written at the same time, from this process or another, never interleave. False when the line could not
// be written whole. Never throws.
bool AppendLogLine(const std::filesystem::path& AFile, const std::string& ALine);

// Reads a setting's integer: decimal with an optional sign, or hexadecimal after "0x" (or "0X"); blanks around it
// are ignored. False (and AValue untouched) for anything else, or a value outside 32-bit signed range.
bool TryParseIniInteger(std::string_view AText, int& AValue);

} // namespace morvanel
