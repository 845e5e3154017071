#include "stats/Gan.h"

#include "data/KQXSRecord.h"
#include "data/TextFormat.h"
#include "stats/Holes.h"
#include "stats/Index.h"
#include "stats/Kinds.h"
#include "stats/LoSeries.h"
#include "stats/Statistics.h"

#include <algorithm>
#include <bit>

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

// The distinct numbers a fair day gives: the 27 lô (a mask of 100 bits), or the đề alone.
std::array<uint64_t, 2> FairDay(TFairDraw& draw, bool special)
{
    if (special) {
        const auto de = static_cast<unsigned>(draw.NextDe());
        std::array<uint64_t, 2> mask{};
        mask[de >> 6] = uint64_t{1} << (de & 63);
        return mask;
    }
    return draw.NextLoDay().Mask;
}

template <typename F> void ForEachNumber(const std::array<uint64_t, 2>& mask, F&& f)
{
    for (int half = 0; half < 2; ++half) {
        uint64_t bits = mask[AsIndex(half)];
        while (bits != 0) {
            f(half * 64 + std::countr_zero(bits));
            bits &= bits - 1;
        }
    }
}

// One fair draw of the current gans of the 100 numbers over `days` fair days: the days are drawn from the base day
// backwards, and only until every number has been seen, which takes some 40 days for the lô and 500 for the đề.
TScoreFairDraw FairGans(bool special, int days)
{
    return [special, days](TFairDraw& draw, std::vector<double>& scores) {
        scores.assign(100, days); // never seen: the series' length, as ComputeGan counts it
        int unseen = 100;
        std::array<uint64_t, 2> seen{};
        for (int back = 0; back < days && unseen > 0; ++back) {
            const std::array<uint64_t, 2> day = FairDay(draw, special);
            ForEachNumber({day[0] & ~seen[0], day[1] & ~seen[1]}, [&](int n) {
                scores[AsIndex(n)] = back;
                --unseen;
            });
            seen[0] |= day[0];
            seen[1] |= day[1];
        }
    };
}

// One fair draw of the longest gans of the 100 numbers over `days` fair days, counted as ComputeGan counts them.
TScoreFairDraw FairMaxGans(bool special, int days)
{
    return [special, days](TFairDraw& draw, std::vector<double>& scores) {
        std::array<TGanCounter, 100> counters{};
        for (int i = 0; i < days; ++i) {
            if (special) {
                counters[AsIndex(draw.NextDe())].SeenAt(i);
                continue;
            }
            ForEachNumber(draw.NextLoDay().Mask, [&](int n) { counters[AsIndex(n)].SeenAt(i); });
        }
        scores.resize(100);
        for (std::size_t n = 0; n < 100; ++n) {
            scores[n] = std::max(counters[n].MaxGap, days - 1 - counters[n].LastSeen);
        }
    };
}

// The fewest draws of a Gan Max range: its 5 % and 95 % points then move by a couple of days from one seed to
// another, against a range some 14 days wide.
constexpr int kMaxGanMinDraws = 100;

TGanChanceTop GanChanceTopOf(const TGanTable& table, bool special, TGanColumn column)
{
    TGanChanceTop out;
    out.Special = special;
    out.Column = column;
    const int n = table.SeriesDays;
    const std::string kind = special ? "de" : "lo";
    // A fair lô day costs about 0.15 µs drawn and counted, a fair đề about 15 ns.
    const double perDay = special ? 15.0 : 150.0;
    switch (column) {
    case TGanColumn::Seen:
        out.Top = MostFrequentChanceTop(100, special ? table.Days : table.Days * kLoPerDay);
        break;
    case TGanColumn::Gan:
        out.Top = RememberedChanceTop("gan/" + kind + "/" + std::to_string(n),
                                      [&] { return SimulateChanceTop(100, kMarkedGanCount, FairGans(special, n)); });
        break;
    case TGanColumn::MaxGan:
        // A whole-history figure: every fair draw is as long as the history (7,800 lô days for the bundled one), so
        // it gets fewer draws than the other columns, down to 100, and is remembered per kind and length, so that
        // the table redrawn for the same base day does not simulate again.
        out.Top = RememberedChanceTop("max-gan/" + kind + "/" + std::to_string(n), [&] {
            return SimulateChanceTop(100, 1, FairMaxGans(special, n), kChanceTopSeed,
                                     ChanceTopDrawsFor(n * perDay, kMaxGanMinDraws));
        });
        break;
    }
    const char* what = special ? "số đề" : "số lô";
    static const char* const kVerbs[] = {"về", "gan", "có gan max"};
    static const char* const kUnits[] = {"lần", "ngày", "ngày"};
    const auto c = static_cast<std::size_t>(column);
    out.Line = FormatChanceTopLine(out.Top, what, kVerbs[c], kUnits[c]);
    return out;
}

} // namespace

std::vector<TGanChanceTop> GanChanceTops(const TGanTable& table)
{
    std::vector<TGanChanceTop> tops;
    if (!table.Ok) {
        return tops;
    }
    for (const bool special : {false, true}) {
        for (const TGanColumn column : {TGanColumn::Seen, TGanColumn::Gan, TGanColumn::MaxGan}) {
            tops.push_back(GanChanceTopOf(table, special, column));
        }
    }
    return tops;
}

std::string GanChanceShortLine(const std::vector<TGanChanceTop>& tops, bool special)
{
    static const char* const kColumns[] = {"Lần", "Gan", "Gan Max"};
    std::string line;
    for (const TGanChanceTop& top : tops) {
        if (top.Special != special || top.Top.Candidates == 0) {
            continue;
        }
        line += line.empty() ? std::string("May rủi, ") + (special ? "số đề" : "số lô") + " đứng đầu trong " +
                                   FormatGrouped(top.Top.Candidates) + ": "
                             : " · ";
        line += std::string(kColumns[static_cast<std::size_t>(top.Column)]) + " " + RangeText(top.Top.Best);
    }
    return line;
}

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
        table.Refusal = series.Refusal;
        return table;
    }
    const int base = static_cast<int>(series.Index.size()) - 1; // series positions from here on
    table.Ok = true;
    table.BaseIndex = series.Index.back();
    table.BaseDate = rows[AsIndex(table.BaseIndex)].Ngay;
    table.Days = series.Days;
    table.SeriesDays = static_cast<int>(series.Index.size());
    const int firstCounted = series.WindowStart();
    table.DaysFrom = rows[AsIndex(series.Index[AsIndex(firstCounted)])].Ngay;
    table.MissingDays = MissingDrawDays(rows, rows[AsIndex(series.Index.front())].Ngay, table.BaseDate, weekday);

    std::array<TGanCounter, 100> loto{};
    std::array<TGanCounter, 100> special{};
    for (int i = 0; i <= base; ++i) {
        const std::array<int, 27> numbers = LotoNumbersOf(rows[AsIndex(series.Index[AsIndex(i)])].Digits);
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
        return table.Refusal;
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
    title += MissingDaysNote(MissingBetween(table.MissingDays, table.DaysFrom, table.BaseDate));
    return title + "; Gan, Gan Max: toàn bộ " + FormatGrouped(table.SeriesDays) + " ngày" +
           MissingDaysNote(table.MissingDays);
}

} // namespace morvanel
