/*
 * Tests CalculateStatistics, which takes the latest stored day before the chosen date as the base.
 * For each of 107 positions it counts the earlier days, up to N back, whose digit there equals the
 * base day's. For each match, it tallies the result number of the day after it (digits 3 and 4) by
 * kind and digit, while overall ratios divide by all matches. Checks cover a fixture worked
 * example, refusals in their check order, the look-back parser, the result label, missing digits,
 * and a brute-force recount on random stores. RatioOf's rounding and the display sort are checked
 * as well.
 */
#include "stats/Statistics.h"

#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvanel {
namespace {

using test::MakeRow;

// Each position has 40 rows, 10 per kind; position 51's head 0, for example, is row 2000.
const TViTriRow& RowOf(const TStatisticsResult& r, int position, int kind, int digit)
{
    return r.ViTri.at(static_cast<std::size_t>((position - 1) * 40 + kind * 10 + digit));
}

double TyLe(const TStatisticsResult& r, int kind, int digit)
{
    return r.Ratios[static_cast<std::size_t>(kind)][static_cast<std::size_t>(digit)].TyLe;
}

// The fixture is loaded once for the whole suite, so tests only read Rows.
class WorkedExampleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Rows = test::LoadRowsFromCsv(std::string(MORVANEL_FIXTURES_DIR) + "/stats-worked-example.csv");
    }
    static std::vector<TKQXSOptimized> Rows;
};
std::vector<TKQXSOptimized> WorkedExampleTest::Rows;

TEST_F(WorkedExampleTest, PositionSevenCountsTheDaysAfterItsMatches)
{
    ASSERT_EQ(Rows.size(), 6u);
    // Chosen 6 March with N = 4: the base is row 4, dated 5 March, and the label reads the 6 March
    // row's result.
    const auto r = CalculateStatistics(Rows, EncodeDate(2024, 3, 6), 4);
    ASSERT_TRUE(r.Ok) << r.Refusal;
    EXPECT_EQ(r.BaseIndex, 4);
    EXPECT_EQ(r.BaseDate, EncodeDate(2024, 3, 5));
    EXPECT_EQ(r.ResultLabel, "Kết Quả: 61");
    EXPECT_EQ(r.MatchTotal, 2);
    EXPECT_EQ(r.ValidMatches, 2);

    // The two matches give results 58 and 99. Their sums 13 and 18 keep the last digit, 3 and 8,
    // and 99 adds touch 9 once, so nine labels count 1.
    const std::vector<std::string> expectedNonZero{"Đầu 5",  "Đầu 9",  "Đuôi 8", "Đuôi 9", "Tổng 3",
                                                   "Tổng 8", "Chạm 5", "Chạm 8", "Chạm 9"};
    std::vector<std::string> nonZero;
    for (const TViTriRow& row : r.ViTri) {
        if (row.ViTri == 7) {
            EXPECT_EQ(row.So, 4);
            EXPECT_EQ(row.XuatHien, 2);
            if (row.SoLan != 0) {
                EXPECT_EQ(row.SoLan, 1) << row.Ra;
                nonZero.push_back(row.Ra);
            }
        } else {
            EXPECT_EQ(row.XuatHien, 0) << "position " << row.ViTri;
            EXPECT_EQ(row.SoLan, 0) << "position " << row.ViTri;
        }
    }
    EXPECT_EQ(nonZero, expectedNonZero);

    // Only position 7 matched, so the total is its 2 matches.
    for (int kind = 0; kind < kKindCount; ++kind) {
        for (int digit = 0; digit < 10; ++digit) {
            const bool hit = (kind == KindHead && (digit == 5 || digit == 9)) ||
                             (kind == KindTail && (digit == 8 || digit == 9)) ||
                             (kind == KindSum && (digit == 3 || digit == 8)) ||
                             (kind == KindTouch && (digit == 5 || digit == 8 || digit == 9));
            SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(digit));
            EXPECT_EQ(r.Ratios[static_cast<std::size_t>(kind)][static_cast<std::size_t>(digit)].GiaTri, digit);
            // One result out of the 2 matches is 50 %.
            EXPECT_EQ(TyLe(r, kind, digit), hit ? 50.0 : 0.0);
        }
    }
}

