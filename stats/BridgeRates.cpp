#include "stats/BridgeRates.h"

#include "data/TextFormat.h"
#include "stats/Index.h"

#include "data/DateValue.h"
#include "stats/Holes.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace morvanel {

namespace {

// Days are the samples: the tests of one day share that day's lô, so they are not independent of each other.
struct TRowSums
{
    int64_t Tests = 0;
    int64_t Hits = 0;
    int64_t Days = 0;
    double TT = 0; // sum over days of tests², hits², hits·tests
    double HH = 0;
    double HT = 0;

    void AddDay(int64_t tests, int64_t hits)
    {
        if (tests == 0) {
            return;
        }
        Tests += tests;
        Hits += hits;
        ++Days;
        const double t = static_cast<double>(tests);
        const double h = static_cast<double>(hits);
        TT += t * t;
        HH += h * h;
        HT += h * t;
    }

    void Add(const TRowSums& other)
    {
        Tests += other.Tests;
        Hits += other.Hits;
        Days += other.Days;
        TT += other.TT;
        HH += other.HH;
        HT += other.HT;
    }

    TRateRow Row() const
    {
        TRateRow row;
        row.Tests = Tests;
        row.Hits = Hits;
        if (Tests > 0) {
            const double t = static_cast<double>(Tests);
            row.Rate = static_cast<double>(Hits) / t;
            if (Days > 1) {
                // The ratio estimator's variance with days as clusters.
                const double r = row.Rate;
                const double spread = std::max(0.0, HH - 2 * r * HT + r * r * TT);
                const double n = static_cast<double>(Days);
                row.StdError = std::sqrt(n / (n - 1) * spread) / t;
            }
        }
        return row;
    }
};

struct TSums
{
    std::array<TRowSums, kLengthRows> ByLength{};
    std::array<TRowSums, kBridgesRows> ByBridges{};

    void Add(const TSums& other)
    {
        for (int r = 0; r < kLengthRows; ++r) {
            ByLength[r].Add(other.ByLength[r]);
        }
        for (int r = 0; r < kBridgesRows; ++r) {
            ByBridges[r].Add(other.ByBridges[r]);
        }
    }
};

struct TChunk
{
    const std::vector<int>* Series;
    const std::vector<uint8_t>* Holes; // HoleSteps of the series
    std::size_t First;                 // steps First..Last-1: series[k] -> series[k + 1]
    std::size_t Last;
};

// Each pair's run up to the chunk's first day, in BridgePairs' order. Runs saturate at 255: past the table's last
// row and any minimum, only "long" matters. They are read back from that day no further than the newest hole.
std::vector<uint8_t> RunsBeforeChunk(std::span<const TKQXSOptimized> rows, std::span<const TDayHits> hits,
                                     TBridgeKind kind, const TChunk& chunk)
{
    const std::vector<TBridgePair>& pairs = BridgePairs(kind);
    const std::vector<int>& series = *chunk.Series;
    const std::vector<uint8_t>& holes = *chunk.Holes;
    std::size_t runsFrom = chunk.First;
    while (runsFrom > 0 && holes[runsFrom] == 0) {
        --runsFrom;
    }
    const std::span<const int> runs(series.data() + runsFrom, chunk.First - runsFrom + 1);
    std::vector<uint8_t> lengths(pairs.size());
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const int length = BridgeRunLength(rows, hits, runs, runs.size() - 1, kind, pairs[p]);
        lengths[p] = static_cast<uint8_t>(std::min(length, 255));
    }
    return lengths;
}

// The (row, hit) counters of one step, in the four copies the scan keeps them in.
using TStepCounters = std::array<std::array<uint32_t, 2 * kLengthRows>, 4>;

