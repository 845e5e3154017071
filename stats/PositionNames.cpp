/*
 * Finds the prize whose run of digits covers a position by scanning kPrizes, then builds that
 * prize's short name from its column name and the digit's 1-based place inside it; PositionName
 * joins the number, the prize and the place.
 */
#include "stats/PositionNames.h"

#include "data/KQXSRecord.h"

namespace morvanel {
namespace {

// A prize covers FirstPosition up to FirstPosition + DigitCount - 1; the first prize in kPrizes
// that covers the position wins, and null means none does.
const TPrizeInfo* PrizeOf(int position)
{
    for (const TPrizeInfo& prize : kPrizes) {
        if (position >= prize.FirstPosition && position < prize.FirstPosition + prize.DigitCount) {
            return &prize;
        }
    }
    return nullptr;
}

} // namespace

std::string PrizeNameOfPosition(int position)
{
    const TPrizeInfo* prize = PrizeOf(position);
    if (prize == nullptr) {
        return {};
    }
    if (prize->Column == "GDB") {
        return "ĐB";
    }
    // "G3_4" → "G3.4"; a prize that is alone in its rank ("G1_1") drops its index.
    std::string name(prize->Column);
    const std::string rank = name.substr(0, name.find('_'));
    // Counts every column in kPrizes with the same part before '_', the prize's own column
    // included.
    int sameRank = 0;
    for (const TPrizeInfo& other : kPrizes) {
        sameRank += other.Column.substr(0, other.Column.find('_')) == rank ? 1 : 0;
    }
    if (sameRank == 1) {
        return rank;
    }
    name[name.find('_')] = '.';
    return name;
}

int DigitIndexOfPosition(int position)
{
    const TPrizeInfo* prize = PrizeOf(position);
    // The prize's first position gives 1, the next gives 2.
    return prize == nullptr ? 0 : position - prize->FirstPosition + 1;
}

std::string PositionName(int position)
{
    const std::string prize = PrizeNameOfPosition(position);
    if (prize.empty()) {
        return std::to_string(position);
    }
    return std::to_string(position) + " · " + prize + " số " + std::to_string(DigitIndexOfPosition(position));
}

} // namespace morvanel
