#pragma once
// Holes: draw days the store lacks. The draw calendar (data/DrawCalendar.h) says which days have a draw; a draw day
// that lies between two stored rows and has none of its own is a hole. A day without a draw (Tết, the April 2020
// pause) is never one, and neither is a day before the first or after the last stored row: those are days not
// stored yet, which the updater fetches, not days missing from the history. A table over consecutive draws stops its
// runs at a hole or names it, in the one text form below, so that "the day before" across a hole never reads as the
// day before. Plain functions; any thread.

#include "data/DigitRow.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace morvanel {

// The holes from `from` to `to` (whole days, both included), ascending; with weekday 1..7 (1 = Chủ Nhật, as
// DayOfWeek counts) only that weekday's, the holes of a series of one weekday's draws. Empty when there is none or
// `from` is later than `to`. REQUIRES: rows in date order. Costs a binary search and a walk over the rows of the
// range: only the days in the gaps between rows are looked up in the calendar.
std::vector<TDateValue> MissingDrawDays(std::span<const TKQXSOptimized> rows, TDateValue from, TDateValue to,
                                        int weekday = 0);

// The first day a run standing on `day` reads when it looks back `lookBack` stored draws: the date of the earliest
// of those draws, or `day` itself when no draw is stored before it. REQUIRES: rows in date order.
TDateValue LookBackStart(std::span<const TKQXSOptimized> rows, TDateValue day, int lookBack);

// The holes that a run over the days from `from` to `to` reads across when each of those days looks back
// `lookBack` stored draws: from the first draw that `from` looks back to, up to `to`. REQUIRES: rows in date order.
std::vector<TDateValue> MissingDrawDaysWithLookBack(std::span<const TKQXSOptimized> rows, TDateValue from,
                                                    TDateValue to, int lookBack);

// Whether a hole lies strictly between two consecutive draws of a series, `before` earlier than `after`, both
// stored: any draw day between them when the series holds every stored day; with `weekday`, a draw day a whole
// number of weeks after `before` (the series of before's weekday). The days between are known not to be stored, so
// the calendar alone answers.
bool HoleBetween(TDateValue before, TDateValue after, bool weekday);

// The days of `days` (ascending) strictly after `after` and strictly before `before`: the holes of a table's list
// that one of its lines reads across.
std::vector<TDateValue> MissingBetween(std::span<const TDateValue> days, TDateValue after, TDateValue before);

// How many holes the text names one by one; past this it names the first ones and how many there are.
inline constexpr std::size_t kMissingDaysNamed = 3;

// The one text form of holes, with the locale's date separator: "thiếu 21/08/2026", "thiếu 21/08/2026, 23/08/2026";
// past kMissingDaysNamed the first ones and the count: "thiếu 02/08/2026, 09/08/2026, 16/08/2026 … (12 ngày)".
// Empty for none.
std::string MissingDaysText(std::span<const TDateValue> days);

// What a title, a caption or a cell adds after what it names: " · thiếu 21/08/2026"; empty for none.
std::string MissingDaysNote(std::span<const TDateValue> days);

} // namespace morvanel
