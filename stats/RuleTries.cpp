#include "stats/RuleTries.h"

#include "data/DateValue.h"

#include <algorithm>

namespace morvanel {

TRuleTries::TTry TRuleTries::TryOf(const TBackTestParams& params)
{
    TTry run;
    TRuleKey& rule = run.Rule;
    rule.ExcludeMode = params.ExcludeMode;
    rule.Ascending = params.Ascending;
    const std::array<int, kKindCount> counts{params.HeadCount, params.TailCount, params.SumCount, params.TouchCount};
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        rule.Counts[kind] = std::clamp(counts[kind], 0, 10);
    }
    rule.LookBack = std::max(params.LookBack, 0);
    rule.Positions = params.Positions;
    std::sort(rule.Positions.begin(), rule.Positions.end());
    rule.Frame = params.Frame;
    run.From = DateOf(params.FromDate);
    run.To = DateOf(params.ToDate);
    return run;
}

int64_t TRuleTries::Count(const TTry& run) const
{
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

int64_t TRuleTries::Record(const TBackTestParams& params)
{
    TTry run = TryOf(params);
    const int64_t count = Count(run);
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
