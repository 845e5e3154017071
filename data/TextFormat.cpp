/*
 * Parses and trims text, splits it in two ways, and formats numbers with the separators of one
 * shared TFormatSettings. FormatGrouped and FormatFixed read that object on every call.
 * TrimControl and SplitListPieces return views into the caller's text, which must outlive them,
 * while SplitAt returns copies.
 */
#include "data/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace morvanel {

bool TryParseInt(std::string_view text, int& out)
{
    if (text.empty()) {
        return false;
    }
    std::size_t start = 0;
    if (text[0] == '+') {
        start = 1; // from_chars takes '-' but not '+'
        // Rejects "+" alone and "+-5". Otherwise from_chars would read "-5" after the plus. "+12"
        // parses as 12.
        if (text.size() == 1 || text[1] == '-') {
            return false;
        }
    }
    int value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // ptr != last rejects trailing characters such as "12a". A value too large for int gives an
    // error code, and out is left unchanged.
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
    // Bytes above 127 count as text, so UTF-8 letters at the ends are kept.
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
        // When no separator follows, at is npos and substr takes the rest. For "a,,b" the pieces
        // are [0,1), the empty [2,2) and [3,end).
        pieces.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) {
            return pieces;
        }
        start = at + 1;
    }
}

TFormatSettings& FormatSettings()
{
    // A function-local static, constructed on the first call; every caller gets this one object.
    static TFormatSettings settings;
    return settings;
}

std::vector<std::string_view> SplitListPieces(std::string_view text)
{
    const auto separator = [](char c) {
        return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\n';
    };
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && separator(text[i])) {
            ++i;
        }
        std::size_t j = i;
        while (j < text.size() && !separator(text[j])) {
            ++j;
        }
        // A run of separators at the end leaves j == i, so no empty piece is added.
        if (j > i) {
            pieces.push_back(text.substr(i, j - i));
        }
        i = j;
    }
    return pieces;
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
        // A separator goes before each digit that has a multiple of three digits after it. For
        // 1234567 (7 digits) that happens at i = 1 and i = 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += sep;
        }
        out += digits[i];
    }
    return out;
}

std::string FormatFixed(double value, int decimals)
{
    // printf rounds an exact tie to even (1.25 -> "1.2"); shown numbers take halves away from zero (1.3).
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    double whole = 0;
    // Only an exact half after scaling is moved. For 1.25 with 1 decimal: scaled is 12.5, whole is
    // 12, and value becomes 13 / 10, which prints as 1.3. A negative half moves down: -12.5
    // becomes -13.
    if (std::isfinite(scaled) && std::fabs(std::modf(scaled, &whole)) == 0.5) {
        value = (whole + (scaled > 0 ? 1.0 : -1.0)) / scale;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string out(buf);
    const std::size_t dot = out.find('.');
    if (dot != std::string::npos) {
        // %f writes no grouping, so at most one '.' is replaced.
        out.replace(dot, 1, FormatSettings().DecimalSeparator);
    }
    return out;
}

} // namespace morvanel
