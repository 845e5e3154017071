/*
 * Builds the đề views of the stored draws: a calendar of Monday-first weeks over a span of months,
 * a day-by-month table of one year, counts of the đề's head, tail and sum digits over a query's
 * window, and the current and longest gans of each head and tail digit. Calendar cells are found
 * by binary search over rows, which must be sorted by date, and lo is read at the same index as
 * rows. Each compute function checks its input and the stored span first, and on failure returns
 * Ok false with a Vietnamese refusal message. The gan results can be set beside chance ranges
 * simulated from fair đề and remembered per series length.
 */
#include "stats/DacBiet.h"

#include "stats/Index.h"

#include <algorithm>

namespace morvanel {

namespace {

// Grids longer than this, ten years of months, are refused by ComputeDeWeeks.
constexpr int kMaxGridMonths = 120;

// The special prize's hundreds, tens and units digits: the 3 càng, whose last two are the đề.
constexpr std::size_t kCangDigit = 2;

// Reads digits 2, 3 and 4 as one number, for example 4, 0, 7 gives 407; any digit above 9 gives
// -1, which DeCellText shows as a dash and the two-digit đề.
int CangOf(const TKQXSDigits& digits)
{
    int cang = 0;
    for (std::size_t i = kCangDigit; i < kCangDigit + 3; ++i) {
        if (digits[i] > 9) {
            return -1;
        }
        cang = cang * 10 + digits[i];
    }
    return cang;
}

// The cell of a calendar day: what the store holds for it, or why it holds nothing.
TDeCell CellOf(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, TDateValue day)
{
    TDeCell cell;
    cell.Date = day;
    // Requires rows ascending by date; the lambda compares a row's date with the day to find the
    // first row on or after it.
    const auto it = std::lower_bound(rows.begin(), rows.end(), day,
                                     [](const TKQXSOptimized& row, TDateValue d) { return DateOf(row.Ngay) < d; });
    if (it != rows.end() && DateOf(it->Ngay) == day) {
        cell.Kind = TDeCellKind::Draw;
        // lo is parallel to rows, so the row's offset indexes its lô day.
        cell.De = lo[AsIndex(it - rows.begin())].De;
        cell.Cang = CangOf(it->Digits);
        return cell;
    }
    // With no row, a known reason for no draw wins; otherwise a day outside the first..last stored
    // dates is NotStored, and a day inside that span is Missing.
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
    // True when at least one stored row falls in first..last inclusive; same sorted-rows
    // precondition as CellOf.
    const auto it = std::lower_bound(rows.begin(), rows.end(), first,
                                     [](const TKQXSOptimized& row, TDateValue d) { return DateOf(row.Ngay) < d; });
    return it != rows.end() && DateOf(it->Ngay) <= last;
}

std::string CheckYear(int year)
{
    // An empty string means the year is accepted; the callers test for emptiness.
    return year < 1900 || year > 9999 ? "Năm không hợp lệ: " + std::to_string(year) : std::string();
}

TDateValue LastDayOfMonth(int year, int month)
{
    // The day before the first of the next month; December rolls over to 1 January of the next
    // year.
    return month == 12 ? EncodeDate(year + 1, 1, 1) - 1 : EncodeDate(year, month + 1, 1) - 1;
}

} // namespace

std::string DeCellText(const TDeCell& cell)
{
    switch (cell.Kind) {
    case TDeCellKind::Draw:
        // A draw row with no đề shows as "--".
        if (cell.De < 0) {
            return "--";
        }
        return cell.Cang >= 0 ? CangText(cell.Cang) : "-" + TwoDigitText(cell.De);
    case TDeCellKind::NoDraw:
        return std::string(NoDrawText(cell.Reason));
    case TDeCellKind::Missing:
        return "Thiếu";
    case TDeCellKind::NotStored:
    // NotStored and Outside cells print as empty text.
    case TDeCellKind::Outside:
        break;
    }
    return {};
}

std::string DeCellLongText(const TDeCell& cell)
{
    // Only a draw with a đề gets its head, tail and sum appended, as "407 (0 7 7)".
    if (cell.Kind != TDeCellKind::Draw || cell.De < 0) {
        return DeCellText(cell);
    }
    const int de = cell.De;
    return DeCellText(cell) + " (" + std::to_string(DauOf(de)) + " " + std::to_string(DuoiOf(de)) + " " +
           std::to_string(TongOf(de)) + ")";
}

std::string CangText(int cang)
{
    if (cang < 0 || cang > 999) {
        return {};
    }
    // Zero-padded to three digits: 7 gives "007".
    return {static_cast<char>('0' + cang / 100), static_cast<char>('0' + cang / 10 % 10),
            static_cast<char>('0' + cang % 10)};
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
    // Outside, and any value not listed, gives "outside".
    return "outside";
}

TDeWeekGrid ComputeDeWeeks(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, int fromYear,
                           int fromMonth, int toYear, int toMonth)
{
    TDeWeekGrid grid;
    for (const int month : {fromMonth, toMonth}) {
        if (month < 1 || month > 12) {
            grid.Refusal = "Tháng không hợp lệ: " + std::to_string(month);
            return grid;
        }
    }
    for (const int year : {fromYear, toYear}) {
        if (grid.Refusal = CheckYear(year); !grid.Refusal.empty()) {
            return grid;
        }
    }
    // Inclusive month count: 11/2023 to 2/2024 gives 1 × 12 + (2 − 11) + 1 = 4.
    const int months = (toYear - fromYear) * 12 + (toMonth - fromMonth) + 1;
    if (months < 1) {
        grid.Refusal = "Khoảng tháng ngược: " + std::to_string(fromMonth) + "/" + std::to_string(fromYear) + " sau " +
                       std::to_string(toMonth) + "/" + std::to_string(toYear);
        return grid;
    }
    if (months > kMaxGridMonths) {
        grid.Refusal = "Khoảng tháng quá dài: " + std::to_string(months) + " tháng (tối đa " +
                       std::to_string(kMaxGridMonths) + ")";
        return grid;
    }
    const TDateValue first = EncodeDate(fromYear, fromMonth, 1);
    const TDateValue last = LastDayOfMonth(toYear, toMonth);
    if (!AnyStoredBetween(rows, first, last)) {
        grid.Refusal =
            "Không có ngày nào từ " + FormatDateDMY(first) + " đến " + FormatDateDMY(last) + " trong dữ liệu";
        return grid;
    }
    grid.Ok = true;
    // DayOfWeek counts 1 = Sunday; the grid's weeks start on Monday.
    const TDateValue monday = first - (DayOfWeek(first) + 5) % 7;
    for (TDateValue weekStart = monday; weekStart <= last; weekStart += 7) {
        std::array<TDeCell, 7> week{};
        for (int c = 0; c < 7; ++c) {
            const TDateValue day = weekStart + c;
            // Days of the first and last weeks outside the range keep only their date; the rest of
            // the cell stays default.
            if (day < first || day > last) {
                week[AsIndex(c)].Date = day;
                continue;
            }
            week[AsIndex(c)] = CellOf(rows, lo, day);
        }
        // The loop runs until a week starts after last, so the final week always contains last.
        grid.Weeks.push_back(week);
    }
    return grid;
}

TDeYearTable ComputeDeYear(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, int year)
{
    TDeYearTable table;
    table.Year = year;
    if (table.Refusal = CheckYear(year); !table.Refusal.empty()) {
        return table;
    }
    if (!AnyStoredBetween(rows, EncodeDate(year, 1, 1), EncodeDate(year, 12, 31))) {
        table.Refusal = "Không có ngày nào của năm " + std::to_string(year) + " trong dữ liệu";
        return table;
    }
    table.Ok = true;
    // Days is indexed [day − 1][month − 1]; TryEncodeDate fails for dates such as 30 February,
    // leaving those cells default.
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
        counts.Refusal = s.Refusal;
        return counts;
    }
    counts.Ok = true;
    // Counts only from the window's start; draws with no đề are skipped and are not counted in
    // Draws.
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
    // Ranks the 10 digits by count over counts.Draws draws; a refused count gives an empty
    // TChanceTop.
    return counts.Ok ? MostFrequentChanceTop(10, counts.Draws) : TChanceTop{};
}

