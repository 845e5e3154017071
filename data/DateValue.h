#pragma once
// Date values: a double counting days since 1899-12-30. The whole part is the day, the fraction the
// time of day; draw dates have no fraction and 0 stands for "no date".

#include <ctime>
#include <string>
#include <string_view>

namespace morvanel {

using TDateValue = double;

// Days between 1899-12-30 and 1970-01-01.
inline constexpr int kUnixEpochDateValue = 25569;

// The date value of a calendar day. REQUIRES: a real calendar date (see TryEncodeDate).
TDateValue EncodeDate(int year, int month, int day);

// False (and `out` untouched) when year, month and day form no calendar date or the year lies outside 1..9999.
bool TryEncodeDate(int year, int month, int day, TDateValue& out);

struct TYmd
{
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

// The calendar day of the value's whole part (times of day are dropped).
TYmd DecodeDate(TDateValue value);

// The whole day of a value: the time of day cut off.
TDateValue DateOf(TDateValue value);

// Day of the week counted 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateValue value);

// Today's date, as a whole day, from the local clock.
TDateValue Today();

// The local calendar time of a time stamp (localtime_r where it exists, localtime_s on Windows).
std::tm LocalTimeOf(std::time_t seconds);

// Parses 'yyyy-mm-dd' as the stored form is read: blanks stripped, split at every '-', exactly three integer
// pieces forming a real date. False on anything else, and AOut is left as it was. The one reading of a stored
// date, so that a text is a date for every reader or for none.
bool TryParseNgayText(std::string_view text, TDateValue& out);

// "dd/mm/yyyy" with the locale's date separator: the form shown to the user.
std::string FormatDateDMY(TDateValue value);

// The user's short date form, used in diagnostics (here the same as the shown form).
std::string FormatShortDate(TDateValue value);

} // namespace morvanel