TEST_F(WorkedExampleTest, RowsRunByPositionKindAndDigit)
{
    const auto r = CalculateStatistics(Rows, EncodeDate(2024, 3, 6), 4);
    ASSERT_EQ(r.ViTri.size(), 4280u);
    const char* kinds[] = {"Đầu ", "Đuôi ", "Tổng ", "Chạm "};
    for (std::size_t i = 0; i < r.ViTri.size(); ++i) {
        const TViTriRow& row = r.ViTri[i];
        // STT runs from 1, the position changes every 40 rows, and the kind word changes every 10.
        ASSERT_EQ(row.STT, static_cast<int>(i) + 1);
        ASSERT_EQ(row.ViTri, static_cast<int>(i / 40) + 1);
        ASSERT_EQ(row.Ra, kinds[(i / 10) % 4] + std::to_string(i % 10));
    }
}

TEST_F(WorkedExampleTest, DateAfterTheLastDayHasNoResultYet)
{
    // After the last stored day, the last row is the base and no following row exists, so the
    // label shows no result.
    const auto r = CalculateStatistics(Rows, EncodeDate(2024, 3, 7), 4);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.BaseIndex, 5);
    EXPECT_EQ(r.ResultLabel, "Kết Quả: --");
}

TEST_F(WorkedExampleTest, TimeOfDayOfTheChosenDateIsDropped)
{
    // The fraction of a day is dropped, so 6 March at 18:00 picks the same base as 6 March.
    const auto r = CalculateStatistics(Rows, EncodeDate(2024, 3, 6) + 0.75, 4);
    EXPECT_EQ(r.BaseIndex, 4);
    EXPECT_EQ(r.ResultLabel, "Kết Quả: 61");
}

// The checks run in order: data first, then N, then the base day. An empty store with N = 0 still
// reports no data, and N = −5 with a date before every row reports the look-back. Every refusal
// leaves BaseIndex at −1 and no rows.
TEST(CalculateStatisticsTest, StopsCarryTheirMessagesInCheckOrder)
{
    const std::vector<TKQXSOptimized> none;
    const std::vector<TKQXSOptimized> two{MakeRow(EncodeDate(2024, 1, 1), 1, 2, 3),
                                          MakeRow(EncodeDate(2024, 1, 2), 1, 4, 5)};
    struct TCase
    {
        const char* Name;
        std::span<const TKQXSOptimized> Rows;
        TDateValue Date;
        int N;
        TStatisticsStop Stop;
        const char* Message;
    };
    const TCase cases[] = {
        {"empty store", none, EncodeDate(2024, 1, 2), 30, TStatisticsStop::NoData, "Chưa có dữ liệu RODA để thống kê!"},
        {"empty store before N", none, EncodeDate(2024, 1, 2), 0, TStatisticsStop::NoData,
         "Chưa có dữ liệu RODA để thống kê!"},
        {"N zero", two, EncodeDate(2024, 1, 2), 0, TStatisticsStop::LookBackNotPositive, "Số ngày thống kê phải > 0!"},
        {"N negative before date", two, EncodeDate(2000, 1, 1), -5, TStatisticsStop::LookBackNotPositive,
         "Số ngày thống kê phải > 0!"},
        {"date on first day", two, EncodeDate(2024, 1, 1), 30, TStatisticsStop::NoBaseDay,
         "Không tìm thấy ngày dữ liệu phù hợp!"},
        {"date before first day", two, EncodeDate(2023, 12, 1), 30, TStatisticsStop::NoBaseDay,
         "Không tìm thấy ngày dữ liệu phù hợp!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto r = CalculateStatistics(c.Rows, c.Date, c.N);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Stop, c.Stop);
        EXPECT_EQ(r.Refusal, c.Message);
        EXPECT_TRUE(r.ViTri.empty());
        EXPECT_EQ(r.BaseIndex, -1);
    }
}

TEST(CalculateStatisticsTest, LookBackTextThatIsNoIntegerCountsAsThirty)
{
    // Only text that is not an integer falls back to 30: "0" and "−5" come back as written, and
    // CalculateStatistics refuses them later.
    const std::pair<const char*, int> cases[] = {{"", 30},   {"abc", 30}, {"12x", 30}, {"0", 0},
                                                 {"-5", -5}, {"45", 45},  {"+7", 7},   {"1000000", 1000000}};
    for (const auto& [text, n] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseLookBack(text), n);
    }
}

