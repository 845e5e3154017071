#include "stats/LoXien.h"

#include "stats/Index.h"

#include <algorithm>
#include <bit>

namespace morvanel {

namespace {

// The distinct numbers of a day, ascending.
int NumbersOf(const TLoDay& day, std::array<int, 100>& out)
{
    int count = 0;
    for (int half = 0; half < 2; ++half) {
        uint64_t bits = day.Mask[AsIndex(half)];
        while (bits != 0) {
            out[AsIndex(count++)] = half * 64 + std::countr_zero(bits);
            bits &= bits - 1;
        }
    }
    return count;
}

// Where the counter of the triple a < b < c lies in a dense block of 161,700: each pair's row of thirds c = b + 1
// .. 99 is contiguous, so a day's triples of one pair touch neighbouring counters.
struct TTripleSlots
{
    std::array<int32_t, 100 * 100> RowStart{}; // [a·100 + b]: the slot of c = b + 1 in the row of a < b
    int32_t Count = 0;

    TTripleSlots()
    {
        for (int a = 0; a < 100; ++a) {
            for (int b = a + 1; b < 100; ++b) {
                RowStart[AsIndex(a * 100 + b)] = Count;
                Count += 99 - b;
            }
        }
    }
};

const TTripleSlots& TripleSlots()
{
    static const TTripleSlots slots;
    return slots;
}

// The `ranks` highest of counts 0..most, highest first, from a tally of each count: cheaper than sorting 161,700.
void HighestCounts(std::span<const int32_t> counts, int most, int ranks, std::vector<double>& out)
{
    thread_local std::vector<int32_t> tally;
    tally.assign(AsIndex(most) + 1, 0);
    for (const int32_t c : counts) {
        ++tally[AsIndex(c)];
    }
    out.clear();
    for (int v = most; v >= 0 && static_cast<int>(out.size()) < ranks; --v) {
        for (int32_t k = 0; k < tally[AsIndex(v)] && static_cast<int>(out.size()) < ranks; ++k) {
            out.push_back(v);
        }
    }
}

// One fair draw of the ranking: `days` fair days, every pair (triple) of each counted, the highest `ranks` counts.
TScoreFairDraw XienFairDraw(int size, int days, int ranks)
{
    return [size, days, ranks](TFairDraw& draw, std::vector<double>& scores) {
        const TTripleSlots& slots = TripleSlots();
        // One block of counters per thread, cleared for each draw: a fresh block of 161,700 would cost its pages
        // again every draw.
        thread_local std::vector<int32_t> counts;
        counts.assign(size == 2 ? 100 * 100 : AsIndex(slots.Count), 0);
        std::array<int, 100> numbers{};
        for (int d = 0; d < days; ++d) {
            const int m = NumbersOf(draw.NextLoDay(), numbers);
            for (int a = 0; a < m; ++a) {
                const int x = numbers[AsIndex(a)];
                for (int b = a + 1; b < m; ++b) {
                    const int y = numbers[AsIndex(b)];
                    if (size == 2) {
                        ++counts[AsIndex(x * 100 + y)];
                        continue;
                    }
                    const int32_t row = slots.RowStart[AsIndex(x * 100 + y)] - (y + 1);
                    for (int c = b + 1; c < m; ++c) {
                        ++counts[AsIndex(row + numbers[AsIndex(c)])];
                    }
                }
            }
        }
        HighestCounts(counts, days, ranks, scores);
    };
}

} // namespace

int64_t LoXienCandidates(int size)
{
    return size == 2 ? 100 * 99 / 2 : 100 * 99 * 98 / 6;
}

TChanceTop LoXienChanceTop(const TLoXienResult& result)
{
    if (!result.Ok) {
        return {};
    }
    const int size = result.Size;
    const int days = result.Series.Days;
    const int ranks = std::max(1, static_cast<int>(result.Top.size()));
    const std::string key =
        "lo-xien/" + std::to_string(size) + "/" + std::to_string(days) + "/" + std::to_string(ranks);
    return RememberedChanceTop(key, [size, days, ranks] {
        // Measured on one core: a fair day's pairs take about 0.4 µs, its 2,000-odd triples about 1.4 µs; the
        // 161,700 counters of the triples are cleared and read once per draw.
        const double nanoseconds = size == 2 ? days * 400.0 + 10'000 : days * 1'400.0 + 250'000;
        return SimulateChanceTop(LoXienCandidates(size), ranks, XienFairDraw(size, days, ranks), kChanceTopSeed,
                                 ChanceTopDrawsFor(nanoseconds));
    });
}

namespace {

// Why the query cannot be answered for combinations of `size` numbers; empty when it can.
std::string RefusalOfQuery(const TLoXienQuery& query, int size)
{
    if (!query.Set.empty() && size != 2 && size != 3) {
        return "Dàn xiên phải có 2 hoặc 3 số, không phải " + std::to_string(size);
    }
    if (size != 2 && size != 3) {
        return "Xiên phải là 2 hoặc 3, không phải " + std::to_string(size);
    }
    for (const int x : query.Set) {
        if (x < 0 || x > 99) {
            return "Số không hợp lệ: " + std::to_string(x);
        }
    }
    if (query.Top < 1) {
        return "Số dòng phải > 0: " + std::to_string(query.Top);
    }
    return {};
}

// One counter per ordered combination a < b (< c), indexed a·100 + b (a·10000 + b·100 + c): the window's draws
// whose lô holds all its numbers, and the latest of them as a series position (-1 for none).
struct TCombinationCounts
{
    std::vector<int32_t> Days;
    std::vector<int32_t> Last;
};

TCombinationCounts CountCombinations(std::span<const TLoDay> lo, const TLoSeries& s, int size)
{
    const std::size_t slots = size == 2 ? 100 * 100 : 100 * 100 * 100;
    TCombinationCounts counts{std::vector<int32_t>(slots, 0), std::vector<int32_t>(slots, -1)};
    std::vector<int32_t>& days = counts.Days;
    std::vector<int32_t>& last = counts.Last;
    std::array<int, 100> numbers{};
    const int end = static_cast<int>(s.Index.size());
    for (int k = s.WindowStart(); k < end; ++k) {
        const TLoDay& day = lo[AsIndex(s.Index[AsIndex(k)])];
        const int m = NumbersOf(day, numbers);
        for (int a = 0; a < m; ++a) {
            for (int b = a + 1; b < m; ++b) {
                const int ab = numbers[AsIndex(a)] * 100 + numbers[AsIndex(b)];
                if (size == 2) {
                    ++days[AsIndex(ab)];
                    last[AsIndex(ab)] = k;
                    continue;
                }
                for (int c = b + 1; c < m; ++c) {
                    const auto abc = AsIndex(ab * 100 + numbers[AsIndex(c)]);
                    ++days[abc];
                    last[abc] = k;
                }
            }
        }
    }
    return counts;
}

// The `top` combinations out together on the most draws (ties: the latest together first, then the lower numbers).
std::vector<TLoXienRow> TopRows(std::span<const TKQXSOptimized> rows, const TLoSeries& s,
                                const TCombinationCounts& counts, int size, int top)
{
    const std::vector<int32_t>& days = counts.Days;
    const std::vector<int32_t>& last = counts.Last;
    std::vector<std::size_t> seen;
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (days[i] > 0) {
            seen.push_back(i);
        }
    }
    const auto better = [&](std::size_t x, std::size_t y) {
        if (days[x] != days[y]) {
            return days[x] > days[y];
        }
        if (last[x] != last[y]) {
            return last[x] > last[y];
        }
        return x < y;
    };
    const std::size_t shown = std::min(seen.size(), AsIndex(top));
    std::partial_sort(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(shown), seen.end(), better);
    std::vector<TLoXienRow> out;
    for (std::size_t r = 0; r < shown; ++r) {
        const std::size_t i = seen[r];
        TLoXienRow row;
        if (size == 2) {
            row.Numbers = {static_cast<int>(i / 100), static_cast<int>(i % 100), -1};
        } else {
            row.Numbers = {static_cast<int>(i / 10000), static_cast<int>(i / 100 % 100), static_cast<int>(i % 100)};
        }
        row.Days = days[i];
        row.LastDay = rows[AsIndex(s.Index[AsIndex(last[i])])].Ngay;
        out.push_back(row);
    }
    return out;
}

} // namespace

TLoXienResult ComputeLoXien(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, const TLoXienQuery& query)
{
    TLoXienResult result;
    result.Series = SeriesOf(rows, query.Window);
    const TLoSeries& s = result.Series;
    if (!s.Ok) {
        result.Refusal = s.Refusal;
        return result;
    }
    const int size = query.Set.empty() ? query.Size : static_cast<int>(query.Set.size());
    if (std::string refusal = RefusalOfQuery(query, size); !refusal.empty()) {
        result.Refusal = std::move(refusal);
        return result;
    }
    result.Ok = true;
    result.Size = size;
    result.ExpectedDays = s.Days * ChanceAllOf(size);
    result.Top = TopRows(rows, s, CountCombinations(lo, s, size), size, query.Top);
    const int end = static_cast<int>(s.Index.size());
    for (int k = end - 1; k >= s.WindowStart() && !query.Set.empty(); --k) {
        const int i = s.Index[AsIndex(k)];
        const TLoDay& day = lo[AsIndex(i)];
        if (std::all_of(query.Set.begin(), query.Set.end(), [&](int x) { return day.Has(x); })) {
            result.SetDays.push_back(rows[AsIndex(i)].Ngay);
        }
    }
    return result;
}

} // namespace morvanel
