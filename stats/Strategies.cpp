/*
 * Turns a chosen strategy into the items played on each stored day of a date range, and reads the
 * typed sets and pick files that two of the strategies take. PlanStrategy first checks the
 * strategy against the bet with RefusalOfStrategy. It then walks the stored rows from the first
 * one up to the range's end. For each day in range that has a result, PlanDay reads the shared
 * TPlanWalk state, and only afterwards does TakeInDay fold that day's lô and bridge runs into the
 * state, so no plan ever sees its own draw. The name and label functions map each kind to a
 * command word and to a display label.
 */
#include "stats/Strategies.h"

#include "data/DateValue.h"
#include "data/TextFormat.h"
#include "stats/Holes.h"
#include "stats/Index.h"
#include "stats/Kinds.h"

#include <algorithm>

namespace morvanel {

// Each enumerator has a case; a value outside the enum falls through to an empty view, which
// ParseStrategyKind can never match against a real name.
std::string_view StrategyKindName(TStrategyKind kind)
{
    switch (kind) {
    case TStrategyKind::Rule:
        return "rule";
    case TStrategyKind::Set:
        return "set";
    case TStrategyKind::Cau:
        return "cau";
    case TStrategyKind::Gan:
        return "gan";
    case TStrategyKind::Roi:
        return "roi";
    case TStrategyKind::File:
        return "file";
    }
    return {};
}

std::optional<TStrategyKind> ParseStrategyKind(std::string_view name)
{
    // Linear, exact comparison against the command words, so the match is case-sensitive: "Cau"
    // gives nullopt while "cau" gives Cau.
    for (const TStrategyKind kind : kStrategyKinds) {
        if (StrategyKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

// These labels are the ones RefusalOfStrategy puts at the head of its messages.
std::string_view StrategyKindLabel(TStrategyKind kind)
{
    switch (kind) {
    case TStrategyKind::Rule:
        return "Quy tắc xếp hạng";
    case TStrategyKind::Set:
        return "Dàn cố định";
    case TStrategyKind::Cau:
        return "Cầu";
    case TStrategyKind::Gan:
        return "Lô gan";
    case TStrategyKind::Roi:
        return "Lô rơi";
    case TStrategyKind::File:
        return "File số";
    }
    return {};
}

std::string ItemText(TBetKind bet, int item)
{
    const int digits = BetItemDigits(bet);
    std::string text = std::to_string(item);
    // Left-pads with zeros up to the bet's digit count. With 2 digits, 7 becomes "07"; with 3
    // digits, 5 becomes "005". A text already that long or longer gets no padding, because of the
    // max with 0.
    return std::string(AsIndex(std::max(0, digits - static_cast<int>(text.size()))), '0') + text;
}

namespace {

// The items of a text; on failure the bad piece in `bad` (or empty when the text holds no piece).
bool ReadItems(std::string_view text, int maxItem, int digits, std::vector<int>& items, std::string& bad)
{
    items.clear();
    for (const std::string_view piece : SplitListPieces(text)) {
        int value = 0;
        const bool allDigits = std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; });
        // Length is checked on the written piece, not the value. With digits 2, "007" is refused
        // even though 7 fits. Signs and other non-digits fail the all-digit test before any parse.
        if (!allDigits || static_cast<int>(piece.size()) > digits || !TryParseInt(piece, value) || value > maxItem) {
            bad = std::string(piece);
            return false;
        }
        items.push_back(value);
    }
    // Sorting and then dropping adjacent equal values gives ascending distinct items: "13 5 13"
    // becomes {5, 13}.
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    bad.clear();
    // A text with no pieces returns false with `bad` cleared; callers rely on this to tell an
    // empty set apart from a bad piece.
    return !items.empty();
}

std::string RangeWords(int maxItem, int digits)
{
    // With digits 2 and maxItem 99 this yields "00–99", the range quoted in refusals.
    return std::string(AsIndex(digits), '0') + "–" + std::to_string(maxItem);
}

} // namespace

TItemSet ParseItemSet(std::string_view text, int maxItem, int digits)
{
    TItemSet out;
    std::string bad;
    // Three outcomes: Ok with the items; a refusal naming the first bad piece; or, when no piece
    // was found, a refusal saying the set is empty.
    if (ReadItems(text, maxItem, digits, out.Items, bad)) {
        out.Ok = true;
    } else if (!bad.empty()) {
        out.Refusal = "Số không hợp lệ: \"" + bad + "\" (cần " + RangeWords(maxItem, digits) + ")";
    } else {
        out.Refusal = "Dàn số trống";
    }
    return out;
}

TPicksFile ParsePicksFile(std::string_view text, int maxItem, int digits)
{
    TPicksFile out;
    // A UTF-8 byte-order mark at the start is skipped so that it cannot spoil the header
    // comparison.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    int lineNumber = 0;
    bool header = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line with no '\n' is still read, because npos takes the whole remainder and then
        // empties the text.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Blank lines are counted too, so the number in a message is the line's real position in
        // the file.
        ++lineNumber;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // Blank lines are skipped before the header as well as after it.
        if (TrimControl(line).empty()) {
            continue;
        }
        const std::string where = "dòng " + std::to_string(lineNumber) + ": ";
        if (!header) {
            if (TrimControl(line) != "Ngay,So") {
                out.Refusal = where + "cần tiêu đề \"Ngay,So\", không phải \"" + std::string(line) + "\"";
                return out;
            }
            header = true;
            continue;
        }
        // Only the first comma separates the day from its items; any later commas are left for
        // ReadItems to treat as separators.
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) {
            out.Refusal = where + "cần \"ngày,số\", không phải \"" + std::string(line) + "\"";
            return out;
        }
        const std::string_view dayText = TrimControl(line.substr(0, comma));
        TDateValue day = 0;
        if (!TryParseNgayText(dayText, day)) {
            out.Refusal = where + "ngày \"" + std::string(dayText) + "\" không phải YYYY-MM-DD";
            return out;
        }
        // A repeated day is refused rather than merged into the earlier one.
        if (out.Picks.contains(day)) {
            out.Refusal = where + "ngày " + std::string(dayText) + " đã có ở dòng trước";
            return out;
        }
        std::vector<int> items;
        std::string bad;
        // An empty list after the comma gives the "no numbers" message; a bad piece gives the
        // range message.
        if (!ReadItems(line.substr(comma + 1), maxItem, digits, items, bad)) {
            out.Refusal =
                where + (bad.empty() ? "ngày " + std::string(dayText) + " không có số nào"
                                     : "số \"" + bad + "\" không hợp lệ (cần " + RangeWords(maxItem, digits) + ")");
            return out;
        }
        out.Picks.emplace(day, std::move(items));
    }
    // Reached when the text is empty or holds only blank lines.
    if (!header) {
        out.Refusal = "File trống: cần tiêu đề \"Ngay,So\"";
        return out;
    }
    out.Ok = true;
    return out;
}

