/*
 * Tests the betting and replay layer: how each bet kind scores one hand-made day, that scores over
 * many seeded fair days agree with the exact fair moments, that strategy plans match the tables
 * they are drawn from, that a replay of the ranked rule equals the back-test, and that dò số and
 * the parsers give the expected results and refusals. DayEndingIn and HandMadeEndings build a day
 * whose prize endings are known, so wins and gains can be counted by hand. The StrategyTest
 * fixture builds one random store and its lô days in SetUp, and every strategy test plans or
 * replays over that same store.
 */
#include "stats/Replay.h"

#include "stats/DoSo.h"

#include "data/DateValue.h"
#include "data/KQXSRecord.h"
#include "data/TextFormat.h"
#include "stats/ChanceTop.h"
#include "stats/Gan.h"
#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvanel {
namespace {

// A day whose 27 prizes end in the given numbers (the special prize first) and whose special prize's third digit
// from the end is `hundreds`; every other digit 9.
TKQXSOptimized DayEndingIn(TDateValue day, const std::array<int, 27>& endings, uint8_t hundreds = 9)
{
    TKQXSOptimized row;
    row.Ngay = day;
    row.Digits.fill(9);
    for (std::size_t p = 0; p < kPrizes.size(); ++p) {
        // The arithmetic gives the index of the prize's last digit: a prize with FirstPosition 1
        // and 5 digits gives last = 4, so its tens go to index 3 and its units to index 4.
        const auto last = static_cast<std::size_t>(kPrizes[p].FirstPosition + kPrizes[p].DigitCount - 2);
        row.Digits[last - 1] = static_cast<uint8_t>(endings[p] / 10);
        row.Digits[last] = static_cast<uint8_t>(endings[p] % 10);
    }
    // This is written after the loop and is the only digit set outside the endings; every other
    // digit stays 9.
    row.Digits[2] = hundreds;
    return row;
}

// The special prize ends in 13 (3 càng 513); 13 ends two more prizes, 54 one; the rest end in 99 or 00.
std::array<int, 27> HandMadeEndings()
{
    std::array<int, 27> e{};
    // After the overrides, 13 ends three prizes, 54 one and 00 one (e[26]), so 99 ends the other
    // 22 of the 27. The DoSo cases depend on that 22.
    e.fill(99);
    e[0] = 13;
    e[5] = 13;
    e[20] = 13;
    e[8] = 54;
    e[26] = 0;
    return e;
}

TEST(BetsTest, EachBetScoresTheHandMadeDay)
{
    // The hundreds digit 5 in front of the special ending 13 makes 3 càng 513, which the BaCang
    // case expects to win.
    const TKQXSOptimized row = DayEndingIn(EncodeDate(2024, 1, 1), HandMadeEndings(), 5);
    const TLoDay lo = LoDayOf(row.Digits);
    struct TCase
    {
        const char* Name;
        TBetKind Bet;
        TBetPrices Prices;
        std::vector<int> Items;
        int64_t Tickets, Wins, Gain;
    };
    // Prices are {stake, payout}. Xiên 2 wins only on pairs drawn from {0, 13, 54}, the items
    // present, which gives C(3,2) = 3 of C(4,2) = 6 tickets. Đề at {10, 70} pays 70 × 10 = 700
    // less a cost of 10, so 690. Đầu wins on 1 and đuôi misses on 3, taking both from the special
    // ending 13.
    const TCase cases[] = {
        // 13 came three times, 54 once, 27 never: 4 nháy of 80 for 3 điểm of 23.
        {"lô", TBetKind::Lo, {23, 80}, {13, 27, 54}, 3, 4, 4 * 80 - 3 * 23},
        {"lô, nothing came", TBetKind::Lo, {23, 80}, {27, 28}, 2, 0, -46},
        // Pairs of {0, 13, 27, 54}: 6 tickets, the three pairs of 0, 13, 54 win.
        {"xiên 2", TBetKind::Xien2, {1, 10}, {0, 13, 27, 54}, 6, 3, 3 * 10 - 6},
        {"xiên 3", TBetKind::Xien3, {2, 40}, {0, 13, 27, 54}, 4, 1, 2 * 40 - 4 * 2},
        {"xiên 4", TBetKind::Xien4, {1, 100}, {0, 13, 27, 54}, 1, 0, -1},
        {"đề hit", TBetKind::De, {1, 100}, {13, 31}, 2, 1, 98},
        {"đề, 1 ăn 70 at 10 a number", TBetKind::De, {10, 70}, {13}, 1, 1, 690},
        {"đề miss", TBetKind::De, {1, 100}, {54}, 1, 0, -1},
        {"đầu", TBetKind::Dau, {1, 9}, {1, 2}, 2, 1, 7},
        {"đuôi", TBetKind::Duoi, {1, 9}, {1, 2}, 2, 0, -2},
        {"3 càng", TBetKind::BaCang, {1, 700}, {13, 513}, 2, 1, 698},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBetDay day = ScoreBet(c.Bet, c.Prices, c.Items, lo, row.Digits);
        EXPECT_EQ(day.Tickets, c.Tickets);
        EXPECT_EQ(day.Wins, c.Wins);
        EXPECT_EQ(day.Gain, c.Gain);
        // Gain must always be the payout less the cost, whatever the bet.
        EXPECT_EQ(day.Paid - day.Cost, day.Gain);
    }
}

// Every bet's mean gain over seeded fair days lies within standard errors of its exact expectation, and so do its
// winning units; the variance is checked through the spread of the z score.
TEST(BetsTest, FairDaysGainWhatTheExactMomentsSay)
{
    struct TCase
    {
        TBetKind Bet;
        std::vector<int> Items;
    };
    const TCase cases[] = {
        {TBetKind::Lo, {5, 17, 33, 48, 71}},
        {TBetKind::Xien2, {1, 2, 3, 4, 5, 6}},
        {TBetKind::Xien3, {10, 20, 30, 40, 50}},
        {TBetKind::Xien4, {7, 8, 9, 10, 11, 12, 13, 14}},
        {TBetKind::De, {1, 2, 3, 4, 5, 6, 7}},
        {TBetKind::Dau, {3, 4}},
        {TBetKind::Duoi, {0}},
        {TBetKind::BaCang, {1, 100, 999, 500, 321, 7}},
    };
    // A fixed seed and 20000 days keep the four-standard-error bounds deterministic across runs.
    const int days = 20000;
    TFairDraw draw(42);
    std::vector<TKQXSOptimized> rows;
    std::vector<TLoDay> lo;
    draw.NextDays(days, rows, lo);
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(BetKindName(c.Bet)));
        const TBetPrices prices = DefaultPrices(c.Bet);
        const TBetMoments fair = FairBetMoments(c.Bet, prices, static_cast<int>(c.Items.size()));
        double gain = 0;
        double wins = 0;
        for (int d = 0; d < days; ++d) {
            const TBetDay day = ScoreBet(c.Bet, prices, c.Items, lo[static_cast<std::size_t>(d)],
                                         rows[static_cast<std::size_t>(d)].Digits);
            gain += static_cast<double>(day.Gain);
            wins += static_cast<double>(day.Wins);
        }
        // Days are scored on their own and added up, so the standard error of the total is
        // sqrt(variance × days).
        const double se = std::sqrt(fair.GainVariance * days);
        EXPECT_NEAR(gain, fair.ExpectedGain * days, 4 * se);
        // A winning unit pays Payout (the stakes are 1 but for lô, whose Payout is per nháy already).
        EXPECT_NEAR(wins, fair.ExpectedWins * days, 4 * se / prices.Payout);
    }
}

