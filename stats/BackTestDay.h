#pragma once
// The pieces the literal and the fast back-test share: the ranking, a day's picks and score, the frames of days
// played again, and the run's closing figures. Internal to the back-test's own files; callers use BackTestRun.h.

#include "stats/BackTestRun.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace morvanel::backtest {

using TRankedDigits = std::array<uint8_t, 10>;

// The exchange ranking of PickRankedDigits, all ten places; only the first `count` places are final.
TRankedDigits RankDigits(const TRatioArray& ratios, int count, bool ascending);

// Throws std::out_of_range naming the first position outside 1..107.
void CheckPositions(std::span<const int> positions);

// "07" for tens 0, units 7.
std::string ResultText(int tens, int units);

// An empty run that completed (Ok, the rule title of the mode, frame and payout carried over).
TBackTestScores StartScores(const TBackTestParams& params);
// The stop of a to-date without a result: kMsgToDateHasNoResult, or, for a day on which no draw takes place (Tết,
// the April 2020 pause), a message that names the day and why, since no update will ever give it a result.
TBackTestScores ToDateStop(TDateValue toDate);
// Frame, payout and chosen part checked before any work: Ok false with a message naming the value, or Ok true.
TBackTestScores CheckSettings(const TBackTestParams& params);

// The first min(count, 10) ranked digits of each kind, as lists.
struct TDayPicks
{
    std::array<std::array<int, 10>, kKindCount> Digits{};
    std::array<std::size_t, kKindCount> Size{};
    std::span<const int> List(std::size_t kind) const { return {Digits[kind].data(), Size[kind]}; }
};

TDayPicks PicksOf(const TKindRatios& ratios, const TBackTestParams& params);
// A scored day's date, result digits and picks; its gain and k are left to the caller.
TScoredDay ScoredDayOf(const TDayPicks& picks, TDateValue day, int tens, int units);

// The size of the play set of a scored day's picks and whether it holds the day's result, from the picks as digit
// masks (no 100 flags).
struct TPlayOutcome
{
    int Played = 0;
    bool Hit = false;
};
TPlayOutcome PlayOfPicks(const TScoredDay& day, bool excludeMode);
// Fills Played, Hit and ThangThua of `day` from its picks and result.
void ScoreByMasks(TScoredDay& day, bool excludeMode, int payout);

// A played frame: from its first day on, the days of a frame play the picks of that first day again, until the
// result number comes (whatever the payout makes of it) or the frame has Frame days; the next day starts a new frame.
// Rewrites the picks, gains and FrameDay of the days (newest first), scoring by masks. Frame 1 changes nothing.
void PlayFramesByMasks(std::vector<TScoredDay>& days, const TBackTestParams& params);

// The run done literally (RunBackTestLiteral's scores); also the fast run's way for stores it cannot rely on.
TBackTestScores ScoreBackTestLiteral(std::span<const TKQXSOptimized> rows, const TBackTestParams& params);

// The wins, the total, the figures against chance (over the days outside the chosen part, when there is one), the
// frame figures and the texts.
void FinishRun(TBackTestScores& scores, const TBackTestParams& params);

// After FinishRun: the draw days the store lacks in what the run read, their line, and the frames that span one
// named on the frame line.
void NameMissingDays(TBackTestScores& scores, std::span<const TKQXSOptimized> rows, const TBackTestParams& params);

} // namespace morvanel::backtest