namespace {

TStrategyPlan Refused(std::string message)
{
    TStrategyPlan plan;
    plan.Refusal = std::move(message);
    return plan;
}

// The distinct numbers of a day's lô, ascending.
std::vector<int> NumbersOf(const TLoDay& day)
{
    std::vector<int> out;
    for (int n = 0; n < 100; ++n) {
        if (day.Has(n)) {
            out.push_back(n);
        }
    }
    return out;
}

// The Top numbers with the highest score (ties: the lower number), those with a score above 0 only when
// `positiveOnly`; every such number when top is 0.
std::vector<int> TopNumbers(const std::array<int, 100>& score, int top, bool positiveOnly)
{
    std::vector<int> order;
    for (int n = 0; n < 100; ++n) {
        if (!positiveOnly || score[AsIndex(n)] > 0) {
            order.push_back(n);
        }
    }
    // The stable sort keeps candidates of equal score in ascending number order, so a tie goes to
    // the lower number. With score[3]=5, score[40]=5, score[7]=2 and top 2, the result is {3, 40}.
    // The final sort restores ascending order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return score[AsIndex(a)] > score[AsIndex(b)]; });
    if (top > 0 && static_cast<int>(order.size()) > top) {
        order.resize(AsIndex(top));
    }
    std::sort(order.begin(), order.end());
    return order;
}

// Why the strategy cannot be played on the bet over [from, to]; empty when it can.
std::string RefusalOfStrategy(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, TDateValue from,
                              TDateValue to, const TStrategy& strategy, TBetKind bet)
{
    if (from > to) {
        return "Khoảng ngày ngược: từ " + FormatDateDMY(from) + " đến " + FormatDateDMY(to);
    }
    if (lo.size() != rows.size()) {
        return "Dữ liệu lô không khớp với dữ liệu RODA";
    }
    // Set and File are the only kinds whose items follow the bet's own range; every other kind
    // yields 00–99, so it needs a bet with 100 items.
    const bool twoDigit = strategy.Kind != TStrategyKind::Set && strategy.Kind != TStrategyKind::File;
    if (twoDigit && BetItemCount(bet) != 100) {
        return std::string(StrategyKindLabel(strategy.Kind)) + " cho ra số hai chữ số, không chơi được " +
               std::string(BetKindLabel(bet)) + ": chọn dàn cố định hoặc file số";
    }
    const int maxItem = BetItemCount(bet) - 1;
    auto outside = [&](const std::vector<int>& items) {
        return std::any_of(items.begin(), items.end(), [&](int x) { return x < 0 || x > maxItem; });
    };
    if (strategy.Kind == TStrategyKind::Set && (strategy.Set.empty() || outside(strategy.Set))) {
        return strategy.Set.empty()
                   ? "Dàn số trống"
                   : "Dàn có số ngoài 0–" + std::to_string(maxItem) + " của " + std::string(BetKindLabel(bet));
    }
    if (strategy.Kind == TStrategyKind::File) {
        for (const auto& [day, items] : strategy.Picks) {
            if (outside(items)) {
                return "File số: ngày " + FormatDateDMY(day) + " có số ngoài 0–" + std::to_string(maxItem);
            }
        }
    }
    // Gan needs Top ≥ 1 because TopNumbers reads 0 as every number, which would play all 100.
    if (strategy.Kind == TStrategyKind::Gan && strategy.Top < 1) {
        return "Số lô gan phải > 0: " + std::to_string(strategy.Top);
    }
    if (strategy.Kind == TStrategyKind::Cau) {
        if (strategy.Top < 0) {
            return "Số cầu lấy phải >= 0: " + std::to_string(strategy.Top);
        }
        if (strategy.BridgeKind == TBridgeKind::Loai) {
            return "Cầu loại chỉ ra số để bỏ, không ra số để chơi: chọn loại cầu khác";
        }
        // Returns BridgeInputProblem's message, which is empty when the inputs are usable.
        return BridgeInputProblem(rows.size(), lo.size(), strategy.MinDays);
    }
    return {};
}

// The numbers the ranked rule plays on each tested day of [from, to].
std::map<TDateValue, std::vector<int>> RuleSetsOf(std::span<const TKQXSOptimized> rows, TDateValue from, TDateValue to,
                                                  const TBackTestParams& r)
{
    std::map<TDateValue, std::vector<int>> ruleSets;
    for (const TRankedTestDay& day : RankTestDays(rows, from, to, r.LookBack, r.Positions)) {
        std::array<std::vector<int>, kKindCount> picks;
        // The order head, tail, sum, touch matches the argument order of BuildPlaySet below.
        const std::array<int, kKindCount> counts{r.HeadCount, r.TailCount, r.SumCount, r.TouchCount};
        for (std::size_t k = 0; k < kKindCount; ++k) {
            const auto& ranked = r.Ascending ? day.Ascending[k] : day.Descending[k];
            // Each count is clamped to 0..10 before it picks the leading entries of that kind's
            // ranking.
            for (int c = 0; c < std::clamp(counts[k], 0, 10); ++c) {
                picks[k].push_back(ranked[AsIndex(c)]);
            }
        }
        const TPlaySet set = BuildPlaySet(picks[0], picks[1], picks[2], picks[3], r.ExcludeMode);
        // operator[] creates the day's entry even when the set plays nothing, so a ranked day maps
        // to an empty set rather than being absent.
        std::vector<int>& items = ruleSets[day.Day];
        for (int n = 0; n < 100; ++n) {
            if (set.Played[AsIndex(n)]) {
                items.push_back(n);
            }
        }
    }
    return ruleSets;
}

// What the walk over the stored days keeps: day i sees only the rows before it.
struct TPlanWalk
{
    std::map<TDateValue, std::vector<int>> RuleSets; // the ranked rule's set of each tested day
    std::array<int, 100> LastSeen{};                 // the last day of each number's lô; -1 before any
    const std::vector<TBridgePair>* Pairs = nullptr; // the bridges of the bridge strategy; null for the others
    std::vector<int> Length;                         // each bridge's run up to the day before
};

// The numbers the strategy plays on stored day i, from what the walk has seen before it.
TPlannedDay PlanDay(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, int i, const TStrategy& strategy,
                    const TPlanWalk& walk)
{
    const auto row = AsIndex(i);
    TPlannedDay day;
    day.Index = i;
    switch (strategy.Kind) {
    case TStrategyKind::Rule: {
        const auto found = walk.RuleSets.find(DateOf(rows[row].Ngay));
        // A day with no ranked set stays Played but has no items.
        day.Items = found == walk.RuleSets.end() ? std::vector<int>{} : found->second;
        break;
    }
    case TStrategyKind::Set:
        day.Items = strategy.Set;
        break;
    case TStrategyKind::File: {
        const auto found = strategy.Picks.find(DateOf(rows[row].Ngay));
        // Only File can mark a day as not played, and it does so when the file has no line for
        // that date.
        day.Played = found != strategy.Picks.end();
        if (day.Played) {
            day.Items = found->second;
        }
        break;
    }
    case TStrategyKind::Roi:
        // Takes the previous stored row's lô, whatever the calendar gap. The first stored row has
        // nothing before it, so it plays nothing.
        day.Items = i > 0 ? NumbersOf(lo[row - 1]) : std::vector<int>{};
        break;
    case TStrategyKind::Gan: {
        // The gap of a number before day i: the stored days since its last lô, counted from before the first
        // stored day when it never came.
        std::array<int, 100> gap{};
        for (std::size_t n = 0; n < 100; ++n) {
            // Counts the rows since the last lô. A number last seen at row 7 has a gap of 2 on day
            // 10 (rows 8 and 9). A number never seen gets 10 on day 10, because LastSeen is -1.
            gap[n] = i - 1 - walk.LastSeen[n];
        }
        day.Items = TopNumbers(gap, strategy.Top, false);
        break;
    }
    case TStrategyKind::Cau: {
        std::array<int, 100> perNumber{};
        // Counts, per number, the bridges whose run reached MinDays and that point to it from the
        // previous row's digits. A negative BridgeNumber names no number and is skipped.
        if (i > 0) {
            const TKQXSDigits& before = rows[row - 1].Digits;
            for (std::size_t b = 0; b < walk.Pairs->size(); ++b) {
                if (walk.Length[b] >= strategy.MinDays) {
                    const int n = BridgeNumber(before, (*walk.Pairs)[b]);
                    if (n >= 0) {
                        ++perNumber[AsIndex(n)];
                    }
                }
            }
        }
        // positiveOnly keeps out numbers no live bridge points to; with Top 0, every pointed
        // number is played.
        day.Items = TopNumbers(perNumber, strategy.Top, true);
        break;
    }
    }
    return day;
}

// Day i is seen: the gaps and the bridges' runs take it in.
void TakeInDay(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, int i, TBridgeKind bridgeKind,
               TPlanWalk& walk)
{
    const auto row = AsIndex(i);
    for (int n = 0; n < 100; ++n) {
        if (lo[row].Has(n)) {
            walk.LastSeen[AsIndex(n)] = i;
        }
    }
    // A draw day missing between the two rows resets every run to 0 instead of extending it.
    if (walk.Pairs != nullptr && i > 0 && HoleBetween(rows[row - 1].Ngay, rows[row].Ngay, false)) {
        std::fill(walk.Length.begin(), walk.Length.end(), 0); // no run continues across a draw day the store lacks
    } else if (walk.Pairs != nullptr && i > 0) {
        const TDayHits hits = DayHits(lo[row], bridgeKind);
        const TKQXSDigits& before = rows[row - 1].Digits;
        for (std::size_t b = 0; b < walk.Pairs->size(); ++b) {
            const int n = BridgeNumber(before, (*walk.Pairs)[b]);
            // A run grows by one when ContinuesRun accepts today's hit on the number the bridge
            // formed from yesterday's digits; otherwise it restarts at 0.
            walk.Length[b] = n >= 0 && ContinuesRun(bridgeKind, hits[AsIndex(n)] != 0) ? walk.Length[b] + 1 : 0;
        }
    }
}

} // namespace

