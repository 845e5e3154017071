#pragma once
// The special prize's tables: the đề by week (rows = weeks, Thứ 2 .. Chủ Nhật) over a range of months, by day
// of the month over a year, and the counts of its đầu, đuôi and tổng over a window. A day without a draw (Tết, the
// April 2020 pause) is a cell of its own kind, never a blank: a blank would read as a day missing from the store.
// Plain functions; any thread.

#include "data/DrawCalendar.h"
#include "stats/ChanceTop.h"
#include "stats/LoSeries.h"

namespace morvanel {

enum class TDeCellKind {
    Draw,      // a stored draw: De holds its đề (-1 when its special prize lacks a digit there)
    NoDraw,    // no draw takes place that day: Reason says why
    Missing,   // a draw day between the first and last stored day that the store does not hold
    NotStored, // a draw day before the first or after the last stored day
    Outside,   // not part of the table: a day of another month in a week row, or 31/4 in a year column
};

struct TDeCell
{
    TDeCellKind Kind = TDeCellKind::Outside;
    TDateValue Date = 0; // 0 only for a day that does not exist (30/2)
    int De = -1;
    TNoDrawReason Reason = TNoDrawReason::None;
};

// Đầu, đuôi and tổng of a number ab: a, b, (a + b) mod 10.
inline int DauOf(int n)
{
    return n / 10;
}
inline int DuoiOf(int n)
{
    return n % 10;
}
inline int TongOf(int n)
{
    return (n / 10 + n % 10) % 10;
}

// What a cell shows: the đề ("45", "--" when its special prize lacks a digit there), why there is no draw
// ("Không quay (Tết)"), "Thiếu" for a draw day the store lacks; "" for a day outside the store or the table.
std::string DeCellText(const TDeCell& cell);
// "45 (4 5 9)": the đề with its đầu, đuôi and tổng; otherwise as DeCellText.
std::string DeCellLongText(const TDeCell& cell);
// The kind's JSON name: "draw", "no_draw", "missing", "not_stored", "outside".
std::string_view DeCellKindName(TDeCellKind kind);

struct TDeWeekGrid
{
    bool Ok = false;
    std::string Error;
    std::vector<std::array<TDeCell, 7>> Weeks; // oldest first; columns Thứ 2 .. Chủ Nhật
};

// The weeks from the one holding the first day of fromMonth/fromYear to the one holding the last day of
// toMonth/toYear. Errors (a message naming the value): a month outside 1..12, a year outside 1900..9999, a range
// that ends before it starts or spans more than 120 months, a range without a stored day.
TDeWeekGrid ComputeDeWeeks(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, int fromYear,
                           int fromMonth, int toYear, int toMonth);

struct TDeYearTable
{
    bool Ok = false;
    std::string Error;
    int Year = 0;
    std::array<std::array<TDeCell, 12>, 31> Days{}; // [day of month − 1][month − 1]
};

// Errors: a year outside 1900..9999, or a year without a stored day -> "Không có ngày nào của năm Y trong dữ liệu".
TDeYearTable ComputeDeYear(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, int year);

struct TDeCounts
{
    bool Ok = false;
    std::string Error;
    TLoSeries Series;
    int Draws = 0; // window draws with a đề
    std::array<int, 10> Dau{}, Duoi{}, Tong{};
};

// Stops as SeriesOf does.
TDeCounts ComputeDeCounts(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, const TLoQuery& query);

// What a fair draw makes of the most frequent digit of each column (đầu, đuôi or tổng: each is one of 10 equally
// likely digits of a fair đề) over the window's Draws: MostFrequentChanceTop(10, Draws). Candidates 0 when the
// result is not Ok.
TChanceTop DeCountsChanceTop(const TDeCounts& counts);

} // namespace morvanel
