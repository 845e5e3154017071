#include "DateValue.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace morvanel {

namespace chr = std::chrono;

bool TryEncodeDate(int year, int month, int day, TDateValue& out)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    const chr::year_month_day ymd{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                                  chr::day{static_cast<unsigned>(day)}};
    if (!ymd.ok()) {
        return false;
    }
    out = static_cast<double>(chr::sys_days{ymd}.time_since_epoch().count() + kUnixEpochDateValue);
    return true;
}

TDateValue EncodeDate(int year, int month, int day)
{
    TDateValue v = 0;
    TryEncodeDate(year, month, day, v);
    return v;
}

static chr::sys_days ToSysDays(TDateValue value)
{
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

bool TryParseInt(std::string_view text, int& out)
{
    if (text.empty()) {
        return false;
    }
    std::size_t start = 0;
    if (text[0] == '+') {
        start = 1; // from_chars takes '-' but not '+'
        if (text.size() == 1 || text[1] == '-') {
            return false;
        }
    }
    int value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc{} || ptr != last) {
        return false;
    }
    out = value;
    return true;
}

std::string_view TrimControl(std::string_view text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) {
        ++b;
    }
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) {
        --e;
    }
    return text.substr(b, e - b);
}

std::vector<std::string> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        pieces.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) {
            return pieces;
        }
        start = at + 1;
    }
}

bool TryParseNgayText(std::string_view text, TDateValue& out)
{
    text = TrimControl(text);
    int parts[3] = {0, 0, 0};
    int count = 0;
    std::size_t pos = 0;
    while (true) {
        const std::size_t dash = text.find('-', pos);
        const std::string_view piece = text.substr(pos, dash == std::string_view::npos ? dash : dash - pos);
        if (count >= 3 || !TryParseInt(piece, parts[count])) {
            return false;
        }
        ++count;
        if (dash == std::string_view::npos) {
            break;
        }
        pos = dash + 1;
    }
    return count == 3 && TryEncodeDate(parts[0], parts[1], parts[2], out);
}

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

std::string FormatGrouped(long long value)
{
    const bool negative = value < 0;
    // Work on the unsigned magnitude so that the smallest long long does not overflow.
    unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const std::string digits = std::to_string(magnitude);
    const std::string& sep = FormatSettings().ThousandSeparator;
    std::string out;
    if (negative) {
        out += '-';
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += sep;
        }
        out += digits[i];
    }
    return out;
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

std::string FormatFixed(double value, int decimals)
{
    // printf rounds an exact tie to even (1.25 -> "1.2"); shown numbers take halves away from zero (1.3).
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    double whole = 0;
    if (std::isfinite(scaled) && std::fabs(std::modf(scaled, &whole)) == 0.5) {
        value = (whole + (scaled > 0 ? 1.0 : -1.0)) / scale;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string out(buf);
    const std::size_t dot = out.find('.');
    if (dot != std::string::npos) {
        out.replace(dot, 1, FormatSettings().DecimalSeparator);
    }
    return out;
}

} // namespace morvanel
