#include "stats/Search.h"

#include "data/DateValue.h"
#include "data/TextFormat.h"
#include "data/ThreadAnnotations.h"
#include "stats/Holes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

namespace morvanel {

namespace {

constexpr int kSide = kSearchMaxCount + 1; // counts 0..10
constexpr int kOrders = 2;                 // 0: ascending, 1: descending
constexpr int kCells = kOrders * kSide * kSide * kSide * kSide;
constexpr uint16_t kAllDigits = 0x3FF;

// Cell of (order, touch, head, tail, sum): the sum count runs fastest, as the inner loop walks it.
constexpr int CellOf(int order, int touch, int head, int tail, int sum)
{
    return (((order * kSide + touch) * kSide + head) * kSide + tail) * kSide + sum;
}

// For a set of units digits B and a sum digit σ: the tens digits x with (σ - x) mod 10 in B. The numbers with
// tens in a mask X and units in B whose sum is σ then number popcount(X & SumPartners[B][σ]).
struct TSumPartners
{
    std::array<std::array<uint16_t, 10>, 1024> Mask{};
    TSumPartners()
    {
        for (int b = 0; b < 1024; ++b) {
            for (int sigma = 0; sigma < 10; ++sigma) {
                uint16_t m = 0;
                for (int x = 0; x < 10; ++x) {
                    if ((b >> ((sigma - x + 10) % 10)) & 1) {
                        m = static_cast<uint16_t>(m | (1u << x));
                    }
                }
                Mask[b][sigma] = m;
            }
        }
    }
};

const TSumPartners& SumPartners()
{
    static const TSumPartners table;
    return table;
}

// One test day in one order, reduced to what scoring any rule needs.
struct TDayOrder
{
    std::array<std::array<uint16_t, kSide>, kKindCount> Prefix{}; // digits of the first c of each ranking
    std::array<uint8_t, 10> SumOrder{};                           // the sum ranking itself
    // The count from which the day's result matches each kind: head and tail by its tens and units, sum by its
    // sum, touch by the better placed of its two digits. A count above it picks the result's digit.
    int HeadAt = 0, TailAt = 0, SumAt = 0, TouchAt = 0;
};

TDayOrder DayOrderOf(const TRankedTestDay& day, bool ascending)
{
    const auto& ranks = ascending ? day.Ascending : day.Descending;
    TDayOrder out;
    std::array<std::array<int, 10>, kKindCount> place{};
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        uint16_t mask = 0;
        out.Prefix[kind][0] = 0;
        for (std::size_t i = 0; i < 10; ++i) {
            mask = static_cast<uint16_t>(mask | (1u << ranks[kind][i]));
            out.Prefix[kind][i + 1] = mask;
            place[kind][ranks[kind][i]] = static_cast<int>(i);
        }
    }
    out.SumOrder = ranks[KindSum];
    const int tens = day.Tens;
    const int units = day.Units;
    out.HeadAt = place[KindHead][tens];
    out.TailAt = place[KindTail][units];
    out.SumAt = place[KindSum][(tens + units) % 10];
    out.TouchAt = std::min(place[KindTouch][tens], place[KindTouch][units]);
    return out;
}

// The numbers matching the picks of counts (head, tail, sum, touch) and whether the result is among them. A
// number fails to match when its tens is outside A = head ∪ touch, its units outside B = tail ∪ touch and its sum
// outside the sum picks; so the matching numbers are 100 - |~A||~B| plus those outside A and B whose sum is picked.
struct TMatch
{
    int Size = 0;
    bool Hit = false;
};

TMatch MatchOf(const TDayOrder& d, const std::array<int, kKindCount>& counts)
{
    const auto& partners = SumPartners().Mask;
    const uint16_t touch = d.Prefix[KindTouch][counts[KindTouch]];
    const auto notA = static_cast<uint16_t>(~(d.Prefix[KindHead][counts[KindHead]] | touch) & kAllDigits);
    const auto notB = static_cast<uint16_t>(~(d.Prefix[KindTail][counts[KindTail]] | touch) & kAllDigits);
    int size = 100 - std::popcount(notA) * std::popcount(notB);
    for (int i = 0; i < counts[KindSum]; ++i) {
        size += std::popcount(static_cast<unsigned>(notA & partners[notB][d.SumOrder[i]]));
    }
    const bool hit = counts[KindHead] > d.HeadAt || counts[KindTail] > d.TailAt || counts[KindSum] > d.SumAt ||
                     counts[KindTouch] > d.TouchAt;
    return {size, hit};
}

// Per cell: the matching numbers summed over the days, and the days whose result matched. In take mode a day
// gains 100 * hit - size; in exclude mode it plays the other 100 - size numbers and gains size - 100 * hit.
struct TCellSums
{
    std::vector<int32_t> Size = std::vector<int32_t>(kCells, 0);
    std::vector<int32_t> Hits = std::vector<int32_t>(kCells, 0);
};

void AddDay(const TDayOrder& d, int order, TCellSums& sums)
{
    const auto& partners = SumPartners().Mask;
    int32_t* sizeSums = sums.Size.data();
    int32_t* hitSums = sums.Hits.data();
    for (int touch = 0; touch < kSide; ++touch) {
        const uint16_t touchMask = d.Prefix[KindTouch][touch];
        const bool hitTouch = touch > d.TouchAt;
        for (int head = 0; head < kSide; ++head) {
            const auto notA = static_cast<uint16_t>(~(d.Prefix[KindHead][head] | touchMask) & kAllDigits);
            const int outsideA = std::popcount(notA);
            const bool hitHead = hitTouch || head > d.HeadAt;
            for (int tail = 0; tail < kSide; ++tail) {
                const auto notB = static_cast<uint16_t>(~(d.Prefix[KindTail][tail] | touchMask) & kAllDigits);
                const int hitBase = (hitHead || tail > d.TailAt) ? 1 : 0;
                const auto& sumPartners = partners[notB];
                const int cell = CellOf(order, touch, head, tail, 0);
                int32_t* sizeCell = sizeSums + cell;
                int32_t* hitCell = hitSums + cell;
                int size = 100 - outsideA * std::popcount(notB);
                sizeCell[0] += size;
                hitCell[0] += hitBase;
                for (int sum = 1; sum < kSide; ++sum) {
                    size += std::popcount(static_cast<unsigned>(notA & sumPartners[d.SumOrder[sum - 1]]));
                    sizeCell[sum] += size;
                    hitCell[sum] += hitBase | (sum > d.SumAt ? 1 : 0);
                }
            }
        }
    }
}

struct TCandidate
{
    int64_t OlderTotal = 0;
    int64_t Order = 0; // the order rules are tried in, for equal totals
    TSearchRule Rule;
};

std::string DateText(TDateValue day)
{
    return FormatDateDMY(day);
}

std::string SplitText(double split)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", split);
    return buf;
}

