#pragma once
// What every lô table starts from: the series of stored draws it reads (every day, or one weekday's draws only),
// the window of the last N draws of that series up to the base day, a player's set of numbers, and the chances
// a fair draw gives. Plain functions of the digit rows and their TLoDay; any thread.

#include "data/DigitRow.h"
#include "stats/LoDays.h"
#include "stats/Refusal.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

// 0: every day. 1 = Chủ Nhật, 2 = Thứ 2 .. 7 = Thứ 7, as DayOfWeek counts.
using TWeekday = int;

// "T2".."T7", "CN" (any case), or "2".."7"/"8" for Chủ Nhật as players also write them; -1 for anything else.
// An empty text is 0 (every day).
TWeekday ParseWeekday(std::string_view text);
// "T2".."T7", "CN"; "" for 0.
std::string WeekdayCode(TWeekday weekday);
// "Thứ 2".."Thứ 7", "Chủ Nhật"; "Mọi ngày" for 0.
std::string WeekdayName(TWeekday weekday);

struct TLoQuery
{
    TDateValue ChosenDate = 0; // the base day is the latest draw of the series strictly before this day
    int Days = 30;             // N: the window is the last N draws of the series up to the base day
    TWeekday Weekday = 0;
};

// The draws a table reads, oldest first, as indices into the rows.
struct TLoSeries : TRefusable
{
    std::vector<int> Index; // the series up to and including the base day; back() is the base day
    int RequestedDays = 0;  // N as asked
    int Days = 0;           // the window's draws: N, or fewer when the series is shorter
    int WindowStart() const { return static_cast<int>(Index.size()) - Days; } // first window draw, in Index
};

// The series for a query. Stops, in order: no rows -> "Chưa có dữ liệu RODA để thống kê!"; N <= 0 -> "Số ngày
// thống kê phải > 0!"; a weekday outside 0..7 -> a message naming it; no draw of the series before the chosen
// date -> "Không tìm thấy ngày dữ liệu phù hợp!". A window larger than the series is cut to it (Days < N).
TLoSeries SeriesOf(std::span<const TKQXSOptimized> rows, const TLoQuery& query);

// The series up to the base day as one window, for a table over the whole history (gans): Days and RequestedDays
// are its every draw. Stops as SeriesOf does.
TLoSeries WholeSeriesOf(std::span<const TKQXSOptimized> rows, TDateValue chosenDate, TWeekday weekday);
// The draw days the store lacks from an Ok series' first draw to its base day (only its weekday's for a weekday's
// series), ascending.
std::vector<TDateValue> MissingDaysOf(std::span<const TKQXSOptimized> rows, const TLoSeries& series, TWeekday weekday);

// "30 ngày" or "300 ngày (có 212)" when cut, with " · Thứ 2" for a weekday: the same words the gan tab uses.
std::string WindowText(const TLoSeries& series, TWeekday weekday);

// A player's set: numbers 00..99 separated by ',', ';', blanks or line ends (as the program's own lists are
// written); each piece one or two digits. Repetitions dropped, order kept. Throws std::invalid_argument with a
// Vietnamese message naming the first bad piece, or saying the set is empty.
std::vector<int> ParseNumberSet(std::string_view text);

// A fair draw: each of a day's 27 lô is any of 00..99 with equal chance, independently.
inline constexpr int kLoPerDay = 27;
// The chance that none of k given numbers is among a day's lô: ((100 - k) / 100)^27.
double ChanceNoneOf(int k);
// The chance that each of k given numbers (1..3) is among a day's lô, by inclusion and exclusion.
double ChanceAllOf(int k);

// Two digits, zero-padded: 7 -> "07".
std::string TwoDigitText(int n);

} // namespace morvanel
