/*
 * Finds draw days the store lacks by walking the gaps between consecutive stored rows and asking
 * the draw calendar about each day inside them. It also turns such lists into text. LookBackStart
 * moves a range's start back to the earliest draw a look-back reads, and
 * MissingDrawDaysWithLookBack passes that start to MissingDrawDays. MissingBetween slices a ready,
 * ascending list by date, and MissingDaysText and MissingDaysNote format it.
 */
#include "stats/Holes.h"

#include "data/DateValue.h"
#include "data/DrawCalendar.h"
#include "data/TextFormat.h"

#include <algorithm>

namespace morvanel {

TDateValue LookBackStart(std::span<const TKQXSOptimized> rows, TDateValue day, int lookBack)
{
    day = DateOf(day);
    const auto before = std::partition_point(rows.begin(), rows.end(),
                                             [day](const TKQXSOptimized& r) { return DateOf(r.Ngay) < day; }) -
                        rows.begin();
    if (before == 0) {
        return day;
    }
    // Here `before` counts the rows dated before `day`. For example, before = 10 and lookBack = 3
    // give row 6. A negative lookBack counts as 0, and the index never goes below row 0.
    const auto first = std::max<std::ptrdiff_t>(0, before - 1 - std::max(lookBack, 0));
    return std::min(day, DateOf(rows[static_cast<std::size_t>(first)].Ngay));
}

std::vector<TDateValue> MissingDrawDaysWithLookBack(std::span<const TKQXSOptimized> rows, TDateValue from,
                                                    TDateValue to, int lookBack)
{
    return MissingDrawDays(rows, LookBackStart(rows, from, lookBack), to);
}

std::vector<TDateValue> MissingDrawDays(std::span<const TKQXSOptimized> rows, TDateValue from, TDateValue to,
                                        int weekday)
{
    std::vector<TDateValue> missing;
    const TDateValue first = DateOf(from);
    const TDateValue last = DateOf(to);
    if (rows.empty() || first > last) {
        return missing;
    }
    // The gap before the first row on or after `from` may already hold days of the range.
    const auto start = std::partition_point(rows.begin(), rows.end(),
                                            [first](const TKQXSOptimized& row) { return DateOf(row.Ngay) < first; });
    // Starting at `start` instead of start + 1 also walks the gap between the last row before
    // `from` and the first row on or after it. With no earlier row there is no such gap.
    for (auto it = start == rows.begin() ? start + 1 : start; it != rows.end(); ++it) {
        // Once the earlier row of a pair reaches `last`, every later gap lies past the range.
        if ((it - 1)->Ngay >= last) {
            break;
        }
        if (it->Ngay - (it - 1)->Ngay <= 1) {
            continue; // neighbours: the common case, with no day between them
        }
        const TDateValue previous = DateOf((it - 1)->Ngay);
        const TDateValue next = std::min(DateOf(it->Ngay) - 1, last);
        // The walk is clamped to the range on both sides, so a gap that straddles `from` or `to`
        // only yields days inside it.
        for (TDateValue day = std::max(previous + 1, first); day <= next; day += 1) {
            if (IsDrawDay(day) && (weekday == 0 || DayOfWeek(day) == weekday)) {
                missing.push_back(day);
            }
        }
    }
    return missing;
}

bool HoleBetween(TDateValue before, TDateValue after, bool weekday)
{
    const TDateValue step = weekday ? 7 : 1;
    // When the dates are at most one step apart, no series draw fits between them. With the
    // weekday step of 7, the loop checks only days a whole number of weeks after `before`.
    if (after - before <= step) {
        return false;
    }
    const TDateValue last = DateOf(after);
    for (TDateValue day = DateOf(before) + step; day < last; day += step) {
        if (IsDrawDay(day)) {
            return true;
        }
    }
    return false;
}

std::vector<TDateValue> MissingBetween(std::span<const TDateValue> days, TDateValue after, TDateValue before)
{
    // upper_bound leaves out `after` itself and lower_bound leaves out `before`, so both ends are
    // excluded.
    const auto first = std::upper_bound(days.begin(), days.end(), after);
    const auto last = std::lower_bound(first, days.end(), before);
    return {first, last};
}

std::string MissingDaysText(std::span<const TDateValue> days)
{
    if (days.empty()) {
        return {};
    }
    std::string text = "thiếu ";
    // Five days, for example, give the first three dates, then "… (5 ngày)".
    const std::size_t named = std::min(days.size(), kMissingDaysNamed);
    for (std::size_t i = 0; i < named; ++i) {
        text += (i == 0 ? "" : ", ") + FormatDateDMY(days[i]);
    }
    if (named < days.size()) {
        text += " … (" + FormatGrouped(static_cast<long long>(days.size())) + " ngày)";
    }
    return text;
}

std::string MissingDaysNote(std::span<const TDateValue> days)
{
    return days.empty() ? std::string() : " · " + MissingDaysText(days);
}

} // namespace morvanel