TStrategyPlan PlanStrategy(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, TDateValue from,
                           TDateValue to, const TStrategy& strategy, TBetKind bet)
{
    from = DateOf(from);
    to = DateOf(to);
    if (std::string refusal = RefusalOfStrategy(rows, lo, from, to, strategy, bet); !refusal.empty()) {
        return Refused(std::move(refusal));
    }

    TStrategyPlan plan;
    plan.Ok = true;
    // The binary search needs the rows ascending by date; `first` is the first row on or after
    // `from`.
    const auto begin = std::lower_bound(rows.begin(), rows.end(), from,
                                        [](const TKQXSOptimized& row, TDateValue day) { return row.Ngay < day; });
    const int first = static_cast<int>(begin - rows.begin());
    int last = first - 1;
    while (last + 1 < static_cast<int>(rows.size()) && DateOf(rows[AsIndex(last) + 1].Ngay) <= to) {
        ++last;
    }
    // No stored day in the range leaves an Ok plan with no days.
    if (last < first) {
        return plan;
    }

    TPlanWalk walk;
    if (strategy.Kind == TStrategyKind::Rule) {
        walk.RuleSets = RuleSetsOf(rows, from, to, strategy.Rule);
    }
    // -1 marks a number not yet seen, which the gap formula counts from before row 0.
    walk.LastSeen.fill(-1);
    if (strategy.Kind == TStrategyKind::Cau) {
        walk.Pairs = &BridgePairs(strategy.BridgeKind);
        walk.Length.assign(walk.Pairs->size(), 0);
    }
    // The walk starts at row 0, not at `first`, so gaps and bridge runs carry the whole history
    // before the range. It stops at `last`, because later rows cannot affect any planned day.
    for (int i = 0; i <= last; ++i) {
        // Rows without a result number are left out of the plan but still taken in below.
        if (i >= first && HasResultNumber(rows[AsIndex(i)].Digits)) {
            plan.Days.push_back(PlanDay(rows, lo, i, strategy, walk));
        }
        // Taken in after planning, so day i's own draw informs only days after it.
        TakeInDay(rows, lo, i, strategy.BridgeKind, walk);
    }
    return plan;
}

} // namespace morvanel