// The tested days of the range: stored dates in it whose first row has a result number (as RunBackTest scores).
int32_t CountTestedDays(std::span<const TKQXSOptimized> rows, TDateValue from, TDateValue to)
{
    std::map<TDateValue, bool> firstRowHasResult;
    for (const TKQXSOptimized& row : rows) {
        const TDateValue day = DateOf(row.Ngay);
        if (day >= from && day <= to) {
            firstRowHasResult.emplace(day, HasResultNumber(row.Digits));
        }
    }
    return static_cast<int32_t>(
        std::count_if(firstRowHasResult.begin(), firstRowHasResult.end(), [](const auto& e) { return e.second; }));
}

TSearchResult Refuse(std::string message)
{
    TSearchResult result;
    result.Refusal = std::move(message);
    return result;
}

TSearchResult Stopped()
{
    TSearchResult result;
    result.Cancelled = true;
    return result;
}

bool IsCancelled(const std::atomic<bool>* cancelled)
{
    return cancelled != nullptr && cancelled->load(std::memory_order_relaxed);
}

// The first input out of range, as the message the player reads; empty when every one is valid.
std::string RefusalOfInputs(const TSearchParams& params, TDateValue from, TDateValue to)
{
    if (from > to) {
        return "Khoảng ngày trống: từ " + DateText(from) + " đến " + DateText(to);
    }
    if (params.LookBacks.empty()) {
        return "Danh sách số ngày TK trống";
    }
    for (int n : params.LookBacks) {
        if (n < 1 || n > kSearchMaxLookBack) {
            return "Số ngày TK " + std::to_string(n) + " không hợp lệ (số nguyên 1-" +
                   std::to_string(kSearchMaxLookBack) + ")";
        }
    }
    for (int p : params.Positions) {
        if (p < 1 || p > kDigitCount) {
            return "Vị trí " + std::to_string(p) + " không hợp lệ (1-107)";
        }
    }
    if (params.Top < 1) {
        return "Số quy tắc liệt kê " + std::to_string(params.Top) + " không hợp lệ (ít nhất 1)";
    }
    if (params.Payout < 1 || params.Payout > kMaxPayout) {
        return "Tỷ lệ trả thưởng 1 ăn " + std::to_string(params.Payout) + " không hợp lệ (1-" +
               std::to_string(kMaxPayout) + ")";
    }
    if (!(params.Split > 0 && params.Split < 1)) {
        return "Tỷ lệ chia " + SplitText(params.Split) + " không hợp lệ (lớn hơn 0 và nhỏ hơn 1)";
    }
    return {};
}

