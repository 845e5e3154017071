#include "stats/Gan.h"

#include "data/KQXSRecord.h"
#include "data/TextFormat.h"
#include "stats/Kinds.h"
#include "stats/LoSeries.h"
#include "stats/Statistics.h"

#include <algorithm>

namespace morvanel {

namespace {

// The array indices of the tens and units digit of each prize.
constexpr std::array<std::pair<int, int>, kPrizeCount> LotoDigitIndices()
{
    std::array<std::pair<int, int>, kPrizeCount> indices{};
    for (std::size_t p = 0; p < kPrizeCount; ++p) {
        const int last = kPrizes[p].FirstPosition + kPrizes[p].DigitCount - 2; // 0-based index of the last digit
        indices[p] = {last - 1, last};
    }
    return indices;
}
constexpr auto kLotoDigits = LotoDigitIndices();

struct TGanCounter
{
    int LastSeen = -1; // before the first stored day
    int MaxGap = 0;

    void SeenAt(int index)
    {
        // The gan the day before it was seen again.
        MaxGap = std::max(MaxGap, index - 1 - LastSeen);
        LastSeen = index;
    }
};

void Finish(TGanRows& out, const std::array<TGanCounter, 100>& counters, int base)
{
    for (int n = 0; n < 100; ++n) {
        TGanRow& row = out[n];
        const TGanCounter& c = counters[n];
        row.Number = n;
        row.Gan = base - c.LastSeen;
        row.MaxGan = std::max(c.MaxGap, row.Gan);
    }
    std::array<int, 100> gans{};
    for (int n = 0; n < 100; ++n) {
        gans[n] = out[n].Gan;
    }
    std::nth_element(gans.begin(), gans.begin() + (kMarkedGanCount - 1), gans.end(), std::greater<>());
    const int threshold = gans[kMarkedGanCount - 1];
    for (TGanRow& row : out) {
        row.Marked = row.Gan >= threshold && row.Gan > 0;
    }
}

} // namespace

std::array<int, 27> LotoNumbersOf(const TKQXSDigits& digits)
{
    std::array<int, 27> numbers{};
    for (std::size_t p = 0; p < kPrizeCount; ++p) {
        const uint8_t tens = digits[kLotoDigits[p].first];
        const uint8_t units = digits[kLotoDigits[p].second];
        numbers[p] = tens <= 9 && units <= 9 ? tens * 10 + units : -1;
    }
    return numbers;
}

TGanTable ComputeGan(std::span<const TKQXSOptimized> rows, TDateValue chosenDate, int days, int weekday)
{
    TGanTable table;
    table.RequestedDays = days;
    table.Weekday = weekday;
    // One series for both the stops and the counting: every stored day, or one weekday's draws.
    const TLoSeries series = SeriesOf(rows, {chosenDate, days, weekday});
    if (!series.Ok) {
        table.StopMessage = series.Error;
        return table;
    }
    const int base = static_cast<int>(series.Index.size()) - 1; // series positions from here on
    table.Ok = true;
    table.BaseIndex = series.Index.back();
    table.BaseDate = rows[static_cast<std::size_t>(table.BaseIndex)].Ngay;
    table.Days = series.Days;
    table.SeriesDays = static_cast<int>(series.Index.size());
    const int firstCounted = series.WindowStart();

    std::array<TGanCounter, 100> loto{};
    std::array<TGanCounter, 100> special{};
    for (int i = 0; i <= base; ++i) {
        const std::array<int, 27> numbers =
            LotoNumbersOf(rows[static_cast<std::size_t>(series.Index[static_cast<std::size_t>(i)])].Digits);
        const bool counted = i >= firstCounted;
        for (const int n : numbers) {
            if (n < 0) {
                continue;
            }
            auto& c = loto[n];
            if (c.LastSeen != i) { // a second prize of the same day opens no gap
                c.SeenAt(i);
            }
            if (counted) {
                ++table.Loto[n].Seen;
            }
        }
        if (const int n = numbers[0]; n >= 0) {
            special[n].SeenAt(i);
            if (counted) {
                ++table.Special[n].Seen;
            }
        }
    }
    Finish(table.Loto, loto, base);
    Finish(table.Special, special, base);
    return table;
}

std::string GanTitle(const TGanTable& table, std::span<const TKQXSOptimized> rows)
{
    if (!table.Ok) {
        return table.StopMessage;
    }
    std::string title = "Lô gan";
    if (table.Weekday != 0) {
        title += " · " + WeekdayName(table.Weekday);
    }
    const TKQXSOptimized& base = rows[table.BaseIndex];
    title += " đến " + FormatDateDMY(base.Ngay) + " (" + std::string(base.ThuText()) + ")";
    // Lần counts the look-back; Gan and Gan Max look as far back as the history goes, and the title says both.
    title += " — Lần: " + std::to_string(table.RequestedDays) + " ngày gần nhất";
    if (table.Days < table.RequestedDays) {
        title += " (có " + std::to_string(table.Days) + ")";
    }
    return title + "; Gan, Gan Max: toàn bộ " + FormatGrouped(table.SeriesDays) + " ngày";
}

} // namespace morvanel
