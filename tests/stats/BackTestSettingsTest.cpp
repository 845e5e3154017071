#include "stats/BackTestRun.h"

#include "data/DateValue.h"
#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace morvanel {
namespace {

using test::MakeRow;

// One stored day per calendar day from 1 March 2024, with these result numbers, oldest first. With a look-back of 0
// every day's ratios are zero, so exclude mode with one head pick plays the same 90 numbers every day (all but
// 00..09): a result with tens 0 loses 90, any other wins 10.
std::vector<TKQXSOptimized> DaysWithResults(const std::vector<int>& results)
{
    std::vector<TKQXSOptimized> rows;
    for (std::size_t i = 0; i < results.size(); ++i) {
        rows.push_back(MakeRow(EncodeDate(2024, 3, 1) + static_cast<double>(i), 3,
                               static_cast<uint8_t>(results[i] / 10), static_cast<uint8_t>(results[i] % 10)));
    }
    return rows;
}

TBackTestParams SameSetEveryDay(const std::vector<TKQXSOptimized>& rows)
{
    TBackTestParams params;
    params.FromDate = rows.front().Ngay;
    params.ToDate = rows.back().Ngay;
    params.LookBack = 0;
    params.HeadCount = 1;
    params.TailCount = 0;
    params.SumCount = 0;
    params.TouchCount = 0;
    return params;
}

TEST(BackTestFrameTest, FrameDaysAndSummaryOfAHandMadeRun)
{
    // Oldest first (H: tens not 0, the đề comes): M M M H M H M M H M M M M. In frames of three: a frame missed
    // whole, a hit on N1, on N2, on N3, a second frame missed, and one miss left open by the end of the range.
    const auto rows = DaysWithResults({5, 7, 9, 55, 1, 33, 2, 4, 77, 6, 8, 3, 0});
    const struct
    {
        int Frame;
        std::vector<int> FrameDaysOldestFirst;
        TFrameFigures Figures;
        const char* Line;
    } cases[] = {
        {3,
         {1, 2, 3, 1, 1, 2, 1, 2, 3, 1, 2, 3, 1},
         {{1, 1, 1}, 6, 2, 1, true},
         "Nuôi khung 3 ngày: 6 khung - trúng N1: 1, N2: 1, N3: 1 - trượt cả khung: 2 - chuỗi khung trượt dài nhất: 1 "
         "(khung cuối chưa hết)"},
        {2,
         {1, 2, 1, 2, 1, 2, 1, 2, 1, 1, 2, 1, 2},
         {{1, 2, 0}, 7, 4, 2, false},
         "Nuôi khung 2 ngày: 7 khung - trúng N1: 1, N2: 2 - trượt cả khung: 4 - chuỗi khung trượt dài nhất: 2"},
    };
    // A frame ends on the day the đề comes, whatever the payout makes of it: at 1 ăn 90 a hit on 90 numbers gains 0,
    // at 1 ăn 50 it loses 40, and the frames are those of the full payout all the same.
    for (const int payout : {100, 90, 50}) {
        for (const auto& c : cases) {
            SCOPED_TRACE("frame " + std::to_string(c.Frame) + ", payout " + std::to_string(payout));
            TBackTestParams params = SameSetEveryDay(rows);
            params.Frame = c.Frame;
            params.Payout = payout;
            for (const auto& run : {RunBackTest(rows, params), RunBackTestLiteral(rows, params)}) {
                ASSERT_TRUE(run.Ok) << run.Refusal;
                ASSERT_EQ(run.Rows.size(), rows.size());
                std::vector<int> frameDays;
                for (auto it = run.Rows.rbegin(); it != run.Rows.rend(); ++it) {
                    frameDays.push_back(it->FrameDay);
                    const bool hit = it->RODA[0] != '0';
                    EXPECT_EQ(it->Hit, hit) << it->RODA;
                    EXPECT_EQ(it->ThangThua, hit ? payout - 90 : -90) << it->RODA; // gains as a plain run's
                }
                EXPECT_EQ(frameDays, c.FrameDaysOldestFirst);
                EXPECT_EQ(run.Frames.HitsOnDay, c.Figures.HitsOnDay);
                EXPECT_EQ(run.Frames.Frames, c.Figures.Frames);
                EXPECT_EQ(run.Frames.MissedFrames, c.Figures.MissedFrames);
                EXPECT_EQ(run.Frames.LongestMissedRun, c.Figures.LongestMissedRun);
                EXPECT_EQ(run.Frames.LastFrameOpen, c.Figures.LastFrameOpen);
                EXPECT_EQ(run.FrameLine, c.Line);
                // The chance compares the hits with the expected hits (0.9 a day), never the winning days with them;
                // where a hit gains nothing the line counts hits and says why.
                EXPECT_EQ(run.Chance.Hits, 3);
                EXPECT_NEAR(run.Chance.ExpectedHits, 0.9 * 13, 1e-9);
                EXPECT_EQ(run.Wins, payout > 90 ? 3 : 0);
                EXPECT_EQ(run.ChanceLine.find("đếm lần trúng: 3, kỳ vọng 11.70") != std::string::npos, payout <= 90)
                    << run.ChanceLine;
            }
        }
    }
}

// Later days of a frame play the first day's set, not their own: with real ratios the sets differ from day to day,
// and the fast run (digit masks) must replay exactly what the literal run (100 flags) plays.
TEST(BackTestFrameTest, LaterFrameDaysReplayTheFirstDaysSet)
{
    std::mt19937 rng(7);
    const auto rows =
        test::MakeRandomRows(EncodeDate(2021, 1, 1), {.Days = 160, .MissingRate = 0.05, .DigitRange = 4}, 3);
    for (int frame = 1; frame <= kMaxFrame; ++frame) {
        for (const int payout : {100, 80, 1}) {
            for (const bool exclude : {true, false}) {
                SCOPED_TRACE("frame " + std::to_string(frame) + ", payout " + std::to_string(payout));
                TBackTestParams params;
                params.FromDate = rows[20].Ngay;
                params.ToDate = rows.back().Ngay;
                params.LookBack = 9;
                params.Positions = {1, 4, 5, 7, 50};
                params.ExcludeMode = exclude;
                params.HeadCount = 2;
                params.TailCount = 1;
                params.SumCount = 1;
                params.TouchCount = exclude ? 1 : 0;
                params.Frame = frame;
                params.Payout = payout;
                const auto fast = RunBackTest(rows, params);
                const auto literal = RunBackTestLiteral(rows, params);
                ASSERT_TRUE(fast.Ok);
                ASSERT_EQ(fast.Rows.size(), literal.Rows.size());
                int replayed = 0;
                for (std::size_t i = 0; i < fast.Rows.size(); ++i) {
                    EXPECT_EQ(fast.Rows[i].DanLoai, literal.Rows[i].DanLoai) << i;
                    EXPECT_EQ(fast.Rows[i].ThangThua, literal.Rows[i].ThangThua) << i;
                    EXPECT_EQ(fast.Rows[i].FrameDay, literal.Rows[i].FrameDay) << i;
                    if (fast.Rows[i].FrameDay > 1) {
                        ++replayed;
                        EXPECT_EQ(fast.Rows[i].DanLoai, fast.Rows[i + 1].DanLoai) << "the frame's set, row " << i;
                    }
                }
                EXPECT_EQ(replayed > 0, frame > 1);
                EXPECT_EQ(fast.Summary, literal.Summary);
                EXPECT_EQ(fast.FrameLine, literal.FrameLine);
                EXPECT_EQ(fast.ChanceLine, literal.ChanceLine);
            }
        }
    }
}

// At a payout of 1 to 80 every hit pays 80 - k instead of 100 - k, and the chance line tests the total against its
// expectation k(0.8 - 1) per day: both computed here straight from the plain run's rows.
TEST(BackTestPayoutTest, EightyAgainstADirectComputation)
{
    const auto rows = test::MakeRandomRows(EncodeDate(2022, 1, 1), {.Days = 200, .DigitRange = 10}, 11);
    TBackTestParams params;
    params.FromDate = rows[10].Ngay;
    params.ToDate = rows.back().Ngay;
    params.LookBack = 14;
    params.HeadCount = 2;
    params.TailCount = 3;
    const auto full = RunBackTest(rows, params);
    params.Payout = 80;
    const auto eighty = RunBackTest(rows, params);
    ASSERT_TRUE(full.Ok);
    ASSERT_TRUE(eighty.Ok);
    ASSERT_EQ(full.Rows.size(), eighty.Rows.size());
    long long total = 0;
    double expected = 0;
    double variance = 0;
    int wins = 0;
    for (std::size_t i = 0; i < full.Rows.size(); ++i) {
        const TBackTestRow& row = full.Rows[i];
        const int k = row.Played;
        const bool hit = row.ThangThua == 100 - k;
        const int gain = hit ? 80 - k : -k;
        total += gain;
        wins += gain > 0 ? 1 : 0;
        EXPECT_EQ(eighty.Rows[i].ThangThua, gain) << i;
        EXPECT_EQ(eighty.Rows[i].TongCong, total) << i;
        if (k > 0 && k < 100) {
            expected += k * (80 - 100) / 100.0;
            variance += 0.64 * k * (100 - k);
        }
    }
    EXPECT_EQ(eighty.TongCong, total);
    EXPECT_EQ(eighty.Wins, wins);
    EXPECT_NEAR(eighty.Chance.Expected, expected, 1e-9);
    EXPECT_NEAR(eighty.Chance.Z, (static_cast<double>(total) - expected) / std::sqrt(variance), 1e-12);
    EXPECT_NEAR(eighty.Chance.P, std::erfc(std::fabs(eighty.Chance.Z) / std::sqrt(2.0)), 1e-15);
    // The full payout expects nothing and keeps the plain z.
    EXPECT_EQ(full.Chance.Expected, 0.0);
    EXPECT_EQ(full.Chance.Z,
              static_cast<double>(full.Chance.Total) / std::sqrt(static_cast<double>(full.Chance.Variance)));
}

TEST(BackTestChosenTest, OnlyDaysOutsideTheChosenPartAreJudged)
{
    const auto rows = test::MakeRandomRows(EncodeDate(2023, 1, 1), {.Days = 120, .DigitRange = 10}, 5);
    TBackTestParams params;
    params.FromDate = rows[30].Ngay;
    params.ToDate = rows.back().Ngay;
    params.Chosen = {true, rows[0].Ngay, rows[89].Ngay, 58564};
    const auto run = RunBackTest(rows, params);
    ASSERT_TRUE(run.Ok);
    ASSERT_TRUE(run.Judged);
    // The judged days are the 30 newest; their figures are those of a run over them alone.
    TBackTestParams newer = params;
    newer.FromDate = rows[90].Ngay;
    newer.Chosen = {};
    const auto alone = RunBackTest(rows, newer);
    EXPECT_EQ(run.JudgedDays, 30);
    EXPECT_EQ(run.JudgedFrom, rows[90].Ngay);
    EXPECT_EQ(run.JudgedTo, rows.back().Ngay);
    EXPECT_EQ(run.Chance.Total, alone.Chance.Total);
    EXPECT_EQ(run.Chance.Z, alone.Chance.Z);
    EXPECT_EQ(run.ChanceLine, alone.ChanceLine);
    EXPECT_EQ(run.ChosenLine, "Quy tắc chọn từ 58,564 quy tắc trên 01/01/2023–31/03/2023: chỉ tính phần mới "
                              "(01/04/2023 – 30/04/2023)");
    EXPECT_EQ(run.Rows.size(), 90u); // the rows stay those of the whole range

    // A range wholly inside the chosen part gets no verdict at all.
    params.ToDate = rows[89].Ngay;
    const auto inside = RunBackTest(rows, params);
    ASSERT_TRUE(inside.Ok);
    EXPECT_FALSE(inside.Judged);
    EXPECT_EQ(inside.ChanceLine, "");
    EXPECT_EQ(inside.Chance.RiskDays, 0);
    EXPECT_EQ(inside.ChosenLine, "Quy tắc chọn từ 58,564 quy tắc trên 01/01/2023–31/03/2023: không đánh giá được: "
                                 "quy tắc được chọn trên chính những ngày này");
    EXPECT_EQ(RunBackTestLiteral(rows, params).ChosenLine, inside.ChosenLine);
}

// A rule from the search is headlined where it was judged: the summary covers the days outside the part it was
// chosen on, before and after that part alike, with the part's words; the chosen part's own figures stand on a line
// labelled as such, and each row says which part it belongs to. Each part's figures are those of a run over it alone.
TEST(BackTestChosenTest, SummaryCoversTheDaysOutsideTheChosenPartOnBothSides)
{
    const auto rows = test::MakeRandomRows(EncodeDate(2023, 1, 1), {.Days = 120, .DigitRange = 10}, 5);
    const auto day = [](int i) { return EncodeDate(2023, 1, 1) + i; }; // rows[i] is the i-th day from 01/01/2023
    TBackTestParams params;
    params.FromDate = day(30);
    params.ToDate = day(119);
    params.LookBack = 12;
    params.HeadCount = 2;
    const auto alone = [&](TDateValue from, TDateValue to) {
        TBackTestParams part = params;
        part.FromDate = from;
        part.ToDate = std::min(to, day(119));
        part.Chosen = {};
        return part.FromDate > part.ToDate ? TBackTestResult{} : RunBackTest(rows, part);
    };
    const std::string chosenOn = "Quy tắc chọn từ 1,000 quy tắc trên ";
    const struct
    {
        const char* Name;
        int ChosenFirst, ChosenLast; // days of the chosen part, counted from 01/01/2023
        const char* Note;
        std::string ChosenLine;
    } cases[] = {
        {"after it", 0, 89, " (ngoài phần chọn: sau 31/03/2023)",
         chosenOn + "01/01/2023–31/03/2023: chỉ tính phần mới (01/04/2023 – 30/04/2023)"},
        {"both sides", 50, 89, " (ngoài phần chọn: trước 20/02/2023 và sau 31/03/2023)",
         chosenOn + "20/02/2023–31/03/2023: chỉ tính những ngày ngoài phần chọn (31/01/2023 – 19/02/2023 và "
                    "01/04/2023 – 30/04/2023)"},
        {"before it", 100, 150, " (ngoài phần chọn: trước 11/04/2023)",
         chosenOn + "11/04/2023–31/05/2023: chỉ tính những ngày ngoài phần chọn (31/01/2023 – 10/04/2023)"},
        {"none outside", 0, 119, " (không có ngày nào ngoài phần chọn)",
         chosenOn + "01/01/2023–30/04/2023: không đánh giá được: quy tắc được chọn trên chính những ngày này"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        params.Chosen = {true, day(c.ChosenFirst), day(c.ChosenLast), 1000};
        const TBackTestResult before = alone(day(30), day(c.ChosenFirst - 1));
        const TBackTestResult inside = alone(std::max(day(30), day(c.ChosenFirst)), day(c.ChosenLast));
        const TBackTestResult after = alone(day(c.ChosenLast + 1), day(119));
        const TBackTestResult whole = alone(day(30), day(119));
        for (const auto& run : {RunBackTest(rows, params), RunBackTestLiteral(rows, params)}) {
            ASSERT_TRUE(run.Ok);
            EXPECT_EQ(run.Summary, FormatBackTestSummary(before.Wins + after.Wins,
                                                         static_cast<int>(before.Rows.size() + after.Rows.size()),
                                                         before.TongCong + after.TongCong) +
                                       c.Note);
            EXPECT_EQ(run.Parts.ChosenPartLine, "Phần dùng để chọn: " + inside.Summary + " (" +
                                                    FormatDateDMY(inside.Rows.back().Ngay) + " – " +
                                                    FormatDateDMY(inside.Rows.front().Ngay) + ")");
            EXPECT_EQ(run.ChosenLine, c.ChosenLine);
            EXPECT_EQ(run.Parts.Before.Days, static_cast<int>(before.Rows.size()));
            EXPECT_EQ(run.Parts.After.Total, after.TongCong);
            EXPECT_EQ(run.Parts.Chosen.Wins, inside.Wins);
            // The comparison with chance takes both sides' days and nothing else.
            EXPECT_EQ(run.Chance.RiskDays, before.Chance.RiskDays + after.Chance.RiskDays);
            EXPECT_EQ(run.Chance.Total, before.Chance.Total + after.Chance.Total);
            EXPECT_EQ(run.Chance.Hits, before.Chance.Hits + after.Chance.Hits);
            // The rows, their running total and the run's own total stay those of the whole range.
            ASSERT_EQ(run.Rows.size(), whole.Rows.size());
            EXPECT_EQ(run.TongCong, whole.TongCong);
            for (std::size_t i = 0; i < run.Rows.size(); ++i) {
                EXPECT_EQ(run.Rows[i].TongCong, whole.Rows[i].TongCong) << i;
                EXPECT_EQ(run.Rows[i].InChosenPart,
                          run.Rows[i].Ngay >= day(c.ChosenFirst) && run.Rows[i].Ngay <= day(c.ChosenLast))
                    << i;
                EXPECT_FALSE(whole.Rows[i].InChosenPart) << i;
            }
        }
    }
}

TEST(BackTestSettingsTest, ValuesOutOfRangeStopTheRunNamingThem)
{
    const auto rows = DaysWithResults({12, 34, 56});
    const struct
    {
        const char* Name;
        void (*Change)(TBackTestParams&);
        const char* Message;
    } cases[] = {
        {"frame 0", [](TBackTestParams& p) { p.Frame = 0; }, "Khung 0 ngày không hợp lệ (1-3)"},
        {"frame 4", [](TBackTestParams& p) { p.Frame = 4; }, "Khung 4 ngày không hợp lệ (1-3)"},
        {"payout 0", [](TBackTestParams& p) { p.Payout = 0; }, "Tỷ lệ trả thưởng 1 ăn 0 không hợp lệ (1-100)"},
        {"payout 101", [](TBackTestParams& p) { p.Payout = 101; }, "Tỷ lệ trả thưởng 1 ăn 101 không hợp lệ (1-100)"},
        {"chosen part reversed",
         [](TBackTestParams& p) {
             p.Chosen = {true, EncodeDate(2024, 3, 2), EncodeDate(2024, 3, 1), 10};
         },
         "Khoảng chọn quy tắc 02/03/2024 - 01/03/2024 không hợp lệ (ngày đầu sau ngày cuối)"},
        {"no rule tried",
         [](TBackTestParams& p) {
             p.Chosen = {true, EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 1), 0};
         },
         "Số quy tắc đã thử 0 không hợp lệ (ít nhất 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBackTestParams params = SameSetEveryDay(rows);
        c.Change(params);
        for (const auto& run : {RunBackTest(rows, params), RunBackTestLiteral(rows, params)}) {
            EXPECT_FALSE(run.Ok);
            EXPECT_EQ(run.Stop, TBackTestStop::BadSetting);
            EXPECT_EQ(run.Refusal, c.Message);
            EXPECT_TRUE(run.Rows.empty());
        }
    }
}

} // namespace
} // namespace morvanel
