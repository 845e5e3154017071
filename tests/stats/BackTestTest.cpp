/*
 * Checks the back-test code, from ranking digits and building play sets through scoring single
 * days to whole runs. The main run, RunBackTest, is checked against a literal run,
 * RunBackTestLiteral, and against ScoreBackTest. SmallHistory supplies a hand-made store with one
 * day that has no result and one day that is not stored, so dates and row counts can be traced by
 * hand. RandomParams and ExpectSameRun drive the comparison of the two runs over generated stores,
 * the bundled CSV history and several thread counts. Under ThreadSanitizer, a suppression hook
 * hides reports that come from inside the TBB pool.
 */
#include "stats/BackTestRun.h"

#include "stats/Equity.h"
#include "stats/Statistics.h"
#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <climits>

namespace morvanel {
namespace {

using test::MakeRow;

// Turns a braced list into a vector, so that BuildPlaySet calls read as lists of digits; the
// return uses vector's initializer_list constructor.
std::vector<int> Digits(std::initializer_list<int> list)
{
    return list;
}

// In every case the sort is not stable: equal ratios can be reordered. A count above ten is capped
// at the ten digits, and a count of zero or less gives no digits.
TEST(PickRankedDigitsTest, ExchangeRankingKeepsItsOwnTieOrder)
{
    struct TCase
    {
        const char* Name;
        // One ratio per digit; an empty initializer leaves every ratio equal, which is what the
        // "all equal" cases rely on.
        TRatioArray Ratios;
        int Count;
        bool Ascending;
        std::vector<int> Expected;
    };
    // In the descending case, digit 2 (ratio 3) comes first, then the tied digits 3, 4 and 5 in
    // digit order until the count of four is reached.
    const TCase cases[] = {
        {"all equal ascending", {}, 3, true, {0, 1, 2}},
        {"all equal descending", {}, 3, false, {0, 1, 2}},
        // A stable sort would give 2, 0, 1: the exchange moves digit 0 behind digit 1.
        {"ties reordered by exchanges", {1, 1, 0, 5, 5, 5, 5, 5, 5, 5}, 3, true, {2, 1, 0}},
        {"descending ties", {0, 0, 3, 1, 1, 1, 1, 1, 1, 1}, 4, false, {2, 3, 4, 5}},
        {"plain ascending", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 10, true, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"count above ten", {}, 15, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"count zero", {}, 0, true, {}},
        {"count negative", {}, -2, false, {}},
    };
    for (const auto& c : cases) {
        // Labels any failure inside the loop with the case name, since all cases share one EXPECT.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PickRankedDigits(c.Ratios, c.Count, c.Ascending), c.Expected);
    }
}

// Picks appear in the order Đầu, Đuôi, Tổng, Chạm, joined by ", ", and no picks give an empty
// text. Excluding every digit of every kind leaves no number to play.
TEST(BuildPlaySetTest, RuleTextListsEveryPickInKindOrder)
{
    const auto play = BuildPlaySet(Digits({3}), Digits({5}), Digits({0}), Digits({7}), true);
    EXPECT_EQ(play.RuleText, "Đầu 3, Đuôi 5, Tổng 0, Chạm 7");
    EXPECT_EQ(BuildPlaySet({}, {}, {}, {}, true).RuleText, "");
    const auto all = Digits({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const auto full = BuildPlaySet(all, all, all, all, true);
    std::size_t characters = 0;
    // Counts UTF-8 code points: every byte that is not a continuation byte (10xxxxxx) starts a new
    // character. Ten each of "Đầu d" (5), "Đuôi d", "Tổng d" and "Chạm d" (6 each) give 230, plus
    // 39 separators of 2 give 308.
    for (unsigned char c : full.RuleText) {
        characters += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    EXPECT_EQ(characters, 308u); // kept whole past 120 characters
    // Exclude mode with every head, tail, sum and touch digit excluded leaves none of the 100
    // numbers, so Size is 0.
    EXPECT_EQ(full.Size, 0);
}

// Size is how many of the numbers 00..99 are played. In these cases a hit gains 100 minus Size and
// a miss loses Size.
TEST(ScoreDayTest, GainsInBothModes)
{
    struct TCase
    {
        const char* Name;
        std::vector<int> Head, Tail, Sum, Touch;
        bool Exclude;
        int Size;
        int Result;
        int Gain;
    };
    // Worked sizes: touch 7 covers 19 numbers; sum 0 covers the 10 numbers whose digits add to a
    // multiple of ten (00, 19, ..., 91). Tail 3 plus sum 0 removes 10 + 10 - 1 = 19 numbers (73 is
    // in both), leaving 81. Result 3 is 03, so tail 3 excludes it.
    const TCase cases[] = {
        {"exclude, no picks, hit", {}, {}, {}, {}, true, 100, 42, 0},
        {"take, no picks, miss", {}, {}, {}, {}, false, 0, 42, 0},
        {"exclude head 1, hit", {1}, {}, {}, {}, true, 90, 42, 10},
        {"exclude head 1, miss", {1}, {}, {}, {}, true, 90, 17, -90},
        {"take touch 7, hit", {}, {}, {}, {7}, false, 19, 70, 81},
        {"take touch 7, miss", {}, {}, {}, {7}, false, 19, 66, -19},
        {"take sum 0, hit on 55", {}, {}, {0}, {}, false, 10, 55, 90},
        {"exclude tail 3 sum 0, miss on 03", {}, {3}, {0}, {}, true, 81, 3, -81},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Size is checked before the gain, so a wrong gain can be told apart from a wrong play
        // set.
        const auto play = BuildPlaySet(c.Head, c.Tail, c.Sum, c.Touch, c.Exclude);
        EXPECT_EQ(play.Size, c.Size);
        EXPECT_EQ(ScoreDay(play, c.Result), c.Gain);
    }
}

// The sign is always written, with + for zero, and the magnitude is grouped in thousands with
// commas.
TEST(BackTestSummaryTest, SignAndGroupedMagnitude)
{
    EXPECT_EQ(FormatBackTestSummary(12, 30, -2350), "Win: 12/30 - Tổng Cộng: -2,350");
    EXPECT_EQ(FormatBackTestSummary(0, 0, 0), "Win: 0/0 - Tổng Cộng: +0");
    EXPECT_EQ(FormatBackTestSummary(3, 4, 1234567), "Win: 3/4 - Tổng Cộng: +1,234,567");
}

TEST(GetDayResultTest, FirstRowOfTheDayDecides)
{
    // MakeRow's last two digits are the result's tens and units; the second day stores a missing
    // tens digit.
    const std::vector<TKQXSOptimized> rows{MakeRow(EncodeDate(2024, 1, 1), 1, 0, 7),
                                           MakeRow(EncodeDate(2024, 1, 2), 1, MissingDigit, 3)};
    // A time of day (+0.5) still finds the row of that date.
    const auto r1 = GetDayResult(rows, EncodeDate(2024, 1, 1) + 0.5);
    EXPECT_TRUE(r1.HasResult);
    EXPECT_EQ(r1.Tens, 0);
    EXPECT_EQ(r1.Units, 7);
    const auto r2 = GetDayResult(rows, EncodeDate(2024, 1, 2));
    // A missing tens digit makes the day resultless, yet the stored digits are still returned as
    // they are.
    EXPECT_FALSE(r2.HasResult);
    EXPECT_EQ(r2.Tens, MissingDigit);
    EXPECT_EQ(r2.Units, 3);
    // With no row for the date, both digits come back as MissingDigit.
    const auto r3 = GetDayResult(rows, EncodeDate(2024, 1, 3));
    EXPECT_FALSE(r3.HasResult);
    EXPECT_EQ(r3.Tens, MissingDigit);
    EXPECT_EQ(r3.Units, MissingDigit);
}

TEST(ComputeDayRatiosTest, DividesByValidMatchesAndCountsRepeatedPositionsTwice)
{
    // Window days 0 and 1 both match the base day (2) everywhere; day 1 follows day 0 without a result.
    std::vector<TKQXSOptimized> rows{MakeRow(EncodeDate(2024, 1, 1), 3, 3, 3), MakeRow(EncodeDate(2024, 1, 2), 3, 3, 3),
                                     MakeRow(EncodeDate(2024, 1, 3), 3, 1, 2)};
    // Marks the second day so that it counts as lacking a result. Day 0's match is then dropped,
    // as the expectations below show.
    rows[1].Digits[3] = MissingDigit;
    // Position 9 is listed twice, so each match of day 1 counts twice there; that gives three
    // counted matches from one window day.
    const std::vector<int> positions{9, 9, 12};
    // The base day is the latest stored day before the given date: 2024-01-04 gives index 2
    // (2024-01-03).
    const auto r = ComputeDayRatios(rows, 30, positions, EncodeDate(2024, 1, 4));
    EXPECT_EQ(r.BaseIndex, 2);
    EXPECT_EQ(r.ValidMatches, 3); // day 1 (followed by 12) three times; day 0 is followed by no result
    EXPECT_EQ(r.Counts[KindHead][1], 3);
    // Ratio = count / valid matches * 100: 3 / 3 gives 100 for head 1, taken from the following
    // result 12.
    EXPECT_EQ(r.Ratios[KindHead][1], 100.0);
    EXPECT_EQ(r.Ratios[KindTouch][1], 100.0);
    EXPECT_EQ(r.Ratios[KindTouch][2], 100.0); // touch ratios may add up past 100
    // Sum digit 3 comes from 1 + 2 of the result 12.
    EXPECT_EQ(r.Ratios[KindSum][3], 100.0);

    // A look-back of zero or less counts nothing and leaves all ratios at zero, without failing.
    for (int n : {0, -1}) {
        const auto none = ComputeDayRatios(rows, n, positions, EncodeDate(2024, 1, 4));
        EXPECT_EQ(none.ValidMatches, 0);
        EXPECT_EQ(none.Ratios, TKindRatios{});
    }
    // No stored day comes before the first row, so there is no base day (-1) and the ratios stay
    // zero.
    const auto first = ComputeDayRatios(rows, 30, positions, EncodeDate(2024, 1, 1));
    EXPECT_EQ(first.BaseIndex, -1);
    EXPECT_EQ(first.Ratios, TKindRatios{});
    // Position 108 is outside the table; like position 0 further below, it throws
    // std::out_of_range rather than being skipped.
    EXPECT_THROW(ComputeDayRatios(rows, 30, std::vector<int>{108}, EncodeDate(2024, 1, 4)), std::out_of_range);
}

// Builds 12 consecutive days from 2024-02-01, with tens i % 10 and units (i * 7) % 10 for day i.
// One day then loses its result and one is removed, leaving 11 rows.
std::vector<TKQXSOptimized> SmallHistory()
{
    std::vector<TKQXSOptimized> rows;
    const TDateValue first = EncodeDate(2024, 2, 1);
    for (int i = 0; i < 12; ++i) {
        rows.push_back(MakeRow(first + i, static_cast<uint8_t>(i % 3), static_cast<uint8_t>(i % 10),
                               static_cast<uint8_t>((i * 7) % 10)));
    }
    rows[5].Digits[4] = MissingDigit; // 2024-02-06 has no result
    rows.erase(rows.begin() + 8);     // 2024-02-09 is not stored
    return rows;
}

// Rows come newest first, numbered from 1, with a running total. The to-date's time of day (+0.9)
// is ignored, and the default parameters run in exclude mode.
TEST(RunBackTestTest, RowsRunFromTheToDateBackwards)
{
    const auto rows = SmallHistory();
    TBackTestParams params;
    params.FromDate = EncodeDate(2024, 2, 3);
    params.ToDate = EncodeDate(2024, 2, 11) + 0.9;
    const auto r = RunBackTest(rows, params);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.RuleTitle, "Dàn Loại");
    // 3..11 February less the 6th (no result) and the 9th (not stored).
    ASSERT_EQ(r.Rows.size(), 7u);
    EXPECT_EQ(r.Rows.front().Ngay, EncodeDate(2024, 2, 11));
    EXPECT_EQ(r.Rows.back().Ngay, EncodeDate(2024, 2, 3));
    int total = 0;
    int wins = 0;
    // Recomputes the running total and the win count independently, checking each row's TongCong
    // and the final Wins.
    for (std::size_t i = 0; i < r.Rows.size(); ++i) {
        const auto& row = r.Rows[i];
        EXPECT_EQ(row.STT, static_cast<int>(i) + 1);
        total += row.ThangThua;
        wins += row.ThangThua > 0 ? 1 : 0;
        EXPECT_EQ(row.TongCong, total);
        EXPECT_EQ(row.RODA.size(), 2u);
    }
    // 3 February is day i = 2: tens 2 and units 14 % 10 = 4.
    EXPECT_EQ(r.Rows.back().RODA, "24");
    EXPECT_EQ(r.Rows.front().RODA, "00"); // 11 February: tens 0 and units 0 keep both characters
    EXPECT_EQ(r.TongCong, total);
    EXPECT_EQ(r.Wins, wins);
    EXPECT_EQ(r.Summary, FormatBackTestSummary(wins, 7, total));
}

// The command-line tool writes a run from its scored days, with no row per day; they must give the rows' texts
// and figures, whatever the counts (none, ten, more than ten).
TEST(RunBackTestTest, ScoredDaysGiveTheRowsTexts)
{
    // 120 generated days from seed 3, with some results missing and some days not stored.
    const auto rows =
        test::MakeRandomRows(EncodeDate(2019, 3, 1), {.Days = 120, .MissingRate = 0.05, .GapRate = 0.1}, 3);
    // Steps back from the last stored date to a day with a result, because a to-date without one
    // makes the run refuse.
    TDateValue to = rows.back().Ngay;
    while (!GetDayResult(rows, to).HasResult) {
        to -= 1;
    }
    // Head, tail, sum and touch counts per run: all ones, one with zeros and exactly ten, one with
    // twelve (above ten).
    const std::array<std::array<int, kKindCount>, 3> counts{{{1, 1, 1, 1}, {0, 10, 3, 0}, {12, 2, 0, 7}}};
    for (const auto& c : counts) {
        TBackTestParams params;
        params.FromDate = rows.front().Ngay;
        params.ToDate = to;
        params.HeadCount = c[0];
        params.TailCount = c[1];
        params.SumCount = c[2];
        params.TouchCount = c[3];
        const TBackTestScores scores = ScoreBackTest(rows, params);
        const TBackTestResult result = RunBackTest(rows, params);
        ASSERT_TRUE(scores.Ok);
        ASSERT_EQ(scores.Days.size(), result.Rows.size());
        for (std::size_t k = 0; k < scores.Days.size(); ++k) {
            const TScoredDay& day = scores.Days[k];
            const TBackTestRow& row = result.Rows[k];
            EXPECT_EQ(RuleTextOf(day), row.DanLoai);
            // AppendRuleText must add the same text after existing content, without replacing it.
            std::string appended = "x";
            AppendRuleText(appended, day);
            EXPECT_EQ(appended, "x" + row.DanLoai);
            // RODA is the two result digits written as characters.
            EXPECT_EQ(std::string({static_cast<char>('0' + day.Tens), static_cast<char>('0' + day.Units)}), row.RODA);
            EXPECT_EQ(day.Ngay, row.Ngay);
            EXPECT_EQ(day.ThangThua, row.ThangThua);
        }
        EXPECT_EQ(scores.Summary, result.Summary);
        EXPECT_EQ(scores.ChanceLine, result.ChanceLine);
        // The equity figures must agree whether they are computed from scored days or from the
        // full rows.
        const TEquity fromDays = ComputeEquityOfDays(scores.Days);
        const TEquity fromRows = ComputeEquity(result.Rows);
        EXPECT_EQ(fromDays.Total, fromRows.Total);
        EXPECT_EQ(fromDays.Drawdown, fromRows.Drawdown);
        EXPECT_EQ(fromDays.LongestLosingRun, fromRows.LongestLosingRun);
    }
}

TEST(RunBackTestTest, StopsWhenTheToDateHasNoResult)
{
    const auto rows = SmallHistory();
    // A day the store lacks may still come; a day without a draw (09/02/2024, the eve of Tết) never will, and says
    // so.
    const std::pair<TDateValue, const char*> cases[] = {
        {EncodeDate(2024, 2, 6), "Ngày kết thúc chưa có RODA, vui lòng chọn lại!"},
        {EncodeDate(2024, 2, 9), "Ngày kết thúc 09/02/2024: Không quay (Tết), vui lòng chọn lại!"},
        {EncodeDate(2024, 3, 1), "Ngày kết thúc chưa có RODA, vui lòng chọn lại!"},
    };
    for (const auto& [to, message] : cases) {
        // Traces each case by its date text.
        SCOPED_TRACE(DateToNgayText(to));
        TBackTestParams params;
        params.FromDate = EncodeDate(2024, 2, 1);
        params.ToDate = to;
        for (const auto& r : {RunBackTest(rows, params), RunBackTestLiteral(rows, params)}) {
            EXPECT_FALSE(r.Ok);
            EXPECT_EQ(r.Stop, TBackTestStop::ToDateHasNoResult);
            EXPECT_EQ(r.Refusal, message);
            EXPECT_TRUE(r.Rows.empty());
        }
    }
}

// A reversed date range is not a refusal: the run succeeds with no rows and a zero summary.
TEST(RunBackTestTest, FromDateAfterToDateWritesNoRow)
{
    const auto rows = SmallHistory();
    TBackTestParams params;
    params.FromDate = EncodeDate(2024, 2, 11);
    params.ToDate = EncodeDate(2024, 2, 10);
    const auto r = RunBackTest(rows, params);
    ASSERT_TRUE(r.Ok);
    EXPECT_TRUE(r.Rows.empty());
    EXPECT_EQ(r.Summary, "Win: 0/0 - Tổng Cộng: +0");
}

// From a date before the history to 12 February there are 10 scored days: 11 stored rows minus the
// 6th. With no picks, exclude mode plays all 100 numbers and take mode plays none; either way each
// day gains 0.
TEST(RunBackTestTest, ExcludeWithNoPicksPlaysEverythingAndNeverWins)
{
    const auto rows = SmallHistory();
    TBackTestParams params;
    params.FromDate = EncodeDate(2024, 1, 1);
    params.ToDate = EncodeDate(2024, 2, 12);
    params.HeadCount = params.TailCount = params.SumCount = params.TouchCount = 0;
    for (bool exclude : {true, false}) {
        params.ExcludeMode = exclude;
        const auto r = RunBackTest(rows, params);
        ASSERT_TRUE(r.Ok);
        EXPECT_EQ(r.RuleTitle, exclude ? "Dàn Loại" : "Dàn Lấy");
        EXPECT_EQ(r.Rows.size(), 10u);
        for (const auto& row : r.Rows) {
            EXPECT_EQ(row.ThangThua, 0);
            EXPECT_EQ(row.DanLoai, "");
        }
        EXPECT_EQ(r.Summary, "Win: 0/10 - Tổng Cộng: +0");
    }
}

// The first stored day has no earlier days, so all ratios tie and the lowest digits win whichever
// order is asked for. HeadCount 2 gives Đầu 0 and Đầu 1, and the other kinds keep their default of
// one digit.
TEST(RunBackTestTest, FirstStoredDayPicksLowestDigitsInBothOrders)
{
    const auto rows = SmallHistory();
    TBackTestParams params;
    params.FromDate = rows.front().Ngay;
    params.ToDate = rows.front().Ngay;
    params.HeadCount = 2;
    for (bool ascending : {true, false}) {
        params.Ascending = ascending;
        const auto r = RunBackTest(rows, params);
        ASSERT_EQ(r.Rows.size(), 1u);
        EXPECT_EQ(r.Rows[0].DanLoai, "Đầu 0, Đầu 1, Đuôi 0, Tổng 0, Chạm 0");
        // 1 February is day i = 0, so both result digits are 0.
        EXPECT_EQ(r.Rows[0].RODA, "00");
    }
}

// Position 0 is rejected by throwing, like 108 above.
TEST(RunBackTestTest, RefusesPositionsOutsideTheTable)
{
    TBackTestParams params;
    params.Positions = {0};
    EXPECT_THROW(RunBackTest(SmallHistory(), params), std::out_of_range);
}

// ---- The fast run against the literal one ----

void ExpectSameRun(const TBackTestResult& fast, const TBackTestResult& literal)
{
    // ASSERT on Ok and on the row count stops the helper early, so rows are never indexed past the
    // shorter run.
    ASSERT_EQ(fast.Ok, literal.Ok);
    EXPECT_EQ(fast.Stop, literal.Stop);
    EXPECT_EQ(fast.Refusal, literal.Refusal);
    EXPECT_EQ(fast.RuleTitle, literal.RuleTitle);
    ASSERT_EQ(fast.Rows.size(), literal.Rows.size());
    for (std::size_t i = 0; i < fast.Rows.size(); ++i) {
        const auto& a = fast.Rows[i];
        const auto& b = literal.Rows[i];
        ASSERT_EQ(a.STT, b.STT) << "row " << i;
        ASSERT_EQ(a.Ngay, b.Ngay) << "row " << i;
        // The date is added to the rule-text message, because rule texts are where the ranking of
        // the two runs would differ.
        ASSERT_EQ(a.DanLoai, b.DanLoai) << "row " << i << " " << DateToNgayText(a.Ngay);
        ASSERT_EQ(a.RODA, b.RODA) << "row " << i;
        ASSERT_EQ(a.ThangThua, b.ThangThua) << "row " << i;
        ASSERT_EQ(a.TongCong, b.TongCong) << "row " << i;
        ASSERT_EQ(a.FrameDay, b.FrameDay) << "row " << i;
        ASSERT_EQ(a.Missing, b.Missing) << "row " << i;
    }
    EXPECT_EQ(fast.Wins, literal.Wins);
    EXPECT_EQ(fast.TongCong, literal.TongCong);
    EXPECT_EQ(fast.Summary, literal.Summary);
    EXPECT_EQ(fast.FrameLine, literal.FrameLine);
    EXPECT_EQ(fast.ChanceLine, literal.ChanceLine);
    EXPECT_EQ(fast.MissingDays, literal.MissingDays);
    EXPECT_EQ(fast.MissingLine, literal.MissingLine);
}

// Draws parameters that reach the edges: from-dates before the history, after the to-date or
// inside it, look-backs around the row count and beyond, empty or repeated positions, and counts
// from -2 to 12.
TBackTestParams RandomParams(const std::vector<TKQXSOptimized>& rows, std::mt19937& rng)
{
    TBackTestParams p;
    // An empty store falls back to a fixed date, so first equals last and span is 1.
    const TDateValue first = rows.empty() ? EncodeDate(2020, 1, 1) : rows.front().Ngay;
    const TDateValue last = rows.empty() ? first : rows.back().Ngay;
    // Number of calendar days from first to last, both ends included.
    const auto span = static_cast<unsigned>(last - first) + 1;
    // One time in five the to-date is the last stored day; otherwise it is any day in the span,
    // stored or not.
    p.ToDate = rng() % 5 == 0 ? last : first + rng() % span;
    switch (rng() % 4) {
    case 0:
        p.FromDate = first - 10;
        break; // before the history
    case 1:
        p.FromDate = p.ToDate + 1 + rng() % 3;
        break; // after the to-date
    default:
        // Subtracting up to span + 4 days can put the from-date before the first stored day.
        p.FromDate = p.ToDate - rng() % (span + 5);
        break;
    }
    const int n = static_cast<int>(rows.size());
    // Look-backs around the store size (n - 1, n, n + 5) test the edge of the history; zero,
    // negatives and INT_MAX test the limits of the window.
    const int lookBacks[] = {-3, 0, 1, 2, 3, 7, 30, n - 1, n, n + 5, 1000000, INT_MAX};
    p.LookBack = lookBacks[rng() % std::size(lookBacks)];
    if (rng() % 3 == 0) {
        p.Positions = AllPositions();
    } else {
        p.Positions.clear();
        const unsigned count = rng() % 12; // may be 0: nothing counted
        for (unsigned i = 0; i < count; ++i) {
            // Few distinct positions, so that repetitions are common; 4 and 5 hold the result digits.
            const int pool[] = {1, 4, 5, 7, 50, 51, 106, 107};
            p.Positions.push_back(pool[rng() % std::size(pool)]);
        }
    }
    p.ExcludeMode = rng() % 2 == 0;
    p.Ascending = rng() % 2 == 0;
    // Counts from -2 to 12, covering negative, zero and above-ten requests.
    auto count = [&rng] { return static_cast<int>(rng() % 15) - 2; };
    p.HeadCount = count();
    p.TailCount = count();
    p.SumCount = count();
    p.TouchCount = count();
    // Frames and payouts too: a frame's later days replay its first day's picks, which the two runs do apart.
    p.Frame = 1 + static_cast<int>(rng() % kMaxFrame);
    // Payouts of 100, 80, 1 and 99.
    const int payouts[] = {100, 80, 1, 99};
    p.Payout = payouts[rng() % std::size(payouts)];
    return p;
}

TEST(FastBackTestTest, EqualsTheLiteralRunOnGeneratedStores)
{
    // A fixed seed keeps the drawn parameters repeatable between runs of the test.
    std::mt19937 rng(2024);
    const test::TRandomStoreShape shapes[] = {
        {.Days = 0},
        {.Days = 1},
        {.Days = 2, .DigitRange = 2},
        {.Days = 40, .DigitRange = 2},
        {.Days = 80, .MissingRate = 0.1, .DigitRange = 3},
        {.Days = 120, .MissingRate = 0.02, .GapRate = 0.2, .DigitRange = 10},
        {.Days = 150, .MissingRate = 0.3, .GapRate = 0.05, .DigitRange = 4},
        {.Days = 60, .MissingRate = 0.5, .DigitRange = 2},
    };
    int runs = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        for (const auto& shape : shapes) {
            // Each store gets its own seed from the loop seed and its day count.
            const auto rows = test::MakeRandomRows(EncodeDate(2019, 3, 1), shape, seed * 31 + shape.Days);
            for (int k = 0; k < 6; ++k) {
                const TBackTestParams params = RandomParams(rows, rng);
                SCOPED_TRACE("seed " + std::to_string(seed) + ", days " + std::to_string(shape.Days) + ", N " +
                             std::to_string(params.LookBack) + ", to " + DateToNgayText(params.ToDate));
                ExpectSameRun(RunBackTest(rows, params), RunBackTestLiteral(rows, params));
                ++runs;
            }
        }
    }
    // 12 seeds × 8 shapes × 6 parameter draws = 576 comparisons, confirming that no loop was cut
    // short.
    EXPECT_EQ(runs, 12 * 8 * 6);
}

// The literal run is computed once. The fast run must match it whatever parallelism TBB is
// allowed.
TEST(FastBackTestTest, SameRowsWhateverTheNumberOfThreads)
{
    const auto rows =
        test::MakeRandomRows(EncodeDate(2019, 3, 1), {.Days = 300, .MissingRate = 0.05, .GapRate = 0.1}, 5);
    TBackTestParams params;
    params.FromDate = rows.front().Ngay;
    params.ToDate = rows.back().Ngay;
    params.LookBack = 45;
    const auto literal = RunBackTestLiteral(rows, params);
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        // The limit holds only while this object is alive, so each pass of the loop runs under its
        // own thread count.
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads));
        ExpectSameRun(RunBackTest(rows, params), literal);
    }
}