TDeGanResult ComputeDeGan(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, const TLoQuery& query)
{
    TDeGanResult result;
    // Gans use the whole series ending at the chosen date, not the query's window.
    result.Series = WholeSeriesOf(rows, query.ChosenDate, query.Weekday);
    const TLoSeries& s = result.Series;
    result.Ok = s.Ok;
    result.Refusal = s.Refusal;
    if (!result.Ok) {
        return result;
    }
    const int n = s.Days;
    const auto dateAt = [&](int k) { return rows[AsIndex(s.Index[AsIndex(k)])].Ngay; };
    result.MissingDays = MissingDaysOf(rows, s, query.Weekday);
    // Series positions of the last draw with each digit there; -1 before the first draw.
    std::array<int, 10> lastDau{}, lastDuoi{};
    lastDau.fill(-1);
    lastDuoi.fill(-1);
    // The gap before a sighting is the number of positions between it and the previous one: seen
    // at 3 then 7 gives 3; a first sighting at k (last −1) gives k.
    const auto seenAt = [](TDeDigitGan& gan, int& last, int k) {
        gan.MaxGan = std::max(gan.MaxGan, k - 1 - last);
        last = k;
    };
    for (int k = 0; k < n; ++k) {
        const int de = lo[AsIndex(s.Index[AsIndex(k)])].De;
        if (de < 0) {
            continue;
        }
        seenAt(result.Dau[AsIndex(DauOf(de))], lastDau[AsIndex(DauOf(de))], k);
        seenAt(result.Duoi[AsIndex(DuoiOf(de))], lastDuoi[AsIndex(DuoiOf(de))], k);
    }
    const auto finish = [&](std::array<TDeDigitGan, 10>& gans, const std::array<int, 10>& last) {
        for (std::size_t d = 0; d < 10; ++d) {
            // The current gan counts positions after the last sighting up to n − 1: n = 60 and
            // last 55 gives 4; a digit never seen gets n and LastSeen 0, and the current gan also
            // counts toward MaxGan.
            gans[d].Gan = n - 1 - last[d];
            gans[d].MaxGan = std::max(gans[d].MaxGan, gans[d].Gan);
            gans[d].LastSeen = last[d] >= 0 ? dateAt(last[d]) : 0;
        }
    };
    finish(result.Dau, lastDau);
    finish(result.Duoi, lastDuoi);
    return result;
}

