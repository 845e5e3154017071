// The fast run of the back-test. For a test day with base row b the literal scan visits rows b-1 .. b-N and, per
// listed position, counts the result of the row after each one whose digit equals the base row's. Grouping those
// rows by the digit they show at the position turns the scan into a lookup: per position and digit value, running
// counts of the 40 kind counters (and of the valid matches) over the rows of the look-back window. When the base
// moves on, rows enter and leave the window one at a time, so a test day costs positions x 41 reads whatever N is.
#include "stats/BackTestRun.h"

#include "data/DateValue.h"
#include "stats/BackTestDay.h"
#include "stats/Statistics.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

// GCC and clang have vector types (four 32-bit lanes in one register); other compilers take a plain loop. Defining
// MORVANEL_VECTOR_TYPES=0 on the command line builds the plain loop anywhere, to check it.
#ifndef MORVANEL_VECTOR_TYPES
#if defined(__GNUC__) || defined(__clang__)
#define MORVANEL_VECTOR_TYPES 1
#else
#define MORVANEL_VECTOR_TYPES 0
#endif
#endif

namespace morvanel {

using backtest::CheckPositions;
using backtest::CheckSettings;
using backtest::FinishRun;
using backtest::PicksOf;
using backtest::PlayFramesByMasks;
using backtest::RankDigits;
using backtest::ScoreByMasks;
using backtest::ScoredDayOf;
using backtest::StartScores;
using backtest::ToDateStop;

namespace {

constexpr std::size_t kLanes = 40;      // head 0..9, tail 10..19, sum 20..29, touch 30..39
constexpr std::size_t kValueCount = 11; // digits 0..9, and MissingDigit at 10

using TLaneSums = std::array<int64_t, kLanes>;

// True when the run may rely on the store's order and digit bytes: Ngay never decreases, and every digit is
// 0..9 or MissingDigit (the counts are kept per value, and only these eleven values have a slot).
bool SuitsFastRun(std::span<const TKQXSOptimized> rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && rows[i].Ngay < rows[i - 1].Ngay) {
            return false;
        }
        for (uint8_t d : rows[i].Digits) {
            if (d > 9 && d != MissingDigit) {
                return false;
            }
        }
    }
    return true;
}

std::size_t ValueSlot(uint8_t digit)
{
    return digit == MissingDigit ? 10 : digit;
}

// The listed positions without repetitions, each with the number of times it was listed.
struct TPositionWeights
{
    std::vector<int> Index;      // array index (position - 1)
    std::vector<int32_t> Weight; // how often the position was listed
    int64_t TotalWeight = 0;
    bool AllOnes = true;
};

TPositionWeights WeighPositions(std::span<const int> positions)
{
    std::array<int64_t, kDigitCount> times{};
    for (int p : positions) {
        ++times[p - 1];
    }
    TPositionWeights out;
    for (int i = 0; i < kDigitCount; ++i) {
        const int64_t t = times[i];
        if (t > 0) {
            out.Index.push_back(i);
            out.Weight.push_back(static_cast<int32_t>(std::min<int64_t>(t, INT32_MAX)));
            out.TotalWeight += t;
            out.AllOnes = out.AllOnes && t == 1;
        }
    }
    return out;
}

// The counter lanes that one valid match with the following result tens/units adds to.
struct TFollowLanes
{
    std::array<uint8_t, 5> Lane{};
    uint8_t Count = 0; // 0 when the following row has no result number: such a row adds nothing
};

// The window's counters start at zero.
std::vector<int32_t> ZeroCounts(std::size_t count)
{
    return std::vector<int32_t>(count, 0);
}

