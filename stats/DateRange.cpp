/*
 * Counts the stored draws that fall inside a date range and finds where a span of n stored draws
 * ending on a given day begins, comparing date parts only.
 */
#include "stats/DateRange.h"

namespace morvanel {

int CountDrawsInRange(std::span<const TKQXSOptimized> rows, TDateValue from, TDateValue to)
{
    const TDateValue first = DateOf(from);
    const TDateValue last = DateOf(to);
    int count = 0;
    for (const TKQXSOptimized& row : rows) {
        const TDateValue day = DateOf(row.Ngay);
        if (day >= first && day <= last) {
            ++count;
        }
    }
    return count;
}

TDateValue FindStartDate(std::span<const TKQXSOptimized> rows, int n, TDateValue day)
{
    if (n <= 0) {
        return day;
    }
    const TDateValue limit = DateOf(day);
    int found = 0;
    TDateValue earliest = day;
    // Rows are oldest first, so a reverse walk meets the newest first; earliest then ends at the
    // n-th qualifying row, or at the oldest qualifying row when there are fewer than n.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const TDateValue rowDay = DateOf(it->Ngay);
        if (rowDay > limit) {
            continue;
        }
        earliest = rowDay;
        if (++found == n) {
            break;
        }
    }
    return earliest;
}

} // namespace morvanel