// One step into the sums: its tests by run length, and each number by its live bridges with whether it came.
void AddStep(const TStepCounters& counters, const std::array<int, 100>& live, const TDayHits& next, TSums& sums)
{
    std::array<int64_t, kLengthRows> tests{};
    std::array<int64_t, kLengthRows> hitCount{};
    for (const auto& copy : counters) {
        for (int r = 0; r < kLengthRows; ++r) {
            tests[r] += copy[r * 2] + copy[r * 2 + 1];
            hitCount[r] += copy[r * 2 + 1];
        }
    }
    for (int r = 0; r < kLengthRows; ++r) {
        sums.ByLength[r].AddDay(tests[r], hitCount[r]);
    }
    std::array<int64_t, kBridgesRows> numberTests{};
    std::array<int64_t, kBridgesRows> numberHits{};
    for (int n = 0; n < 100; ++n) {
        const int row = std::min(live[n], kBridgesRows - 1);
        ++numberTests[row];
        numberHits[row] += next[n];
    }
    for (int r = 0; r < kBridgesRows; ++r) {
        sums.ByBridges[r].AddDay(numberTests[r], numberHits[r]);
    }
}

void ScanChunk(std::span<const TKQXSOptimized> rows, std::span<const TDayHits> hits, TBridgeKind kind, int minDays,
               const TChunk& chunk, TBridgeRatesControl* control, TSums& sums)
{
    const std::vector<int>& series = *chunk.Series;
    const std::vector<uint8_t>& holes = *chunk.Holes;
    const bool unordered = kind == TBridgeKind::Lon;
    const unsigned flip = kind == TBridgeKind::Loai ? 1U : 0U;

    std::vector<uint8_t> lengths = RunsBeforeChunk(rows, hits, kind, chunk);
    for (std::size_t k = chunk.First; k < chunk.Last; ++k) {
        if (control != nullptr && control->Cancel.load(std::memory_order_relaxed)) {
            return;
        }
        if (holes[k + 1] != 0) {
            // The step crosses a hole: no test, and every run starts again after it.
            std::fill(lengths.begin(), lengths.end(), uint8_t{0});
            if (control != nullptr) {
                control->StepsDone.fetch_add(1, std::memory_order_relaxed);
            }
            continue;
        }
        const TKQXSDigits& digits = rows[series[k]].Digits;
        const TDayHits& next = hits[series[k + 1]];
        // Four copies of the (row, hit) counters, taken in turn: most pairs land on the same counter, and
        // consecutive increments of one memory cell wait on each other.
        TStepCounters counters{};
        std::array<int, 100> live{};
        // Same order as BridgePairs: Pos1 major, Pos2 minor.
        std::size_t p = 0;
        for (int i = 0; i < kDigitCount; ++i) {
            const unsigned a = digits[i];
            for (int j = unordered ? i + 1 : 0; j < kDigitCount; ++j) {
                if (j == i) {
                    continue;
                }
                uint8_t& length = lengths[p++];
                const unsigned b = digits[j];
                if (a > 9 || b > 9) {
                    length = 0;
                    continue;
                }
                const unsigned n = a * 10 + b;
                const unsigned hit = next[n];
                const unsigned run = length;
                const unsigned row = run < kLengthRows - 1 ? run : kLengthRows - 1;
                ++counters[static_cast<unsigned>(j) & 3U][row * 2 + hit];
                live[n] += run >= static_cast<unsigned>(minDays) ? 1 : 0;
                length = (hit ^ flip) != 0 ? static_cast<uint8_t>(run + (run < 255 ? 1 : 0)) : 0;
            }
        }
        AddStep(counters, live, next, sums);
        if (control != nullptr) {
            control->StepsDone.fetch_add(1, std::memory_order_relaxed);
        }
    }
}

// The series of stored days a bridge runs along: every day, or each weekday's days. They run over the whole store
// up to the range's end (highIndex), so that a run begun before the range counts.
std::vector<std::vector<int>> SeriesUpTo(std::span<const TKQXSOptimized> rows, int highIndex, bool weekday)
{
    std::vector<std::vector<int>> series;
    if (weekday) {
        series.resize(7);
        for (int i = 0; i <= highIndex; ++i) {
            series[AsIndex(DayOfWeek(rows[i].Ngay) - 1)].push_back(i);
        }
    } else {
        series.emplace_back(AsIndex(highIndex + 1));
        for (int i = 0; i <= highIndex; ++i) {
            series[0][AsIndex(i)] = i;
        }
    }
    return series;
}

