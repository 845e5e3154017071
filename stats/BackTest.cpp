#include "BackTest.h"

#include "DateValue.h"
#include "TextFormat.h"
#include "Statistics.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <stdexcept>

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

namespace morvanel {

namespace {

void CheckPositions(std::span<const int> positions)
{
    for (int p : positions) {
        if (p < 1 || p > kDigitCount) {
            throw std::out_of_range("Back-test position out of range 1..107: " + std::to_string(p));
        }
    }
}

std::string ResultText(int tens, int units)
{
    return {static_cast<char>('0' + tens), static_cast<char>('0' + units)};
}

TBackTestResult StartResult(const TBackTestParams& params)
{
    TBackTestResult result;
    result.Ok = true;
    result.RuleTitle = std::string(params.ExcludeMode ? kRuleTitleExclude : kRuleTitleTake);
    return result;
}

TBackTestResult ToDateStop()
{
    TBackTestResult result;
    result.Stop = TBackTestStop::ToDateHasNoResult;
    result.StopMessage = std::string(kMsgToDateHasNoResult);
    return result;
}

// Picks, play set and score of one test day from its ratios; the row's STT and TongCong are left to the caller.
TBackTestRow ScoreTestDay(const TKindRatios& ratios, const TBackTestParams& params, TDateValue day, int tens, int units)
{
    const auto head = PickRankedDigits(ratios[KindHead], params.HeadCount, params.Ascending);
    const auto tail = PickRankedDigits(ratios[KindTail], params.TailCount, params.Ascending);
    const auto sum = PickRankedDigits(ratios[KindSum], params.SumCount, params.Ascending);
    const auto touch = PickRankedDigits(ratios[KindTouch], params.TouchCount, params.Ascending);
    TPlaySet play = BuildPlaySet(head, tail, sum, touch, params.ExcludeMode);
    TBackTestRow row;
    row.Ngay = day;
    row.DanLoai = std::move(play.RuleText);
    row.RODA = ResultText(tens, units);
    row.ThangThua = ScoreDay(play, tens * 10 + units);
    return row;
}

// Numbers the rows, keeps the running total and the wins, and writes the summary.
void FinishRun(TBackTestResult& result)
{
    int32_t total = 0;
    int32_t stt = 1;
    for (TBackTestRow& row : result.Rows) {
        total += row.ThangThua;
        row.STT = stt++;
        row.TongCong = total;
        if (row.ThangThua > 0) {
            ++result.Wins;
        }
    }
    result.FTongCong = total;
    result.Summary = FormatBackTestSummary(result.Wins, static_cast<int>(result.Rows.size()), total);
}

} // namespace

int ParseCountText(std::string_view text)
{
    int value = 0;
    return TryParseInt(text, value) ? value : 0;
}

TDayResult GetDayResult(std::span<const TKQXSOptimized> rows, TDateValue day)
{
    const TDateValue wanted = DateOf(day);
    for (const TKQXSOptimized& row : rows) {
        if (DateOf(row.Ngay) == wanted) {
            return {HasResultNumber(row.Digits), row.Digits[kTensIndex], row.Digits[kUnitsIndex]};
        }
    }
    return {};
}

TDayRatios ComputeDayRatios(std::span<const TKQXSOptimized> rows, int lookBack, std::span<const int> positions,
                            TDateValue day)
{
    CheckPositions(positions);
    TDayRatios out;
    out.BaseIndex = FindBaseIndex(rows, day);
    if (out.BaseIndex < 0) {
        return out;
    }
    const int base = out.BaseIndex;
    const TKQXSDigits& baseDigits = rows[static_cast<std::size_t>(base)].Digits;
    for (int p : positions) {
        const auto at = static_cast<std::size_t>(p - 1);
        for (int j = 1; j <= lookBack && base - j >= 0; ++j) {
            const TKQXSOptimized& candidate = rows[static_cast<std::size_t>(base - j)];
            if (candidate.Digits[at] != baseDigits[at]) {
                continue;
            }
            const TKQXSDigits& following = rows[static_cast<std::size_t>(base - j + 1)].Digits;
            if (!HasResultNumber(following)) {
                continue;
            }
            AddResultToCounts(out.Counts, following[kTensIndex], following[kUnitsIndex]);
            ++out.ValidMatches;
        }
    }
    if (out.ValidMatches == 0) {
        return out;
    }
    for (int kind = 0; kind < kKindCount; ++kind) {
        for (int digit = 0; digit < 10; ++digit) {
            out.Ratios[static_cast<std::size_t>(kind)][static_cast<std::size_t>(digit)] =
                RatioOf(out.Counts[static_cast<std::size_t>(kind)][static_cast<std::size_t>(digit)], out.ValidMatches);
        }
    }
    return out;
}

std::vector<int> PickRankedDigits(const TRatioArray& ratios, int count, bool ascending)
{
    if (count <= 0) {
        return {};
    }
    // The exchange ranking as it stands: std::sort would order equal ratios differently. Each place carries its
    // digit and ratio together, and the exchange is written without branches: on real ratios its outcome is
    // unpredictable, and mispredicted branches cost more than the exchange.
    std::array<int, 10> digits{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::array<double, 10> keys = ratios;
    if (!ascending) {
        for (double& k : keys) {
            k = -k; // descending exchanges exactly where the negated ratios exchange ascending
        }
    }
    for (std::size_t i = 0; i < 9; ++i) {
        for (std::size_t j = i + 1; j < 10; ++j) {
            const bool exchange = keys[i] > keys[j];
            const double ki = keys[i];
            const double kj = keys[j];
            const int di = digits[i];
            const int dj = digits[j];
            keys[i] = exchange ? kj : ki;
            keys[j] = exchange ? ki : kj;
            digits[i] = exchange ? dj : di;
            digits[j] = exchange ? di : dj;
        }
    }
    const auto n = static_cast<std::size_t>(std::min(count, 10));
    return {digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(n)};
}

TPlaySet BuildPlaySet(std::span<const int> head, std::span<const int> tail, std::span<const int> sum,
                      std::span<const int> touch, bool excludeMode)
{
    std::array<std::array<bool, 10>, kKindCount> picked{};
    const std::array<std::span<const int>, kKindCount> lists{head, tail, sum, touch};
    TPlaySet play;
    for (int kind = 0; kind < kKindCount; ++kind) {
        for (int d : lists[static_cast<std::size_t>(kind)]) {
            if (d >= 0 && d <= 9) {
                picked[static_cast<std::size_t>(kind)][static_cast<std::size_t>(d)] = true;
            }
            if (!play.RuleText.empty()) {
                play.RuleText += ", ";
            }
            play.RuleText += kKindNames[static_cast<std::size_t>(kind)];
            play.RuleText += ' ';
            play.RuleText += std::to_string(d);
        }
    }
    for (int n = 0; n < 100; ++n) {
        const auto tens = static_cast<std::size_t>(n / 10);
        const auto units = static_cast<std::size_t>(n % 10);
        const bool matches = picked[KindHead][tens] || picked[KindTail][units] ||
                             picked[KindSum][(tens + units) % 10] || picked[KindTouch][tens] ||
                             picked[KindTouch][units];
        const bool played = excludeMode ? !matches : matches;
        play.Played[static_cast<std::size_t>(n)] = played;
        play.Size += played ? 1 : 0;
    }
    return play;
}

int ScoreDay(const TPlaySet& playSet, int resultNumber)
{
    const bool hit = resultNumber >= 0 && resultNumber < 100 && playSet.Played[static_cast<std::size_t>(resultNumber)];
    return hit ? 100 - playSet.Size : -playSet.Size;
}

std::string FormatBackTestSummary(int wins, int rows, long long total)
{
    const long long magnitude = total < 0 ? -total : total;
    return "Win: " + std::to_string(wins) + "/" + std::to_string(rows) + " - Tổng Cộng: " + (total >= 0 ? "+" : "-") +
           FormatGrouped(magnitude);
}

TBackTestResult RunBackTestLiteral(std::span<const TKQXSOptimized> rows, const TBackTestParams& params)
{
    CheckPositions(params.Positions);
    const TDateValue from = DateOf(params.FromDate);
    const TDateValue to = DateOf(params.ToDate);
    if (!GetDayResult(rows, to).HasResult) {
        return ToDateStop();
    }
    TBackTestResult result = StartResult(params);
    for (TDateValue day = to; day >= from; day -= 1) {
        const TDayResult dayResult = GetDayResult(rows, day);
        if (!dayResult.HasResult) {
            continue;
        }
        const TDayRatios ratios = ComputeDayRatios(rows, params.LookBack, params.Positions, day);
        result.Rows.push_back(ScoreTestDay(ratios.Ratios, params, day, dayResult.Tens, dayResult.Units));
    }
    FinishRun(result);
    return result;
}

namespace {

// ---- The fast run ----
//
// For a test day with base row b the literal scan visits rows b-1 .. b-N and, per listed position, counts the
// result of the row after each one whose digit equals the base row's. Grouping those rows by the digit they show
// at the position turns the scan into a lookup: per position and digit value, running counts of the 40 kind
// counters (and of the valid matches) over the rows of the look-back window. When the base moves on, rows enter
// and leave the window one at a time, so a test day costs positions x 41 reads whatever N is.

constexpr int kLanes = 40;      // head 0..9, tail 10..19, sum 20..29, touch 30..39
constexpr int kValueCount = 11; // digits 0..9, and MissingDigit at 10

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

int ValueSlot(uint8_t digit)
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
        ++times[static_cast<std::size_t>(p - 1)];
    }
    TPositionWeights out;
    for (int i = 0; i < kDigitCount; ++i) {
        const int64_t t = times[static_cast<std::size_t>(i)];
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
        : FRows(rows), FPositions(positions), FLanes(lanes), FCounts(positions.Index.size() * kValueCount * kLanes, 0),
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
    // unrolls the 40 lanes into scalar code.
    template <bool Weighted> TLaneSums NarrowSum(int64_t base) const
    {
        using TVec = int32_t __attribute__((vector_size(16)));
        constexpr std::size_t kVecs = kLanes / 4;
        static_assert(kLanes % 4 == 0);
        TVec acc[kVecs] = {};
        const TKQXSDigits& digits = FRows[static_cast<std::size_t>(base)].Digits;
        const int32_t* counts = FCounts.data();
        for (std::size_t q = 0; q < FPositions.Index.size(); ++q) {
            const int slot = ValueSlot(digits[static_cast<std::size_t>(FPositions.Index[q])]);
            const int32_t* c = counts + (q * kValueCount + static_cast<std::size_t>(slot)) * kLanes;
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
    }

    TLaneSums WideSum(int64_t base) const
    {
        TLaneSums acc{};
        const TKQXSDigits& digits = FRows[static_cast<std::size_t>(base)].Digits;
        for (std::size_t q = 0; q < FPositions.Index.size(); ++q) {
            const int slot = ValueSlot(digits[static_cast<std::size_t>(FPositions.Index[q])]);
            const int32_t* c = &FCounts[(q * kValueCount + static_cast<std::size_t>(slot)) * kLanes];
            const int64_t w = FPositions.Weight[q];
            for (std::size_t k = 0; k < kLanes; ++k) {
                acc[k] += w * c[k];
            }
        }
        return acc;
    }

    void AddRow(int64_t j, int32_t sign)
    {
        const TFollowLanes& f = FLanes[static_cast<std::size_t>(j)];
        if (f.Count == 0) {
            return;
        }
        const TKQXSDigits& digits = FRows[static_cast<std::size_t>(j)].Digits;
        for (std::size_t q = 0; q < FPositions.Index.size(); ++q) {
            const int slot = ValueSlot(digits[static_cast<std::size_t>(FPositions.Index[q])]);
            int32_t* c = &FCounts[(q * kValueCount + static_cast<std::size_t>(slot)) * kLanes];
            for (uint8_t k = 0; k < f.Count; ++k) {
                c[f.Lane[k]] += sign;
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

TKindRatios RatiosFromLanes(const TLaneSums& lanes)
{
    TKindRatios ratios{};
    int64_t matches = 0;
    for (int digit = 0; digit < 10; ++digit) {
        matches += lanes[static_cast<std::size_t>(KindHead * 10 + digit)];
    }
    if (matches == 0) {
        return ratios;
    }
    for (int kind = 0; kind < kKindCount; ++kind) {
        for (int digit = 0; digit < 10; ++digit) {
            ratios[static_cast<std::size_t>(kind)][static_cast<std::size_t>(digit)] =
                RatioOf(lanes[static_cast<std::size_t>(kind * 10 + digit)], matches);
        }
    }
    return ratios;
}

// Index of the first row whose day is not before `day` (rows sorted).
std::size_t FirstRowOnOrAfter(std::span<const TKQXSOptimized> rows, TDateValue day)
{
    const auto it =
        std::partition_point(rows.begin(), rows.end(), [day](const TKQXSOptimized& r) { return DateOf(r.Ngay) < day; });
    return static_cast<std::size_t>(it - rows.begin());
}

} // namespace

TBackTestResult RunBackTest(std::span<const TKQXSOptimized> rows, const TBackTestParams& params)
{
    CheckPositions(params.Positions);
    if (!SuitsFastRun(rows)) {
        return RunBackTestLiteral(rows, params);
    }
    const TDateValue from = DateOf(params.FromDate);
    const TDateValue to = DateOf(params.ToDate);
    const std::size_t toRow = FirstRowOnOrAfter(rows, to);
    if (toRow == rows.size() || DateOf(rows[toRow].Ngay) != to || !HasResultNumber(rows[toRow].Digits)) {
        return ToDateStop();
    }

    // The test days, newest first: per stored date in the range its first row, when that row has a result. In a
    // sorted store the rows before that first row are exactly the rows earlier than the day, so its base row is
    // the one just before it.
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

    TBackTestResult result = StartResult(params);
    result.Rows.resize(testRows.size());
    const TPositionWeights positions = WeighPositions(params.Positions);
    const std::vector<TFollowLanes> lanes = FollowLanesOfRows(rows);
    const int64_t lookBack = params.LookBack > 0 ? params.LookBack : 0;

    // One chunk per thread the pool may use: each chunk primes its own window once, then slides it.
    const auto threads = static_cast<std::size_t>(
        std::max<std::size_t>(1, tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism)));
    const std::size_t chunks = std::max<std::size_t>(1, std::min(threads, testRows.size()));
    // The pool's own hand-off orders everything already; this counter only makes the order visible to race
    // checkers that cannot look inside the pool's library.
    std::atomic<std::size_t> chunksDone{0};
    tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t chunk) {
        const std::size_t first = testRows.size() * chunk / chunks;
        const std::size_t last = testRows.size() * (chunk + 1) / chunks;
        TWindowCounts window(rows, positions, lanes);
        // testRows runs newest first; walk the chunk oldest first so that the window only moves forward.
        for (std::size_t k = last; k-- > first;) {
            const int64_t dayRow = testRows[k];
            const int64_t base = dayRow - 1;
            TKindRatios ratios{};
            if (base >= 0) {
                window.MoveTo(std::max<int64_t>(0, base - lookBack), base);
                ratios = RatiosFromLanes(window.Read(base));
            }
            const TKQXSDigits& digits = rows[static_cast<std::size_t>(dayRow)].Digits;
            result.Rows[k] = ScoreTestDay(ratios, params, DateOf(rows[static_cast<std::size_t>(dayRow)].Ngay),
                                          digits[kTensIndex], digits[kUnitsIndex]);
        }
        chunksDone.fetch_add(1, std::memory_order_release);
    });
    if (chunksDone.load(std::memory_order_acquire) != chunks) {
        throw std::logic_error("back-test: a chunk of days was not computed");
    }
    FinishRun(result);
    return result;
}

} // namespace morvanel
