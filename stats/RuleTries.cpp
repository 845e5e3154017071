/*
 * Turns a back-test's or a replay's parameters into a try: a normalised rule key plus its day
 * range. The count of tries is the number of distinct rule keys among the recorded tries whose
 * ranges overlap the new one, the new one included. Record counts first and then stores the try.
 * The stored list is only ever appended to, or emptied by Clear.
 */
#include "stats/RuleTries.h"

#include "data/DateValue.h"

#include <algorithm>

namespace morvanel {

namespace {

// Normalises the ranked-rule settings so that equivalent runs compare equal. Counts are clamped to
// 0..10, a look-back below 0 becomes 0, and positions are sorted. For example, counts {12, -1, 3,
// 3} become {10, 0, 3, 3}.
template <class TKey> void SetRankedRule(TKey& rule, const TBackTestParams& params)
{
    rule.ExcludeMode = params.ExcludeMode;
    rule.Ascending = params.Ascending;
    const std::array<int, kKindCount> counts{params.HeadCount, params.TailCount, params.SumCount, params.TouchCount};
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        rule.Counts[kind] = std::clamp(counts[kind], 0, 10);
    }
    rule.LookBack = std::max(params.LookBack, 0);
    rule.Positions = params.Positions;
    std::sort(rule.Positions.begin(), rule.Positions.end());
}

} // namespace

TRuleTries::TTry TRuleTries::TryOf(const TBackTestParams& params)
{
    TTry run;
    SetRankedRule(run.Rule, params);
    // Bet and Strategy keep their defaults (De, Rule), so this key equals that of a replay of the
    // ranked rule on the đề with the same settings and frame.
    run.Rule.Frame = params.Frame;
    run.From = DateOf(params.FromDate);
    run.To = DateOf(params.ToDate);
    return run;
}

TRuleTries::TTry TRuleTries::TryOf(const TReplayParams& params)
{
    TTry run;
    TRuleKey& rule = run.Rule;
    const TStrategy& strategy = params.Strategy;
    rule.Bet = params.Bet;
    rule.Strategy = strategy.Kind;
    rule.Frame = params.Frame;
    // Only the fields the strategy kind reads are set; the rest stay at their defaults. Roi adds
    // nothing beyond the bet, kind and frame.
    switch (strategy.Kind) {
    case TStrategyKind::Rule:
        SetRankedRule(rule, strategy.Rule);
        break;
    case TStrategyKind::Set:
        rule.Items = strategy.Set;
        std::sort(rule.Items.begin(), rule.Items.end());
        break;
    case TStrategyKind::Cau:
        rule.BridgeKind = strategy.BridgeKind;
        rule.MinDays = strategy.MinDays;
        rule.Top = strategy.Top;
        break;
    case TStrategyKind::Gan:
        rule.Top = strategy.Top;
        break;
    case TStrategyKind::File:
        rule.Picks = strategy.Picks;
        break;
    case TStrategyKind::Roi:
        break;
    }
    run.From = DateOf(params.From);
    run.To = DateOf(params.To);
    return run;
}

int64_t TRuleTries::Count(const TTry& run) const
{
    // The run itself is always included, so the result is at least 1. Pointers are sorted and
    // deduplicated by the keys they point to. For example, two overlapping earlier tries, one with
    // the same rule, give 2.
    std::vector<const TRuleKey*> rules{&run.Rule};
    for (const TTry& earlier : FTries) {
        // Ranges that share a day; an empty range (from after to) shares none.
        if (std::max(earlier.From, run.From) <= std::min(earlier.To, run.To)) {
            rules.push_back(&earlier.Rule);
        }
    }
    std::sort(rules.begin(), rules.end(), [](const TRuleKey* a, const TRuleKey* b) { return *a < *b; });
    const auto last =
        std::unique(rules.begin(), rules.end(), [](const TRuleKey* a, const TRuleKey* b) { return *a == *b; });
    return static_cast<int64_t>(last - rules.begin());
}

int64_t TRuleTries::CountWith(const TBackTestParams& params) const
{
    return Count(TryOf(params));
}

int64_t TRuleTries::CountWith(const TReplayParams& params) const
{
    return Count(TryOf(params));
}

int64_t TRuleTries::Record(const TBackTestParams& params)
{
    return Record(TryOf(params));
}

int64_t TRuleTries::Record(const TReplayParams& params)
{
    return Record(TryOf(params));
}

int64_t TRuleTries::Record(TTry run)
{
    const int64_t count = Count(run);
    // A try equal in rule and range is stored once. The same rule over another range is stored
    // again.
    if (std::find(FTries.begin(), FTries.end(), run) == FTries.end()) {
        FTries.push_back(std::move(run));
    }
    return count;
}

void TRuleTries::Clear()
{
    FTries.clear();
}

} // namespace morvanel