TEST(BetsTest, PresentCountOfASetIsADistribution)
{
    // m = 0 is included: even an empty set must give a chance vector that sums to 1, so it can't
    // be empty.
    for (const int m : {0, 1, 2, 10, 100}) {
        const std::vector<double> chance = FairPresentCount(m);
        double sum = 0;
        double mean = 0;
        for (std::size_t h = 0; h < chance.size(); ++h) {
            sum += chance[h];
            mean += static_cast<double>(h) * chance[h];
        }
        EXPECT_NEAR(sum, 1, 1e-12) << m;
        // Each of the m numbers is present with chance 1 − 0.99^27.
        EXPECT_NEAR(mean, m * (1 - std::pow(0.99, 27)), 1e-9) << m;
    }
}

class StrategyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::TRandomStoreShape shape;
        // A gap rate above zero leaves holes in the dates, so plans and tables are checked across
        // missing days too.
        shape.Days = 260;
        shape.GapRate = 0.05;
        Rows = test::MakeRandomRows(EncodeDate(2024, 1, 1), shape, 7);
        Lo = BuildLoDays(Rows);
    }
    TStrategyPlan Plan(const TStrategy& s, TBetKind bet = TBetKind::Lo)
    {
        // Every plan runs from row 200 to the last of the 260 rows, which is the 60 days asserted
        // below.
        return PlanStrategy(Rows, Lo, Rows[200].Ngay, Rows.back().Ngay, s, bet);
    }
    std::vector<TKQXSOptimized> Rows;
    std::vector<TLoDay> Lo;
};

