// The money line of a back-test and its figures: win rate, largest drawdown and longest losing run.
#include "stats/Equity.h"
#include "data/TextFormat.h"
#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <vector>

namespace morvanel::test {
namespace {

TEST(EquityTest, LineAccumulatesFromTheOldestDayAndEndsAtTheRunTotal)
{
    // A losing stretch: the grid's TongCong, accumulated from the newest day, climbs from left to right over it;
    // the money line must fall and end at the run's total.
    const std::vector<TBackTestRow> rows = RowsFromGains({10, -90, -90, 10, 10});
    const TEquity e = ComputeEquity(rows);
    EXPECT_EQ(e.Total, (std::vector<long long>{10, -80, -170, -160, -150}));
    ASSERT_EQ(e.Days.size(), 5U);
    EXPECT_EQ(e.Days.front(), EncodeDate(2024, 1, 1));
    EXPECT_EQ(e.Days.back(), EncodeDate(2024, 1, 5));
    EXPECT_EQ(e.Total.back(), rows.back().TongCong); // the oldest row's TongCong is the whole run's total
    EXPECT_EQ(e.Drawdown, 180);
    EXPECT_EQ(e.DrawdownPeak, 0);
    EXPECT_EQ(e.DrawdownTrough, 2);
}

TEST(EquityTest, FindsWinRateDrawdownAndLosingRun)
{
    struct Case
    {
        const char* Name;
        std::vector<int> Gains; // oldest first
        int Wins;
        long long Drawdown;
        int Peak;   // index of the peak, -1 for the start at 0
        int Trough; // index of the trough
        int LosingRun;
        int RunFirst; // oldest day of the (newest) longest losing run
    };
    const Case cases[] = {
        {"no rows", {}, 0, 0, -1, -1, 0, -1},
        {"all zero", {0, 0, 0}, 0, 0, -1, -1, 0, -1},
        {"only wins", {10, 10, 81}, 3, 0, -1, -1, 0, -1},
        // The largest fall runs through the wins inside it: peak 0 (-90), then +10 +10 -90 -90 +10 -90.
        {"loss stretch with wins inside", {-90, 10, 10, -90, -90, 10, -90, 10}, 4, 330, -1, 6, 2, 3},
        {"zero breaks a run", {-1, -1, 0, -1, -1, -1, 5}, 1, 5, -1, 5, 3, 3},
        {"fall after a peak", {50, -70}, 1, 70, 0, 1, 1, 1},
        {"equal runs: the newest is named", {-5, 100, -5}, 1, 5, -1, 0, 1, 2},
        {"recovery then deeper fall", {100, -60, 80, -150, 20}, 3, 150, 2, 3, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TEquity e = ComputeEquity(RowsFromGains(c.Gains));
        EXPECT_EQ(e.DayCount(), static_cast<int>(c.Gains.size()));
        EXPECT_EQ(e.Wins, c.Wins);
        EXPECT_EQ(e.Drawdown, c.Drawdown);
        EXPECT_EQ(e.DrawdownPeak, c.Peak);
        EXPECT_EQ(e.DrawdownTrough, c.Trough);
        EXPECT_EQ(e.LongestLosingRun, c.LosingRun);
        EXPECT_EQ(e.LosingRunFirst, c.RunFirst);
        if (e.LongestLosingRun > 0) {
            EXPECT_EQ(e.LosingRunLast - e.LosingRunFirst + 1, e.LongestLosingRun);
        }
        EXPECT_EQ(e.Total.empty() ? 0 : e.Total.back(), std::accumulate(c.Gains.begin(), c.Gains.end(), 0LL));
    }
}

TEST(EquityTest, LineNamesTheDaysOfEachFigure)
{
    FormatSettings() = TFormatSettings{};
    // Oldest first: 01/01 +10, 02/01 -90, 03/01 -90, 04/01 +10, 05/01 +10.
    EXPECT_EQ(FormatEquityLine(ComputeEquity(RowsFromGains({10, -90, -90, 10, 10}))),
              "Tỷ lệ thắng: 60.00% (3/5) - Sụt giảm lớn nhất: 180 (02/01/2024 - 03/01/2024)"
              " - Chuỗi thua dài nhất: 2 ngày (02/01/2024 - 03/01/2024)");
    EXPECT_EQ(FormatEquityLine(ComputeEquity({})), "Chưa có kết quả Test Ngược");
    // With days that chose the rule among them, the line says its figures mix them in.
    std::vector<TBackTestRow> rows = RowsFromGains({10, -90, -90, 10, 10});
    rows[4].InChosenPart = true;
    EXPECT_EQ(
        FormatEquityLine(ComputeEquity(rows)).rfind("Cả khoảng, gồm phần dùng để chọn: Tỷ lệ thắng: 60.00% (3/5)", 0),
        0u);
}

// A replay's line is that of the days it played: a day the strategy had no picks for is no point, so it neither
// counts as a day of the win rate nor breaks a losing run across it.
TEST(EquityTest, ReplayLineSkipsTheDaysNotPlayed)
{
    struct Case
    {
        const char* Name;
        std::vector<std::optional<int>> Gains; // oldest first; nullopt: not played
        std::vector<int> Played;               // the gains of the days played, oldest first
    };
    const Case cases[] = {
        {"every day played", {10, -90, -90, 10}, {10, -90, -90, 10}},
        {"a day without picks inside a losing run", {10, -90, std::nullopt, -90, 10}, {10, -90, -90, 10}},
        {"no day played", {std::nullopt, std::nullopt}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int n = static_cast<int>(c.Gains.size());
        std::vector<TReplayRow> rows; // newest first, as RunReplay gives them
        std::vector<TDateValue> playedDays;
        for (int k = n - 1; k >= 0; --k) {
            TReplayRow row;
            row.Ngay = EncodeDate(2024, 1, 1) + k;
            row.Played = c.Gains[static_cast<std::size_t>(k)].has_value();
            row.Score.Gain = c.Gains[static_cast<std::size_t>(k)].value_or(0);
            rows.push_back(row);
        }
        for (int k = 0; k < n; ++k) {
            if (c.Gains[static_cast<std::size_t>(k)]) {
                playedDays.push_back(EncodeDate(2024, 1, 1) + k);
            }
        }
        const TEquity replay = ComputeEquityOfReplay(rows);
        const TEquity expected = ComputeEquity(RowsFromGains(c.Played));
        EXPECT_EQ(replay.Days, playedDays);
        EXPECT_EQ(replay.Total, expected.Total);
        EXPECT_EQ(replay.Wins, expected.Wins);
        EXPECT_EQ(replay.WinRate, expected.WinRate);
        EXPECT_EQ(replay.Drawdown, expected.Drawdown);
        EXPECT_EQ(replay.DrawdownPeak, expected.DrawdownPeak);
        EXPECT_EQ(replay.DrawdownTrough, expected.DrawdownTrough);
        EXPECT_EQ(replay.LongestLosingRun, expected.LongestLosingRun);
        EXPECT_EQ(replay.LosingRunFirst, expected.LosingRunFirst);
    }
}

} // namespace
} // namespace morvanel::test
