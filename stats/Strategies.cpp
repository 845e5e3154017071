#include "stats/Strategies.h"

#include "data/DateValue.h"
#include "data/TextFormat.h"
#include "stats/Holes.h"
#include "stats/Kinds.h"

#include <algorithm>

namespace morvanel {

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
    for (const TStrategyKind kind : kStrategyKinds) {
        if (StrategyKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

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
    return std::string(static_cast<std::size_t>(std::max(0, digits - static_cast<int>(text.size()))), '0') + text;
}

namespace {

// The items of a text; on failure the bad piece in `bad` (or empty when the text holds no piece).
bool ReadItems(std::string_view text, int maxItem, int digits, std::vector<int>& items, std::string& bad)
{
    items.clear();
    for (const std::string_view piece : SplitListPieces(text)) {
        int value = 0;
        const bool allDigits = std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!allDigits || static_cast<int>(piece.size()) > digits || !TryParseInt(piece, value) || value > maxItem) {
            bad = std::string(piece);
            return false;
        }
        items.push_back(value);
    }
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    bad.clear();
    return !items.empty();
}

std::string RangeWords(int maxItem, int digits)
{
    return std::string(static_cast<std::size_t>(digits), '0') + "–" + std::to_string(maxItem);
}

} // namespace

TItemSet ParseItemSet(std::string_view text, int maxItem, int digits)
{
    TItemSet out;
    std::string bad;
    if (ReadItems(text, maxItem, digits, out.Items, bad)) {
        out.Ok = true;
    } else if (!bad.empty()) {
        out.Error = "Số không hợp lệ: \"" + bad + "\" (cần " + RangeWords(maxItem, digits) + ")";
    } else {
        out.Error = "Dàn số trống";
    }
    return out;
}

TPicksFile ParsePicksFile(std::string_view text, int maxItem, int digits)
{
    TPicksFile out;
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    int lineNumber = 0;
    bool header = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (TrimControl(line).empty()) {
            continue;
        }
        const std::string where = "dòng " + std::to_string(lineNumber) + ": ";
        if (!header) {
            if (TrimControl(line) != "Ngay,So") {
                out.Error = where + "cần tiêu đề \"Ngay,So\", không phải \"" + std::string(line) + "\"";
                return out;
            }
            header = true;
            continue;
        }
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) {
            out.Error = where + "cần \"ngày,số\", không phải \"" + std::string(line) + "\"";
            return out;
        }
        const std::string_view dayText = TrimControl(line.substr(0, comma));
        TDateValue day = 0;
        if (!TryParseNgayText(dayText, day)) {
            out.Error = where + "ngày \"" + std::string(dayText) + "\" không phải YYYY-MM-DD";
            return out;
        }
        if (out.Picks.contains(day)) {
            out.Error = where + "ngày " + std::string(dayText) + " đã có ở dòng trước";
            return out;
        }
        std::vector<int> items;
        std::string bad;
        if (!ReadItems(line.substr(comma + 1), maxItem, digits, items, bad)) {
            out.Error =
                where + (bad.empty() ? "ngày " + std::string(dayText) + " không có số nào"
                                     : "số \"" + bad + "\" không hợp lệ (cần " + RangeWords(maxItem, digits) + ")");
            return out;
        }
        out.Picks.emplace(day, std::move(items));
    }
    if (!header) {
        out.Error = "File trống: cần tiêu đề \"Ngay,So\"";
        return out;
    }
    out.Ok = true;
    return out;
}

namespace {

TStrategyPlan Refused(std::string message)
{
    TStrategyPlan plan;
    plan.Error = std::move(message);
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
        if (!positiveOnly || score[static_cast<std::size_t>(n)] > 0) {
            order.push_back(n);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return score[static_cast<std::size_t>(a)] > score[static_cast<std::size_t>(b)];
    });
    if (top > 0 && static_cast<int>(order.size()) > top) {
        order.resize(static_cast<std::size_t>(top));
    }
    std::sort(order.begin(), order.end());
    return order;
}

} // namespace