// Each strategy's set of a day from the tables that read the prizes another way: lô rơi from the prizes' endings,
// lô gan from the gan table, the bridges from the live-bridge search of that day.
TEST_F(StrategyTest, EachDaysSetAgreesWithTheTablesOfThatDay)
{
    TStrategy roi;
    roi.Kind = TStrategyKind::Roi;
    TStrategy gan;
    gan.Kind = TStrategyKind::Gan;
    gan.Top = 5;
    TStrategy cau;
    cau.Kind = TStrategyKind::Cau;
    cau.BridgeKind = TBridgeKind::BachThu;
    // With MinDays 2, only live bridges of length 2 or more count, matching the FindLiveBridges
    // call further down.
    cau.MinDays = 2;
    const TStrategyPlan roiPlan = Plan(roi);
    const TStrategyPlan ganPlan = Plan(gan);
    const TStrategyPlan cauPlan = Plan(cau);
    ASSERT_TRUE(roiPlan.Ok && ganPlan.Ok && cauPlan.Ok) << roiPlan.Refusal << ganPlan.Refusal << cauPlan.Refusal;
    ASSERT_EQ(roiPlan.Days.size(), 60U);
    for (std::size_t d = 0; d < roiPlan.Days.size(); ++d) {
        const int i = roiPlan.Days[d].Index;
        SCOPED_TRACE(i);
        // Lô rơi: the endings of the day before's prizes.
        std::vector<int> before;
        // Index i - 1 always exists here, because plan days start at row 200. Values below zero
        // are skipped and repeats dropped, then the list is sorted, since Items are compared as a
        // sorted list with no repeats.
        for (const int n : LotoNumbersOf(Rows[static_cast<std::size_t>(i) - 1].Digits)) {
            if (n >= 0 && std::find(before.begin(), before.end(), n) == before.end()) {
                before.push_back(n);
            }
        }
        std::sort(before.begin(), before.end());
        EXPECT_EQ(roiPlan.Days[d].Items, before);

        // Lô gan: the five longest gans of the gan table on the day (ties to the lower number).
        const TGanTable table = ComputeGan(Rows, Rows[static_cast<std::size_t>(i)].Ngay, 30);
        ASSERT_TRUE(table.Ok);
        std::vector<TGanRow> ranked(table.Loto.begin(), table.Loto.end());
        // stable_sort keeps the table's own order among equal gans. Only the first five are taken,
        // then they are sorted by number for the comparison.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const TGanRow& a, const TGanRow& b) { return a.Gan > b.Gan; });
        std::vector<int> longest;
        for (int k = 0; k < 5; ++k) {
            longest.push_back(ranked[static_cast<std::size_t>(k)].Number);
        }
        std::sort(longest.begin(), longest.end());
        EXPECT_EQ(ganPlan.Days[d].Items, longest);

        // Bridges: every number a live bridge of length 2 or more points to.
        const TLiveBridges live =
            FindLiveBridges(Rows, Lo, Rows[static_cast<std::size_t>(i)].Ngay, TBridgeKind::BachThu, 2, false);
        ASSERT_TRUE(live.Ok) << live.Refusal;
        std::vector<int> pointed;
        // A number belongs to the bridge strategy's set when at least one live bridge points to
        // it.
        for (int n = 0; n < 100; ++n) {
            if (live.PerNumber[static_cast<std::size_t>(n)] > 0) {
                pointed.push_back(n);
            }
        }
        EXPECT_EQ(cauPlan.Days[d].Items, pointed);
    }
}

