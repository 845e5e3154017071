/*
 * Finds bridges and scores them. A bridge is a pair of digit positions whose two digits on one day
 * name a number, and that number is read against the next day of a series, which holds every
 * stored day or only one weekday's days. DayHits turns a day's lô into a 0/1 hit per number for
 * the chosen kind. BridgeRunLength and LiveBridgesAt count how many steps in a row a bridge's run
 * has continued, and BridgeChance gives the share of all tests that hit across a series.
 * FindLiveBridges puts these together for a chosen day: it picks the base day, cuts the series at
 * the newest hole so that no run crosses missing draw days, and lists the bridges that reach the
 * minimum length. BridgeRoad traces one bridge's recent days with their hits and holes.
 */
#include "stats/Bridges.h"

#include "data/DateValue.h"
#include "data/KQXSRecord.h"
#include "stats/Holes.h"
#include "stats/Index.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace morvanel {

namespace {

// Positions run 1..kDigitCount here, with Pos1 major and Pos2 minor. The ordered list holds every
// i ≠ j, and the unordered list keeps only i < j, one entry per pair of positions. ScanChunk's
// loops rebuild this same order position by position.
std::vector<TBridgePair> MakePairs(bool unordered)
{
    std::vector<TBridgePair> pairs;
    for (int i = 1; i <= kDigitCount; ++i) {
        for (int j = unordered ? i + 1 : 1; j <= kDigitCount; ++j) {
            if (i != j) {
                pairs.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(j)});
            }
        }
    }
    return pairs;
}

// Swaps the two digits of a number: 37 gives 73, and 5 (read as 05) gives 50.
int Reverse(int n)
{
    return n % 10 * 10 + n / 10;
}

} // namespace

std::string_view BridgeKindName(TBridgeKind kind)
{
    switch (kind) {
    case TBridgeKind::BachThu:
        return "bach-thu";
    case TBridgeKind::Lon:
        return "lon";
    case TBridgeKind::HaiNhay:
        return "hai-nhay";
    case TBridgeKind::CaCap:
        return "ca-cap";
    case TBridgeKind::De:
        return "de";
    case TBridgeKind::Loai:
        return "loai";
    }
    return {};
}

