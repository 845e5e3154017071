#include "stats/Kinds.h"

#include <cmath>

namespace morvanel {

double RoundRatio(long double r)
{
    // The constants must be long double: a double 0.01 widened is a different number, and exact halves such as
    // 0.125 would then round down.
    if (r >= 0) {
        return static_cast<double>(std::trunc(r / 0.01L + 0.5L) * 0.01L);
    }
    return static_cast<double>(std::trunc(r / 0.01L - 0.5L) * 0.01L);
}

double RatioOf(int64_t count, int64_t denominator)
{
    return RoundRatio(static_cast<long double>(count) * 100.0L / static_cast<long double>(denominator));
}

TKindRatios RatiosOf(const TKindCounts& counts, int64_t denominator)
{
    TKindRatios ratios{};
    if (denominator == 0) {
        return ratios;
    }
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        for (std::size_t digit = 0; digit < 10; ++digit) {
            ratios[kind][digit] = RatioOf(counts[kind][digit], denominator);
        }
    }
    return ratios;
}

} // namespace morvanel
