#pragma once
// The days on which the northern draw does not take place: the Tết break (from the Vietnamese lunar calendar,
// new moons reckoned at UTC+7) and the pause of April 2020. A day listed here is never a missing day: no
// website will ever publish it. Plain values; any thread.

#include "data/DateValue.h"

#include <span>
#include <string_view>
#include <vector>

namespace morvanel {

enum class TNoDrawReason {
    None,  // a draw day
    Tet,   // the eve of the lunar new year and its first day; since 2010 also the second and third days
    Pause, // 01/04/2020 – 22/04/2020
};

// Why there is no draw on the day (its whole part); None on a normal draw day. Known from 1900 through 2050;
// outside those years every day is a draw day.
TNoDrawReason NoDrawReasonOf(TDateValue day);

inline bool IsDrawDay(TDateValue day)
{
    return NoDrawReasonOf(day) == TNoDrawReason::None;
}

// "Không quay (Tết)", "Không quay"; empty for None.
std::string_view NoDrawText(TNoDrawReason reason);

// The draw days of [AFirst, ALast] (whole days) that are not in AStored, ascending: the days a store holding
// AStored owes. AStored must be ascending; days outside the span, repeats and days without a draw in it change
// nothing. One pass over the calendar, merged with AStored.
std::vector<TDateValue> DrawDaysNotIn(TDateValue AFirst, TDateValue ALast, std::span<const TDateValue> AStored);

// The first day of the lunar year that begins in the given Gregorian year (Tết Nguyên Đán), at UTC+7.
// REQUIRES: year in 1900..2100.
TDateValue LunarNewYearOf(int year);

} // namespace morvanel