// Matches against the names BridgeKindName gives for kBridgeKinds; any other text gives nullopt.
std::optional<TBridgeKind> ParseBridgeKind(std::string_view name)
{
    for (TBridgeKind kind : kBridgeKinds) {
        if (BridgeKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string_view BridgeKindLabel(TBridgeKind kind)
{
    switch (kind) {
    case TBridgeKind::BachThu:
        return "Bạch thủ lô";
    case TBridgeKind::Lon:
        return "Lộn";
    case TBridgeKind::HaiNhay:
        return "2 nháy";
    case TBridgeKind::CaCap:
        return "Về cả cặp";
    case TBridgeKind::De:
        return "Bạch thủ đề";
    case TBridgeKind::Loai:
        return "Cầu loại";
    }
    return {};
}

const std::vector<TBridgePair>& BridgePairs(TBridgeKind kind)
{
    // Each list is built once, on the first call, as a function-local static, and is returned by
    // reference, so callers may keep it. Only Lon uses the unordered list.
    static const std::vector<TBridgePair> ordered = MakePairs(false);
    static const std::vector<TBridgePair> unordered = MakePairs(true);
    return kind == TBridgeKind::Lon ? unordered : ordered;
}

TDayHits DayHits(const TLoDay& day, TBridgeKind kind)
{
    TDayHits hits{};
    // Makes one entry per number 00..99, set to 1 when the number counts as come on that day for
    // this kind.
    for (int n = 0; n < 100; ++n) {
        const int r = Reverse(n);
        bool hit = false;
        switch (kind) {
        case TBridgeKind::BachThu:
        // Loai uses BachThu's hit, the number coming. The reversal for Loai is done in
        // ContinuesRun and in ExpectedLiveBridges' 1 − p.
        case TBridgeKind::Loai:
            hit = day.Has(n);
            break;
        case TBridgeKind::Lon:
            hit = day.Has(n) || day.Has(r);
            break;
        case TBridgeKind::HaiNhay:
            hit = day.Count[n] >= 2;
            break;
        case TBridgeKind::CaCap:
            // A double such as 44 is its own reverse, so it counts as come in a pair only when it
            // appears twice among the lô. For other numbers both 37 and 73 must appear.
            hit = n == r ? day.Count[n] >= 2 : day.Has(n) && day.Has(r);
            break;
        case TBridgeKind::De:
            hit = day.De == n;
            break;
        }
        hits[n] = hit ? 1 : 0;
    }
    return hits;
}

std::vector<TDayHits> DayHitsOfAll(std::span<const TLoDay> lo, TBridgeKind kind)
{
    std::vector<TDayHits> hits(lo.size());
    for (std::size_t i = 0; i < lo.size(); ++i) {
        hits[i] = DayHits(lo[i], kind);
    }
    return hits;
}

std::string BridgeInputProblem(std::size_t rowCount, std::size_t loCount, int minDays)
{
    if (minDays < kMinBridgeDays || minDays > kMaxBridgeDays) {
        return "Số ngày chạy tối thiểu phải từ 1 đến 99 (đang là " + std::to_string(minDays) + ")!";
    }
    // Later lookups index lo and hits by row index, so the two counts must match one to one.
    if (loCount != rowCount) {
        return "Dữ liệu lô không khớp với dữ liệu RODA!";
    }
    return {};
}

std::vector<int> BridgeSeries(std::span<const TKQXSOptimized> rows, int lastIndex, bool weekday)
{
    std::vector<int> series;
    // An index out of range gives an empty series, which BridgeRoad then turns into an empty road.
    if (lastIndex < 0 || lastIndex >= static_cast<int>(rows.size())) {
        return series;
    }
    const int dow = DayOfWeek(rows[lastIndex].Ngay);
    // The series ends at lastIndex and stays in ascending index order. With weekday set, it keeps
    // only the days that share lastIndex's weekday.
    for (int i = 0; i <= lastIndex; ++i) {
        if (!weekday || DayOfWeek(rows[i].Ngay) == dow) {
            series.push_back(i);
        }
    }
    return series;
}

std::vector<uint8_t> HoleSteps(std::span<const TKQXSOptimized> rows, std::span<const int> series, bool weekday)
{
    // steps[k] flags a hole in the step from series[k − 1] to series[k]. steps[0] has no step
    // before it and stays 0. ScanChunk reads holes[k + 1] for the step k → k + 1.
    std::vector<uint8_t> steps(series.size(), 0);
    for (std::size_t k = 1; k < series.size(); ++k) {
        steps[k] = HoleBetween(rows[series[k - 1]].Ngay, rows[series[k]].Ngay, weekday) ? 1 : 0;
    }
    return steps;
}

TChanceShare BridgeChance(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, std::span<const int> series,
                          TBridgeKind kind, bool weekday)
{
    // Bridges pointing to ab on a day are the pairs of positions holding a then b, so the day's tests per number
    // follow from how many positions hold each digit: no need to visit the 11,342 pairs.
    const bool unordered = kind == TBridgeKind::Lon;
    TChanceShare share;
    // Each step from day k to day k + 1 of the series is one test per bridge. A step with a hole
    // between the two days is skipped.
    for (std::size_t k = 0; k + 1 < series.size(); ++k) {
        if (HoleBetween(rows[series[k]].Ngay, rows[series[k + 1]].Ngay, weekday)) {
            continue;
        }
        std::array<int64_t, 10> digitCount{};
        for (uint8_t d : rows[series[k]].Digits) {
            // A digit above 9 marks a missing digit. Such a position names no number and gives no
            // test.
            if (d <= 9) {
                ++digitCount[d];
            }
        }
        const TDayHits hits = DayHits(lo[series[k + 1]], kind);
        for (int a = 0; a < 10; ++a) {
            for (int b = unordered ? a : 0; b < 10; ++b) {
                // Example: a day with three 7s and two 4s gives 77 3 × 2 = 6 ordered tests and 74
                // 3 × 2 = 6 tests. For Lon, 77 drops to 3 unordered pairs, while 47 keeps 6,
                // because each pair of positions holding a 4 and a 7 is one bridge.
                int64_t tests = a == b ? digitCount[a] * (digitCount[a] - 1) : digitCount[a] * digitCount[b];
                if (unordered && a == b) {
                    tests /= 2;
                }
                // For Lon both orders of ab are the one bridge, and its hit is the same for ab and ba.
                share.Tests += tests;
                share.Hits += hits[a * 10 + b] ? tests : 0;
            }
        }
    }
    // With no test at all (no step free of holes, or only missing digits), P is 0.
    share.P = share.Tests > 0 ? static_cast<double>(share.Hits) / static_cast<double>(share.Tests) : 0.0;
    return share;
}

double ExpectedLiveBridges(TBridgeKind kind, int pairs, double p, int minDays)
{
    // A Loai run continues when the number does not come, so its chance per step is 1 − p.
    const double q = kind == TBridgeKind::Loai ? 1.0 - p : p;
    // Treats the steps as independent: a bridge is live when its last minDays steps all continued.
    // Example: 1,000 pairs with p = 0.2 and minDays 3 give 1,000 × 0.008 = 8.
    return pairs * std::pow(q, minDays);
}

int BridgeRunLength(std::span<const TKQXSOptimized> rows, std::span<const TDayHits> hits, std::span<const int> series,
                    std::size_t last, TBridgeKind kind, TBridgePair pair)
{
    int length = 0;
    // Walks back from the step last − 1 → last. Day k − 1's digits name the number and day k's
    // hits say whether it came. Stops at the first break, at a missing digit, or at the start of
    // the series. It does not check for holes, so callers pass a series that begins after the
    // newest one.
    for (std::size_t k = last; k > 0; --k) {
        const int n = BridgeNumber(rows[series[k - 1]].Digits, pair);
        if (n < 0 || !ContinuesRun(kind, hits[series[k]][n] != 0)) {
            break;
        }
        ++length;
    }
    return length;
}

std::vector<TLiveBridge> LiveBridgesAt(std::span<const TKQXSOptimized> rows, std::span<const TDayHits> hits,
                                       std::span<const int> series, TBridgeKind kind, int minDays)
{
    std::vector<TLiveBridge> live;
    if (series.empty()) {
        return live;
    }
    const std::vector<TBridgePair>& pairs = BridgePairs(kind);
    // Step by step back from the last day, keeping only the bridges whose run still continues: most break on the
    // first step, so this visits about as many (bridge, step) tests as BridgeRunLength bridge by bridge, in one
    // tight loop per step. A bridge that breaks after `step` steps has that length.
    static_assert(kDigitCount * (kDigitCount - 1) <= 65536, "a bridge's index fits 16 bits");
    // running holds the indices of the pairs whose run has not broken yet. lengths[p] ends up as
    // the number of steps the pair survived.
    std::vector<uint16_t> running(pairs.size());
    std::iota(running.begin(), running.end(), uint16_t{0});
    std::vector<int> lengths(pairs.size(), 0);
    const std::size_t last = series.size() - 1;
    // Step 0 is the step into the last day. The loop ends early once every run has broken.
    for (std::size_t step = 0; step < last && !running.empty(); ++step) {
        const TKQXSDigits& digits = rows[series[last - step - 1]].Digits;
        const TDayHits& hit = hits[series[last - step]];
        std::size_t kept = 0;
        for (const uint16_t p : running) {
            const int n = BridgeNumber(digits, pairs[p]);
            // Without a branch: whether a run continues is a coin toss the processor cannot foresee.
            const int continues = n >= 0 && ContinuesRun(kind, hit[n] != 0) ? 1 : 0;
            // Compacts the list in place. p is always written at kept, which never passes the read
            // position, and kept moves on only when the run continues, so a broken pair is
            // overwritten on the next turn.
            running[kept] = p;
            kept += AsIndex(continues);
            lengths[p] += continues;
        }
        running.resize(kept);
    }
    // A bridge's number for the day after the base comes from the base day's own digits. A missing
    // digit there leaves the pair out, whatever its length.
    const TKQXSDigits& base = rows[series[last]].Digits;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const int n = BridgeNumber(base, pairs[p]);
        if (n >= 0 && lengths[p] >= minDays) {
            live.push_back({n, pairs[p].Pos1, pairs[p].Pos2, lengths[p]});
        }
    }
    return live;
}

namespace {

std::string NoBaseMessage(TDateValue chosenDate, bool weekday)
{
    std::string text = "Không có ngày dữ liệu nào";
    if (weekday) {
        text += " cùng thứ (" + DateToThuCode(chosenDate) + ")";
    }
    return text + " trước ngày " + FormatDateDMY(chosenDate) + " để soi cầu!";
}

} // namespace

namespace {

// The newest stored day before `day` (of its weekday when asked); -1 when none.
int BaseDayBefore(std::span<const TKQXSOptimized> rows, TDateValue day, bool weekday)
{
    const int dow = DayOfWeek(day);
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) {
        // Scans from the last row backward, so the first earlier day it finds is the newest one
        // when rows ascend by date.
        if (rows[i].Ngay < day && (!weekday || DayOfWeek(rows[i].Ngay) == dow)) {
            return i;
        }
    }
    return -1;
}

// The longest runs first; then by number and positions.
bool LongerFirst(const TLiveBridge& a, const TLiveBridge& b)
{
    if (a.Length != b.Length) {
        return a.Length > b.Length;
    }
    if (a.Number != b.Number) {
        return a.Number < b.Number;
    }
    // Ties in length and number are settled by Pos1, then by Pos2. Each pair is unique, so no two
    // bridges compare equal.
    return a.Pos1 != b.Pos1 ? a.Pos1 < b.Pos1 : a.Pos2 < b.Pos2;
}

} // namespace

TLiveBridges FindLiveBridges(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, TDateValue chosenDate,
                             TBridgeKind kind, int minDays, bool weekday)
{
    TLiveBridges result;
    result.Kind = kind;
    result.MinDays = minDays;
    result.Weekday = weekday;
    result.Refusal = BridgeInputProblem(rows.size(), lo.size(), minDays);
    if (!result.Refusal.empty()) {
        return result;
    }
    const TDateValue day = DateOf(chosenDate);
    const int dow = DayOfWeek(day);
    // The base is strictly before the chosen day, so a stored draw on the chosen day itself is
    // never used to find bridges.
    const int base = BaseDayBefore(rows, day, weekday);
    if (base < 0) {
        result.Refusal = NoBaseMessage(day, weekday);
        return result;
    }

    const std::vector<TBridgePair>& pairs = BridgePairs(kind);
    const std::vector<TDayHits> hits = DayHitsOfAll(lo, kind);
    // The chance share runs over the whole store's series (of the weekday), days after the base included.
    int last = static_cast<int>(rows.size()) - 1;
    // Stops at a row of the chosen weekday. The base day has that weekday, so the loop stops at or
    // after the base.
    while (weekday && DayOfWeek(rows[last].Ngay) != dow) {
        --last;
    }
    const std::vector<int> fullSeries = BridgeSeries(rows, last, weekday);
    // The base is always in fullSeries, because it lies at or before last and, when asked, shares
    // its weekday.
    const std::size_t baseAt = AsIndex(std::find(fullSeries.begin(), fullSeries.end(), base) - fullSeries.begin());
    // No run continues across a hole: the runs are read from the first day after the newest one.
    std::size_t runsFrom = baseAt;
    // Walks back while no hole separates two neighbours. runsFrom ends at the first day after the
    // newest hole, or at 0.
    while (runsFrom > 0 &&
           !HoleBetween(rows[fullSeries[runsFrom - 1]].Ngay, rows[fullSeries[runsFrom]].Ngay, weekday)) {
        --runsFrom;
    }
    const std::span<const int> series(fullSeries.data() + runsFrom, baseAt - runsFrom + 1);

    result.Ok = true;
    result.BaseIndex = base;
    result.BaseDate = rows[base].Ngay;
    result.ChosenDate = day;
    result.Pairs = static_cast<int>(pairs.size());
    // The chance share uses the full series, including days after the base, while the live bridges
    // use only the days up to the base.
    result.P = BridgeChance(rows, lo, fullSeries, kind, weekday).P;
    result.ExpectedLive = ExpectedLiveBridges(kind, result.Pairs, result.P, minDays);
    result.Live = LiveBridgesAt(rows, hits, series, kind, minDays);
    if (runsFrom > 0) {
        // The hole matters when a run reached it; one shorter than the minimum is not listed, but then so few steps
        // lie after the hole that no bridge can be live at all.
        const int steps = static_cast<int>(series.size()) - 1;
        // The number of steps between the hole and the base, which is the longest run the data
        // allows.
        result.RunSteps = steps;
        const bool reached =
            steps < minDays || std::any_of(result.Live.begin(), result.Live.end(),
                                           [steps](const TLiveBridge& b) { return b.Length == steps; });
        if (reached) {
            // The hole's missing days are those between the two stored days on either side of it,
            // limited to the chosen weekday when asked (0 means every day).
            result.MissingDays = MissingDrawDays(rows, rows[fullSeries[runsFrom - 1]].Ngay,
                                                 rows[fullSeries[runsFrom]].Ngay, weekday ? dow : 0);
        }
    }
    // Missing draw days strictly between the base and the chosen day are added as well, so the
    // list can hold both the hole that cut the runs and the gap before the chosen day.
    for (const TDateValue hole : MissingDrawDays(rows, result.BaseDate + 1, day - 1, weekday ? dow : 0)) {
        result.MissingDays.push_back(hole);
    }
    for (const TLiveBridge& bridge : result.Live) {
        // PerNumber counts the live bridges for each number. The sort that follows only reorders
        // them.
        ++result.PerNumber[bridge.Number];
    }
    std::sort(result.Live.begin(), result.Live.end(), LongerFirst);
    return result;
}

std::string FormatLiveHoleLine(const TLiveBridges& live)
{
    // Splits the missing days at the base day: one part lies before the base, the other lies
    // between the base and the chosen day.
    const std::vector<TDateValue> before = MissingBetween(live.MissingDays, 0, live.BaseDate);
    const std::vector<TDateValue> after = MissingBetween(live.MissingDays, live.BaseDate, live.ChosenDate);
    std::string line;
    if (!before.empty()) {
        line = std::string(kBridgeHoleWords) + ": " + MissingDaysText(before);
    }
    if (!after.empty()) {
        line += (line.empty() ? "" : ". ") + std::string("Ngày cơ sở ") + FormatDateDMY(live.BaseDate) +
                " không liền trước ngày cần soi " + FormatDateDMY(live.ChosenDate) + ": " + MissingDaysText(after);
    }
    return line;
}

std::vector<TBridgeRoadDay> BridgeRoad(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, int baseIndex,
                                       bool weekday, TBridgeKind kind, TBridgePair pair, int days,
                                       TDateValue dayToPredict)
{
    std::vector<TBridgeRoadDay> road;
    // Mismatched lô or a request for no days gives an empty road.
    if (lo.size() != rows.size() || days <= 0) {
        return road;
    }
    const std::vector<int> series = BridgeSeries(rows, baseIndex, weekday);
    // Example: a series of 30 days with days = 10 keeps entries 20..29. A series with fewer days
    // than asked keeps them all.
    const std::size_t first = series.size() > AsIndex(days) ? series.size() - days : 0;
    for (std::size_t k = first; k < series.size(); ++k) {
        TBridgeRoadDay day;
        day.Index = series[k];
        // Negative when a digit at either position is missing. Such a day gets no hit.
        day.Number = BridgeNumber(rows[day.Index].Digits, pair);
        day.HasNext = k + 1 < series.size();
        // Across a hole the hit is not scored. The missing draw days are listed instead, limited
        // to the day's weekday when asked.
        if (day.HasNext && HoleBetween(rows[day.Index].Ngay, rows[series[k + 1]].Ngay, weekday)) {
            day.MissingAfter = MissingDrawDays(rows, rows[day.Index].Ngay, rows[series[k + 1]].Ngay,
                                               weekday ? DayOfWeek(rows[day.Index].Ngay) : 0);
        } else if (day.HasNext && day.Number >= 0) {
            day.Hit = DayHits(lo[series[k + 1]], kind)[day.Number] != 0;
        }
        road.push_back(day);
    }
    // The base day ends the series, so its HasNext stays false unless this lookup finds the next
    // stored day and it is the day to predict.
    if (dayToPredict > 0 && !road.empty() && baseIndex >= 0) {
        // The series' next stored day after the base day, if it is the day to predict: its hit is already known.
        for (std::size_t j = AsIndex(baseIndex) + 1; j < rows.size(); ++j) {
            // Skips other weekdays. The first row of the series after the base ends the search,
            // whether or not it is the day to predict.
            if (weekday && DayOfWeek(rows[j].Ngay) != DayOfWeek(rows[AsIndex(baseIndex)].Ngay)) {
                continue;
            }
            TBridgeRoadDay& base = road.back();
            // Dates are compared by their floor, so any fractional part is ignored.
            if (std::floor(rows[j].Ngay) == std::floor(dayToPredict) && base.Index == baseIndex &&
                !HoleBetween(rows[AsIndex(baseIndex)].Ngay, rows[j].Ngay, weekday)) {
                base.HasNext = true;
                base.Hit = base.Number >= 0 && DayHits(lo[j], kind)[AsIndex(base.Number)] != 0;
            }
            break;
        }
    }
    return road;
}

} // namespace morvanel
