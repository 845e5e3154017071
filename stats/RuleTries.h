#pragma once
// The rules a player has run by hand. Trying rule after rule over the same days is a search too: among many rules
// with no edge, the best looks good by luck alone. So each run's chance is read against the number of distinct rules
// run over ranges that overlap its own (the Šidák correction of Chance.h). A rule is what decides which numbers are
// played on which day: mode, order, the four counts and the look-back as the run reads them, the positions as a
// multiset (their order changes nothing) and the frame. The payout changes the money, not which days hit, and the
// z of a run does not depend on it: it is no new rule. A replay of another strategy or on another bet is a try of
// the same search: its rule is the bet, the strategy and what that strategy reads (the ranked rule's settings, a
// set, a bridge kind with its run and top, a top of gaps, a file's picks) and the frame; its prices are no new rule
// either. The ranked rule on the đề is the same try whichever of the two runs it. Plain values; one thread at a
// time.

#include "stats/BackTestRun.h"
#include "stats/Replay.h"

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <vector>

namespace morvanel {

class TRuleTries
{
public:
    // How many distinct rules Record would count for a run of `params`: the rules recorded over ranges that overlap
    // [FromDate, ToDate], and this one; at least 1.
    int64_t CountWith(const TBackTestParams& params) const;
    int64_t CountWith(const TReplayParams& params) const;
    // Notes a run of `params` (a rule and a range already noted add nothing) and returns CountWith(params).
    int64_t Record(const TBackTestParams& params);
    int64_t Record(const TReplayParams& params);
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
        // A replay's bet and strategy, and what a strategy other than the ranked rule reads (the ranked rule's
        // settings above are then left at their defaults).
        TBetKind Bet = TBetKind::De;
        TStrategyKind Strategy = TStrategyKind::Rule;
        std::vector<int> Items; // Set
        TBridgeKind BridgeKind = TBridgeKind::BachThu;
        int MinDays = 0;                              // Cau
        int Top = 0;                                  // Cau, Gan
        std::map<TDateValue, std::vector<int>> Picks; // File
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
    static TTry TryOf(const TReplayParams& params);
    int64_t Count(const TTry& run) const;
    int64_t Record(TTry run);

    std::vector<TTry> FTries;
};

} // namespace morvanel