// The steps of the series from the range's first day (lowIndex) on, cut into chunks for the pool's threads; the
// control, when given, is told their count.
std::vector<TChunk> ChunksFrom(const std::vector<std::vector<int>>& series,
                               const std::vector<std::vector<uint8_t>>& holes, int lowIndex,
                               TBridgeRatesControl* control)
{
    constexpr std::size_t kChunkSteps = 64;
    std::vector<TChunk> chunks;
    int64_t steps = 0;
    for (std::size_t i = 0; i < series.size(); ++i) {
        const std::vector<int>& s = series[i];
        const std::size_t begin = AsIndex(std::lower_bound(s.begin(), s.end(), lowIndex) - s.begin());
        const std::size_t end = s.empty() ? 0 : s.size() - 1; // the last day of a series has no next day
        for (std::size_t k = begin; k < end; k += kChunkSteps) {
            chunks.push_back({&s, &holes[i], k, std::min(end, k + kChunkSteps)});
            steps += static_cast<int64_t>(std::min(end, k + kChunkSteps) - k);
        }
    }
    if (control != nullptr) {
        control->StepsTotal = steps;
        control->StepsDone = 0;
    }
    return chunks;
}

std::string Percent(double rate)
{
    return FormatFixed(rate * 100, 1) + " %";
}

} // namespace

TBridgeRates ComputeBridgeRates(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, TBridgeKind kind,
                                TDateValue from, TDateValue to, bool weekday, int minDays, TBridgeRatesControl* control)
{
    TBridgeRates result;
    result.Kind = kind;
    result.Weekday = weekday;
    result.MinDays = minDays;
    result.Refusal = BridgeInputProblem(rows.size(), lo.size(), minDays);
    if (!result.Refusal.empty()) {
        return result;
    }
    const TDateValue first = from > 0 ? DateOf(from) : 0;
    const TDateValue last = to > 0 ? DateOf(to) : 0;
    int lowIndex = 0;
    while (lowIndex < static_cast<int>(rows.size()) && rows[lowIndex].Ngay < first) {
        ++lowIndex;
    }
    int highIndex = static_cast<int>(rows.size()) - 1;
    while (last > 0 && highIndex >= 0 && rows[highIndex].Ngay > last) {
        --highIndex;
    }
    result.Days = std::max(0, highIndex - lowIndex + 1);
    if (result.Days < 2) {
        const std::string fromText = first > 0 ? FormatDateDMY(first) : "đầu dữ liệu";
        const std::string toText = last > 0 ? FormatDateDMY(last) : "cuối dữ liệu";
        result.Refusal = "Khoảng ngày từ " + fromText + " đến " + toText + " chỉ có " + std::to_string(result.Days) +
                         " ngày quay; cần ít nhất 2 ngày!";
        return result;
    }
    result.From = rows[lowIndex].Ngay;
    result.To = rows[highIndex].Ngay;
    result.MissingDays = MissingDrawDays(rows, result.From, result.To);

    const std::vector<TDayHits> hits = DayHitsOfAll(lo, kind);
    const std::vector<std::vector<int>> series = SeriesUpTo(rows, highIndex, weekday);
    std::vector<std::vector<uint8_t>> holes;
    for (const std::vector<int>& s : series) {
        holes.push_back(HoleSteps(rows, s, weekday));
    }
    const std::vector<TChunk> chunks = ChunksFrom(series, holes, lowIndex, control);
    TSums total;
    std::mutex totalLock;
    tbb::parallel_for(std::size_t{0}, chunks.size(), [&](std::size_t c) {
        TSums sums;
        ScanChunk(rows, hits, kind, minDays, chunks[c], control, sums);
        const std::lock_guard lock(totalLock);
        total.Add(sums);
    });

    result.Ok = true;
    result.Cancelled = control != nullptr && control->Cancel.load();
    for (int r = 0; r < kLengthRows; ++r) {
        result.ByLength[r] = total.ByLength[r].Row();
        result.Tests += result.ByLength[r].Tests;
        result.Hits += result.ByLength[r].Hits;
    }
    for (int r = 0; r < kBridgesRows; ++r) {
        result.ByBridges[r] = total.ByBridges[r].Row();
    }
    result.P = result.Tests > 0 ? static_cast<double>(result.Hits) / static_cast<double>(result.Tests) : 0.0;
    if (result.Tests == 0 && !result.Cancelled) {
        // Rates of nothing would read as "no better than chance": refuse instead of giving a verdict.
        result.Ok = false;
        result.Refusal =
            "Khoảng ngày từ " + FormatDateDMY(result.From) + " đến " + FormatDateDMY(result.To) + " có " +
            std::to_string(result.Days) + " ngày quay nhưng không có lần thử nào" +
            (weekday ? " theo thứ: cần hai ngày cùng thứ trong khoảng!" : ": các ngày trong khoảng thiếu chữ số!");
    }
    return result;
}

