#pragma once
// The vocabulary every statistic shares: a day's result number, the four kinds (head, tail, sum, touch) in their
// fixed order, and the ratio rounding. Plain values, no state; callable from any thread.

#include "data/DigitRow.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace morvanel {

// The four kinds, in the order used everywhere (tables, picks, memo lines, rule texts).
enum TKind : int {
    KindHead = 0,  // "Đầu": tens digit of the result number
    KindTail = 1,  // "Đuôi": units digit
    KindSum = 2,   // "Tổng": (tens + units) mod 10
    KindTouch = 3, // "Chạm": either digit (a double number such as 33 touches its digit once)
};
inline constexpr int kKindCount = 4;

// "Đầu", "Đuôi", "Tổng", "Chạm" (UTF-8), indexed by TKind.
inline constexpr std::array<std::string_view, kKindCount> kKindNames{"Đầu", "Đuôi", "Tổng", "Chạm"};

// Counters and ratios per kind and digit: [kind][digit 0..9].
using TKindCounts = std::array<std::array<int32_t, 10>, kKindCount>;
using TRatioArray = std::array<double, 10>;
using TKindRatios = std::array<TRatioArray, kKindCount>;

// Array indices of positions 4 and 5, the last two digits of the special prize.
inline constexpr int kTensIndex = 3;
inline constexpr int kUnitsIndex = 4;

// True when both digits of the day's result number are real digits (neither is MissingDigit).
inline bool HasResultNumber(const TKQXSDigits& digits)
{
    return digits[kTensIndex] <= 9 && digits[kUnitsIndex] <= 9;
}

// Adds one valid match whose following day has the result tens*10+units: head[tens], tail[units],
// sum[(tens+units) mod 10] and touch[tens], plus touch[units] when it differs from tens.
// REQUIRES: tens and units in 0..9.
inline void AddResultToCounts(TKindCounts& counts, int tens, int units)
{
    ++counts[KindHead][tens];
    ++counts[KindTail][units];
    ++counts[KindSum][(tens + units) % 10];
    ++counts[KindTouch][tens];
    if (units != tens) {
        ++counts[KindTouch][units];
    }
}

// A percentage rounded to two decimals with halves away from zero, as trunc(r / 0.01 + 0.5) * 0.01 (and
// trunc(r / 0.01 - 0.5) * 0.01 for negative r), computed in long double with long double constants and then
// stored as a double. 100 * 1 / 800 = 0.125 gives 0.13; 1 of 3 gives 33.33; 7 of 40 gives 17.5.
double RoundRatio(long double r);

// count * 100 / denominator in long double, rounded with RoundRatio. REQUIRES: denominator != 0.
double RatioOf(int64_t count, int64_t denominator);

// The ratio table of counts: [kind][digit] holds RatioOf(counts[kind][digit], denominator); every ratio is 0 when
// denominator is 0.
TKindRatios RatiosOf(const TKindCounts& counts, int64_t denominator);

} // namespace morvanel