TEST(FastBackTestTest, StoresOutOfOrderOrWithOddBytesStillGiveTheLiteralRun)
{
    std::mt19937 rng(77);
    // Generated digits from a narrow range of 3 make ties in the ranking common.
    auto rows = test::MakeRandomRows(EncodeDate(2019, 3, 1), {.Days = 50, .DigitRange = 3}, 9);
    auto shuffled = rows;
    // Swapping two rows breaks the date order of the store while leaving its first and last rows
    // in place.
    std::swap(shuffled[10], shuffled[30]);
    auto odd = rows;
    // Writes a value outside 0..9 into one stored digit.
    odd[20].Digits[6] = 42;
    for (const auto* store : {&shuffled, &odd}) {
        for (int k = 0; k < 10; ++k) {
            const auto params = RandomParams(*store, rng);
            ExpectSameRun(RunBackTest(*store, params), RunBackTestLiteral(*store, params));
        }
    }
}

TEST(FastBackTestTest, EqualsTheLiteralRunOnTheBundledHistory)
{
    // MORVANEL_SOURCE_DIR comes from the build; the bundled history must hold more than 7000 rows.
    const auto rows = test::LoadRowsFromCsv(std::string(MORVANEL_SOURCE_DIR) + "/resources/xsmb.csv");
    ASSERT_GT(rows.size(), 7000u);
    struct TCase
    {
        int LookBack;
        const char* Positions;
        bool Exclude;
        bool Ascending;
        int Counts;
    };
    // Look-backs of 30, 7804 and 1000000 days, with positions given as text, including an empty
    // list and a repeated position 5.
    const TCase cases[] = {
        {30, "", true, true, 1},
        {7804, "", false, false, 2},
        {1000000, "4,5,5,17", true, false, 3},
        {365, "1 2 3", false, true, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.LookBack);
        TBackTestParams params;
        params.ToDate = rows.back().Ngay;
        // Scores the last 26 calendar days of the bundled history.
        params.FromDate = rows.back().Ngay - 25;
        params.LookBack = c.LookBack;
        params.Positions = ParseTestPositions(c.Positions);
        params.ExcludeMode = c.Exclude;
        params.Ascending = c.Ascending;
        params.HeadCount = params.TailCount = params.SumCount = params.TouchCount = c.Counts;
        ExpectSameRun(RunBackTest(rows, params), RunBackTestLiteral(rows, params));
    }
}