// The ranked rule on the đề at 1 ăn 100 is the back-test: the same gains day by day and the same total.
TEST_F(StrategyTest, RankedRuleOnTheDeIsTheBackTest)
{
    TBackTestParams params;
    params.FromDate = Rows[200].Ngay;
    params.ToDate = Rows.back().Ngay;
    params.ExcludeMode = false;
    params.Ascending = false;
    params.HeadCount = 2;
    params.TouchCount = 1;
    params.SumCount = 0;
    params.TailCount = 3;
    const TBackTestResult backTest = RunBackTest(Rows, params);
    ASSERT_TRUE(backTest.Ok);

    // Bet and Prices keep their TReplayParams defaults, and only the rule is copied in. The test
    // expects that default play to score exactly like the back-test.
    TReplayParams replay;
    replay.From = params.FromDate;
    replay.To = params.ToDate;
    replay.Strategy.Kind = TStrategyKind::Rule;
    replay.Strategy.Rule = params;
    const TReplayResult r = RunReplay(Rows, Lo, replay);
    ASSERT_TRUE(r.Ok) << r.Refusal;
    ASSERT_EQ(r.Rows.size(), backTest.Rows.size());
    for (std::size_t k = 0; k < r.Rows.size(); ++k) {
        EXPECT_EQ(r.Rows[k].Ngay, backTest.Rows[k].Ngay);
        // The replay's day gain must equal the back-test's ThangThua, and its running total must
        // equal TongCong, on every row.
        EXPECT_EQ(r.Rows[k].Score.Gain, backTest.Rows[k].ThangThua) << k;
        EXPECT_EQ(r.Rows[k].TongCong, backTest.Rows[k].TongCong) << k;
    }
    EXPECT_EQ(r.Summary, backTest.Summary);
}

TEST_F(StrategyTest, FileOfPicksPlaysOnlyItsDaysAndFramesEndOnAHit)
{
    // The header line has leading bytes, CRLF line ends and a blank line that the parser must
    // accept. Picks on a line may be split by spaces or semicolons.
    const std::string csv = "\xEF\xBB\xBFNgay,So\r\n" + DateToNgayText(Rows[250].Ngay) + ",13 54;83\r\n\r\n" +
                            DateToNgayText(Rows[255].Ngay) + ",07\r\n";
    const TPicksFile file = ParsePicksFile(csv, 99, 2);
    ASSERT_TRUE(file.Ok) << file.Refusal;
    TReplayParams p;
    p.From = Rows[250].Ngay;
    p.To = Rows.back().Ngay;
    p.Bet = TBetKind::De;
    p.Strategy.Kind = TStrategyKind::File;
    p.Strategy.Picks = file.Picks;
    const TReplayResult r = RunReplay(Rows, Lo, p);
    ASSERT_TRUE(r.Ok) << r.Refusal;
    // Only two dates in the range have picks, so every other day counts as not played and is
    // reported in the chance line.
    EXPECT_EQ(r.PlayedDays, 2);
    EXPECT_EQ(r.NotPlayedDays, static_cast<int>(r.Rows.size()) - 2);
    EXPECT_NE(r.ChanceLine.find(std::to_string(r.NotPlayedDays) + " ngày không có số, không chơi"), std::string::npos);

    // A frame of three days on the lô of every number but one: each day hits, so every frame ends on its first day.
    TReplayParams framed;
    framed.From = Rows[240].Ngay;
    framed.To = Rows.back().Ngay;
    framed.Bet = TBetKind::Lo;
    framed.Prices = DefaultPrices(TBetKind::Lo);
    framed.Frame = 3;
    framed.Strategy.Kind = TStrategyKind::Set;
    // The set is 1 to 99 and leaves out 0, which gives 99 numbers of lô each day.
    for (int n = 1; n < 100; ++n) {
        framed.Strategy.Set.push_back(n);
    }
    const TReplayResult f = RunReplay(Rows, Lo, framed);
    ASSERT_TRUE(f.Ok) << f.Refusal;
    // One frame per played day and every hit on the first day: no frame runs past day one, and
    // none misses.
    EXPECT_EQ(f.Frames.Frames, f.PlayedDays);
    EXPECT_EQ(f.Frames.HitsOnDay[0], f.PlayedDays);
    EXPECT_EQ(f.Frames.MissedFrames, 0);
}