namespace {

// One fair draw of the current gans of the 10 digits as the đầu of a fair đề over `days` draws, drawn from the
// base day backwards until every digit has come (some 30 draws).
TScoreFairDraw FairDigitGans(int days)
{
    // The first đề drawn stands for the base day (back 0), so back equals n − 1 − last as
    // ComputeDeGan counts it; drawing stops once all 10 digits have come.
    return [days](TFairDraw& draw, std::vector<double>& scores) {
        scores.assign(10, days); // never seen: the series' length, as ComputeDeGan counts it
        int unseen = 10;
        std::array<bool, 10> seen{};
        for (int back = 0; back < days && unseen > 0; ++back) {
            const auto digit = AsIndex(DauOf(draw.NextDe()));
            if (!seen[digit]) {
                seen[digit] = true;
                scores[digit] = back;
                --unseen;
            }
        }
    };
}

// One fair draw of the longest gans of the 10 digits over `days` draws, counted as ComputeDeGan counts them.
TScoreFairDraw FairDigitMaxGans(int days)
{
    return [days](TFairDraw& draw, std::vector<double>& scores) {
        std::array<int, 10> last{}, longest{};
        last.fill(-1);
        for (int k = 0; k < days; ++k) {
            const auto digit = AsIndex(DauOf(draw.NextDe()));
            // The same recurrence as seenAt and finish in ComputeDeGan, over days fair đề read
            // oldest first.
            longest[digit] = std::max(longest[digit], k - 1 - last[digit]);
            last[digit] = k;
        }
        scores.resize(10);
        for (std::size_t d = 0; d < 10; ++d) {
            scores[d] = std::max(longest[d], days - 1 - last[d]);
        }
    };
}

// The fewest draws of a gan max range: every draw is as long as the series.
constexpr int kDigitMaxGanMinDraws = 100;
// A fair đề costs about 15 ns drawn and counted.
constexpr double kFairDeNanoseconds = 15.0;

} // namespace

TDeGanChanceTops DeGanChanceTops(const TDeGanResult& gan)
{
    if (!gan.Ok) {
        return {};
    }
    const int n = gan.Series.Days;
    TDeGanChanceTops tops;
    // The fair answer depends only on the series length, so n alone keys the remembered result.
    tops.Gan = RememberedChanceTop("de-digit-gan/" + std::to_string(n),
                                   [&] { return SimulateChanceTop(10, 1, FairDigitGans(n)); });
    // A max-gan draw costs about n × 15 ns, so its draws shrink with n: n = 1,000 gives 15,000 ns,
    // room for about 6,600 draws in a tenth of a second, capped at 1,000; n = 100,000 gives about
    // 66, raised to 100.
    tops.MaxGan = RememberedChanceTop("de-digit-max-gan/" + std::to_string(n), [&] {
        return SimulateChanceTop(10, 1, FairDigitMaxGans(n), kChanceTopSeed,
                                 ChanceTopDrawsFor(n * kFairDeNanoseconds, kDigitMaxGanMinDraws));
    });
    return tops;
}

} // namespace morvanel
