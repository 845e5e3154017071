// The lô tables on a hand-made store with known answers (a Tết break inside the window, a double twice on one
// day, a set whose longest gap ends at the store's last day), one table of cases per table, and their bad input.
#include "data/DrawCalendar.h"
#include "data/TextFormat.h"
#include "stats/DacBiet.h"
#include "stats/Gan.h"
#include "stats/GanDan.h"
#include "stats/LoKep.h"
#include "stats/LoRoi.h"
#include "stats/LoTextTables.h"
#include "stats/LoXien.h"
#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvanel::test {
namespace {

constexpr int kG6_1 = 20, kG7_1 = 23, kG7_2 = 24;

// Draws of February 2024 around Tết (no draw 09–12/02). Every prize ends in 99 unless set, and every 3 càng is 9
// and the đề unless set:
//   D0 06/02  đề 45 (3 càng 345), G7 11 11  (a double twice on one day)
//   D1 07/02  đề 12, G7 45, G6 11  (the day before's đề falls)
//   D2 08/02  đề 33 (no hundreds digit), G7 45 12
//   D3 13/02  đề 07, G7 33 12      (after Tết: the day before is 08/02, whose đề falls)
//   D4 14/02  đề 50, G7 12
//   D5 15/02  đề 51
//   D6 17/02  đề 60                 (16/02 is a draw day the store lacks)
const TDateValue D[] = {EncodeDate(2024, 2, 6),  EncodeDate(2024, 2, 7),  EncodeDate(2024, 2, 8),
                        EncodeDate(2024, 2, 13), EncodeDate(2024, 2, 14), EncodeDate(2024, 2, 15),
                        EncodeDate(2024, 2, 17)};

struct TStore
{
    std::vector<TKQXSOptimized> Rows;
    std::vector<TLoDay> Lo;
};

const TStore& HandMade()
{
    static const TStore store = [] {
        TStore s;
        const int des[] = {45, 12, 33, 7, 50, 51, 60};
        for (int d = 0; d < 7; ++d) {
            TKQXSOptimized row = MakeRow(D[d], 9, 9, 9);
            SetEnding(row, 0, des[d]);
            s.Rows.push_back(row);
        }
        s.Rows[0].Digits[2] = 3;
        s.Rows[2].Digits[2] = MissingDigit;
        SetEnding(s.Rows[0], kG7_1, 11);
        SetEnding(s.Rows[0], kG7_2, 11);
        SetEnding(s.Rows[1], kG7_1, 45);
        SetEnding(s.Rows[1], kG6_1, 11);
        SetEnding(s.Rows[2], kG7_1, 45);
        SetEnding(s.Rows[2], kG7_2, 12);
        SetEnding(s.Rows[3], kG7_1, 33);
        SetEnding(s.Rows[3], kG7_2, 12);
        SetEnding(s.Rows[4], kG7_1, 12);
        s.Lo = BuildLoDays(s.Rows);
        return s;
    }();
    return store;
}

const TDateValue kAfterD5 = D[5] + 1;

TEST(LoTablesTest, TheHandMadeStoreHasTetBetweenItsThirdAndFourthDraw)
{
    for (TDateValue day = EncodeDate(2024, 2, 9); day <= EncodeDate(2024, 2, 12); day += 1) {
        EXPECT_EQ(NoDrawReasonOf(day), TNoDrawReason::Tet) << FormatDateDMY(day);
    }
    EXPECT_TRUE(IsDrawDay(D[3]));
    EXPECT_TRUE(IsDrawDay(EncodeDate(2024, 2, 16)));
}

TEST(LoTablesTest, LoRoiOverAWindowAcrossTet)
{
    const TStore& s = HandMade();
    const TLoRoiResult r = ComputeLoRoi(s.Rows, s.Lo, {kAfterD5, 4, 0});
    ASSERT_TRUE(r.Ok) << r.Refusal;
    ASSERT_EQ(r.Numbers.size(), 1U);
    EXPECT_EQ(r.Numbers[0].Number, 99);
    EXPECT_EQ(r.Numbers[0].TimesBefore, 25);
    EXPECT_EQ(r.Numbers[0].TimesToday, 26);
    EXPECT_EQ(r.Base.DeBefore, 50);
    EXPECT_EQ(r.Base.DeFellTimes, 0);

    struct Case
    {
        TDateValue Date, DayBefore;
        int Fallen, Distinct, DeFellTimes;
    };
    const Case cases[] = {
        {D[5], D[4], 1, 3, 0},
        {D[4], D[3], 2, 4, 0},
        {D[3], D[2], 3, 4, 1}, // across Tết: 08/02's đề 33 is 13/02's G7
        {D[2], D[1], 3, 4, 1},
    };
    ASSERT_EQ(r.Window.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.Window[i].Date, cases[i].Date);
        EXPECT_EQ(r.Window[i].DayBefore, cases[i].DayBefore);
        EXPECT_EQ(r.Window[i].Fallen, cases[i].Fallen);
        EXPECT_EQ(r.Window[i].Distinct, cases[i].Distinct);
        EXPECT_EQ(r.Window[i].DeFellTimes, cases[i].DeFellTimes);
    }
    EXPECT_DOUBLE_EQ(r.MeanFallen, 9.0 / 4);
    EXPECT_NEAR(ChanceLoSeen(), 0.2377, 1e-4);
    EXPECT_NEAR(r.MeanExpected, 15.0 / 4 * ChanceLoSeen(), 1e-12);

