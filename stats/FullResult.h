#pragma once
// A day's full result as results sites lay it out: the 27 prizes in rows ĐB, G1 .. G7, the day written out
// ("Kết quả ngày 22/08/2026 (T7)") and the loto endings of the day (the last two digits of each prize) in a line
// below. Plain functions of the store's digit rows.

#include "data/DigitRow.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

// The label of the special prize's line, as results sheets print it.
inline constexpr std::string_view kSpecialPrizeLabel = "ĐB";

struct TPrizeLine
{
    std::string Label;                // "ĐB", "G1" .. "G7"
    std::vector<std::string> Numbers; // the prizes of that rank in draw order; a missing digit shows as '?'
};

struct TFullResult
{
    TDateValue Ngay = 0;
    std::string Title;             // "Kết quả ngày 22/08/2026 (T7)"
    std::vector<TPrizeLine> Lines; // eight lines, ĐB first
    std::vector<int> Loto;         // the 27 endings sorted, repeats kept; endings with a missing digit left out
    std::string LotoLine;          // "Lô: 01, 05, 05, 12, ..." (the numbers of Loto as two digits)
    // The lô-tô by đầu, as results sites print it beside the sheet: for each tens digit, the units digits that came
    // with it, ascending, a number that came twice written with its nháy ("1, 5×2"); "" for a tens digit that did
    // not come.
    std::array<std::string, 10> LotoByDau;
};

// The index of the stored day whose date is the whole day of `day`; -1 when none is stored.
int FindDayIndex(std::span<const TKQXSOptimized> rows, TDateValue day);

TFullResult FullResultOf(const TKQXSOptimized& row);

// Said where the statistics of a chosen day rest on an older base day than the day before: "Chưa có kết quả từ
// 23/08/2026 — thống kê tính trên ngày cơ sở 22/08/2026", naming the first draw day after the base day (the
// calendar's, so Tết is skipped) that comes before the chosen day. Empty when there is none (the chosen day follows
// its base day's draw) or no base day.
std::string BaseDayNote(std::span<const TKQXSOptimized> rows, int baseIndex, TDateValue chosen);

// The result as plain text lines, e.g. "ĐB  12345" .. "G7  01  23  45  67", the title first and the loto line
// last, then the lô-tô by đầu ("Đầu 0: 1, 5×2", one line per tens digit); the command-line tool prints it.
std::string FormatFullResult(const TFullResult& result);

} // namespace morvanel