// The days scored so far out of the whole search's. The pool's threads report in turn; only a new whole
// percentage reaches the callback.
class TSweepProgress
{
public:
    TSweepProgress(const TSearchProgress& progress, int64_t work) : FProgress(progress), FWork(work) {}

    void Add(int64_t days)
    {
        const int64_t now = FDone.fetch_add(days, std::memory_order_relaxed) + days;
        if (!FProgress) {
            return;
        }
        const int64_t percent = now * 100 / std::max<int64_t>(1, FWork);
        TMutexLock lock(FMutex);
        if (percent > FReportedPercent) {
            FReportedPercent = percent;
            FProgress(now, FWork);
        }
    }

private:
    const TSearchProgress& FProgress;
    const int64_t FWork;
    std::atomic<int64_t> FDone{0};
    TMutex FMutex;
    int64_t FReportedPercent GUARDED_BY(FMutex) = -1;
};

// Every cell's sums over the older days [0, olderCount) of one look-back, in both orders, split across the pool's
// threads. Nothing when cancelled.
std::optional<TCellSums> SweepOlderDays(const std::vector<TRankedTestDay>& days, int32_t olderCount,
                                        TSweepProgress& progress, const std::atomic<bool>* cancelled)
{
    tbb::enumerable_thread_specific<TCellSums> perThread;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, olderCount, 16),
                      [&](const tbb::blocked_range<std::size_t>& range) {
                          TCellSums& sums = perThread.local();
                          for (std::size_t i = range.begin(); i < range.end(); ++i) {
                              if (IsCancelled(cancelled)) {
                                  return;
                              }
                              for (int order = 0; order < kOrders; ++order) {
                                  AddDay(DayOrderOf(days[i], order == 0), order, sums);
                              }
                          }
                          progress.Add(static_cast<int64_t>(range.size()));
                      });
    if (IsCancelled(cancelled)) {
        return std::nullopt;
    }
    TCellSums sums;
    for (const TCellSums& part : perThread) {
        for (int c = 0; c < kCells; ++c) {
            sums.Size[c] += part.Size[c];
            sums.Hits[c] += part.Hits[c];
        }
    }
    return sums;
}

// A higher older total first; of equal totals, the rule tried first.
bool Better(const TCandidate& a, const TCandidate& b)
{
    return a.OlderTotal != b.OlderTotal ? a.OlderTotal > b.OlderTotal : a.Order < b.Order;
}