TEST(CalculateStatisticsTest, BaseDayFirstGivesEmptyWindowAndFullTable)
{
    const std::vector<TKQXSOptimized> rows{MakeRow(EncodeDate(2024, 1, 1), 1, 2, 3),
                                           MakeRow(EncodeDate(2024, 1, 2), 1, 4, 5)};
    // The chosen date's base is the first row, so the window is empty, yet all 4280 rows are still
    // built with zero counts.
    const auto r = CalculateStatistics(rows, EncodeDate(2024, 1, 2), 30);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.BaseIndex, 0);
    EXPECT_EQ(r.ResultLabel, "Kết Quả: 45");
    EXPECT_EQ(r.ViTri.size(), 4280u);
    EXPECT_EQ(r.MatchTotal, 0);
    for (const TViTriRow& row : r.ViTri) {
        ASSERT_EQ(row.XuatHien, 0);
        ASSERT_EQ(row.SoLan, 0);
    }
    for (const auto& table : r.Ratios) {
        for (const TRatioRow& row : table) {
            EXPECT_EQ(row.TyLe, 0.0);
        }
    }
}

TEST(CalculateStatisticsTest, ResultLabelNeedsTheChosenDayStoredRightAfterTheBase)
{
    TKQXSOptimized missingFourth = MakeRow(EncodeDate(2024, 1, 3), 1, MissingDigit, 5);
    const std::vector<TKQXSOptimized> rows{MakeRow(EncodeDate(2024, 1, 1), 1, 2, 3),
                                           MakeRow(EncodeDate(2024, 1, 2), 1, 0, 7), missingFourth,
                                           MakeRow(EncodeDate(2024, 1, 6), 1, 4, 5)};
    struct TCase
    {
        TDateValue Date;
        int Base;
        const char* Label;
    };
    // The label shows a result only when the row right after the base is dated the chosen day and
    // has both result digits.
    const TCase cases[] = {
        {EncodeDate(2024, 1, 2), 0, "Kết Quả: 07"},
        {EncodeDate(2024, 1, 3), 1, "Kết Quả: --"}, // stored, but its fourth digit is missing
        {EncodeDate(2024, 1, 5), 2, "Kết Quả: --"}, // not stored while a later day is
        {EncodeDate(2024, 1, 6), 2, "Kết Quả: 45"},
        {EncodeDate(2024, 2, 1), 3, "Kết Quả: --"}, // after the last stored day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DateToNgayText(c.Date));
        const auto r = CalculateStatistics(rows, c.Date, 30);
        ASSERT_TRUE(r.Ok);
        EXPECT_EQ(r.BaseIndex, c.Base);
        EXPECT_EQ(r.ResultLabel, c.Label);
    }
}

// Every position of these rows shows the same digit on the base day and on both window days, so each position
// matches twice; the day after one match has no result number.
TEST(CalculateStatisticsTest, MatchWithoutFollowingResultCountsOnlyAsMatch)
{
    std::vector<TKQXSOptimized> rows{MakeRow(EncodeDate(2024, 1, 1), 3, 3, 3), MakeRow(EncodeDate(2024, 1, 2), 3, 3, 3),
                                     MakeRow(EncodeDate(2024, 1, 3), 3, 3, 3)};
    rows[1].Digits[4] = MissingDigit; // day 1 follows day 0: no result number
    const auto r = CalculateStatistics(rows, EncodeDate(2024, 1, 4), 5);
    ASSERT_TRUE(r.Ok);
    // Position 5 of the base day is 3; day 1 has 255 there: only day 0 matches at position 5.
    EXPECT_EQ(r.MatchCounts[0], 2);
    EXPECT_EQ(r.MatchCounts[4], 1);
    EXPECT_EQ(r.MatchTotal, 106 * 2 + 1);
    // Valid matches: day 1 (followed by day 2, result 33) at 106 positions; day 0 is followed by day 1 (none).
    EXPECT_EQ(r.ValidMatches, 106);
    EXPECT_EQ(RowOf(r, 1, KindHead, 3).SoLan, 1);
    EXPECT_EQ(RowOf(r, 5, KindHead, 3).SoLan, 0);
    // Result 33 adds touch 3 once, sum 6.
    EXPECT_EQ(RowOf(r, 1, KindTouch, 3).SoLan, 1);
    EXPECT_EQ(RowOf(r, 1, KindSum, 6).SoLan, 1);
    // The denominator counts every match: 106 / 213.
    EXPECT_EQ(TyLe(r, KindHead, 3), RatioOf(106, 213));
    EXPECT_EQ(TyLe(r, KindHead, 3), 49.77);
    EXPECT_EQ(TyLe(r, KindTouch, 3), 49.77);
}