TStrategyPlan PlanStrategy(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, TDateValue from,
                           TDateValue to, const TStrategy& strategy, TBetKind bet)
{
    from = DateOf(from);
    to = DateOf(to);
    if (from > to) {
        return Refused("Khoảng ngày ngược: từ " + FormatDateDMY(from) + " đến " + FormatDateDMY(to));
    }
    if (lo.size() != rows.size()) {
        return Refused("Dữ liệu lô không khớp với dữ liệu RODA");
    }
    const bool twoDigit = strategy.Kind != TStrategyKind::Set && strategy.Kind != TStrategyKind::File;
    if (twoDigit && BetItemCount(bet) != 100) {
        return Refused(std::string(StrategyKindLabel(strategy.Kind)) + " cho ra số hai chữ số, không chơi được " +
                       std::string(BetKindLabel(bet)) + ": chọn dàn cố định hoặc file số");
    }
    const int maxItem = BetItemCount(bet) - 1;
    auto outside = [&](const std::vector<int>& items) {
        return std::any_of(items.begin(), items.end(), [&](int x) { return x < 0 || x > maxItem; });
    };
    if (strategy.Kind == TStrategyKind::Set && (strategy.Set.empty() || outside(strategy.Set))) {
        return Refused(strategy.Set.empty()
                           ? "Dàn số trống"
                           : "Dàn có số ngoài 0–" + std::to_string(maxItem) + " của " + std::string(BetKindLabel(bet)));
    }
    if (strategy.Kind == TStrategyKind::File) {
        for (const auto& [day, items] : strategy.Picks) {
            if (outside(items)) {
                return Refused("File số: ngày " + FormatDateDMY(day) + " có số ngoài 0–" + std::to_string(maxItem));
            }
        }
    }
    if (strategy.Kind == TStrategyKind::Gan && strategy.Top < 1) {
        return Refused("Số lô gan phải > 0: " + std::to_string(strategy.Top));
    }
    if (strategy.Kind == TStrategyKind::Cau) {
        if (strategy.Top < 0) {
            return Refused("Số cầu lấy phải >= 0: " + std::to_string(strategy.Top));
        }
        if (strategy.BridgeKind == TBridgeKind::Loai) {
            return Refused("Cầu loại chỉ ra số để bỏ, không ra số để chơi: chọn loại cầu khác");
        }
        if (const std::string problem = BridgeInputProblem(rows.size(), lo.size(), strategy.MinDays);
            !problem.empty()) {
            return Refused(problem);
        }
    }

    TStrategyPlan plan;
    plan.Ok = true;
    const auto begin = std::lower_bound(rows.begin(), rows.end(), from,
                                        [](const TKQXSOptimized& row, TDateValue day) { return row.Ngay < day; });
    const int first = static_cast<int>(begin - rows.begin());
    int last = first - 1;
    while (last + 1 < static_cast<int>(rows.size()) && DateOf(rows[static_cast<std::size_t>(last) + 1].Ngay) <= to) {
        ++last;
    }
    if (last < first) {
        return plan;
    }

    // What each strategy keeps as it walks the days: every day i sees only rows before i.
    std::map<TDateValue, std::vector<int>> ruleSets;
    if (strategy.Kind == TStrategyKind::Rule) {
        const TBackTestParams& r = strategy.Rule;
        for (const TRankedTestDay& day : RankTestDays(rows, from, to, r.LookBack, r.Positions)) {
            std::array<std::vector<int>, kKindCount> picks;
            const std::array<int, kKindCount> counts{r.HeadCount, r.TailCount, r.SumCount, r.TouchCount};
            for (std::size_t k = 0; k < kKindCount; ++k) {
                const auto& ranked = r.Ascending ? day.Ascending[k] : day.Descending[k];
                for (int c = 0; c < std::clamp(counts[k], 0, 10); ++c) {
                    picks[k].push_back(ranked[static_cast<std::size_t>(c)]);
                }
            }
            const TPlaySet set = BuildPlaySet(picks[0], picks[1], picks[2], picks[3], r.ExcludeMode);
            std::vector<int>& items = ruleSets[day.Day];
            for (int n = 0; n < 100; ++n) {
                if (set.Played[static_cast<std::size_t>(n)]) {
                    items.push_back(n);
                }
            }
        }
    }
    std::array<int, 100> lastSeen{};
    lastSeen.fill(-1);
    const std::vector<TBridgePair>* pairs = nullptr;
    std::vector<int> length;
    if (strategy.Kind == TStrategyKind::Cau) {
        pairs = &BridgePairs(strategy.BridgeKind);
        length.assign(pairs->size(), 0);
    }
    for (int i = 0; i <= last; ++i) {
        const auto row = static_cast<std::size_t>(i);
        if (i >= first && HasResultNumber(rows[row].Digits)) {
            TPlannedDay day;
            day.Index = i;
            switch (strategy.Kind) {
            case TStrategyKind::Rule: {
                const auto found = ruleSets.find(DateOf(rows[row].Ngay));
                day.Items = found == ruleSets.end() ? std::vector<int>{} : found->second;
                break;
            }
            case TStrategyKind::Set:
                day.Items = strategy.Set;
                break;
            case TStrategyKind::File: {
                const auto found = strategy.Picks.find(DateOf(rows[row].Ngay));
                day.Played = found != strategy.Picks.end();
                if (day.Played) {
                    day.Items = found->second;
                }
                break;
            }
            case TStrategyKind::Roi:
                day.Items = i > 0 ? NumbersOf(lo[row - 1]) : std::vector<int>{};
                break;
            case TStrategyKind::Gan: {
                // The gap of a number before day i: the stored days since its last lô, counted from before the
                // first stored day when it never came.
                std::array<int, 100> gap{};
                for (std::size_t n = 0; n < 100; ++n) {
                    gap[n] = i - 1 - lastSeen[n];
                }
                day.Items = TopNumbers(gap, strategy.Top, false);
                break;
            }
            case TStrategyKind::Cau: {
                std::array<int, 100> perNumber{};
                if (i > 0) {
                    const TKQXSDigits& before = rows[row - 1].Digits;
                    for (std::size_t b = 0; b < pairs->size(); ++b) {
                        if (length[b] >= strategy.MinDays) {
                            const int n = BridgeNumber(before, (*pairs)[b]);
                            if (n >= 0) {
                                ++perNumber[static_cast<std::size_t>(n)];
                            }
                        }
                    }
                }
                day.Items = TopNumbers(perNumber, strategy.Top, true);
                break;
            }
            }
            plan.Days.push_back(std::move(day));
        }
        // Day i is now seen: the gaps and the bridges' runs take it in.
        for (int n = 0; n < 100; ++n) {
            if (lo[row].Has(n)) {
                lastSeen[static_cast<std::size_t>(n)] = i;
            }
        }
        if (pairs != nullptr && i > 0 && HoleBetween(rows[row - 1].Ngay, rows[row].Ngay, false)) {
            std::fill(length.begin(), length.end(), 0); // no run continues across a draw day the store lacks
        } else if (pairs != nullptr && i > 0) {
            const TDayHits hits = DayHits(lo[row], strategy.BridgeKind);
            const TKQXSDigits& before = rows[row - 1].Digits;
            for (std::size_t b = 0; b < pairs->size(); ++b) {
                const int n = BridgeNumber(before, (*pairs)[b]);
                length[b] = n >= 0 && ContinuesRun(strategy.BridgeKind, hits[static_cast<std::size_t>(n)] != 0)
                                ? length[b] + 1
                                : 0;
            }
        }
    }
    return plan;
}

} // namespace morvanel