std::vector<TFollowLanes> FollowLanesOfRows(std::span<const TKQXSOptimized> rows)
{
    std::vector<TFollowLanes> out(rows.size());
    for (std::size_t j = 0; j + 1 < rows.size(); ++j) {
        const TKQXSDigits& following = rows[j + 1].Digits;
        if (!HasResultNumber(following)) {
            continue;
        }
        const int t = following[kTensIndex];
        const int u = following[kUnitsIndex];
        TFollowLanes& f = out[j];
        auto add = [&f](int lane) { f.Lane[f.Count++] = static_cast<uint8_t>(lane); };
        add(KindHead * 10 + t);
        add(KindTail * 10 + u);
        add(KindSum * 10 + (t + u) % 10);
        add(KindTouch * 10 + t);
        if (u != t) {
            add(KindTouch * 10 + u);
        }
    }
    return out;
}

// Running counts over the rows [FLow, FHigh) of one look-back window. Every valid match adds exactly one head
// count, so the number of valid matches is the sum of the head lanes and needs no lane of its own.
class TWindowCounts
{
public:
    TWindowCounts(std::span<const TKQXSOptimized> rows, const TPositionWeights& positions,
                  const std::vector<TFollowLanes>& lanes)
        : FRows(rows), FPositions(positions), FLanes(lanes),
          FCounts(ZeroCounts(positions.Index.size() * kValueCount * kLanes)),
          // A lane never exceeds the weighted number of window rows; below 2^31 the sums fit 32 bits.
          FNarrowSums(positions.TotalWeight * static_cast<int64_t>(rows.size()) < INT32_MAX)
    {
    }

    // Moves the window to [low, high). REQUIRES: low <= high, and both not below the current ones.
    void MoveTo(int64_t low, int64_t high)
    {
        if (low >= FHigh) {
            std::fill(FCounts.begin(), FCounts.end(), 0); // nothing stays: start again
            FLow = FHigh = low;
        }
        for (; FLow < low; ++FLow) {
            AddRow(FLow, -1);
        }
        for (; FHigh < high; ++FHigh) {
            AddRow(FHigh, +1);
        }
    }

    // The counters of the test day whose base row is `base`: per listed position, the lanes of the value the
    // base row shows there, times the position's weight.
    TLaneSums Read(int64_t base) const
    {
        if (FNarrowSums) {
            return FPositions.AllOnes ? NarrowSum<false>(base) : NarrowSum<true>(base);
        }
        return WideSum(base);
    }

private:
    // Sums of 32-bit lanes, four at a time. Written with vector types because the compiler, left to itself,
    // unrolls the 40 lanes into scalar code. Compilers without vector types (MSVC) sum a plain array instead.
    // No sum overflows: FNarrowSums holds only while every lane stays below 2^31.
    template <bool Weighted> TLaneSums NarrowSum(int64_t base) const
    {
        const TKQXSDigits& digits = FRows[base].Digits;
        const int32_t* counts = FCounts.data();
#if MORVANEL_VECTOR_TYPES
        using TVec = int32_t __attribute__((vector_size(16)));
        constexpr std::size_t kVecs = kLanes / 4;
        static_assert(kLanes % 4 == 0);
        TVec acc[kVecs] = {};
        for (std::size_t q = 0; q < FPositions.Index.size(); ++q) {
            const std::size_t slot = ValueSlot(digits[FPositions.Index[q]]);
            const int32_t* c = counts + (q * kValueCount + slot) * kLanes;
            for (std::size_t v = 0; v < kVecs; ++v) {
                TVec lanes;
                std::memcpy(&lanes, c + v * 4, sizeof lanes);
                if constexpr (Weighted) {
                    acc[v] += lanes * FPositions.Weight[q];
                } else {
                    acc[v] += lanes;
                }
            }
        }
        TLaneSums out{};
        for (std::size_t k = 0; k < kLanes; ++k) {
            out[k] = acc[k / 4][k % 4];
        }
        return out;
#else
        std::array<int32_t, kLanes> acc{};
        for (std::size_t q = 0; q < FPositions.Index.size(); ++q) {
            const std::size_t slot = ValueSlot(digits[FPositions.Index[q]]);
            const int32_t* c = counts + (q * kValueCount + slot) * kLanes;
            const int32_t w = Weighted ? FPositions.Weight[q] : 1;
            for (std::size_t k = 0; k < kLanes; ++k) {
                acc[k] += c[k] * w;
            }
        }
        TLaneSums out{};
        for (std::size_t k = 0; k < kLanes; ++k) {
            out[k] = acc[k];
        }
        return out;
#endif
    }