    // The store's first draw has no day before: it is left out of a window that reaches it, and is no base day.
    const TLoRoiResult whole = ComputeLoRoi(s.Rows, s.Lo, {kAfterD5, 30, 0});
    ASSERT_TRUE(whole.Ok);
    EXPECT_EQ(whole.Window.size(), 5U);
    EXPECT_EQ(WindowText(whole.Series, 0), "30 ngày (có 5)");
    EXPECT_EQ(whole.Window.back().Date, D[1]);
    const TLoRoiResult first = ComputeLoRoi(s.Rows, s.Lo, {D[0] + 1, 30, 0});
    EXPECT_FALSE(first.Ok);
    EXPECT_EQ(first.Refusal, "Không có ngày quay trước ngày 06/02/2024");
}

TEST(LoTablesTest, LoKepCountsADoubleTwiceOnOneDayAsOneDayOfTwoTimes)
{
    const TStore& s = HandMade();
    const TLoKepResult r = ComputeLoKep(s.Rows, s.Lo, {kAfterD5, 30, 0});
    ASSERT_TRUE(r.Ok) << r.Refusal;
    EXPECT_EQ(r.Series.Days, 6); // clamped to the store
    EXPECT_EQ(WindowText(r.Series, 0), "30 ngày (có 6)");
    struct Case
    {
        int Number, Days, Times;
        TDateValue LastSeen;
        int Gan;
        std::vector<TLoKepHit> Hits;
    };
    const Case cases[] = {
        {11, 2, 3, D[1], 4, {{D[1], 1}, {D[0], 2}}},
        {33, 2, 2, D[3], 2, {{D[3], 1}, {D[2], 1}}},
        {0, 0, 0, 0, 6, {}},
        {99, 6, 24 + 24 + 24 + 24 + 25 + 26, D[5], 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Number);
        const TLoKepRow& row = r.Rows[static_cast<std::size_t>(c.Number / 11)];
        EXPECT_EQ(row.Number, c.Number);
        EXPECT_EQ(row.Days, c.Days);
        EXPECT_EQ(row.Times, c.Times);
        EXPECT_EQ(row.LastSeen, c.LastSeen);
        EXPECT_EQ(row.Gan, c.Gan);
        for (std::size_t i = 0; i < c.Hits.size(); ++i) {
            ASSERT_LT(i, row.Hits.size());
            EXPECT_EQ(row.Hits[i].Date, c.Hits[i].Date);
            EXPECT_EQ(row.Hits[i].Times, c.Hits[i].Times);
        }
    }
    // A window of two draws still gives the gan over the whole series.
    const TLoKepResult narrow = ComputeLoKep(s.Rows, s.Lo, {kAfterD5, 2, 0});
    EXPECT_EQ(narrow.Rows[1].Days, 0);
    EXPECT_EQ(narrow.Rows[1].Gan, 4);
    EXPECT_EQ(narrow.Rows[1].LastSeen, D[1]);
}

