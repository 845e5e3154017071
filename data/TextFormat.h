#pragma once
// Text and number helpers shared by the readers of stored rows, lists typed by the user and CSV files, and the
// locale-aware number forms shown to the user. Dates and their text forms live in DateValue.h.

#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

// Reads a decimal integer with an optional sign and no other characters; false on anything else or overflow.
bool TryParseInt(std::string_view text, int& out);

// Trims characters with codes up to and including the space (blanks, tabs, line breaks) from both ends.
std::string_view TrimControl(std::string_view text);

// The pieces of the text between separators, empty ones included: "a,,b" gives "a", "", "b"; "" gives one
// empty piece.
std::vector<std::string> SplitAt(std::string_view text, char separator);

// Separators that the user's locale gives. The application sets them once at start-up, before any other
// thread runs; everything else only reads them. Defaults are ',' '/' '.'.
struct TFormatSettings
{
    std::string ThousandSeparator = ",";
    std::string DateSeparator = "/";
    std::string DecimalSeparator = ".";
};

TFormatSettings& FormatSettings();

// The pieces of a list as players type it: the runs of text between blanks, tabs, line ends, ',' and ';'; empty
// runs dropped ("13, 54;83\n" gives "13", "54", "83").
std::vector<std::string_view> SplitListPieces(std::string_view text);

// "#,##0": the integer with the thousands separator and no decimals (-2,350 for -2350).
std::string FormatGrouped(long long value);

// A floating value with a fixed number of decimals, halves rounded away from zero, and the locale's decimal
// separator.
std::string FormatFixed(double value, int decimals);

} // namespace morvanel