    TLaneSums WideSum(int64_t base) const
    {
        TLaneSums acc{};
        const TKQXSDigits& digits = FRows[base].Digits;
        for (std::size_t q = 0; q < FPositions.Index.size(); ++q) {
            const std::size_t slot = ValueSlot(digits[FPositions.Index[q]]);
            const int32_t* c = &FCounts[(q * kValueCount + slot) * kLanes];
            const int64_t w = FPositions.Weight[q];
            for (std::size_t k = 0; k < kLanes; ++k) {
                acc[k] += w * c[k];
            }
        }
        return acc;
    }

    void AddRow(int64_t j, int32_t sign)
    {
        // Copied out first: the counters are written through a pointer, and the lanes are bytes, which the compiler
        // must assume that pointer may change, so it would reload them after every add.
        const TFollowLanes f = FLanes[j];
        if (f.Count == 0) {
            return;
        }
        const TKQXSDigits digits = FRows[j].Digits;
        const std::size_t l0 = f.Lane[0], l1 = f.Lane[1], l2 = f.Lane[2], l3 = f.Lane[3], l4 = f.Lane[4];
        const bool five = f.Count == 5;
        const int* index = FPositions.Index.data();
        const std::size_t n = FPositions.Index.size();
        int32_t* counts = FCounts.data();
        for (std::size_t q = 0; q < n; ++q) {
            const std::size_t slot = ValueSlot(digits[index[q]]);
            int32_t* c = counts + (q * kValueCount + slot) * kLanes;
            c[l0] += sign;
            c[l1] += sign;
            c[l2] += sign;
            c[l3] += sign;
            if (five) {
                c[l4] += sign;
            }
        }
    }

    std::span<const TKQXSOptimized> FRows;
    const TPositionWeights& FPositions;
    const std::vector<TFollowLanes>& FLanes;
    std::vector<int32_t> FCounts; // [position q][value slot][lane]
    bool FNarrowSums;
    int64_t FLow = 0;
    int64_t FHigh = 0;
};

// Keys that rank the digits of each kind exactly as their ratios do. A ratio is count * 100 / M rounded to two
// decimals, and rounding never reverses an order, so the only question is whether it merges two different
// counts into one ratio. Counts that differ by one differ by 100 / M before rounding; while M < 10000 that is more
// than 0.01, so different counts keep different ratios and the counts themselves rank the same way, with no
// division. From M = 10000 on, neighbouring counts can share a ratio, and the rounded ratios are the keys.
TKindRatios RankKeysFromLanes(const TLaneSums& lanes)
{
    TKindRatios keys{};
    int64_t matches = 0;
    for (std::size_t digit = 0; digit < 10; ++digit) {
        matches += lanes[KindHead * 10 + digit];
    }
    if (matches == 0) {
        return keys;
    }
    const bool countsRank = matches < 10000;
    // From M = 10000 on the key is the ratio in hundredths of a percent, floor((20000 count + M) / 2M): the exact
    // rounding of count * 10000 / M with halves up. The quotient is a ratio of integers below 2^53, so unless it is
    // a whole number (an exact half before rounding) it lies at least 1 / 2M from every whole number, far beyond
    // the error of one multiplication (about 10^-12 here). Quotients within 10^-7 of a whole number, the exact
    // halves among them, where the ratio's own arithmetic may go either way, take the rounded ratio itself.
    const double inverse = 1.0 / (2.0 * static_cast<double>(matches));
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        for (std::size_t digit = 0; digit < 10; ++digit) {
            const int64_t count = lanes[kind * 10 + digit];
            double key = static_cast<double>(count);
            if (!countsRank) {
                const double q = (20000.0 * static_cast<double>(count) + static_cast<double>(matches)) * inverse;
                const double whole = std::floor(q + 0.5);
                key = std::fabs(q - whole) < 1e-7 ? std::round(RatioOf(count, matches) * 100.0) : std::floor(q);
            }
            keys[kind][digit] = key;
        }
    }
    return keys;
}

