/*
 * Converts between calendar days and date values by shifting std::chrono's sys_days (days since
 * 1970-01-01) by kUnixEpochDateValue. It also parses stored 'yyyy-mm-dd' text and formats
 * dd/mm/yyyy with the locale's separator. Encoding checks twice: first a cheap range check, then
 * year_month_day::ok for month lengths and leap years. Decoding floors the value first, so a time
 * of day never changes the day.
 */
#include "data/DateValue.h"

#include "data/TextFormat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace morvanel {

namespace chr = std::chrono;

bool TryEncodeDate(int year, int month, int day, TDateValue& out)
{
    // The range check comes before the chrono values are built, so casting month and day to
    // unsigned never wraps a negative number.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    const chr::year_month_day ymd{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                                  chr::day{static_cast<unsigned>(day)}};
    // ok() refuses days the month lacks: 2023-02-29 and 2024-04-31 fail, while 2024-02-29 passes.
    if (!ymd.ok()) {
        return false;
    }
    // Example: 1970-01-01 is sys_days 0, which becomes 0 + 25569 = 25569.
    out = static_cast<double>(chr::sys_days{ymd}.time_since_epoch().count() + kUnixEpochDateValue);
    return true;
}

TDateValue EncodeDate(int year, int month, int day)
{
    TDateValue v = 0;
    // An invalid date leaves v at 0, the "no date" value.
    TryEncodeDate(year, month, day, v);
    return v;
}

static chr::sys_days ToSysDays(TDateValue value)
{
    // floor, unlike a plain cast, moves a negative fractional value to the earlier day.
    const auto whole = static_cast<long long>(std::floor(value));
    return chr::sys_days{chr::days{whole - kUnixEpochDateValue}};
}

TYmd DecodeDate(TDateValue value)
{
    const chr::year_month_day ymd{ToSysDays(value)};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

TDateValue DateOf(TDateValue value)
{
    return std::floor(value);
}

int DayOfWeek(TDateValue value)
{
    // c_encoding gives 0 for Sunday, so adding 1 gives the 1..7 range with Sunday as 1.
    return static_cast<int>(chr::weekday{ToSysDays(value)}.c_encoding()) + 1;
}

std::tm LocalTimeOf(std::time_t seconds)
{
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return local;
}

TDateValue Today()
{
    const std::tm local = LocalTimeOf(std::time(nullptr));
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

bool TryParseNgayText(std::string_view text, TDateValue& out)
{
    text = TrimControl(text);
    // Exactly two dashes means exactly three pieces, so "-1-2-3" has three dashes and fails here.
    if (std::count(text.begin(), text.end(), '-') != 2) {
        return false;
    }
    int parts[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (int& part : parts) {
        const std::size_t dash = text.find('-', pos);
        // On the last piece dash is npos, so substr takes the rest of the text.
        const std::string_view piece = text.substr(pos, dash == std::string_view::npos ? dash : dash - pos);
        if (!TryParseInt(piece, part)) {
            return false;
        }
        pos = dash + 1;
    }
    TDateValue day = 0;
    if (!TryEncodeDate(parts[0], parts[1], parts[2], day)) {
        return false;
    }
    out = day;
    return true;
}

std::string FormatDateDMY(TDateValue value)
{
    const TYmd d = DecodeDate(value);
    const std::string& sep = FormatSettings().DateSeparator;
    char day[8];
    char month[8];
    char year[8];
    std::snprintf(day, sizeof day, "%02d", d.Day);
    std::snprintf(month, sizeof month, "%02d", d.Month);
    std::snprintf(year, sizeof year, "%04d", d.Year);
    return std::string(day) + sep + month + sep + year;
}

std::string FormatShortDate(TDateValue value)
{
    return FormatDateDMY(value);
}

} // namespace morvanel