TEST(LoTablesTest, LoXienRanksByDaysThenByTheLatestDay)
{
    const TStore& s = HandMade();
    struct Case
    {
        int Size;
        std::vector<int> Set;
        std::array<int, 3> First;
        int FirstDays;
        TDateValue FirstLast;
        std::vector<TDateValue> SetDays;
    };
    const Case cases[] = {
        {2, {}, {12, 99, -1}, 4, D[4], {}},
        // Three triples share two draws each: the latest last draw ranks first.
        {3, {}, {12, 33, 99}, 2, D[3], {}},
        {2, {45, 12}, {12, 99, -1}, 4, D[4], {D[2], D[1]}},
        {2, {11, 45}, {12, 99, -1}, 4, D[4], {D[1], D[0]}},
        {3, {99, 45, 11}, {12, 33, 99}, 2, D[3], {D[1], D[0]}},
        {2, {7, 0}, {12, 99, -1}, 4, D[4], {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Size << " set of " << c.Set.size());
        const TLoXienResult r = ComputeLoXien(s.Rows, s.Lo, {{kAfterD5, 30, 0}, c.Size, 3, c.Set});
        ASSERT_TRUE(r.Ok) << r.Refusal;
        EXPECT_EQ(r.Size, c.Size);
        ASSERT_FALSE(r.Top.empty());
        EXPECT_EQ(r.Top[0].Numbers, c.First);
        EXPECT_EQ(r.Top[0].Days, c.FirstDays);
        EXPECT_EQ(r.Top[0].LastDay, c.FirstLast);
        EXPECT_EQ(r.SetDays, c.SetDays);
        EXPECT_NEAR(r.ExpectedDays, 6 * ChanceAllOf(c.Size), 1e-12);
    }
    const TLoXienResult triples = ComputeLoXien(s.Rows, s.Lo, {{kAfterD5, 30, 0}, 3, 3, {}});
    ASSERT_EQ(triples.Top.size(), 3U);
    EXPECT_EQ(triples.Top[1].Numbers, (std::array<int, 3>{12, 45, 99}));
    EXPECT_EQ(triples.Top[2].Numbers, (std::array<int, 3>{11, 45, 99}));
}

TEST(LoTablesTest, FairDrawChancesMatchTheirClosedForms)
{
    EXPECT_NEAR(ChanceAllOf(1), 1 - std::pow(0.99, 27), 1e-15);
    EXPECT_NEAR(ChanceAllOf(2), 1 - 2 * std::pow(0.99, 27) + std::pow(0.98, 27), 1e-15);
    EXPECT_NEAR(ChanceAllOf(3), 1 - 3 * std::pow(0.99, 27) + 3 * std::pow(0.98, 27) - std::pow(0.97, 27), 1e-15);
    // A run of at least L misses among n draws, against every sequence of n draws counted one by one.
    for (const double q : {0.3, 0.5, 0.9}) {
        for (int n = 1; n <= 10; ++n) {
            for (int L = 1; L <= n + 1; ++L) {
                double p = 0;
                for (unsigned bits = 0; bits < (1U << n); ++bits) { // bit set: a miss
                    int run = 0, longest = 0, misses = 0;
                    for (int i = 0; i < n; ++i) {
                        const bool miss = (bits >> i) & 1U;
                        misses += miss;
                        run = miss ? run + 1 : 0;
                        longest = std::max(longest, run);
                    }
                    if (longest >= L) {
                        p += std::pow(q, misses) * std::pow(1 - q, n - misses);
                    }
                }
                EXPECT_NEAR(ChanceOfRunAtLeast(n, L, q), p, 1e-12) << "q " << q << " n " << n << " L " << L;
            }
        }
    }
}

TEST(LoTablesTest, GanDanGapsOfSetsAndTheOpenGapAtTheStoresLastDay)
{
    const TStore& s = HandMade();
    struct Case
    {
        const char* Name;
        TDateValue Chosen;
        std::vector<int> Set;
        bool De;
        int Current;
        std::vector<TGanDanGap> Gaps;
        TGanDanGap Longest;
    };
    // A gap could have been one draw longer on 16/02, the draw day the store lacks; never on Tết.
    const std::vector<TDateValue> hole{EncodeDate(2024, 2, 16)};
    const TGanDanGap open4{4, D[3], D[6], false, true, hole};
    const TGanDanGap beforeHole{3, D[3], D[5], false, true, {}};
    const Case cases[] = {
        {"longest ends at the last day", D[6] + 1, {45, 11}, false, 4, {open4}, open4},
        {"one draw before", D[6], {45, 11}, false, 3, {beforeHole}, beforeHole},
        {"from the first draw",
         D[6] + 1,
         {7},
         false,
         3,
         {{3, D[0], D[2], true, false, {}}, {3, D[4], D[6], false, true, hole}},
         {3, D[4], D[6], false, true, hole}},
        {"never", D[6] + 1, {0}, false, 7, {{7, D[0], D[6], true, true, hole}}, {7, D[0], D[6], true, true, hole}},
        {"đề once", D[6] + 1, {45}, true, 6, {{6, D[1], D[6], false, true, hole}}, {6, D[1], D[6], false, true, hole}},
        {"every draw", D[6] + 1, {99}, false, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGanDanResult r = ComputeGanDan(s.Rows, s.Lo, {c.Chosen, 0, c.Set, c.De});
        ASSERT_TRUE(r.Ok) << r.Refusal;
        EXPECT_EQ(r.Current, c.Current);
        ASSERT_EQ(r.Gaps.size(), c.Gaps.size());
        for (std::size_t i = 0; i < c.Gaps.size(); ++i) {
            EXPECT_EQ(r.Gaps[i].Length, c.Gaps[i].Length);
            EXPECT_EQ(r.Gaps[i].From, c.Gaps[i].From);
            EXPECT_EQ(r.Gaps[i].To, c.Gaps[i].To);
            EXPECT_EQ(r.Gaps[i].FromStart, c.Gaps[i].FromStart);
            EXPECT_EQ(r.Gaps[i].Open, c.Gaps[i].Open);
            EXPECT_EQ(r.Gaps[i].Missing, c.Gaps[i].Missing);
        }
        EXPECT_EQ(r.Longest.Length, c.Longest.Length);
        EXPECT_EQ(r.Longest.To, c.Longest.To);
        const double q = c.De ? (100.0 - c.Set.size()) / 100 : std::pow((100.0 - c.Set.size()) / 100, 27);
        EXPECT_NEAR(r.MissChance, q, 1e-15);
        EXPECT_NEAR(r.ChanceCurrent, std::pow(q, c.Current), 1e-15);
    }
}

TEST(LoTablesTest, SpecialPrizeTablesShowTetAsNoDrawAndAMissingDayAsMissing)
{
    const TStore& s = HandMade();
    const TDeWeekGrid grid = ComputeDeWeeks(s.Rows, s.Lo, 2024, 2, 2024, 2);
    ASSERT_TRUE(grid.Ok) << grid.Refusal;
    ASSERT_EQ(grid.Weeks.size(), 5U); // 29/01 .. 03/03, Monday first
    EXPECT_EQ(grid.Weeks[0][0].Date, EncodeDate(2024, 1, 29));
    struct Case
    {
        std::size_t Week, Column;
        TDeCellKind Kind;
        std::string Text;
    };
    const Case cases[] = {
        {0, 0, TDeCellKind::Outside, ""},                // 29/01: January
        {0, 3, TDeCellKind::NotStored, ""},              // 01/02: before the first stored draw
        {1, 1, TDeCellKind::Draw, "345"},                // 06/02
        {1, 3, TDeCellKind::Draw, "-33"},                // 08/02: its hundreds digit lacks
        {1, 4, TDeCellKind::NoDraw, "Không quay (Tết)"}, // 09/02
        {2, 0, TDeCellKind::NoDraw, "Không quay (Tết)"}, // 12/02
        {2, 1, TDeCellKind::Draw, "907"},                // 13/02
        {2, 4, TDeCellKind::Missing, "Thiếu"},           // 16/02
        {2, 5, TDeCellKind::Draw, "960"},                // 17/02
        {3, 0, TDeCellKind::NotStored, ""},              // 19/02: after the last stored draw
        {4, 4, TDeCellKind::Outside, ""},                // 01/03
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatDateDMY(grid.Weeks[c.Week][c.Column].Date));
        EXPECT_EQ(grid.Weeks[c.Week][c.Column].Kind, c.Kind);
        EXPECT_EQ(DeCellText(grid.Weeks[c.Week][c.Column]), c.Text);
    }
    EXPECT_EQ(DeCellLongText(grid.Weeks[1][1]), "345 (4 5 9)");
    // The window colours a cell from its kind, never from its text.
    const TLoTextTable weeks = DeWeeksTable(grid);
    for (const Case& c : cases) {
        const TLoCellKind kind = weeks.KindAt(c.Week, c.Column + 1);
        EXPECT_EQ(kind, c.Kind == TDeCellKind::NoDraw    ? TLoCellKind::NoDraw
                        : c.Kind == TDeCellKind::Missing ? TLoCellKind::Missing
                                                         : TLoCellKind::Plain)
            << c.Week << " " << c.Column;
    }

    const TDeYearTable year = ComputeDeYear(s.Rows, s.Lo, 2024);
    ASSERT_TRUE(year.Ok) << year.Refusal;
    EXPECT_EQ(DeCellText(year.Days[7][1]), "-33");              // 08/02
    EXPECT_EQ(DeCellText(year.Days[9][1]), "Không quay (Tết)"); // 10/02
    EXPECT_EQ(year.Days[29][0].Kind, TDeCellKind::NotStored);   // 30/01: before the first stored draw
    EXPECT_EQ(year.Days[29][1].Date, 0);                        // 30/02 does not exist
    EXPECT_EQ(year.Days[29][1].Kind, TDeCellKind::Outside);
    EXPECT_EQ(DeYearTable(year).KindAt(15, 2), TLoCellKind::Missing); // 16/02
    EXPECT_EQ(DeYearTable(year).KindAt(8, 2), TLoCellKind::NoDraw);   // 09/02

    const TDeCounts counts = ComputeDeCounts(s.Rows, s.Lo, {kAfterD5, 4, 0}); // 33, 07, 50, 51
    ASSERT_TRUE(counts.Ok) << counts.Refusal;
    EXPECT_EQ(counts.Draws, 4);
    EXPECT_EQ(counts.Dau, (std::array<int, 10>{1, 0, 0, 1, 0, 2, 0, 0, 0, 0}));
    EXPECT_EQ(counts.Duoi, (std::array<int, 10>{1, 1, 0, 1, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(counts.Tong, (std::array<int, 10>{0, 0, 0, 0, 0, 1, 2, 1, 0, 0}));
}

// Gan of each đầu and đuôi of the đề over the whole series up to the base day, counted as the gan table counts a
// number's (0 on the base day, the series' length when never), the longest including the current one, and the
// missing 16/02 named in the caption; by weekday only that weekday's draws count.
TEST(LoTablesTest, GanOfEachDauAndDuoiOfTheDe)
{
    const TStore& s = HandMade();
    // Đề by series place, every day: 45 12 33 07 50 51 60.
    struct Case
    {
        TDateValue Chosen;
        TWeekday Weekday;
        bool Dau;
        int Digit, Gan, MaxGan;
        TDateValue LastSeen;
    };
    const TDateValue afterD6 = D[6] + 1;
    const Case cases[] = {
        {afterD6, 0, true, 4, 6, 6, D[0]},  // only on the first draw: the current gan is the longest
        {afterD6, 0, true, 5, 1, 4, D[5]},  // 50, 51: four draws before the first, one since the last
        {afterD6, 0, true, 6, 0, 6, D[6]},  // on the base day
        {afterD6, 0, true, 2, 7, 7, 0},     // never: the series' length
        {afterD6, 0, false, 0, 0, 4, D[6]}, // 50, 60
        {afterD6, 0, false, 5, 6, 6, D[0]}, // 45
        {afterD6, 0, false, 3, 4, 4, D[2]}, // 33: two before it, four since
        {D[3], 0, true, 3, 0, 2, D[2]},     // base 08/02: the series is 06–08/02
        {D[3], 0, false, 7, 3, 3, 0},       // 07 comes after the base day
        {afterD6, 3, true, 0, 0, 1, D[3]},  // Tuesdays 06/02 and 13/02 only
        {afterD6, 3, false, 5, 1, 1, D[0]}, // 45 on the first Tuesday
        {afterD6, 3, false, 0, 2, 2, 0},    // 50 was a Wednesday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatDateDMY(c.Chosen) + " weekday " + std::to_string(c.Weekday) + (c.Dau ? " đầu " : " đuôi ") +
                     std::to_string(c.Digit));
        const TDeGanResult r = ComputeDeGan(s.Rows, s.Lo, {c.Chosen, 30, c.Weekday});
        ASSERT_TRUE(r.Ok) << r.Refusal;
        const TDeDigitGan& gan = (c.Dau ? r.Dau : r.Duoi)[static_cast<std::size_t>(c.Digit)];
        EXPECT_EQ(gan.Gan, c.Gan);
        EXPECT_EQ(gan.MaxGan, c.MaxGan);
        EXPECT_EQ(gan.LastSeen, c.LastSeen);
    }

    const TDeGanResult every = ComputeDeGan(s.Rows, s.Lo, {afterD6, 30, 0});
    EXPECT_EQ(every.MissingDays, std::vector<TDateValue>{EncodeDate(2024, 2, 16)});
    EXPECT_EQ(DeGanCaption(every, s.Rows, 0),
              "Gan đầu, đuôi của đề đến 17/02/2024 (T7), toàn bộ 7 ngày · thiếu 16/02/2024");
    const TDeGanResult tuesdays = ComputeDeGan(s.Rows, s.Lo, {afterD6, 30, 3});
    EXPECT_TRUE(tuesdays.MissingDays.empty()); // 16/02 is a Friday
    EXPECT_EQ(DeGanCaption(tuesdays, s.Rows, 3), "Gan đầu, đuôi của đề · Thứ 3 đến 13/02/2024 (T3), toàn bộ 2 ngày");
    const TLoTextTable table = DeGanTable(every);
    EXPECT_EQ(table.Rows[5], (std::vector<std::string>{"5", "1", "4", "6", "6"}));

    const TDeGanResult none = ComputeDeGan(s.Rows, s.Lo, {D[0], 30, 0});
    EXPECT_FALSE(none.Ok);
    EXPECT_EQ(none.Refusal, "Không tìm thấy ngày dữ liệu phù hợp!");
    EXPECT_EQ(DeGanChanceTops(none).Gan.Candidates, 0);
}

TEST(LoTablesTest, ByWeekdayTheSeriesIsThatWeekdaysDrawsOnly)
{
    const std::vector<TKQXSOptimized> rows = MakeRandomRows(EncodeDate(2024, 1, 1), {400, 0.0, 0.1, 10}, 7);
    std::vector<TKQXSOptimized> tuesdays;
    for (const TKQXSOptimized& row : rows) {
        if (DayOfWeek(row.Ngay) == 3) {
            tuesdays.push_back(row);
        }
    }
    const TDateValue chosen = rows[300].Ngay;
    // The gan tab by weekday is the gan tab of that weekday's draws alone.
    const TGanTable byDay = ComputeGan(rows, chosen, 20, 3);
    const TGanTable alone = ComputeGan(tuesdays, chosen, 20);
    ASSERT_TRUE(byDay.Ok && alone.Ok);
    EXPECT_EQ(byDay.BaseDate, alone.BaseDate);
    EXPECT_EQ(DayOfWeek(byDay.BaseDate), 3);
    EXPECT_EQ(byDay.Days, alone.Days);
    for (int n = 0; n < 100; ++n) {
        EXPECT_EQ(byDay.Loto[n].Seen, alone.Loto[n].Seen) << n;
        EXPECT_EQ(byDay.Loto[n].Gan, alone.Loto[n].Gan) << n;
        EXPECT_EQ(byDay.Loto[n].MaxGan, alone.Loto[n].MaxGan) << n;
        EXPECT_EQ(byDay.Special[n].MaxGan, alone.Special[n].MaxGan) << n;
    }
    EXPECT_NE(GanTitle(byDay, rows).find("· Thứ 3 đến"), std::string::npos) << GanTitle(byDay, rows);
    // The same for lô rơi: the day before a Tuesday is the Tuesday before.
    const std::vector<TLoDay> lo = BuildLoDays(rows);
    const std::vector<TLoDay> loAlone = BuildLoDays(tuesdays);
    const TLoRoiResult roi = ComputeLoRoi(rows, lo, {chosen, 10, 3});
    const TLoRoiResult roiAlone = ComputeLoRoi(tuesdays, loAlone, {chosen, 10, 0});
    ASSERT_TRUE(roi.Ok && roiAlone.Ok);
    ASSERT_EQ(roi.Window.size(), roiAlone.Window.size());
    for (std::size_t i = 0; i < roi.Window.size(); ++i) {
        EXPECT_EQ(roi.Window[i].DayBefore, roiAlone.Window[i].DayBefore);
        EXPECT_EQ(roi.Window[i].Fallen, roiAlone.Window[i].Fallen);
    }
}

// The chances that c = 0 .. set of `set` given numbers are among fair lô (each one of 100), drawn one at a time.
struct TSeenChances
{
    std::vector<double> P;
    explicit TSeenChances(int set) : P(static_cast<std::size_t>(set) + 1, 0.0) { P[0] = 1; }
    void Draw()
    {
        const int set = static_cast<int>(P.size()) - 1;
        for (int c = set; c >= 0; --c) { // from the top, so that each chance moves up at most once
            const double fresh = (set - c) / 100.0;
            if (c < set) {
                P[static_cast<std::size_t>(c) + 1] += P[static_cast<std::size_t>(c)] * fresh;
            }
            P[static_cast<std::size_t>(c)] *= 1 - fresh;
        }
    }
};

std::vector<double> ChanceSeen(int set, int draws)
{
    TSeenChances seen(set);
    for (int d = 0; d < draws; ++d) {
        seen.Draw();
    }
    return seen.P;
}

std::vector<double> BinomialPmf(int n, double p)
{
    std::vector<double> pmf(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) {
        pmf[static_cast<std::size_t>(k)] =
            std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) + k * std::log(p) +
                     (n - k) * std::log1p(-p));
    }
    return pmf;
}

// Exact: the longest current gan of the 100 numbers over n draws of `perDay` numbers each is below k exactly when all
// 100 were seen in the last k draws.
TChanceTop LongestGanExact(int n, int perDay)
{
    std::vector<double> pmf(static_cast<std::size_t>(n) + 1, 0.0);
    TSeenChances seen(100);
    double before = 0;
    for (int k = 1; k <= n; ++k) {
        for (int d = 0; d < perDay; ++d) {
            seen.Draw();
        }
        pmf[static_cast<std::size_t>(k) - 1] = seen.P[100] - before;
        before = seen.P[100];
    }
    pmf[static_cast<std::size_t>(n)] = 1 - before;
    return ExactBestOfIndependent(1, pmf);
}

// Exact: the longest current gan of the 10 digits as the đầu of a fair đề over n draws is below k exactly when all
// 10 came in the last k draws: by inclusion and exclusion over the digits that did not.
TChanceTop LongestDigitGanExact(int n)
{
    const auto allWithin = [](int k) {
        double p = 0;
        for (int j = 0; j <= 10; ++j) {
            const double choose = std::exp(std::lgamma(11.0) - std::lgamma(j + 1.0) - std::lgamma(11.0 - j));
            p += (j % 2 == 0 ? 1 : -1) * choose * std::pow(1 - j / 10.0, k);
        }
        return p;
    };
    std::vector<double> pmf(static_cast<std::size_t>(n) + 1, 0.0);
    for (int k = 1; k <= n; ++k) {
        pmf[static_cast<std::size_t>(k) - 1] = allWithin(k) - allWithin(k - 1);
    }
    pmf[static_cast<std::size_t>(n)] = 1 - allWithin(n);
    return ExactBestOfIndependent(1, pmf);
}

// One number's longest run of misses over n draws (ChanceOfRunAtLeast), the best of `candidates` (100 numbers unless
// said) taken as independent.
TChanceTop LongestRunOfIndependent(int n, double miss, int candidates = 100)
{
    std::vector<double> pmf(static_cast<std::size_t>(n) + 1, 0.0);
    for (int run = 0; run <= n; ++run) {
        pmf[static_cast<std::size_t>(run)] = ChanceOfRunAtLeast(n, run, miss) - ChanceOfRunAtLeast(n, run + 1, miss);
    }
    return ExactBestOfIndependent(candidates, pmf);
}

// A day's fallen numbers: the day before has m distinct numbers (27 fair draws), of which the day's 27 draws see j.
std::vector<double> FallenPmf()
{
    std::vector<double> pmf(101, 0.0);
    const std::vector<double> distinct = ChanceSeen(100, kLoPerDay);
    for (int m = 1; m <= 100; ++m) {
        const std::vector<double> seen = ChanceSeen(m, kLoPerDay);
        for (int j = 0; j <= m; ++j) {
            pmf[static_cast<std::size_t>(j)] +=
                distinct[static_cast<std::size_t>(m)] * seen[static_cast<std::size_t>(j)];
        }
    }
    return pmf;
}

// What a fair draw makes of the top of each ranked table on a fair store, against the same question answered
// another way: exactly for the longest current gan, the most frequent number or digit; elsewhere as the best of
// independent candidates, which pairs, triples, doubles, days and the numbers' longest gans nearly are (within a
// step of a count, far inside what a table over the wrong number of days would show). Each over the days its table
// reads: a window cut to the store, one weekday's draws.
TEST(LoTablesTest, EachRankedTablesChanceTopMatchesTheSameQuestionAnsweredAnotherWay)
{
    const std::vector<TKQXSOptimized> rows = MakeRandomRows(EncodeDate(2024, 1, 1), {400, 0.0, 0.0, 10}, 11);
    const std::vector<TLoDay> lo = BuildLoDays(rows);
    const TDateValue after = rows.back().Ngay + 1;
    const TLoXienResult pairs = ComputeLoXien(rows, lo, {{after, 60, 0}, 2, 30, {}});
    const TLoXienResult triples = ComputeLoXien(rows, lo, {{after, 60, 0}, 3, 30, {}});
    const TLoXienResult longPairs = ComputeLoXien(rows, lo, {{after, 1000, 0}, 2, 5, {}}); // cut to 400
    const TLoKepResult kep = ComputeLoKep(rows, lo, {after, 100, 0});
    const TLoRoiResult roi = ComputeLoRoi(rows, lo, {after, 60, 0});
    const TLoRoiResult roiTuesdays = ComputeLoRoi(rows, lo, {after, 30, 3}); // 57 Tuesdays: 30 with one before
    const TDeCounts counts = ComputeDeCounts(rows, lo, {after, 60, 0});
    const TGanTable gan = ComputeGan(rows, after, 30);
    const TDeGanResult deGan = ComputeDeGan(rows, lo, {after, 30, 0});
    ASSERT_TRUE(pairs.Ok && triples.Ok && longPairs.Ok && kep.Ok && roi.Ok && roiTuesdays.Ok && counts.Ok && gan.Ok &&
                deGan.Ok);
    const TDeGanChanceTops deGanTops = DeGanChanceTops(deGan);
    ASSERT_EQ(gan.SeriesDays, 400);
    const std::vector<TGanChanceTop> ganTops = GanChanceTops(gan);
    ASSERT_EQ(ganTops.size(), 6U);
    const auto ganTop = [&](bool special, TGanColumn column) {
        for (const TGanChanceTop& top : ganTops) {
            if (top.Special == special && top.Column == column) {
                return top;
            }
        }
        return TGanChanceTop{};
    };

    struct TCase
    {
        const char* Name;
        TChanceTop Top;
        std::string Line;
        int64_t Candidates;
        TChanceTop Other; // the same question answered another way
        bool Exact;       // Other is exact, not the best of candidates taken as independent
    };
    const double q = ChanceNoneOf(1);
    const TCase cases[] = {
        {"xiên 2", LoXienChanceTop(pairs), LoXienChanceLine(pairs, LoXienChanceTop(pairs)), 4950,
         ExactBestOfIndependent(4950, BinomialPmf(60, ChanceAllOf(2))), false},
        {"xiên 3", LoXienChanceTop(triples), LoXienChanceLine(triples, LoXienChanceTop(triples)), 161700,
         ExactBestOfIndependent(161700, BinomialPmf(60, ChanceAllOf(3))), false},
        {"xiên 2 over the store", LoXienChanceTop(longPairs), "", 4950,
         ExactBestOfIndependent(4950, BinomialPmf(400, ChanceAllOf(2))), false},
        {"kép", LoKepChanceTop(kep), LoKepChanceLine(LoKepChanceTop(kep)), 10,
         ExactBestOfIndependent(10, BinomialPmf(100, ChanceLoSeen())), false},
        {"rơi", LoRoiChanceTop(roi), LoRoiChanceLine(LoRoiChanceTop(roi)), 60, ExactBestOfIndependent(60, FallenPmf()),
         false},
        {"rơi of Tuesdays", LoRoiChanceTop(roiTuesdays), "", 30, ExactBestOfIndependent(30, FallenPmf()), false},
        {"đầu, đuôi, tổng", DeCountsChanceTop(counts), DeCountsChanceLine(DeCountsChanceTop(counts)), 10,
         ExactMostFrequent(10, 60), true},
        {"lô Lần", ganTop(false, TGanColumn::Seen).Top, ganTop(false, TGanColumn::Seen).Line, 100,
         ExactMostFrequent(100, 30 * kLoPerDay), true},
        {"lô Gan", ganTop(false, TGanColumn::Gan).Top, ganTop(false, TGanColumn::Gan).Line, 100,
         LongestGanExact(400, kLoPerDay), true},
        {"lô Gan Max", ganTop(false, TGanColumn::MaxGan).Top, ganTop(false, TGanColumn::MaxGan).Line, 100,
         LongestRunOfIndependent(400, q), false},
        {"đề Lần", ganTop(true, TGanColumn::Seen).Top, ganTop(true, TGanColumn::Seen).Line, 100,
         ExactMostFrequent(100, 30), true},
        {"đề Gan", ganTop(true, TGanColumn::Gan).Top, ganTop(true, TGanColumn::Gan).Line, 100, LongestGanExact(400, 1),
         true},
        {"đề Gan Max", ganTop(true, TGanColumn::MaxGan).Top, ganTop(true, TGanColumn::MaxGan).Line, 100,
         LongestRunOfIndependent(400, 0.99), false},
        {"đầu/đuôi Gan", deGanTops.Gan, DeGanChanceLine(deGanTops.Gan), 10, LongestDigitGanExact(400), true},
        {"đầu/đuôi Gan Max", deGanTops.MaxGan, DeMaxGanChanceLine(deGanTops.MaxGan), 10,
         LongestRunOfIndependent(400, 0.9, 10), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Top.Candidates, c.Candidates);
        if (c.Top.Draws > 0) {
            EXPECT_EQ(c.Top.Seed, kChanceTopSeed);
            EXPECT_GE(c.Top.Draws, 100);
            EXPECT_LE(c.Top.Draws, kChanceTopDraws);
        }
        if (c.Exact) {
            // A thousand draws place a chance within about 0.016 (one standard error).
            for (const double value : {c.Other.Best.Low, c.Other.Best.Median, c.Other.Best.High}) {
                EXPECT_NEAR(c.Top.ChanceBestAtLeast(value), c.Other.ChanceBestAtLeast(value), 0.05) << value;
            }
        } else {
            // Candidates that share numbers or days rise together a little, so their best lies a little lower than
            // that of independent ones: within one step.
            EXPECT_NEAR(c.Top.Best.Low, c.Other.Best.Low, 1);
            EXPECT_NEAR(c.Top.Best.Median, c.Other.Best.Median, 1);
            EXPECT_NEAR(c.Top.Best.High, c.Other.Best.High, 1);
        }
        if (!c.Line.empty()) {
            EXPECT_EQ(c.Line.rfind("May rủi: ", 0), 0U) << c.Line;
            EXPECT_NE(c.Line.find("trong " + FormatGrouped(c.Candidates) + " "), std::string::npos) << c.Line;
        }
    }
    // What misleads a player: the best of 4,950 pairs over 60 draws shares about 11 draws, one pair about 3.3.
    const TChanceTop pairTop = LoXienChanceTop(pairs);
    EXPECT_NEAR(pairTop.Best.Median, 11, 1);
    EXPECT_NEAR(pairs.ExpectedDays, 3.29, 0.01);
    // Every shown row has the range of its rank, lower as the rank goes down.
    ASSERT_EQ(pairTop.Ranks.size(), pairs.Top.size());
    for (std::size_t k = 1; k < pairTop.Ranks.size(); ++k) {
        EXPECT_LE(pairTop.Ranks[k].Median, pairTop.Ranks[k - 1].Median) << k;
    }
    EXPECT_LT(pairTop.Ranks.back().Median, pairTop.Best.Median);
    const TLoTextTable table = LoXienTable(pairs, pairTop);
    EXPECT_EQ(table.Columns.back(), "May rủi cùng hạng");
    EXPECT_EQ(table.Rows.front().back(), RangeText(pairTop.Best));
    // Nothing is computed for a result that is not Ok.
    EXPECT_EQ(LoXienChanceTop(ComputeLoXien(rows, lo, {{after, 0, 0}, 2, 30, {}})).Candidates, 0);
    EXPECT_EQ(LoKepChanceLine(TChanceTop{}), "");
}

TEST(LoTablesTest, BadInputIsRefusedWithAMessageNamingTheValue)
{
    const TStore& s = HandMade();
    struct Case
    {
        const char* Name;
        std::string Error;
        std::string Expected;
    };
    const auto xien = [&](int size, std::vector<int> set, int top) {
        return ComputeLoXien(s.Rows, s.Lo, {{kAfterD5, 30, 0}, size, top, std::move(set)}).Refusal;
    };
    const auto ganDan = [&](std::vector<int> set) {
        return ComputeGanDan(s.Rows, s.Lo, {kAfterD5, 0, std::move(set), false}).Refusal;
    };
    const std::vector<TKQXSOptimized> none;
    const Case cases[] = {
        {"no rows", ComputeLoKep(none, {}, {kAfterD5, 30, 0}).Refusal, "Chưa có dữ liệu RODA để thống kê!"},
        {"no days", ComputeLoKep(s.Rows, s.Lo, {kAfterD5, 0, 0}).Refusal, "Số ngày thống kê phải > 0!"},
        {"weekday", ComputeLoRoi(s.Rows, s.Lo, {kAfterD5, 30, 9}).Refusal, "Thứ không hợp lệ: 9"},
        {"no base day", ComputeDeCounts(s.Rows, s.Lo, {D[0], 30, 0}).Refusal, "Không tìm thấy ngày dữ liệu phù hợp!"},
        {"xiên of four", xien(2, {1, 2, 3, 4}, 5), "Dàn xiên phải có 2 hoặc 3 số, không phải 4"},
        {"xiên 4", xien(4, {}, 5), "Xiên phải là 2 hoặc 3, không phải 4"},
        {"xiên number", xien(2, {1, 100}, 5), "Số không hợp lệ: 100"},
        {"xiên top", xien(2, {}, 0), "Số dòng phải > 0: 0"},
        {"empty set", ganDan({}), "Dàn số trống: hãy nhập ít nhất một số 00–99"},
        {"set number", ganDan({5, -1}), "Số không hợp lệ: -1"},
        {"repeated", ganDan({5, 7, 5}), "Số lặp lại trong dàn: 05"},
        {"month", ComputeDeWeeks(s.Rows, s.Lo, 2024, 13, 2024, 2).Refusal, "Tháng không hợp lệ: 13"},
        {"backwards", ComputeDeWeeks(s.Rows, s.Lo, 2024, 3, 2024, 2).Refusal, "Khoảng tháng ngược: 3/2024 sau 2/2024"},
        {"no stored month", ComputeDeWeeks(s.Rows, s.Lo, 2024, 4, 2024, 5).Refusal,
         "Không có ngày nào từ 01/04/2024 đến 31/05/2024 trong dữ liệu"},
        {"no stored year", ComputeDeYear(s.Rows, s.Lo, 2023).Refusal, "Không có ngày nào của năm 2023 trong dữ liệu"},
        {"year", ComputeDeYear(s.Rows, s.Lo, 99999).Refusal, "Năm không hợp lệ: 99999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Error, c.Expected) << c.Name;
    }
}

TEST(LoTablesTest, NumberSetsAndWeekdaysReadAsTyped)
{
    EXPECT_EQ(ParseNumberSet("00,11,22"), (std::vector<int>{0, 11, 22}));
    EXPECT_EQ(ParseNumberSet(" 5 05;7\n\n99,"), (std::vector<int>{5, 7, 99}));
    for (const char* bad : {"100", "a1", "-1", "1.5", "12,x"}) {
        try {
            ParseNumberSet(bad);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find('"'), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(ParseNumberSet(" , "), std::invalid_argument);
    const std::pair<const char*, TWeekday> weekdays[] = {{"", 0},  {"T2", 2},  {"t7", 7},  {"CN", 1}, {"8", 1},
                                                         {"3", 3}, {"T8", -1}, {"T1", -1}, {"x", -1}, {"Thu 2", -1}};
    for (const auto& [text, weekday] : weekdays) {
        EXPECT_EQ(ParseWeekday(text), weekday) << text;
    }
    EXPECT_EQ(WeekdayCode(1), "CN");
    EXPECT_EQ(WeekdayName(4), "Thứ 4");
}

} // namespace
} // namespace morvanel::test
