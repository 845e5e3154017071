#include "stats/DacBiet.h"

#include "stats/Index.h"

#include <algorithm>

namespace morvanel {

namespace {

constexpr int kMaxGridMonths = 120;

// The cell of a calendar day: what the store holds for it, or why it holds nothing.
TDeCell CellOf(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, TDateValue day)
{
    TDeCell cell;
    cell.Date = day;
    const auto it = std::lower_bound(rows.begin(), rows.end(), day,
                                     [](const TKQXSOptimized& row, TDateValue d) { return DateOf(row.Ngay) < d; });
    if (it != rows.end() && DateOf(it->Ngay) == day) {
        cell.Kind = TDeCellKind::Draw;
        cell.De = lo[AsIndex(it - rows.begin())].De;
        return cell;
    }
    cell.Reason = NoDrawReasonOf(day);
    if (cell.Reason != TNoDrawReason::None) {
        cell.Kind = TDeCellKind::NoDraw;
    } else if (rows.empty() || day < DateOf(rows.front().Ngay) || day > DateOf(rows.back().Ngay)) {
        cell.Kind = TDeCellKind::NotStored;
    } else {
        cell.Kind = TDeCellKind::Missing;
    }
    return cell;
}

bool AnyStoredBetween(std::span<const TKQXSOptimized> rows, TDateValue first, TDateValue last)
{
    const auto it = std::lower_bound(rows.begin(), rows.end(), first,
                                     [](const TKQXSOptimized& row, TDateValue d) { return DateOf(row.Ngay) < d; });
    return it != rows.end() && DateOf(it->Ngay) <= last;
}

std::string CheckYear(int year)
{
    return year < 1900 || year > 9999 ? "Năm không hợp lệ: " + std::to_string(year) : std::string();
}

TDateValue LastDayOfMonth(int year, int month)
{
    return month == 12 ? EncodeDate(year + 1, 1, 1) - 1 : EncodeDate(year, month + 1, 1) - 1;
}

} // namespace

std::string DeCellText(const TDeCell& cell)
{
    switch (cell.Kind) {
    case TDeCellKind::Draw:
        return cell.De >= 0 ? TwoDigitText(cell.De) : "--";
    case TDeCellKind::NoDraw:
        return std::string(NoDrawText(cell.Reason));
    case TDeCellKind::Missing:
        return "Thiếu";
    case TDeCellKind::NotStored:
    case TDeCellKind::Outside:
        break;
    }
    return {};
}

std::string DeCellLongText(const TDeCell& cell)
{
    if (cell.Kind != TDeCellKind::Draw || cell.De < 0) {
        return DeCellText(cell);
    }
    const int de = cell.De;
    return TwoDigitText(de) + " (" + std::to_string(DauOf(de)) + " " + std::to_string(DuoiOf(de)) + " " +
           std::to_string(TongOf(de)) + ")";
}

std::string_view DeCellKindName(TDeCellKind kind)
{
    switch (kind) {
    case TDeCellKind::Draw:
        return "draw";
    case TDeCellKind::NoDraw:
        return "no_draw";
    case TDeCellKind::Missing:
        return "missing";
    case TDeCellKind::NotStored:
        return "not_stored";
    case TDeCellKind::Outside:
        break;
    }
    return "outside";
}

TDeWeekGrid ComputeDeWeeks(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, int fromYear,
                           int fromMonth, int toYear, int toMonth)
{
    TDeWeekGrid grid;
    for (const int month : {fromMonth, toMonth}) {
        if (month < 1 || month > 12) {
            grid.Error = "Tháng không hợp lệ: " + std::to_string(month);
            return grid;
        }
    }
    for (const int year : {fromYear, toYear}) {
        if (grid.Error = CheckYear(year); !grid.Error.empty()) {
            return grid;
        }
    }
    const int months = (toYear - fromYear) * 12 + (toMonth - fromMonth) + 1;
    if (months < 1) {
        grid.Error = "Khoảng tháng ngược: " + std::to_string(fromMonth) + "/" + std::to_string(fromYear) + " sau " +
                     std::to_string(toMonth) + "/" + std::to_string(toYear);
        return grid;
    }
    if (months > kMaxGridMonths) {
        grid.Error = "Khoảng tháng quá dài: " + std::to_string(months) + " tháng (tối đa " +
                     std::to_string(kMaxGridMonths) + ")";
        return grid;
    }
    const TDateValue first = EncodeDate(fromYear, fromMonth, 1);
    const TDateValue last = LastDayOfMonth(toYear, toMonth);
    if (!AnyStoredBetween(rows, first, last)) {
        grid.Error = "Không có ngày nào từ " + FormatDateDMY(first) + " đến " + FormatDateDMY(last) + " trong dữ liệu";
        return grid;
    }
    grid.Ok = true;
    // DayOfWeek counts 1 = Sunday; the grid's weeks start on Monday.
    const TDateValue monday = first - (DayOfWeek(first) + 5) % 7;
    for (TDateValue weekStart = monday; weekStart <= last; weekStart += 7) {
        std::array<TDeCell, 7> week{};
        for (int c = 0; c < 7; ++c) {
            const TDateValue day = weekStart + c;
            if (day < first || day > last) {
                week[AsIndex(c)].Date = day;
                continue;
            }
            week[AsIndex(c)] = CellOf(rows, lo, day);
        }
        grid.Weeks.push_back(week);
    }
    return grid;
}

TDeYearTable ComputeDeYear(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, int year)
{
    TDeYearTable table;
    table.Year = year;
    if (table.Error = CheckYear(year); !table.Error.empty()) {
        return table;
    }
    if (!AnyStoredBetween(rows, EncodeDate(year, 1, 1), EncodeDate(year, 12, 31))) {
        table.Error = "Không có ngày nào của năm " + std::to_string(year) + " trong dữ liệu";
        return table;
    }
    table.Ok = true;
    for (int month = 1; month <= 12; ++month) {
        for (int d = 1; d <= 31; ++d) {
            TDateValue day = 0;
            if (TryEncodeDate(year, month, d, day)) {
                table.Days[AsIndex(d - 1)][AsIndex(month - 1)] = CellOf(rows, lo, day);
            }
        }
    }
    return table;
}

TDeCounts ComputeDeCounts(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, const TLoQuery& query)
{
    TDeCounts counts;
    counts.Series = SeriesOf(rows, query);
    const TLoSeries& s = counts.Series;
    if (!s.Ok) {
        counts.Error = s.Error;
        return counts;
    }
    counts.Ok = true;
    for (int k = s.WindowStart(); k < static_cast<int>(s.Index.size()); ++k) {
        const int de = lo[AsIndex(s.Index[AsIndex(k)])].De;
        if (de < 0) {
            continue;
        }
        ++counts.Draws;
        ++counts.Dau[AsIndex(DauOf(de))];
        ++counts.Duoi[AsIndex(DuoiOf(de))];
        ++counts.Tong[AsIndex(TongOf(de))];
    }
    return counts;
}

TChanceTop DeCountsChanceTop(const TDeCounts& counts)
{
    return counts.Ok ? MostFrequentChanceTop(10, counts.Draws) : TChanceTop{};
}

} // namespace morvanel
