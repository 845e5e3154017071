// The rules a player runs by hand, counted as the tries a run's p is corrected for.
#include "stats/RuleTries.h"

#include "data/DateValue.h"

#include <gtest/gtest.h>

#include <functional>

namespace morvanel {
namespace {

// Builds the base rule of each step: a day range counted from one fixed day and positions 4, 5, 9,
// with every other field at its default.
TBackTestParams Rule(int fromDay, int toDay)
{
    TBackTestParams params;
    params.FromDate = EncodeDate(2024, 1, 1) + fromDay;
    params.ToDate = EncodeDate(2024, 1, 1) + toDay;
    params.Positions = {4, 5, 9};
    return params;
}

// One session of runs, in order: what each run counts. A rule is what decides the plays; the range decides which
// earlier runs searched the same days.
TEST(RuleTriesTest, CountsDistinctRulesOverRangesThatOverlap)
{
    // Each step changes a fresh Rule(0, 99), not the step before. Its Count is the number of
    // distinct rules recorded so far, itself included, whose range shares a day with its own. For
    // example, days 0–199 overlap the nine rules on 0–99 and the SumCount rule on 100–199; the
    // plain rule on 100–199 is the same rule as on 0–99, so the count is 10.
    const struct
    {
        const char* Name;
        std::function<void(TBackTestParams&)> Change; // applied to Rule(0, 99)
        int64_t Count;
    } steps[] = {
        {"first run", [](TBackTestParams&) {}, 1},
        {"the same rule again", [](TBackTestParams&) {}, 1},
        {"another head count", [](TBackTestParams& p) { p.HeadCount = 2; }, 2},
        {"another look-back", [](TBackTestParams& p) { p.LookBack = 7; }, 3},
        {"the payout changes the money, not the plays", [](TBackTestParams& p) { p.Payout = 80; }, 3},
        {"positions in another order",
         [](TBackTestParams& p) {
             p.Positions = {9, 4, 5};
         },
         3},
        {"a position twice weighs it twice",
         [](TBackTestParams& p) {
             p.Positions = {4, 5, 9, 9};
         },
         4},
        {"a count above ten picks ten", [](TBackTestParams& p) { p.TouchCount = 15; }, 5},
        {"... as ten does", [](TBackTestParams& p) { p.TouchCount = 10; }, 5},
        {"look-backs of 0 or less are one", [](TBackTestParams& p) { p.LookBack = -3; }, 6},
        {"... and 0 is the same", [](TBackTestParams& p) { p.LookBack = 0; }, 6},
        {"frames play other days", [](TBackTestParams& p) { p.Frame = 2; }, 7},
        {"take mode", [](TBackTestParams& p) { p.ExcludeMode = false; }, 8},
        {"descending", [](TBackTestParams& p) { p.Ascending = false; }, 9},
        {"a range that shares one day", [](TBackTestParams& p) { p.FromDate = p.ToDate; }, 9},
        {"a range that shares none: only itself",
         [](TBackTestParams& p) {
             p.FromDate += 100;
             p.ToDate += 100;
         },
         1},
        {"a new rule there",
         [](TBackTestParams& p) {
             p.FromDate += 100;
             p.ToDate += 100;
             p.SumCount = 3;
         },
         2},
        {"a range over both sees every rule", [](TBackTestParams& p) { p.ToDate += 100; }, 10},
        {"an empty range shares no day", [](TBackTestParams& p) { std::swap(p.FromDate, p.ToDate); }, 1},
    };
    TRuleTries tries;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        TBackTestParams params = Rule(0, 99);
        step.Change(params);
        // CountWith and Record must give the same count for the same params; Record also keeps the
        // rule, which is what later steps count.
        EXPECT_EQ(tries.CountWith(params), step.Count);
        EXPECT_EQ(tries.Record(params), step.Count);
    }
    // After Clear, nothing recorded before is counted: a rule already seen starts again at 1.
    tries.Clear();
    TBackTestParams other = Rule(0, 99);
    other.HeadCount = 2;
    EXPECT_EQ(tries.Record(other), 1);
}

// Fills in every strategy field over the same 100 days as Rule(0, 99). A step can then switch the
// kind, and only the fields that kind reads decide whether the replay is a new try.
TReplayParams Replay(TBetKind bet, TStrategyKind kind)
{
    TReplayParams params;
    params.From = EncodeDate(2024, 1, 1);
    params.To = EncodeDate(2024, 1, 1) + 99;
    params.Bet = bet;
    params.Prices = DefaultPrices(bet);
    params.Strategy.Kind = kind;
    params.Strategy.Rule = Rule(0, 99);
    params.Strategy.Set = {13, 54, 83};
    params.Strategy.Top = 10;
    params.Strategy.Picks = {{EncodeDate(2024, 1, 5), {13, 54}}};
    return params;
}

// Replays of other strategies and bets over the same days are tries of the same search, counted with the back-test's
// rules; what a strategy does not read (the ranked rule's settings for a set) and the prices are no new rule.
TEST(RuleTriesTest, ReplaysAreCountedWithTheRules)
{
    const struct
    {
        const char* Name;
        std::function<TReplayParams()> Make;
        int64_t Count;
    } steps[] = {
        {"lô gan top 10", [] { return Replay(TBetKind::Lo, TStrategyKind::Gan); }, 2},
        {"the same again", [] { return Replay(TBetKind::Lo, TStrategyKind::Gan); }, 2},
        {"other prices",
         [] {
             TReplayParams p = Replay(TBetKind::Lo, TStrategyKind::Gan);
             p.Prices = {21, 70};
             return p;
         },
         2},
        {"top 5",
         [] {
             TReplayParams p = Replay(TBetKind::Lo, TStrategyKind::Gan);
             p.Strategy.Top = 5;
             return p;
         },
         3},
        {"the same strategy on the đề", [] { return Replay(TBetKind::De, TStrategyKind::Gan); }, 4},
        {"a set", [] { return Replay(TBetKind::Lo, TStrategyKind::Set); }, 5},
        {"the set with another look-back, which it does not read",
         [] {
             // The set strategy does not read its rule's look-back, so changing it records nothing
             // new and the count stays 5.
             TReplayParams p = Replay(TBetKind::Lo, TStrategyKind::Set);
             p.Strategy.Rule.LookBack = 7;
             return p;
         },
         5},
        {"another set",
         [] {
             TReplayParams p = Replay(TBetKind::Lo, TStrategyKind::Set);
             p.Strategy.Set = {13};
             return p;
         },
         6},
        {"bridges", [] { return Replay(TBetKind::Lo, TStrategyKind::Cau); }, 7},
        {"bridges of a longer run",
         [] {
             TReplayParams p = Replay(TBetKind::Lo, TStrategyKind::Cau);
             p.Strategy.MinDays = 5;
             return p;
         },
         8},
        {"a file of picks", [] { return Replay(TBetKind::Lo, TStrategyKind::File); }, 9},
        {"the day before's lô", [] { return Replay(TBetKind::Lo, TStrategyKind::Roi); }, 10},
        {"the ranked rule on lô", [] { return Replay(TBetKind::Lo, TStrategyKind::Rule); }, 11},
        {"the ranked rule on the đề is the back-test's rule", [] { return Replay(TBetKind::De, TStrategyKind::Rule); },
         11},
        {"in frames",
         [] {
             TReplayParams p = Replay(TBetKind::Lo, TStrategyKind::Roi);
             p.Frame = 2;
             return p;
         },
         12},
        {"a range that shares no day",
         [] {
             // Moved 200 days, the range shares no day with anything recorded, so the replay
             // counts only itself.
             TReplayParams p = Replay(TBetKind::Lo, TStrategyKind::Roi);
             p.From += 200;
             p.To += 200;
             return p;
         },
         1},
    };
    TRuleTries tries;
    // Recorded first, so the first replay already counts 2. The ranked rule on TBetKind::De then
    // matches this entry and leaves the count at 11.
    EXPECT_EQ(tries.Record(Rule(0, 99)), 1); // the back-test's rule on these days
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        const TReplayParams params = step.Make();
        EXPECT_EQ(tries.CountWith(params), step.Count);
        EXPECT_EQ(tries.Record(params), step.Count);
    }
}

} // namespace
} // namespace morvanel
