/*
 * Tests RunSearch, which tries kSearchRulesPerLookBack rules for each listed look-back over a
 * range split into an older and a newer part, and lists the rules with the best totals on the
 * older part. Every test starts from one seeded random store (SearchRows) and the parameters over
 * it (SearchParamsOver). The figures of each listed rule are checked against RunBackTest, run on
 * the same part through BackTestParamsOf by ExpectPartEqualsBackTest. Further tests cover refusal
 * of bad input before any work starts, parsing of the look-back list, and cancellation through the
 * progress callback.
 */
#include "stats/Search.h"

#include "stats/BackTestRun.h"
#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace morvanel {
namespace {

// The third argument is the seed, so every test sees the same 260-day store with its missing days
// and gaps.
std::vector<TKQXSOptimized> SearchRows()
{
    test::TRandomStoreShape shape;
    shape.Days = 260;
    shape.MissingRate = 0.01; // some days have no result and are not tested
    shape.GapRate = 0.05;
    return test::MakeRandomRows(44000, shape, 11);
}

// Split 0.7 puts the oldest 70 % of the tested days in the older part, which the first test checks
// with lround over the whole range's tested days.
TSearchParams SearchParamsOver(const std::vector<TKQXSOptimized>& rows)
{
    TSearchParams params;
    params.FromDate = rows[40].Ngay;
    params.ToDate = rows.back().Ngay;
    params.LookBacks = {6, 25};
    params.Positions = {1, 4, 5, 9, 9, 30, 77, 107};
    params.Split = 0.7;
    return params;
}

// Each figure of a listed part must match the back-test of the same rule, part and positions, at
// the same payout. The variance is compared exactly and the other chance figures to within a few
// units in the last place.
void ExpectPartEqualsBackTest(const std::vector<TKQXSOptimized>& rows, const TSearchRule& rule, TDateValue from,
                              TDateValue to, const std::vector<int>& positions, const TSearchPartFigures& part,
                              int payout = kDefaultPayout)
{
    TBackTestParams params = BackTestParamsOf(rule, from, to, positions);
    params.Payout = payout;
    const TBackTestResult run = RunBackTest(rows, params);
    ASSERT_TRUE(run.Ok);
    EXPECT_EQ(part.Total, run.TongCong);
    EXPECT_EQ(part.Wins, run.Wins);
    EXPECT_EQ(part.Tested, static_cast<int32_t>(run.Rows.size()));
    EXPECT_EQ(part.Chance.Variance, run.Chance.Variance);
    EXPECT_DOUBLE_EQ(part.Chance.ExpectedHits, run.Chance.ExpectedHits);
    EXPECT_DOUBLE_EQ(part.Chance.Z, run.Chance.Z);
    EXPECT_DOUBLE_EQ(part.Chance.P, run.Chance.P);
    EXPECT_DOUBLE_EQ(part.Chance.Expected, run.Chance.Expected);
}

// Gives each rule a readable name for SCOPED_TRACE, so a failing check names the rule it was
// checking.
std::string RuleName(const TSearchRule& rule)
{
    return std::string(ModeText(rule.ExcludeMode)) + " " + std::string(OrderText(rule.Ascending)) + " " +
           std::to_string(rule.Counts[0]) + "," + std::to_string(rule.Counts[1]) + "," +
           std::to_string(rule.Counts[2]) + "," + std::to_string(rule.Counts[3]) +
           " N=" + std::to_string(rule.LookBack);
}

// Every figure of every listed rule is what the back-test gives for that rule on that part, and no rule of a
// random sample does better on the older part than the last one listed.
TEST(SearchTest, ListedFiguresEqualTheBackTestAndNoSampledRuleBeatsThem)
{
    const auto rows = SearchRows();
    TSearchParams params = SearchParamsOver(rows);
    params.Top = 60;
    const TSearchResult result = RunSearch(rows, params);
    ASSERT_TRUE(result.Ok) << result.Refusal;
    ASSERT_EQ(result.Rows.size(), 60u);
    // Two look-backs are listed, so the search reports exactly twice the per-look-back count of
    // tried rules.
    EXPECT_EQ(result.RulesTried, 2 * kSearchRulesPerLookBack);
    EXPECT_EQ(result.Caution, kSearchCaution);
    EXPECT_LT(result.OlderTo, result.NewerFrom);

    // The parts cover the tested days of the range, oldest 70 % first.
    const TBackTestResult whole =
        RunBackTest(rows, BackTestParamsOf({}, params.FromDate, result.NewerTo, params.Positions));
    ASSERT_TRUE(whole.Ok);
    EXPECT_EQ(result.OlderDays + result.NewerDays, static_cast<int32_t>(whole.Rows.size()));
    // With 200 tested days, for example, the older part would hold lround(140.0) = 140 of them and
    // the newer part 60.
    EXPECT_EQ(result.OlderDays, static_cast<int32_t>(std::lround(whole.Rows.size() * 0.7)));
    // The older part starts at the date of the whole run's last row, so back-test rows run newest
    // first.
    EXPECT_EQ(result.OlderFrom, whole.Rows.back().Ngay);

    for (std::size_t i = 0; i < result.Rows.size(); ++i) {
        const TSearchRow& row = result.Rows[i];
        SCOPED_TRACE(RuleName(row.Rule));
        if (i > 0) {
            // Listed rows run from the best older total down; equal totals may stand in either
            // order.
            EXPECT_LE(row.Older.Total, result.Rows[i - 1].Older.Total);
        }
        ExpectPartEqualsBackTest(rows, row.Rule, result.OlderFrom, result.OlderTo, params.Positions, row.Older);
        ExpectPartEqualsBackTest(rows, row.Rule, result.NewerFrom, result.NewerTo, params.Positions, row.Newer);
    }

    // No rule drawn at random from the same space (either mode and order, four counts from 0 to
    // 10, one of the two look-backs) may beat the last listed older total on the older part. That
    // can only hold if the search ranked every rule it tried.
    std::mt19937 rng(5);
    for (int sample = 0; sample < 150; ++sample) {
        TSearchRule rule;
        rule.ExcludeMode = rng() % 2 == 0;
        rule.Ascending = rng() % 2 == 0;
        for (int& c : rule.Counts) {
            c = static_cast<int>(rng() % 11);
        }
        rule.LookBack = params.LookBacks[rng() % 2];
        SCOPED_TRACE(RuleName(rule));
        const TBackTestResult older =
            RunBackTest(rows, BackTestParamsOf(rule, result.OlderFrom, result.OlderTo, params.Positions));
        ASSERT_TRUE(older.Ok);
        EXPECT_LE(older.TongCong, result.Rows.back().Older.Total);
    }
}

// At a payout below 100 the ranking changes (a hit pays less, so smaller sets lose less): the listed rules are
// still ranked by their older totals at that payout, and each figure is the back-test's at that payout.
TEST(SearchTest, PayoutBelowTheFullOneRanksAndScoresAtThatPayout)
{
    const auto rows = SearchRows();
    TSearchParams params = SearchParamsOver(rows);
    params.Top = 25;
    // At payout 80 the order of rules can differ from the full payout, so both the ranking and
    // each part's figures are checked at 80.
    params.Payout = 80;
    const TSearchResult result = RunSearch(rows, params);
    ASSERT_TRUE(result.Ok) << result.Refusal;
    ASSERT_EQ(result.Rows.size(), 25u);
    for (std::size_t i = 0; i < result.Rows.size(); ++i) {
        const TSearchRow& row = result.Rows[i];
        SCOPED_TRACE(RuleName(row.Rule));
        if (i > 0) {
            EXPECT_LE(row.Older.Total, result.Rows[i - 1].Older.Total);
        }
        ExpectPartEqualsBackTest(rows, row.Rule, result.OlderFrom, result.OlderTo, params.Positions, row.Older, 80);
        ExpectPartEqualsBackTest(rows, row.Rule, result.NewerFrom, result.NewerTo, params.Positions, row.Newer, 80);
    }
}

// Each case changes one value of valid parameters. The refusal must contain the fragment that
// names the value, and the progress callback must never fire, so the search stops before trying
// any rule. The trailing blank in fragments such as the one for split 0 keeps them from also
// matching the text for split 0.9999 or 0.001.
TEST(SearchTest, BadInputNamesTheValueAndRunsNothing)
{
    const auto rows = SearchRows();
    struct TCase
    {
        const char* Name;
        void (*Change)(TSearchParams&, const std::vector<TKQXSOptimized>&);
        const char* Named;
    };
    // The second case ends its range the day before the first stored row, so the range holds no
    // tested day.
    const TCase cases[] = {
        {"from after to", [](TSearchParams& p, const auto& r) { p.FromDate = r[200].Ngay, p.ToDate = r[100].Ngay; },
         "Khoảng ngày trống"},
        {"no tested day",
         [](TSearchParams& p, const auto& r) { p.FromDate = r[0].Ngay - 90, p.ToDate = r[0].Ngay - 1; },
         "Không có ngày nào có kết quả"},
        {"split zero", [](TSearchParams& p, const auto&) { p.Split = 0; }, "Tỷ lệ chia 0 "},
        {"split one", [](TSearchParams& p, const auto&) { p.Split = 1; }, "Tỷ lệ chia 1 "},
        {"split leaves the newer part empty", [](TSearchParams& p, const auto&) { p.Split = 0.9999; },
         "Tỷ lệ chia 0.9999 để phần mới không có ngày nào"},
        {"split leaves the older part empty", [](TSearchParams& p, const auto&) { p.Split = 0.001; },
         "Tỷ lệ chia 0.001 để phần cũ không có ngày nào"},
        {"look-back zero",
         [](TSearchParams& p, const auto&) {
             p.LookBacks = {30, 0};
         },
         "Số ngày TK 0 "},
        {"top zero", [](TSearchParams& p, const auto&) { p.Top = 0; }, "Số quy tắc liệt kê 0 "},
        {"position 108",
         [](TSearchParams& p, const auto&) {
             p.Positions = {5, 108};
         },
         "Vị trí 108 "},
        {"payout zero", [](TSearchParams& p, const auto&) { p.Payout = 0; }, "1 ăn 0 "},
        {"payout above 100", [](TSearchParams& p, const auto&) { p.Payout = 101; }, "1 ăn 101 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSearchParams params = SearchParamsOver(rows);
        c.Change(params, rows);
        bool progressed = false;
        const TSearchResult result = RunSearch(rows, params, [&](int64_t, int64_t) { progressed = true; });
        EXPECT_FALSE(result.Ok);
        EXPECT_FALSE(result.Cancelled);
        EXPECT_NE(result.Refusal.find(c.Named), std::string::npos) << result.Refusal;
        EXPECT_TRUE(result.Rows.empty());
        EXPECT_FALSE(progressed);
    }
}

TEST(SearchTest, LookBackListNamesTheBadPiece)
{
    // Commas, semicolons and blanks all separate entries, and the repeated 7 is dropped, with the
    // first order kept. Each bad list must throw invalid_argument whose text quotes the first bad
    // piece, or uses its own wording when the list holds only separators. 100001 is refused, so
    // the accepted range ends below it.
    EXPECT_EQ(ParseLookBackList("7, 14;30 7"), (std::vector<int>{7, 14, 30}));
    const char* bad[] = {"7,abc", "0", "14,-3", "100001", " , ;"};
    const char* named[] = {"\"abc\"", "\"0\"", "\"-3\"", "\"100001\"", "trống"};
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        SCOPED_TRACE(bad[i]);
        try {
            ParseLookBackList(bad[i]);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(named[i]), std::string::npos) << e.what();
        }
    }
}

// The callback asks for cancellation on its first call. The result is neither Ok nor holding rows,
// and lastDone > 0 shows progress was reported before the stop.
TEST(SearchTest, ACancelledSearchReturnsNothing)
{
    const auto rows = SearchRows();
    TSearchParams params = SearchParamsOver(rows);
    std::atomic<bool> cancelled{false};
    int64_t lastDone = 0;
    const TSearchResult result = RunSearch(
        rows, params,
        [&](int64_t done, int64_t) {
            lastDone = done;
            cancelled = true;
        },
        &cancelled);
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_TRUE(result.Rows.empty());
    EXPECT_GT(lastDone, 0);
}

} // namespace
} // namespace morvanel