TEST(CalculateStatisticsTest, MissingDigitsMatchEachOther)
{
    std::vector<TKQXSOptimized> rows{MakeRow(EncodeDate(2024, 1, 1), 1, 0, 0), MakeRow(EncodeDate(2024, 1, 2), 2, 0, 0),
                                     MakeRow(EncodeDate(2024, 1, 3), 3, 2, 2)};
    // Digits[50] is position 51. The missing digit on day 0 equals the missing digit on the base
    // day, so they match, and the row shows 255.
    rows[0].Digits[50] = MissingDigit;
    rows[2].Digits[50] = MissingDigit;
    const auto r = CalculateStatistics(rows, EncodeDate(2024, 1, 4), 30);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(RowOf(r, 51, 0, 0).So, 255);
    EXPECT_EQ(r.MatchCounts[50], 1);
    EXPECT_EQ(RowOf(r, 51, KindHead, 0).SoLan, 1); // day 1 follows: result 00
    EXPECT_EQ(RowOf(r, 51, KindTouch, 0).SoLan, 1);
    // Only this one match exists in the whole store, so sum 0 has 1 of 1 = 100 %.
    EXPECT_EQ(r.MatchTotal, 1);
    EXPECT_EQ(TyLe(r, KindSum, 0), 100.0);
}

TEST(CalculateStatisticsTest, LookBackBeyondTheHistoryStopsAtTheFirstDay)
{
    // With the last day chosen, the base is row 118, so N = 118 reaches row 0. Any larger N, up to
    // INT_MAX, must give the same counts, while 117 stops one row short and, for this seed,
    // changes them.
    const auto rows = test::MakeRandomRows(EncodeDate(2020, 1, 1), {.Days = 120, .DigitRange = 4}, 7);
    const TDateValue d = rows.back().Ngay;
    const auto whole = CalculateStatistics(rows, d, 118);
    ASSERT_TRUE(whole.Ok);
    for (int n : {119, 7804, 1000000, 2147483647}) {
        SCOPED_TRACE(n);
        const auto r = CalculateStatistics(rows, d, n);
        ASSERT_TRUE(r.Ok);
        EXPECT_EQ(r.MatchCounts, whole.MatchCounts);
        EXPECT_EQ(r.OverallCounts, whole.OverallCounts);
    }
    const auto shorter = CalculateStatistics(rows, d, 117);
    EXPECT_NE(shorter.MatchCounts, whole.MatchCounts);
}

