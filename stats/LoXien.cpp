#include "stats/LoXien.h"

#include <algorithm>
#include <bit>

namespace morvanel {

namespace {

// The distinct numbers of a day, ascending.
int NumbersOf(const TLoDay& day, std::array<int, 100>& out)
{
    int count = 0;
    for (int half = 0; half < 2; ++half) {
        uint64_t bits = day.Mask[static_cast<std::size_t>(half)];
        while (bits != 0) {
            out[static_cast<std::size_t>(count++)] = half * 64 + std::countr_zero(bits);
            bits &= bits - 1;
        }
    }
    return count;
}

} // namespace

TLoXienResult ComputeLoXien(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, const TLoXienQuery& query)
{
    TLoXienResult result;
    result.Series = SeriesOf(rows, query.Window);
    const TLoSeries& s = result.Series;
    if (!s.Ok) {
        result.Error = s.Error;
        return result;
    }
    const int size = query.Set.empty() ? query.Size : static_cast<int>(query.Set.size());
    if (!query.Set.empty() && size != 2 && size != 3) {
        result.Error = "Dàn xiên phải có 2 hoặc 3 số, không phải " + std::to_string(size);
        return result;
    }
    if (size != 2 && size != 3) {
        result.Error = "Xiên phải là 2 hoặc 3, không phải " + std::to_string(size);
        return result;
    }
    for (const int x : query.Set) {
        if (x < 0 || x > 99) {
            result.Error = "Số không hợp lệ: " + std::to_string(x);
            return result;
        }
    }
    if (query.Top < 1) {
        result.Error = "Số dòng phải > 0: " + std::to_string(query.Top);
        return result;
    }
    result.Ok = true;
    result.Size = size;
    result.ExpectedDays = s.Days * ChanceAllOf(size);

    // One counter per ordered combination a < b (< c), indexed a·100 + b (a·10000 + b·100 + c).
    const std::size_t slots = size == 2 ? 100 * 100 : 100 * 100 * 100;
    std::vector<int32_t> days(slots, 0);
    std::vector<int32_t> last(slots, -1); // the latest shared draw, as a series position
    std::array<int, 100> numbers{};
    const int end = static_cast<int>(s.Index.size());
    for (int k = s.WindowStart(); k < end; ++k) {
        const TLoDay& day = lo[static_cast<std::size_t>(s.Index[static_cast<std::size_t>(k)])];
        const int m = NumbersOf(day, numbers);
        for (int a = 0; a < m; ++a) {
            for (int b = a + 1; b < m; ++b) {
                const int ab = numbers[static_cast<std::size_t>(a)] * 100 + numbers[static_cast<std::size_t>(b)];
                if (size == 2) {
                    ++days[static_cast<std::size_t>(ab)];
                    last[static_cast<std::size_t>(ab)] = k;
                    continue;
                }
                for (int c = b + 1; c < m; ++c) {
                    const auto abc = static_cast<std::size_t>(ab * 100 + numbers[static_cast<std::size_t>(c)]);
                    ++days[abc];
                    last[abc] = k;
                }
            }
        }
    }
    std::vector<std::size_t> seen;
    for (std::size_t i = 0; i < slots; ++i) {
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
    const std::size_t top = std::min(seen.size(), static_cast<std::size_t>(query.Top));
    std::partial_sort(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(top), seen.end(), better);
    for (std::size_t r = 0; r < top; ++r) {
        const std::size_t i = seen[r];
        TLoXienRow row;
        if (size == 2) {
            row.Numbers = {static_cast<int>(i / 100), static_cast<int>(i % 100), -1};
        } else {
            row.Numbers = {static_cast<int>(i / 10000), static_cast<int>(i / 100 % 100), static_cast<int>(i % 100)};
        }
        row.Days = days[i];
        row.LastDay = rows[static_cast<std::size_t>(s.Index[static_cast<std::size_t>(last[i])])].Ngay;
        result.Top.push_back(row);
    }
    for (int k = end - 1; k >= s.WindowStart() && !query.Set.empty(); --k) {
        const int i = s.Index[static_cast<std::size_t>(k)];
        const TLoDay& day = lo[static_cast<std::size_t>(i)];
        if (std::all_of(query.Set.begin(), query.Set.end(), [&](int x) { return day.Has(x); })) {
            result.SetDays.push_back(rows[static_cast<std::size_t>(i)].Ngay);
        }
    }
    return result;
}

} // namespace morvanel
