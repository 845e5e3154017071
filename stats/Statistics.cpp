/*
 * Runs the memory-pattern statistics for a chosen day. CalculateStatistics checks its inputs,
 * finds the base day with FindBaseIndex and fills the result label from the stored row for the
 * chosen day, if there is one. It then walks the look-back window backwards. Wherever an earlier
 * day's digit matches the base day's digit at a position, it adds the next day's result number to
 * that position's counts and to the overall counts. Finally it lays out 4280 table rows from the
 * cached Ra texts and turns the overall counts into ratio tables with RatioTablesOf.
 */
#include "stats/Statistics.h"

#include "data/DateValue.h"
#include "data/TextFormat.h"
#include "stats/Holes.h"

#include <algorithm>

namespace morvanel {

namespace {

// The 40 Ra texts of one position, in row order (kind, then digit).
const std::array<std::string, kKindCount * 10>& RaTexts()
{
    // Built once on first use; C++ makes this static's initialisation thread-safe. Each of the
    // 4280 rows then copies a shared text instead of formatting one. Entry kind * 10 + digit, so
    // kind 2, digit 7 is entry 27.
    static const std::array<std::string, kKindCount* 10> texts = [] {
        std::array<std::string, kKindCount * 10> out;
        for (std::size_t kind = 0; kind < kKindCount; ++kind) {
            for (std::size_t digit = 0; digit < 10; ++digit) {
                out[kind * 10 + digit] = std::string(kKindNames[kind]) + " " + std::to_string(digit);
            }
        }
        return out;
    }();
    return texts;
}

TStatisticsResult Stopped(TStatisticsStop stop, std::string_view message)
{
    TStatisticsResult result;
    result.Stop = stop;
    result.Refusal = std::string(message);
    return result;
}

} // namespace

// Any text TryParseInt rejects gives 30. "0" parses to 0 and is only stopped later by
// CalculateStatistics.
int ParseLookBack(std::string_view text)
{
    int value = 0;
    return TryParseInt(text, value) ? value : kDefaultLookBack;
}

int FindBaseIndex(std::span<const TKQXSOptimized> rows, TDateValue date)
{
    const TDateValue day = DateOf(date);
    // Returns the first row, counting from the end, that is earlier than the day. With rows dated
    // 1, 2, 3 and a chosen day of 3, that is index 1.
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) {
        if (rows[i].Ngay < day) {
            return i;
        }
    }
    return -1;
}

TStatisticsResult CalculateStatistics(std::span<const TKQXSOptimized> rows, TDateValue chosenDate, int lookBack)
{
    if (rows.empty()) {
        return Stopped(TStatisticsStop::NoData, kMsgNoStatisticsData);
    }
    if (lookBack <= 0) {
        return Stopped(TStatisticsStop::LookBackNotPositive, kMsgLookBackNotPositive);
    }
    const TDateValue day = DateOf(chosenDate);
    const int base = FindBaseIndex(rows, day);
    if (base < 0) {
        return Stopped(TStatisticsStop::NoBaseDay, kMsgNoBaseDay);
    }

    TStatisticsResult result;
    result.Ok = true;
    result.BaseIndex = base;
    result.BaseDate = rows[base].Ngay;
    result.ResultLabel = std::string(kResultLabelUnknown);
    // The label shows a number only when the row after the base is the chosen day itself and has a
    // result number. Tens 0 and units 7 give "Kết Quả: 07".
    if (const std::size_t nextRow = base + 1; nextRow < rows.size()) {
        const TKQXSOptimized& next = rows[nextRow];
        if (DateOf(next.Ngay) == day && HasResultNumber(next.Digits)) {
            result.ResultLabel =
                "Kết Quả: " + std::to_string(next.Digits[kTensIndex]) + std::to_string(next.Digits[kUnitsIndex]);
        }
    }

    // Days outer, positions inner: each window day is read once, in memory order, and the 107 comparisons
    // against the base row are independent. The counters only add, so the order of the walk changes nothing.
    const TKQXSDigits& baseDigits = rows[base].Digits;
    std::vector<TKindCounts> perPosition(kDigitCount, TKindCounts{});
    // Base 50 with look-back 30 gives lowest 20, so days 20..49 are scanned (30 days). Look-back
    // 80 clamps lowest to 0, so 50 days are scanned.
    const int lowest = lookBack >= base ? 0 : base - lookBack;
    result.MissingDays = MissingDrawDays(rows, rows[lowest].Ngay, rows[base].Ngay);
    for (int i = base - 1; i >= lowest; --i) {
        const TKQXSDigits& digits = rows[i].Digits;
        // i + 1 is at most base, so the base day itself supplies the result for i = base - 1.
        const TKQXSDigits& following = rows[i + 1].Digits;
        const bool valid = HasResultNumber(following);
        const int tens = following[kTensIndex];
        const int units = following[kUnitsIndex];
        for (int p = 0; p < kDigitCount; ++p) {
            if (digits[p] != baseDigits[p]) {
                continue;
            }
            ++result.MatchCounts[p];
            // A following day without a result number still counts as a match, so it enlarges the
            // ratio divisor without adding to any counter.
            if (valid) {
                AddResultToCounts(perPosition[p], tens, units);
                AddResultToCounts(result.OverallCounts, tens, units);
                ++result.ValidMatches;
            }
        }
    }
    for (int32_t m : result.MatchCounts) {
        result.MatchTotal += m;
    }
    const int32_t denominator = result.MatchTotal == 0 ? 1 : result.MatchTotal;

    const auto& raTexts = RaTexts();
    result.ViTri.reserve(kViTriRowCount);
    int32_t stt = 1;
    for (int p = 0; p < kDigitCount; ++p) {
        const TKindCounts& counts = perPosition[p];
        for (int kind = 0; kind < kKindCount; ++kind) {
            for (int digit = 0; digit < 10; ++digit) {
                TViTriRow row;
                row.STT = stt++;
                row.ViTri = p + 1;
                row.So = baseDigits[p];
                row.XuatHien = result.MatchCounts[p];
                row.Ra = raTexts[kind * 10 + digit];
                row.SoLan = counts[kind][digit];
                result.ViTri.push_back(std::move(row));
            }
        }
    }

    // When no match had a valid following day, every count is zero and 0 is passed as the divisor
    // instead of the clamped total.
    result.Ratios = RatioTablesOf(RatiosOf(result.OverallCounts, result.ValidMatches == 0 ? 0 : denominator));
    return result;
}

TKindRatioTables RatioTablesOf(const TKindRatios& ratios)
{
    TKindRatioTables tables{};
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        for (std::size_t digit = 0; digit < 10; ++digit) {
            tables[kind][digit] = {static_cast<int32_t>(digit), ratios[kind][digit]};
        }
    }
    return tables;
}

TRatioTable SortedForDisplay(const TRatioTable& table)
{
    TRatioTable out = table;
    // The digit tie-break makes the order total, so ratios 5, 2, 2 on digits 0, 1, 2 display as 1,
    // 2, 0.
    std::stable_sort(out.begin(), out.end(), [](const TRatioRow& a, const TRatioRow& b) {
        return a.TyLe < b.TyLe || (a.TyLe == b.TyLe && a.GiaTri < b.GiaTri);
    });
    return out;
}

} // namespace morvanel