// From 10,000 valid matches on, neighbouring counts can round to one ratio and the fast run ranks by the rounded
// ratio instead of the count: look-backs around and far beyond that point, over three months of real draws.
TEST(FastBackTestTest, RanksLikeTheRatiosBeyondTenThousandMatches)
{
    const auto rows = test::LoadRowsFromCsv(std::string(MORVANEL_SOURCE_DIR) + "/resources/xsmb.csv");
    // Look-backs below, around and well above the point where the ratios begin to round together,
    // in both ranking orders.
    for (int lookBack : {900, 1000, 1100, 2500}) {
        for (bool ascending : {true, false}) {
            SCOPED_TRACE(std::to_string(lookBack) + (ascending ? " Tăng" : " Giảm"));
            TBackTestParams params;
            params.ToDate = rows.back().Ngay;
            params.FromDate = rows.back().Ngay - 90;
            params.LookBack = lookBack;
            params.Ascending = ascending;
            // Five digits per kind give many picks, so ties near the cut-off are likely to matter.
            params.HeadCount = params.TailCount = params.SumCount = params.TouchCount = 5;
            ExpectSameRun(RunBackTest(rows, params), RunBackTestLiteral(rows, params));
        }
    }
}

} // namespace
} // namespace morvanel

#if defined(__SANITIZE_THREAD__)
// The system's libtbb is not built with ThreadSanitizer, so the start of the pool's tasks and the caller's wait
// for them are invisible to it, and every access on a pool thread to data written before the parallel loop is
// reported. Reports whose stacks pass through the pool are therefore dropped; the split itself is checked by
// FastBackTestTest (the same rows with 1, 2, 3 and 8 threads).
extern "C" const char* __tsan_default_suppressions()
{
    // Each line is one suppression; race: drops data race reports whose stack passes through the
    // named library.
    return "race:libtbb.so\n";
}
#endif
