#pragma once
// "Lô gan" and frequencies: for every loto number 00..99 (the last two digits of each of a day's 27 prizes) over
// the last N stored days up to the base day (the latest stored day before the chosen date): how many times it
// was seen (each prize counts, so a number can be seen more than once a day), its gan (the stored days since it
// was last seen, 0 when seen on the base day) and the longest gan of the whole history up to the base day. The
// same for the special prize's last two digits alone. A plain function of the store's digit rows; it only reads
// them and may run on any thread.

#include "data/DigitRow.h"
#include "stats/ChanceTop.h"
#include "stats/Refusal.h"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace morvanel {

// How many of the longest current gans are marked.
inline constexpr int kMarkedGanCount = 10;

struct TGanRow
{
    int Number = 0; // 0..99
    int Seen = 0;   // times seen in the last N stored days
    // Stored days since last seen, up to the base day: 0 when seen on the base day. A number never seen counts
    // from before the first stored day, so its gan is the number of stored days up to the base day.
    int Gan = 0;
    // The longest gan the number ever had, up to the base day (the current one included), counted the same way.
    int MaxGan = 0;
    // One of the kMarkedGanCount longest current gans of its table (ties with the last one marked too).
    bool Marked = false;
};

using TGanRows = std::array<TGanRow, 100>; // indexed by number

struct TGanTable : TRefusable
{
    int BaseIndex = -1;
    TDateValue BaseDate = 0;
    int RequestedDays = 0; // N as asked
    int Days = 0;          // the stored days counted: N, or fewer when the history up to the base day is shorter
    int SeriesDays = 0;    // the stored days up to the base day: the window of Gan and MaxGan
    int Weekday = 0;    // 0: every stored day; 1 = Chủ Nhật, 2 = Thứ 2 .. 7 = Thứ 7: that weekday's draws only
    TGanRows Loto{};    // every prize's last two digits
    TGanRows Special{}; // the special prize's last two digits
    // The draw days of the series the store lacks up to the base day, ascending: each makes the gans that span it one
    // draw short and a look-back of N draws span N + 1 draw days. DaysFrom is the first day Lần counts.
    std::vector<TDateValue> MissingDays;
    TDateValue DaysFrom = 0;
};

// Checks, in order: no rows -> "Chưa có dữ liệu RODA để thống kê!"; days <= 0 -> "Số ngày thống kê phải > 0!";
// a weekday outside 0..7 -> a message naming it; no stored day (of the weekday) before the chosen date ->
// "Không tìm thấy ngày dữ liệu phù hợp!". A prize whose last two digits are not both digits is not seen. With a
// weekday, every count (seen, gan, longest gan, N) is in that weekday's draws: the base day is the latest of them.
// Costs one pass over the history up to the base day.
TGanTable ComputeGan(std::span<const TKQXSOptimized> rows, TDateValue chosenDate, int days, int weekday = 0);

// The loto numbers of one day: the last two digits of each of its 27 prizes, in prize order; -1 for a prize
// whose last two digits are not both digits.
std::array<int, 27> LotoNumbersOf(const TKQXSDigits& digits);

// What each column covers, for the base day: "Lô gan đến 22/08/2026 (T7) — Lần: 30 ngày gần nhất; Gan, Gan Max:
// toàn bộ 7,804 ngày", with the days actually counted when the history was shorter ("120 ngày gần nhất (có 87)"),
// " · Thứ 2" before "đến" for a weekday, and after each column's window the draw days it lacks
// (" · thiếu 21/08/2026", MissingDaysNote). The stop message when the table is not Ok.
std::string GanTitle(const TGanTable& table, std::span<const TKQXSOptimized> rows);

// The columns of a gan table that rank the 100 numbers.
enum class TGanColumn { Seen, Gan, MaxGan };

struct TGanChanceTop
{
    bool Special = false; // the special prize's table (the đề), not the lô
    TGanColumn Column = TGanColumn::Seen;
    TChanceTop Top; // of the column's largest value; Ranks holds the kMarkedGanCount longest for Gan
    std::string Line; // "May rủi: số lô đứng đầu trong 100 số lô thường gan 21–32 ngày (trung vị 25)"
};

// What a fair draw makes of the largest value of each ranked column, lô first, each in the order Lần, Gan, Gan
// Max: Lần over Days draws (every prize of a fair day is one of 100 equally likely numbers), Gan and Gan Max over
// SeriesDays. Empty when the table is not Ok. Gan Max reads every one of the SeriesDays fair days, so its draws
// shrink to 100 over a long history (the whole bundled history: about 0.15 s of one core, once);
// every answer is remembered per column and window length, so the table redrawn for the same base day or
// another weekday of the same length reads it back.
std::vector<TGanChanceTop> GanChanceTops(const TGanTable& table);

// The three ranges of one table in one short line, for a narrow panel whose tooltip holds the full lines:
// "May rủi, số lô đứng đầu trong 100: Lần 14–19 · Gan 13–27 · Gan Max 40–52". Empty when `tops` has none of the
// table's.
std::string GanChanceShortLine(const std::vector<TGanChanceTop>& tops, bool special);

} // namespace morvanel