TEST(DoSoTest, ADayCheckedAgainstASet)
{
    // FormatSettings is global state, so it is reset to the defaults before the formatted text is
    // compared.
    FormatSettings() = TFormatSettings{};
    const std::vector<TKQXSOptimized> rows = {DayEndingIn(EncodeDate(2024, 1, 1), HandMadeEndings())};
    const std::vector<TLoDay> lo = BuildLoDays(rows);
    struct TCase
    {
        std::vector<int> Set;
        int Came, Nhay;
        bool De;
        int64_t LoGain, DeGain;
    };
    // The đề gain is 100 less one stake per number in the set: 100 - 3 for the first case, and -1
    // and -2 for the misses.
    const TCase cases[] = {
        {{13, 27, 54}, 2, 4, true, 4 * 80 - 3 * 23, 100 - 3},
        {{27}, 0, 0, false, -23, -1},
        {{0, 99}, 2, 23, false, 23 * 80 - 2 * 23, -2}, // 99 ends 22 prizes, 00 one
    };
    for (const TCase& c : cases) {
        const TDoSoResult r = DoSo(rows, lo, EncodeDate(2024, 1, 1), c.Set);
        ASSERT_TRUE(r.Ok) << r.Refusal;
        EXPECT_EQ(static_cast<int>(r.Came.size()), c.Came);
        EXPECT_EQ(r.Nhay, c.Nhay);
        EXPECT_EQ(r.DeInSet, c.De);
        EXPECT_EQ(r.Lo.Gain, c.LoGain);
        EXPECT_EQ(r.DeBet.Gain, c.DeGain);
    }
    // "T2" is passed in as the weekday label and printed as given. "13×3" shows the nháy count of
    // a number that came more than once.
    EXPECT_EQ(FormatDoSo(DoSo(rows, lo, EncodeDate(2024, 1, 1), std::vector<int>{13, 54}), "T2"),
              "Dò số ngày 01/01/2024 (T2): 2 số 13 54\nVề 2/2 số, 4 nháy: 13×3, 54\nLô (23/điểm, 80/nháy): vốn 46, "
              "thưởng 320, lãi +274\nĐề 13: trúng — 1 ăn 100: vốn 2, thưởng 100, lãi +98\n");
    // A date with no row is refused with the date named, which is a different refusal from a
    // no-draw day.
    EXPECT_EQ(DoSo(rows, lo, EncodeDate(2024, 1, 2), std::vector<int>{13}).Refusal,
              "Không có kết quả ngày 02/01/2024 trong RODA");
    // This date has no row, yet it gets the no-draw refusal rather than the missing-result one.
    EXPECT_EQ(DoSo(rows, lo, EncodeDate(2026, 2, 17), std::vector<int>{13}).Refusal, "17/02/2026: Không quay (Tết)");
}