// Index of the first row whose day is not before `day` (rows sorted).
std::size_t FirstRowOnOrAfter(std::span<const TKQXSOptimized> rows, TDateValue day)
{
    const auto it =
        std::partition_point(rows.begin(), rows.end(), [day](const TKQXSOptimized& r) { return DateOf(r.Ngay) < day; });
    return it - rows.begin();
}

} // namespace

namespace {

// The test days of [from, to] in a sorted store, newest first: per stored date in the range its first row, when
// that row has a result. The rows before that first row are exactly the rows earlier than the day, so its base
// row is the one just before it.
std::vector<int64_t> TestRowsOf(std::span<const TKQXSOptimized> rows, TDateValue from, TDateValue to)
{
    std::vector<int64_t> testRows;
    const std::size_t pastTo = FirstRowOnOrAfter(rows, to + 1);
    for (std::size_t i = pastTo; i-- > 0;) {
        const TDateValue day = DateOf(rows[i].Ngay);
        if (day < from) {
            break;
        }
        if (i > 0 && DateOf(rows[i - 1].Ngay) == day) {
            continue; // not the first row of its date
        }
        if (HasResultNumber(rows[i].Digits)) {
            testRows.push_back(static_cast<int64_t>(i));
        }
    }
    return testRows;
}

// Calls fn(k, keys) for every test day testRows[k] with keys that rank that day's digits as its ratios do
// (RankKeysFromLanes), from the pool's threads. One chunk
// per thread the pool may use: each chunk primes its own window once, then slides it. Returns false when
// `cancelled` turned true (some days were then never visited).
template <class TFn>
bool ForEachTestDayRatios(std::span<const TKQXSOptimized> rows, const std::vector<int64_t>& testRows, int lookBackIn,
                          std::span<const int> positionList, const std::atomic<bool>* cancelled, TFn&& fn)
{
    const TPositionWeights positions = WeighPositions(positionList);
    const std::vector<TFollowLanes> lanes = FollowLanesOfRows(rows);
    const int64_t lookBack = lookBackIn > 0 ? lookBackIn : 0;
    const std::size_t threads =
        std::max<std::size_t>(1, tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
    const std::size_t chunks = std::max<std::size_t>(1, std::min(threads, testRows.size()));
    // The pool's own hand-off orders everything already; this counter only makes the order visible to race
    // checkers that cannot look inside the pool's library.
    std::atomic<std::size_t> chunksDone{0};
    std::atomic<bool> stopped{false};
    tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t chunk) {
        const std::size_t first = testRows.size() * chunk / chunks;
        const std::size_t last = testRows.size() * (chunk + 1) / chunks;
        TWindowCounts window(rows, positions, lanes);
        // testRows runs newest first; walk the chunk oldest first so that the window only moves forward.
        for (std::size_t k = last; k-- > first;) {
            if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) {
                stopped.store(true, std::memory_order_relaxed);
                break;
            }
            const int64_t base = testRows[k] - 1;
            TKindRatios ratios{};
            if (base >= 0) {
                window.MoveTo(std::max<int64_t>(0, base - lookBack), base);
                ratios = RankKeysFromLanes(window.Read(base));
            }
            fn(k, ratios);
        }
        chunksDone.fetch_add(1, std::memory_order_release);
    });
    if (chunksDone.load(std::memory_order_acquire) != chunks) {
        throw std::logic_error("back-test: a chunk of days was not computed");
    }
    return !stopped.load(std::memory_order_relaxed);
}