std::string FormatBridgeRatesHoleLine(const TBridgeRates& rates)
{
    return rates.MissingDays.empty() ? std::string()
                                     : std::string(kBridgeHoleWords) + ": " + MissingDaysText(rates.MissingDays);
}

std::string LengthRowLabel(int row)
{
    return row >= kLengthRows - 1 ? std::to_string(kLengthRows - 1) + "+" : std::to_string(row);
}

std::string BridgesRowLabel(int row)
{
    return row >= kBridgesRows - 1 ? std::to_string(kBridgesRows - 1) + "+" : std::to_string(row);
}

namespace {

// The labels of the rows (from the second on) that lie more than three standard errors above, and below, p.
void RowsAwayFromChance(std::span<const TRateRow> rows, double p, std::string (*label)(int), std::string& above,
                        std::string& below)
{
    for (int r = 1; r < static_cast<int>(rows.size()); ++r) {
        const TRateRow& row = rows[AsIndex(r)];
        if (row.Tests == 0 || row.StdError <= 0) {
            continue;
        }
        const double z = (row.Rate - p) / row.StdError;
        std::string& list = z > 3 ? above : below;
        if (std::abs(z) > 3) {
            list += (list.empty() ? "" : ", ") + label(r);
        }
    }
}

} // namespace

std::string FormatBridgeRatesLine(const TBridgeRates& rates)
{
    std::string above;
    std::string below;
    RowsAwayFromChance(rates.ByLength, rates.P, LengthRowLabel, above, below);
    const std::string chance = " (may rủi: " + Percent(rates.P) + ")";
    if (!above.empty()) {
        return "Cầu chạy " + above + " ngày trúng nhiều hơn may rủi" + chance;
    }
    if (!below.empty()) {
        return "Cầu chạy dài không trúng nhiều hơn may rủi; cầu chạy " + below + " ngày trúng ít hơn" + chance;
    }
    return "Cầu chạy dài không trúng nhiều hơn may rủi" + chance;
}

std::string FormatBridgeCountRatesLine(const TBridgeRates& rates)
{
    std::string above;
    std::string below;
    RowsAwayFromChance(rates.ByBridges, rates.P, BridgesRowLabel, above, below);
    const std::string chance = " (may rủi: " + Percent(rates.P) + ")";
    if (!above.empty()) {
        return "Số có " + above + " cầu trỏ tới trúng nhiều hơn may rủi" + chance;
    }
    if (!below.empty()) {
        return "Số nhiều cầu trỏ tới không trúng nhiều hơn may rủi; số có " + below + " cầu trúng ít hơn" + chance;
    }
    return "Số nhiều cầu trỏ tới không trúng nhiều hơn may rủi" + chance;
}

} // namespace morvanel
