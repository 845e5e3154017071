/*
 * Reduces each digit row to its lô day. Every prize whose last two places are both digits sets
 * that number's bit and count, and the prize at position 1 also gives the đề.
 */
#include "stats/LoDays.h"

#include "data/KQXSRecord.h"

namespace morvanel {

TLoDay LoDayOf(const TKQXSDigits& digits)
{
    TLoDay day;
    for (const TPrizeInfo& prize : kPrizes) {
        // The special prize starts at position 1 and holds the five positions up to kUnitsIndex,
        // so last = 1 + 5 − 2 = 4, with its tens at 3.
        const int last = prize.FirstPosition + prize.DigitCount - 2; // 0-based index of the last digit
        const uint8_t tens = digits[last - 1];
        const uint8_t units = digits[last];
        if (tens > 9 || units > 9) {
            continue;
        }
        const int n = tens * 10 + units;
        day.Mask[n >> 6] |= uint64_t{1} << (n & 63);
        ++day.Count[n];
        ++day.LoCount;
        if (prize.FirstPosition == 1) {
            day.De = static_cast<int8_t>(n);
        }
    }
    return day;
}

std::vector<TLoDay> BuildLoDays(std::span<const TKQXSOptimized> rows)
{
    std::vector<TLoDay> days;
    days.reserve(rows.size());
    for (const TKQXSOptimized& row : rows) {
        days.push_back(LoDayOf(row.Digits));
    }
    return days;
}

} // namespace morvanel