// The best `top` rules of one look-back (the lookBackIndex-th of the search) by their totals over the older days,
// best first: only they can be listed.
std::vector<TCandidate> BestRulesOf(const TCellSums& sums, int lookBack, std::size_t lookBackIndex, int32_t olderCount,
                                    int64_t payout, int top)
{
    std::vector<TCandidate> mine;
    mine.reserve(kSearchRulesPerLookBack);
    for (int mode = 0; mode < 2; ++mode) {
        for (int order = 0; order < kOrders; ++order) {
            for (int head = 0; head < kSide; ++head) {
                for (int tail = 0; tail < kSide; ++tail) {
                    for (int sum = 0; sum < kSide; ++sum) {
                        for (int touch = 0; touch < kSide; ++touch) {
                            const std::size_t cell = CellOf(order, touch, head, tail, sum);
                            // Take mode plays the matching numbers; exclude mode the other 100 - size, and wins on
                            // the days whose result did not match.
                            const int64_t hits = sums.Hits[cell];
                            const int64_t size = sums.Size[cell];
                            const int64_t take = payout * hits - size;
                            const int64_t exclude = payout * (olderCount - hits) - 100LL * olderCount + size;
                            TCandidate c;
                            c.Rule.ExcludeMode = mode == 0;
                            c.Rule.Ascending = order == 0;
                            c.Rule.Counts = {head, tail, sum, touch};
                            c.Rule.LookBack = lookBack;
                            c.OlderTotal = mode == 0 ? exclude : take;
                            c.Order = static_cast<int64_t>(lookBackIndex) * kSearchRulesPerLookBack +
                                      static_cast<int64_t>(mine.size());
                            mine.push_back(c);
                        }
                    }
                }
            }
        }
    }
    const std::size_t keep = std::min<std::size_t>(mine.size(), top);
    std::partial_sort(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(keep), mine.end(), Better);
    mine.resize(keep);
    return mine;
}

// Adds the best rules of one more look-back to the best so far, keeping the `top` best of them all, best first.
void KeepBest(std::vector<TCandidate>& best, const std::vector<TCandidate>& more, int top)
{
    best.insert(best.end(), more.begin(), more.end());
    std::sort(best.begin(), best.end(), Better);
    best.resize(std::min<std::size_t>(best.size(), top));
}

// The rule's run on days [first, last) of the oldest-first list, as RunBackTest scores it.
TSearchPartFigures ScorePart(const std::vector<TRankedTestDay>& days, std::size_t first, std::size_t last,
                             const TSearchRule& rule, int payout)
{
    TSearchPartFigures part;
    TChanceTally chance(payout);
    int64_t total = 0;
    for (std::size_t i = first; i < last; ++i) {
        const TMatch match = MatchOf(DayOrderOf(days[i], rule.Ascending), rule.Counts);
        const int played = rule.ExcludeMode ? 100 - match.Size : match.Size;
        const bool hit = rule.ExcludeMode ? !match.Hit : match.Hit;
        const int gain = hit ? payout - played : -played;
        chance.Add(played, gain, hit);
        total += gain;
        part.Wins += gain > 0 ? 1 : 0;
    }
    part.Total = static_cast<int32_t>(total);
    part.Tested = static_cast<int32_t>(last - first);
    part.Chance = chance.Figures();
    return part;
}

// The listed rules, each replayed on the days of its look-back (daysOf[k] for the k-th, oldest first): its older
// part must give the total the sweep ranked it by, and its newer part is what the search is judged on.
TSearchResult ReplayBest(const std::vector<std::vector<TRankedTestDay>>& daysOf,
                         const std::vector<TCandidate>& candidates, int32_t olderCount, int32_t tested,
                         const TSearchParams& params)
{
    TSearchResult result;
    result.Ok = true;
    result.Caution = std::string(kSearchCaution);
    const std::vector<TRankedTestDay>& anyDays = daysOf.front();
    result.OlderFrom = anyDays.front().Day;
    result.OlderTo = anyDays[olderCount - 1].Day;
    result.NewerFrom = anyDays[olderCount].Day;
    result.NewerTo = anyDays.back().Day;
    result.OlderDays = olderCount;
    result.NewerDays = tested - olderCount;
    result.RulesTried = kSearchRulesPerLookBack * static_cast<int64_t>(params.LookBacks.size());
    for (const TCandidate& c : candidates) {
        const std::size_t li = c.Order / kSearchRulesPerLookBack;
        const auto& days = daysOf[li];
        TSearchRow row;
        row.Rule = c.Rule;
        row.Older = ScorePart(days, 0, olderCount, c.Rule, params.Payout);
        row.Newer = ScorePart(days, olderCount, days.size(), c.Rule, params.Payout);
        if (row.Older.Total != c.OlderTotal) {
            throw std::logic_error("search: a rule's older total differs between the sweep and its replay");
        }
        result.Rows.push_back(row);
    }
    return result;
}

} // namespace

