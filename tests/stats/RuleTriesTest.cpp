// The rules a player runs by hand, counted as the tries a run's p is corrected for.
#include "stats/RuleTries.h"

#include "data/DateValue.h"

#include <gtest/gtest.h>

#include <functional>

namespace morvanel {
namespace {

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
        EXPECT_EQ(tries.CountWith(params), step.Count);
        EXPECT_EQ(tries.Record(params), step.Count);
    }
    tries.Clear();
    TBackTestParams other = Rule(0, 99);
    other.HeadCount = 2;
    EXPECT_EQ(tries.Record(other), 1);
}

} // namespace
} // namespace morvanel
