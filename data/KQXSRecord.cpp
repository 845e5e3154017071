/*
 * Turns a draw date into the 'yyyy-mm-dd' text of the Ngay column and into the weekday code of the
 * Thu column, and tests whether a text is made only of digits. DateToThuCode goes through
 * ThuCodeOfDayNumber, so both share one weekday mapping.
 */
#include "data/KQXSRecord.h"

#include <cstdio>

namespace morvanel {

std::string DateToNgayText(TDateValue date)
{
    const TYmd d = DecodeDate(date);
    // The digit-by-digit path is taken only when the year fits four digits and the month and day
    // fit two. Any other value goes to snprintf, which writes the sign or the extra digits
    // instead. For example, year 2024, month 3, day 7 gives "2024-03-07".
    if (d.Year >= 0 && d.Year <= 9999 && d.Month >= 0 && d.Month <= 99 && d.Day >= 0 && d.Day <= 99) {
        // Digit by digit: a long listing writes one date per row, and the format string costs more than the rest.
        const auto digit = [](int value, int place) { return static_cast<char>('0' + value / place % 10); };
        const char text[10] = {digit(d.Year, 1000),
                               digit(d.Year, 100),
                               digit(d.Year, 10),
                               digit(d.Year, 1),
                               '-',
                               digit(d.Month, 10),
                               digit(d.Month, 1),
                               '-',
                               digit(d.Day, 10),
                               digit(d.Day, 1)};
        // The array has no terminating zero, so the length is passed explicitly: 10 characters.
        return std::string(text, sizeof text);
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
    return buf;
}

std::string ThuCodeOfDayNumber(int dayOfWeek)
{
    if (dayOfWeek == 1) {
        return "CN";
    }
    // Example: 4 gives "T4".
    if (dayOfWeek >= 2 && dayOfWeek <= 7) {
        return "T" + std::to_string(dayOfWeek);
    }
    return "T?";
}

std::string DateToThuCode(TDateValue date)
{
    return ThuCodeOfDayNumber(DayOfWeek(date));
}

bool IsDigitText(std::string_view text)
{
    // Empty text, and text longer than 10 characters, fail before any character is looked at.
    if (text.empty() || text.size() > 10) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace morvanel