std::string_view ModeText(bool excludeMode)
{
    return excludeMode ? "Loại" : "Lấy";
}

std::string_view OrderText(bool ascending)
{
    return ascending ? "Tăng" : "Giảm";
}

std::vector<int> ParseLookBackList(std::string_view text)
{
    std::vector<int> out;
    std::string piece;
    auto flush = [&] {
        if (piece.empty()) {
            return;
        }
        int value = 0;
        if (!TryParseInt(piece, value) || value < 1 || value > kSearchMaxLookBack) {
            throw std::invalid_argument("Số ngày TK \"" + piece + "\" không hợp lệ (số nguyên 1-" +
                                        std::to_string(kSearchMaxLookBack) + ")");
        }
        if (std::find(out.begin(), out.end(), value) == out.end()) {
            out.push_back(value);
        }
        piece.clear();
    };
    for (char c : text) {
        if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            flush();
        } else {
            piece += c;
        }
    }
    flush();
    if (out.empty()) {
        throw std::invalid_argument("Danh sách số ngày TK trống");
    }
    return out;
}

TBackTestParams BackTestParamsOf(const TSearchRule& rule, TDateValue fromDate, TDateValue toDate,
                                 std::vector<int> positions)
{
    TBackTestParams params;
    params.FromDate = fromDate;
    params.ToDate = toDate;
    params.LookBack = rule.LookBack;
    params.Positions = std::move(positions);
    params.ExcludeMode = rule.ExcludeMode;
    params.Ascending = rule.Ascending;
    params.HeadCount = rule.Counts[KindHead];
    params.TailCount = rule.Counts[KindTail];
    params.SumCount = rule.Counts[KindSum];
    params.TouchCount = rule.Counts[KindTouch];
    return params;
}

TSearchResult RunSearch(std::span<const TKQXSOptimized> rows, const TSearchParams& params,
                        const TSearchProgress& progress, const std::atomic<bool>* cancelled)
{
    const TDateValue from = DateOf(params.FromDate);
    const TDateValue to = DateOf(params.ToDate);
    if (std::string refusal = RefusalOfInputs(params, from, to); !refusal.empty()) {
        return Refuse(std::move(refusal));
    }
    const int32_t tested = CountTestedDays(rows, from, to);
    if (tested == 0) {
        return Refuse("Không có ngày nào có kết quả từ " + DateText(from) + " đến " + DateText(to));
    }
    const auto olderCount = static_cast<int32_t>(std::lround(tested * params.Split));
    if (olderCount < 1 || olderCount >= tested) {
        return Refuse("Tỷ lệ chia " + SplitText(params.Split) + " để phần " + (olderCount < 1 ? "cũ" : "mới") +
                      " không có ngày nào (" + std::to_string(tested) + " ngày test)");
    }

    TSweepProgress sweepProgress(progress, static_cast<int64_t>(params.LookBacks.size()) * tested);
    std::vector<std::vector<TRankedTestDay>> daysOf; // per look-back, oldest first
    std::vector<TCandidate> candidates;
    for (std::size_t li = 0; li < params.LookBacks.size(); ++li) {
        const int lookBack = params.LookBacks[li];
        std::vector<TRankedTestDay> days = RankTestDays(rows, from, to, lookBack, params.Positions, cancelled);
        if (IsCancelled(cancelled)) {
            return Stopped();
        }
        std::reverse(days.begin(), days.end());
        if (static_cast<int32_t>(days.size()) != tested) {
            throw std::logic_error("search: tested days differ from the count of the range");
        }
        const std::optional<TCellSums> sums = SweepOlderDays(days, olderCount, sweepProgress, cancelled);
        if (!sums) {
            return Stopped();
        }
        KeepBest(candidates, BestRulesOf(*sums, lookBack, li, olderCount, params.Payout, params.Top), params.Top);
        daysOf.push_back(std::move(days));
        sweepProgress.Add(tested - olderCount); // the newer days are scored only for the listed rules
    }
    TSearchResult result = ReplayBest(daysOf, candidates, olderCount, tested, params);
    result.MissingDays = MissingDrawDaysWithLookBack(
        rows, from, to, *std::max_element(params.LookBacks.begin(), params.LookBacks.end()));
    return result;
}

} // namespace morvanel