// The counting, redone the way it is written (positions outer, steps inner), on stores with many matches and
// missing digits.
TEST(CalculateStatisticsTest, CountsEqualThePositionByPositionScan)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const auto rows =
            test::MakeRandomRows(EncodeDate(2021, 5, 1), {.Days = 60, .MissingRate = 0.08, .DigitRange = 3}, seed);
        // N runs from 1 to 70, and odd seeds choose the day after row 20 + seed, which may not be
        // a stored day.
        const int n = 1 + static_cast<int>(seed * 7 % 70);
        const TDateValue d = rows[static_cast<std::size_t>(20 + seed)].Ngay + (seed % 2);
        const auto r = CalculateStatistics(rows, d, n);
        ASSERT_TRUE(r.Ok);
        const int b = r.BaseIndex;
        TKindCounts overall{};
        int total = 0;
        int valid = 0;
        for (int p = 1; p <= 107; ++p) {
            TKindCounts mine{};
            int matches = 0;
            for (int s = 1; s <= n && b - s >= 0; ++s) {
                const auto& day = rows[static_cast<std::size_t>(b - s)].Digits;
                if (day[static_cast<std::size_t>(p - 1)] !=
                    rows[static_cast<std::size_t>(b)].Digits[static_cast<std::size_t>(p - 1)]) {
                    continue;
                }
                ++matches;
                const auto& next = rows[static_cast<std::size_t>(b - s + 1)].Digits;
                // A missing digit is above 9, so k > 99 marks a match whose following day has no
                // result: it counts as a match but adds nothing.
                const int k = next[3] * 10 + next[4];
                if (k > 99) {
                    continue;
                }
                AddResultToCounts(mine, k / 10, k % 10);
                AddResultToCounts(overall, k / 10, k % 10);
                ++valid;
            }
            total += matches;
            for (int kind = 0; kind < 4; ++kind) {
                for (int digit = 0; digit < 10; ++digit) {
                    const TViTriRow& row = RowOf(r, p, kind, digit);
                    ASSERT_EQ(row.XuatHien, matches);
                    ASSERT_EQ(row.SoLan, mine[static_cast<std::size_t>(kind)][static_cast<std::size_t>(digit)]);
                }
            }
        }
        EXPECT_EQ(r.MatchTotal, total);
        EXPECT_EQ(r.ValidMatches, valid);
        for (int kind = 0; kind < 4; ++kind) {
            for (int digit = 0; digit < 10; ++digit) {
                const int count = overall[static_cast<std::size_t>(kind)][static_cast<std::size_t>(digit)];
                // The overall ratios divide by all matches, not by valid ones; the guard on total
                // only avoids dividing by zero.
                EXPECT_EQ(TyLe(r, kind, digit), valid == 0 ? 0.0 : RatioOf(count, total == 0 ? 1 : total));
            }
        }
    }
}

TEST(RoundRatioTest, HalvesGoAwayFromZeroInExtendedPrecision)
{
    struct TCase
    {
        int64_t Count;
        int64_t Total;
        double Expected;
    };
    // RatioOf gives a percentage to two decimals, with halves rounded away from zero. For example,
    // 1/800 is 0.125 %, which gives 0.13. Counts above the total are not clamped: 200/100 gives
    // 200.
    const TCase cases[] = {
        {1, 800, 0.13}, // 0.125: with a double 0.01 this would come out 0.12
        {1, 3, 33.33},  {2, 3, 66.67}, {7, 40, 17.5}, {1, 1, 100.0}, {0, 5, 0.0},
        {1, 8, 12.5},   {1, 6, 16.67}, {5, 7, 71.43}, {2, 9, 22.22}, {200, 100, 200.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Count) + "/" + std::to_string(c.Total));
        EXPECT_EQ(RatioOf(c.Count, c.Total), c.Expected);
    }
    EXPECT_EQ(RoundRatio(-0.125L), -0.13);
    // The widened double constant really is another number: the rounding must not use it.
    const long double viaDouble = std::trunc(0.125L / static_cast<long double>(0.01) + 0.5L) * 0.01L;
    EXPECT_NE(static_cast<double>(viaDouble), RoundRatio(0.125L));
}

TEST(SortedForDisplayTest, AscendingRatiosWithTiesByDigit)
{
    TRatioTable table{};
    const double ratios[] = {5, 1, 5, 0, 2, 0, 9, 1, 0, 3};
    for (int d = 0; d < 10; ++d) {
        table[static_cast<std::size_t>(d)] = {d, ratios[d]};
    }
    const TRatioTable sorted = SortedForDisplay(table);
    std::vector<int> digits;
    for (const auto& row : sorted) {
        digits.push_back(row.GiaTri);
    }
    // Ratios ascend and equal ratios go by digit: 0 at digits 3, 5, 8; then 1 at 1, 7; 2 at 4; 3
    // at 9; 5 at 0, 2; and 9 at 6.
    EXPECT_EQ(digits, (std::vector<int>{3, 5, 8, 1, 7, 4, 9, 0, 2, 6}));
}

} // namespace
} // namespace morvanel