std::array<uint8_t, 10> RankAll(const TRatioArray& ratios, bool ascending)
{
    return RankDigits(ratios, 10, ascending);
}

TRankedTestDay RankedDay(TDateValue day, uint8_t tens, uint8_t units, const TKindRatios& ratios)
{
    TRankedTestDay out;
    out.Day = day;
    out.Tens = tens;
    out.Units = units;
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        out.Ascending[kind] = RankAll(ratios[kind], true);
        out.Descending[kind] = RankAll(ratios[kind], false);
    }
    return out;
}

} // namespace

TBackTestResult RunBackTest(std::span<const TKQXSOptimized> rows, const TBackTestParams& params)
{
    return RowsOfScores(ScoreBackTest(rows, params));
}

TBackTestScores ScoreBackTest(std::span<const TKQXSOptimized> rows, const TBackTestParams& params)
{
    CheckPositions(params.Positions);
    if (TBackTestScores bad = CheckSettings(params); !bad.Ok) {
        return bad;
    }
    if (!SuitsFastRun(rows)) {
        return backtest::ScoreBackTestLiteral(rows, params);
    }
    const TDateValue from = DateOf(params.FromDate);
    const TDateValue to = DateOf(params.ToDate);
    const std::size_t toRow = FirstRowOnOrAfter(rows, to);
    if (toRow == rows.size() || DateOf(rows[toRow].Ngay) != to || !HasResultNumber(rows[toRow].Digits)) {
        return ToDateStop(to);
    }
    const std::vector<int64_t> testRows = TestRowsOf(rows, from, to);
    TBackTestScores scores = StartScores(params);
    scores.Days.resize(testRows.size());
    ForEachTestDayRatios(
        rows, testRows, params.LookBack, params.Positions, nullptr, [&](std::size_t k, const TKindRatios& ratios) {
            const TKQXSOptimized& day = rows[testRows[k]];
            TScoredDay& scored = scores.Days[k];
            scored =
                ScoredDayOf(PicksOf(ratios, params), DateOf(day.Ngay), day.Digits[kTensIndex], day.Digits[kUnitsIndex]);
            ScoreByMasks(scored, params.ExcludeMode, params.Payout);
        });
    PlayFramesByMasks(scores.Days, params);
    FinishRun(scores, params);
    backtest::NameMissingDays(scores, rows, params);
    return scores;
}

std::vector<TRankedTestDay> RankTestDays(std::span<const TKQXSOptimized> rows, TDateValue fromDate, TDateValue toDate,
                                         int lookBack, std::span<const int> positions,
                                         const std::atomic<bool>* cancelled)
{
    CheckPositions(positions);
    const TDateValue from = DateOf(fromDate);
    const TDateValue to = DateOf(toDate);
    std::vector<TRankedTestDay> out;
    if (!SuitsFastRun(rows)) {
        for (TDateValue day = to; day >= from; day -= 1) {
            if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) {
                return {};
            }
            const TDayResult result = GetDayResult(rows, day);
            if (result.HasResult) {
                out.push_back(
                    RankedDay(day, result.Tens, result.Units, ComputeDayRatios(rows, lookBack, positions, day).Ratios));
            }
        }
        return out;
    }
    const std::vector<int64_t> testRows = TestRowsOf(rows, from, to);
    out.resize(testRows.size());
    const bool complete = ForEachTestDayRatios(
        rows, testRows, lookBack, positions, cancelled, [&](std::size_t k, const TKindRatios& ratios) {
            const TKQXSOptimized& day = rows[testRows[k]];
            out[k] = RankedDay(DateOf(day.Ngay), day.Digits[kTensIndex], day.Digits[kUnitsIndex], ratios);
        });
    if (!complete) {
        return {};
    }
    return out;
}

} // namespace morvanel
