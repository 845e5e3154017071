#pragma once
// Each stored day's lô (the last two digits of each of its 27 prizes, repeats counted) and đề (the last two
// digits of the special prize), as a 100-bit set and a count per number. Built once from the digit rows; every
// lô table and every bridge is bit tests and counts over these, never text. Plain values; any thread.

#include "data/DigitRow.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace morvanel {

struct TLoDay
{
    std::array<uint64_t, 2> Mask{};   // bit n (n = 0..99): n is among the day's lô at least once
    std::array<uint8_t, 100> Count{}; // how many of the day's prizes end in n
    int8_t De = -1;                   // the đề 0..99; -1 when the special prize lacks a digit there
    uint8_t LoCount = 0;              // prizes that gave a number (27 on a whole day)

    bool Has(int n) const { return (Mask[static_cast<unsigned>(n) >> 6] >> (static_cast<unsigned>(n) & 63)) & 1U; }
};

// The lô of one digit row. A prize whose last two places are not both digits gives no number.
TLoDay LoDayOf(const TKQXSDigits& digits);

// One TLoDay per row, in the rows' order.
std::vector<TLoDay> BuildLoDays(std::span<const TKQXSOptimized> rows);

} // namespace morvanel
