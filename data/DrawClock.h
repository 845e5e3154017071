#pragma once
// The draw's own clock. The draw is held in Vietnam, whose time is UTC+7 all year (no daylight saving), so
// "today" and "the results are out" are reckoned there on every machine, wherever the player is.

#include "data/DateValue.h"

#include <chrono>

namespace morvanel {

// Vietnam's offset from UTC.
inline constexpr std::chrono::hours kVietnamUtcOffset{7};

// The date and time in Vietnam at the instant AUtc, as a date value (the fraction is the time of day).
inline TDateValue VietnamTimeAt(std::chrono::system_clock::time_point AUtc)
{
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>((AUtc + kVietnamUtcOffset).time_since_epoch()).count();
    return static_cast<double>(kUnixEpochDateValue) + static_cast<double>(millis) / 86'400'000.0;
}

// The date and time in Vietnam now.
inline TDateValue VietnamNow()
{
    return VietnamTimeAt(std::chrono::system_clock::now());
}

// Today's date in Vietnam (no fraction).
inline TDateValue VietnamToday()
{
    return DateOf(VietnamNow());
}

} // namespace morvanel
