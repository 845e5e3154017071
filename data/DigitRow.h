#pragma once
// One day as a row of 107 digits: the form every statistic reads. Plain values, no store behind them.

#include "data/DateValue.h"
#include "data/KQXSRecord.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace morvanel {

inline constexpr uint8_t MissingDigit = 255;

// Element i holds the digit of position i + 1: 0..9, or MissingDigit where the prize has no digit there.
using TKQXSDigits = std::array<uint8_t, kDigitCount>;

// One day as a digit row. Trivially copyable and of fixed size, so a statistic over the whole history is a scan
// of contiguous rows.
struct TKQXSOptimized
{
    TDateValue Ngay = 0;       // the draw date as a date value (not text, unlike the record)
    std::array<char, 4> Thu{}; // the weekday code, NUL-terminated ("CN", "T2" .. "T7")
    TKQXSDigits Digits{};

    std::string_view ThuText() const { return std::string_view(Thu.data()); }
};

} // namespace morvanel
