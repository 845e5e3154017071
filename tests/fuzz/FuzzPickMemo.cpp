// The pick memo as the user may edit it by hand, and the number sets read from it.

#include "stats/Selection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace morvanel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view memo(reinterpret_cast<const char*>(data), size);
    const TNumberSets sets = BuildNumberSets(memo);
    // Every number 00..99 lands in exactly one of the two sets, in ascending order.
    if (sets.TakeNumbers.size() + sets.ExcludeNumbers.size() != 100) {
        std::abort();
    }
    for (int n : sets.TakeNumbers) {
        if (n < 0 || n > 99 || !sets.Take[static_cast<std::size_t>(n)] || !NumberMatchesPicks(n, sets.Picks)) {
            std::abort();
        }
    }
    for (int n : sets.ExcludeNumbers) {
        if (n < 0 || n > 99 || sets.Take[static_cast<std::size_t>(n)]) {
            std::abort();
        }
    }
    // The memo written from the picks read back gives the same sets.
    TPicks picks;
    for (std::size_t k = 0; k < kKindCount; ++k) {
        for (int d = 0; d < 10; ++d) {
            if (sets.Picks[k][static_cast<std::size_t>(d)]) {
                picks[k] += static_cast<char>('0' + d);
            }
        }
    }
    if (BuildNumberSets(BuildPickMemo(picks)).TakeNumbers != sets.TakeNumbers) {
        std::abort();
    }
    (void)SortDigits(memo);
    return 0;
}