TEST(StrategyRefusalTest, BadInputsAreNamed)
{
    struct TCase
    {
        const char* Text;
        int MaxItem, Digits;
        const char* Error;
    };
    const TCase sets[] = {
        {"13 5x", 99, 2, "Số không hợp lệ: \"5x\" (cần 00–99)"},
        {"100", 99, 2, "Số không hợp lệ: \"100\" (cần 00–99)"},
        {" ,; ", 99, 2, "Dàn số trống"},
        {"12", 9, 1, "Số không hợp lệ: \"12\" (cần 0–9)"},
    };
    for (const TCase& c : sets) {
        EXPECT_EQ(ParseItemSet(c.Text, c.MaxItem, c.Digits).Refusal, c.Error) << c.Text;
    }
    // "07" and "7" both read as 7, so the items come back sorted with no repeats: {7, 513}.
    EXPECT_EQ(ParseItemSet("513 07 7", 999, 3).Items, (std::vector<int>{7, 513}));

    const TCase files[] = {
        {"Ngay;So\n", 99, 2, "dòng 1: cần tiêu đề \"Ngay,So\", không phải \"Ngay;So\""},
        {"Ngay,So\n2024-02-30,13\n", 99, 2, "dòng 2: ngày \"2024-02-30\" không phải YYYY-MM-DD"},
        {"Ngay,So\n2024-02-03,13\n2024-02-03,14\n", 99, 2, "dòng 3: ngày 2024-02-03 đã có ở dòng trước"},
        {"Ngay,So\n2024-02-03,1a\n", 99, 2, "dòng 2: số \"1a\" không hợp lệ (cần 00–99)"},
        {"Ngay,So\n2024-02-03,\n", 99, 2, "dòng 2: ngày 2024-02-03 không có số nào"},
        {"", 99, 2, "File trống: cần tiêu đề \"Ngay,So\""},
    };
    for (const TCase& c : files) {
        EXPECT_EQ(ParsePicksFile(c.Text, c.MaxItem, c.Digits).Refusal, c.Error) << c.Text;
    }

    const std::vector<TKQXSOptimized> rows = {DayEndingIn(EncodeDate(2024, 1, 1), HandMadeEndings())};
    const std::vector<TLoDay> lo = BuildLoDays(rows);
    TReplayParams p;
    p.From = EncodeDate(2024, 1, 2);
    p.To = EncodeDate(2024, 1, 1);
    // Each step changes one field of the same params, so each refusal below only shows once the
    // checks before it pass.
    EXPECT_EQ(RunReplay(rows, lo, p).Refusal, "Khoảng ngày ngược: từ 02/01/2024 đến 01/01/2024");
    // Both ends are now the one stored day, so the range check passes.
    p.From = p.To;
    p.Bet = TBetKind::BaCang;
    p.Strategy.Kind = TStrategyKind::Gan;
    p.Strategy.Top = 3;
    EXPECT_EQ(RunReplay(rows, lo, p).Refusal,
              "Lô gan cho ra số hai chữ số, không chơi được 3 càng: chọn dàn cố định hoặc file số");
    p.Bet = TBetKind::Lo;
    p.Strategy.Top = 0;
    EXPECT_EQ(RunReplay(rows, lo, p).Refusal, "Số lô gan phải > 0: 0");
    p.Strategy.Kind = TStrategyKind::Set;
    p.Strategy.Set = {5};
    // A stake of 0 is outside the allowed 1 to 1,000,000.
    p.Prices = {0, 80};
    EXPECT_EQ(RunReplay(rows, lo, p).Refusal, "Tiền cược phải từ 1 đến 1,000,000: 0");
    p.Prices = {23, 80};
    p.Frame = 4;
    // Frames of 1 to 3 days are accepted, so 4 is refused.
    EXPECT_EQ(RunReplay(rows, lo, p).Refusal, "Nuôi khung phải từ 1 đến 3 ngày: 4");
}

} // namespace
} // namespace morvanel
