#pragma once
// The rules a player has run by hand. Trying rule after rule over the same days is a search too: among many rules
// with no edge, the best looks good by luck alone. So each run's chance is read against the number of distinct rules
// run over ranges that overlap its own (the Šidák correction of Chance.h). A rule is what decides which numbers are
// played on which day: mode, order, the four counts and the look-back as the run reads them, the positions as a
// multiset (their order changes nothing) and the frame. The payout changes the money, not which days hit, and the
// z of a run does not depend on it: it is no new rule. Plain values; one thread at a time.

#include "stats/BackTestRun.h"

#include <array>
#include <compare>
#include <cstdint>
#include <vector>

namespace morvanel {

class TRuleTries
{
public:
    // How many distinct rules Record would count for a run of `params`: the rules recorded over ranges that overlap
    // [FromDate, ToDate], and this one; at least 1.
    int64_t CountWith(const TBackTestParams& params) const;
    // Notes a run of `params` (a rule and a range already noted add nothing) and returns CountWith(params).
    int64_t Record(const TBackTestParams& params);
    // Forgets every run.
    void Clear();

private:
    struct TRuleKey
    {
        bool ExcludeMode = true;
        bool Ascending = true;
        std::array<int, kKindCount> Counts{}; // 0..10, as the run picks
        int LookBack = 0;                     // 0 for any look-back of 0 or less
        std::vector<int> Positions;           // sorted
        int Frame = 1;
        auto operator<=>(const TRuleKey&) const = default;
    };
    struct TTry
    {
        TRuleKey Rule;
        TDateValue From = 0;
        TDateValue To = 0;
        auto operator<=>(const TTry&) const = default;
    };

    static TTry TryOf(const TBackTestParams& params);
    int64_t Count(const TTry& run) const;

    std::vector<TTry> FTries;
};

} // namespace morvanel
