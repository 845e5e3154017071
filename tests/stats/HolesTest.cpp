// Draw days the store lacks, across every table over consecutive draws, on a hand-made store of February 2024 with
// the Tết break (09–12/02, no draw) and one draw day missing (16/02): each table names 16/02 or stops its runs there,
// and none ever names a Tết day.
#include "stats/Holes.h"
#include "data/DrawCalendar.h"
#include "data/TextFormat.h"
#include "stats/BackTestRun.h"
#include "stats/BridgeRates.h"
#include "stats/Bridges.h"
#include "stats/Gan.h"
#include "stats/GanDan.h"
#include "stats/LiveBridgesChance.h"
#include "stats/LoKep.h"
#include "stats/LoRoi.h"
#include "stats/LoTextTables.h"
#include "stats/Replay.h"
#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace morvanel::test {
namespace {

TDateValue Feb(int day)
{
    return EncodeDate(2024, 2, day);
}

const TDateValue kHole = Feb(16);
const std::vector<TDateValue> kNone;
const std::vector<TDateValue> kJustTheHole{kHole};

// Every digit 0 (the đề 00), except: the special prize starts 12, and the last seventh prize ends in 12, so the
// bridge of positions 1 and 2 points to 12 and hits every day; the third seventh prize ends in 77 on 14/02 and 18/02.
struct TStore
{
    std::vector<TKQXSOptimized> Rows;
    std::vector<TLoDay> Lo;
};

const TStore& HandMade()
{
    static const TStore store = [] {
        TStore s;
        for (const int day : {6, 7, 8, 13, 14, 15, 17, 18}) {
            TKQXSOptimized row = MakeRow(Feb(day), 0, 0, 0);
            row.Digits[0] = 1;
            row.Digits[1] = 2;
            SetEnding(row, 26, 12);
            if (day == 14 || day == 18) {
                SetEnding(row, 25, 77);
            }
            s.Rows.push_back(row);
        }
        s.Lo = BuildLoDays(s.Rows);
        return s;
    }();
    return store;
}

TEST(HolesTest, TheStoreHasTetAndOneMissingDrawDay)
{
    for (int day = 9; day <= 12; ++day) {
        EXPECT_FALSE(IsDrawDay(Feb(day))) << day;
    }
    EXPECT_TRUE(IsDrawDay(kHole));
}

TEST(HolesTest, MissingDrawDaysAreTheDrawDaysBetweenStoredRows)
{
    const std::vector<TKQXSOptimized>& rows = HandMade().Rows;
    struct Case
    {
        const char* Name;
        TDateValue From, To;
        int Weekday;
        std::vector<TDateValue> Missing;
    };
    const Case cases[] = {
        {"the whole store", Feb(6), Feb(18), 0, kJustTheHole},
        {"before and after the store: not stored yet, not missing", Feb(1), Feb(28), 0, kJustTheHole},
        {"Tết only", Feb(8), Feb(13), 0, kNone},
        {"the hole's weekday (Thứ 6)", Feb(1), Feb(28), 6, kJustTheHole},
        {"another weekday", Feb(1), Feb(28), 5, kNone},
        {"a range inside the gap", kHole, kHole, 0, kJustTheHole},
        {"backwards", Feb(18), Feb(6), 0, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MissingDrawDays(rows, c.From, c.To, c.Weekday), c.Missing);
    }
    EXPECT_TRUE(HoleBetween(Feb(15), Feb(17), false));
    EXPECT_FALSE(HoleBetween(Feb(8), Feb(13), false));
    EXPECT_TRUE(HoleBetween(Feb(9), Feb(23), true));  // Fridays: 16/02 lies between
    EXPECT_FALSE(HoleBetween(Feb(2), Feb(16), true)); // only Tết's 09/02 does
}

TEST(HolesTest, OneTextFormNamesOneSeveralOrMany)
{
    std::vector<TDateValue> twelve;
    for (int week = 0; week < 12; ++week) {
        twelve.push_back(EncodeDate(2026, 8, 2) + 7 * week);
    }
    const struct
    {
        std::vector<TDateValue> Days;
        std::string Text;
    } cases[] = {
        {{}, ""},
        {{EncodeDate(2026, 8, 21)}, "thiếu 21/08/2026"},
        {{EncodeDate(2026, 8, 21), EncodeDate(2026, 8, 23)}, "thiếu 21/08/2026, 23/08/2026"},
        {twelve, "thiếu 02/08/2026, 09/08/2026, 16/08/2026 … (12 ngày)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MissingDaysText(c.Days), c.Text);
        EXPECT_EQ(MissingDaysNote(c.Days), c.Text.empty() ? "" : " · " + c.Text);
    }
}

// Every table over consecutive draws, on a window that holds the hole and on one that holds only Tết: the days it
// lists and the line that names them.
TEST(HolesTest, EveryTableNamesTheMissingDayAndNeverTet)
{
    const TStore& s = HandMade();
    const TLoRoiResult roi = ComputeLoRoi(s.Rows, s.Lo, {Feb(19), 30, 0});
    const TLoRoiResult roiBefore = ComputeLoRoi(s.Rows, s.Lo, {kHole, 30, 0});
    const TLoKepResult kep = ComputeLoKep(s.Rows, s.Lo, {Feb(19), 30, 0});
    const TLoKepResult kepBefore = ComputeLoKep(s.Rows, s.Lo, {kHole, 30, 0});
    const TGanTable gan = ComputeGan(s.Rows, Feb(19), 3);
    const TGanTable ganBefore = ComputeGan(s.Rows, kHole, 3);
    const TGanDanQuery ganDanQuery{Feb(19), 0, {77}, false};
    const TGanDanResult ganDan = ComputeGanDan(s.Rows, s.Lo, ganDanQuery);
    const TLiveBridges live = FindLiveBridges(s.Rows, s.Lo, Feb(19), TBridgeKind::BachThu, 1, false);
    const TLiveBridges liveAfterHole = FindLiveBridges(s.Rows, s.Lo, Feb(18), TBridgeKind::BachThu, 3, false);
    const TLiveBridges liveToHole = FindLiveBridges(s.Rows, s.Lo, Feb(17), TBridgeKind::BachThu, 1, false);
    const TLiveBridges liveBefore = FindLiveBridges(s.Rows, s.Lo, kHole, TBridgeKind::BachThu, 1, false);
    const TBridgeRates rates = ComputeBridgeRates(s.Rows, s.Lo, TBridgeKind::BachThu, 0, 0, false);
    const TBridgeRates ratesBefore = ComputeBridgeRates(s.Rows, s.Lo, TBridgeKind::BachThu, 0, Feb(15), false);
    TBackTestParams params;
    params.FromDate = Feb(7);
    params.ToDate = Feb(18);
    params.LookBack = 2;
    params.ExcludeMode = false; // nothing played: every frame runs its three days
    params.HeadCount = params.TailCount = params.SumCount = params.TouchCount = 0;
    params.Frame = 3;
    const TBackTestResult run = RunBackTest(s.Rows, params);
    const TBackTestResult literal = RunBackTestLiteral(s.Rows, params);
    params.ToDate = Feb(15);
    const TBackTestResult runBefore = RunBackTest(s.Rows, params);
    TReplayParams replayParams;
    replayParams.From = Feb(7);
    replayParams.To = Feb(18);
    replayParams.Strategy.Kind = TStrategyKind::Set;
    replayParams.Strategy.Set = {99};
    replayParams.Frame = 3;
    const TReplayResult replay = RunReplay(s.Rows, s.Lo, replayParams);
    ASSERT_TRUE(roi.Ok && roiBefore.Ok && kep.Ok && kepBefore.Ok && gan.Ok && ganBefore.Ok && ganDan.Ok && live.Ok &&
                liveAfterHole.Ok && liveToHole.Ok && liveBefore.Ok && rates.Ok && ratesBefore.Ok && run.Ok &&
                literal.Ok && runBefore.Ok && replay.Ok)
        << replay.Refusal;

    const auto row = [](const auto& rows, TDateValue day) {
        return *std::find_if(rows.begin(), rows.end(), [day](const auto& r) { return r.Ngay == day; });
    };
    const TLoTextTable roiDays = LoRoiDaysTable(roi);
    const TLoTextTable ganDanGaps = GanDanGapsTable(ganDan);
    struct Case
    {
        const char* Table;
        std::vector<TDateValue> Missing; // what the result lists
        std::string Text;                // the line that names them, or says nothing
        bool Named;
    };
    const Case cases[] = {
        {"lô rơi", roi.MissingDays, LoRoiCaption(roi, 0), true},
        {"lô rơi: 17/02's day before is 15/02",
         MissingBetween(roi.MissingDays, roi.Window[1].DayBefore, roi.Window[1].Date), roiDays.Rows[1][1], true},
        {"lô rơi: 13/02's day before across Tết is the day before", kNone, roiDays.Rows[4][1], false},
        {"lô rơi up to 15/02", roiBefore.MissingDays, LoRoiCaption(roiBefore, 0), false},
        {"lô kép", kep.MissingDays, LoKepCaption(kep, s.Rows, 0), true},
        {"lô kép up to 15/02", kepBefore.MissingDays, LoKepCaption(kepBefore, s.Rows, 0), false},
        {"gan", gan.MissingDays, GanTitle(gan, s.Rows), true},
        {"gan up to 15/02", ganBefore.MissingDays, GanTitle(ganBefore, s.Rows), false},
        {"gan dàn", ganDan.MissingDays, GanDanCaption(ganDan, s.Rows, ganDanQuery), true},
        {"gan dàn: the gap 15/02–17/02", ganDan.Gaps[1].Missing, ganDanGaps.Rows[0][3], true},
        {"gan dàn: the gap across Tết", ganDan.Gaps[0].Missing, ganDanGaps.Rows[1][3], false},
        {"live bridges whose runs reached the hole", live.MissingDays, FormatLiveHoleLine(live), true},
        {"live bridges cut short by the hole", liveAfterHole.MissingDays, FormatLiveCountLine(liveAfterHole, {}), true},
        {"live bridges pointing to the hole", liveToHole.MissingDays, FormatLiveHoleLine(liveToHole), true},
        {"live bridges up to 15/02", liveBefore.MissingDays, FormatLiveHoleLine(liveBefore), false},
        {"bridge rates", rates.MissingDays, FormatBridgeRatesHoleLine(rates), true},
        {"bridge rates up to 15/02", ratesBefore.MissingDays, FormatBridgeRatesHoleLine(ratesBefore), false},
        {"back-test", run.MissingDays, run.MissingLine, true},
        {"back-test, literally", literal.MissingDays, literal.MissingLine, true},
        {"back-test: the row after the hole", row(run.Rows, Feb(17)).Missing,
         MissingDaysText(row(run.Rows, Feb(17)).Missing), true},
        {"back-test: the row across Tết", row(run.Rows, Feb(13)).Missing,
         MissingDaysText(row(run.Rows, Feb(13)).Missing), false},
        {"back-test: nuôi khung across the hole, and across Tết", row(run.Rows, Feb(17)).Missing, run.FrameLine, true},
        {"back-test up to 15/02", runBefore.MissingDays, runBefore.MissingLine + runBefore.FrameLine, false},
        {"replay", replay.MissingDays, replay.MissingLine, true},
        {"replay: nuôi khung across the hole", row(replay.Rows, Feb(17)).Missing, replay.FrameLine, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Table);
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(c.Missing, c.Named ? kJustTheHole : kNone);
        EXPECT_EQ(c.Text.find("thiếu 16/02/2024") != std::string::npos, c.Named);
        for (int tet = 9; tet <= 12; ++tet) {
            EXPECT_EQ(c.Text.find(FormatDateDMY(Feb(tet))), std::string::npos);
        }
    }
    // The frames the lines speak of: 07–08–13 across Tết, 14–15–17 across the hole.
    EXPECT_EQ(row(run.Rows, Feb(13)).FrameDay, 3);
    EXPECT_EQ(row(run.Rows, Feb(17)).FrameDay, 3);
}

// A run cannot continue across the hole, but does across Tết: the bridge (1, 2) points to 12, which comes every day.
TEST(HolesTest, BridgeRunsStopAtTheMissingDayAndNotAtTet)
{
    const TStore& s = HandMade();
    const struct
    {
        TDateValue Chosen;
        int Length; // of the bridge (1, 2); 0: not live
        int RunSteps;
    } cases[] = {
        {kHole, 5, -1},   // 06 → 07 → 08 → 13 → 14 → 15, across Tết
        {Feb(17), 5, -1}, // the same base day; the day to predict lies past the hole
        {Feb(18), 0, 0},  // base 17/02: the hole is the step before it
        {Feb(19), 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FormatDateDMY(c.Chosen));
        const TLiveBridges live = FindLiveBridges(s.Rows, s.Lo, c.Chosen, TBridgeKind::BachThu, 1, false);
        ASSERT_TRUE(live.Ok) << live.Refusal;
        EXPECT_EQ(live.RunSteps, c.RunSteps);
        EXPECT_EQ(live.RunsCutShort(), c.RunSteps == 0);
        const auto bridge = std::find_if(live.Live.begin(), live.Live.end(),
                                         [](const TLiveBridge& b) { return b.Pos1 == 1 && b.Pos2 == 2; });
        EXPECT_EQ(bridge == live.Live.end() ? 0 : bridge->Length, c.Length);
    }
    // The road shows the step across the hole as no test.
    const std::vector<TBridgeRoadDay> road =
        BridgeRoad(s.Rows, s.Lo, 7, false, TBridgeKind::BachThu, {1, 2}, 4); // 14, 15, 17, 18
    ASSERT_EQ(road.size(), 4U);
    EXPECT_TRUE(road[0].Hit);
    EXPECT_EQ(road[1].MissingAfter, kJustTheHole);
    EXPECT_FALSE(road[1].Hit);
    EXPECT_TRUE(road[2].MissingAfter.empty());
    EXPECT_TRUE(road[2].Hit);
    // The rates test every step but the one across the hole, 15/02 → 17/02, the only step from a run of 5; the
    // runs start again on 17/02.
    const TBridgeRates rates = ComputeBridgeRates(s.Rows, s.Lo, TBridgeKind::BachThu, 0, 0, false);
    ASSERT_TRUE(rates.Ok) << rates.Refusal;
    const int64_t pairs = static_cast<int64_t>(BridgePairs(TBridgeKind::BachThu).size());
    EXPECT_EQ(rates.Tests, 6 * pairs);
    EXPECT_GT(rates.ByLength[4].Tests, 0); // from 14/02
    EXPECT_EQ(rates.ByLength[5].Tests, 0);
    EXPECT_GE(rates.ByLength[0].Tests, 2 * pairs); // from 06/02 and from 17/02, every pair
}

} // namespace
} // namespace morvanel::test
