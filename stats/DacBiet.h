#pragma once
// The special prize's tables: its 3 càng and đề by week (rows = weeks, Thứ 2 .. Chủ Nhật) over a range of months,
// by day of the month over a year, the counts of the đề's đầu, đuôi and tổng over a window, and the gan of each
// đầu and đuôi over the whole series. A day without a draw (Tết, the April 2020 pause) is a cell of its own kind,
// never a blank: a blank would read as a day missing from the store. Plain functions; any thread.

#include "data/DrawCalendar.h"
#include "stats/ChanceTop.h"
#include "stats/LoSeries.h"
#include "stats/Refusal.h"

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
    int Cang = -1; // the 3 càng (the special prize's last three digits) 0..999; -1 when it lacks a digit there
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

// What a cell shows: the 3 càng, whose last two digits are the đề ("345"; "-45" when only the hundreds place lacks
// a digit, "--" when the đề does), why there is no draw ("Không quay (Tết)"), "Thiếu" for a draw day the store
// lacks; "" for a day outside the store or the table.
std::string DeCellText(const TDeCell& cell);
// "345 (4 5 9)": the 3 càng with the đề's đầu, đuôi and tổng; otherwise as DeCellText.
std::string DeCellLongText(const TDeCell& cell);
// "345", or "" when the special prize lacks one of its last three digits.
std::string CangText(int cang);
// The kind's JSON name: "draw", "no_draw", "missing", "not_stored", "outside".
std::string_view DeCellKindName(TDeCellKind kind);

struct TDeWeekGrid : TRefusable
{
    std::vector<std::array<TDeCell, 7>> Weeks; // oldest first; columns Thứ 2 .. Chủ Nhật
};

// The weeks from the one holding the first day of fromMonth/fromYear to the one holding the last day of
// toMonth/toYear. Errors (a message naming the value): a month outside 1..12, a year outside 1900..9999, a range
// that ends before it starts or spans more than 120 months, a range without a stored day.
TDeWeekGrid ComputeDeWeeks(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, int fromYear,
                           int fromMonth, int toYear, int toMonth);

struct TDeYearTable : TRefusable
{
    int Year = 0;
    std::array<std::array<TDeCell, 12>, 31> Days{}; // [day of month − 1][month − 1]
};

// Errors: a year outside 1900..9999, or a year without a stored day -> "Không có ngày nào của năm Y trong dữ liệu".
TDeYearTable ComputeDeYear(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, int year);

struct TDeCounts : TRefusable
{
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

// The gan of one digit as the đề's đầu or đuôi, counted as the gan table counts a number's: draws of the series since
// the đề last had it there (0 when the base day's did), the series' length when it never did; and the longest such
// gan up to the base day, the current one included.
struct TDeDigitGan
{
    int Gan = 0;
    int MaxGan = 0;
    TDateValue LastSeen = 0; // 0 when never
};

struct TDeGanResult : TRefusable
{
    TLoSeries Series; // its window is the whole series up to the base day
    std::array<TDeDigitGan, 10> Dau{}, Duoi{};
    // The draw days of the series the store lacks up to the base day, ascending: a gan across one is one draw short.
    std::vector<TDateValue> MissingDays;
};

// Over the whole series up to the base day of the query (its Days is not read). Stops as SeriesOf does. A draw
// whose đề lacks a digit has neither đầu nor đuôi.
TDeGanResult ComputeDeGan(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, const TLoQuery& query);

// What a fair draw makes of the longest current gan and of the longest gan max of the 10 digits, over as many draws
// as the series holds. The đầu and the đuôi of a fair đề are each one of 10 equally likely digits, drawn afresh
// each day, so one range serves both columns. Simulated, remembered per series length. Candidates 0 when the
// result is not Ok.
struct TDeGanChanceTops
{
    TChanceTop Gan;
    TChanceTop MaxGan;
};
TDeGanChanceTops DeGanChanceTops(const TDeGanResult& gan);

} // namespace morvanel
