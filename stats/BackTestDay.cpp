#include "stats/BackTestDay.h"

#include "data/DateValue.h"
#include "data/DrawCalendar.h"
#include "data/TextFormat.h"
#include "stats/Holes.h"
#include "stats/Index.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace morvanel::backtest {

void CheckPositions(std::span<const int> positions)
{
    for (int p : positions) {
        if (p < 1 || p > kDigitCount) {
            throw std::out_of_range("Back-test position out of range 1..107: " + std::to_string(p));
        }
    }
}

std::string ResultText(int tens, int units)
{
    return {static_cast<char>('0' + tens), static_cast<char>('0' + units)};
}

TBackTestScores StartScores(const TBackTestParams& params)
{
    TBackTestScores scores;
    scores.Ok = true;
    scores.RuleTitle = std::string(params.ExcludeMode ? kRuleTitleExclude : kRuleTitleTake);
    scores.Frame = params.Frame;
    scores.Payout = params.Payout;
    scores.Chosen = params.Chosen;
    return scores;
}

TBackTestScores ToDateStop(TDateValue toDate)
{
    TBackTestScores scores;
    scores.Stop = TBackTestStop::ToDateHasNoResult;
    const TNoDrawReason reason = NoDrawReasonOf(toDate);
    scores.Refusal = reason == TNoDrawReason::None ? std::string(kMsgToDateHasNoResult)
                                                   : "Ngày kết thúc " + FormatDateDMY(toDate) + ": " +
                                                         std::string(NoDrawText(reason)) + ", vui lòng chọn lại!";
    return scores;
}

TDayPicks PicksOf(const TKindRatios& ratios, const TBackTestParams& params)
{
    const std::array<int, kKindCount> counts{params.HeadCount, params.TailCount, params.SumCount, params.TouchCount};
    TDayPicks picks;
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        const int n = std::clamp(counts[kind], 0, 10);
        if (n > 0) {
            const TRankedDigits ranked = RankDigits(ratios[kind], n, params.Ascending);
            std::copy(ranked.begin(), ranked.begin() + n, picks.Digits[kind].begin());
        }
        picks.Size[kind] = n;
    }
    return picks;
}

TScoredDay ScoredDayOf(const TDayPicks& picks, TDateValue day, int tens, int units)
{
    TScoredDay scored;
    scored.Ngay = day;
    scored.Tens = static_cast<uint8_t>(tens);
    scored.Units = static_cast<uint8_t>(units);
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        scored.PickCount[kind] = static_cast<uint8_t>(picks.Size[kind]);
        for (std::size_t i = 0; i < picks.Size[kind]; ++i) {
            scored.Picks[kind][i] = static_cast<uint8_t>(picks.Digits[kind][i]);
        }
    }
    return scored;
}

TBackTestScores CheckSettings(const TBackTestParams& params)
{
    TBackTestScores scores;
    scores.Ok = true;
    const auto refuse = [&scores](std::string message) {
        scores.Ok = false;
        scores.Stop = TBackTestStop::BadSetting;
        scores.Refusal = std::move(message);
    };
    if (params.Frame < 1 || params.Frame > kMaxFrame) {
        refuse("Khung " + std::to_string(params.Frame) + " ngày không hợp lệ (1-" + std::to_string(kMaxFrame) + ")");
    } else if (params.Payout < 1 || params.Payout > kMaxPayout) {
        refuse("Tỷ lệ trả thưởng 1 ăn " + std::to_string(params.Payout) + " không hợp lệ (1-" +
               std::to_string(kMaxPayout) + ")");
    } else if (params.Chosen.Given && DateOf(params.Chosen.From) > DateOf(params.Chosen.To)) {
        refuse("Khoảng chọn quy tắc " + FormatDateDMY(params.Chosen.From) + " - " + FormatDateDMY(params.Chosen.To) +
               " không hợp lệ (ngày đầu sau ngày cuối)");
    } else if (params.Chosen.Given && params.Chosen.RulesTried < 1) {
        refuse("Số quy tắc đã thử " + std::to_string(params.Chosen.RulesTried) + " không hợp lệ (ít nhất 1)");
    } else if (params.RulesTriedByHand < 1) {
        refuse("Số quy tắc đã thử " + std::to_string(params.RulesTriedByHand) + " không hợp lệ (ít nhất 1)");
    }
    return scores;
}

TPlayOutcome PlayOfPicks(const TScoredDay& day, bool excludeMode)
{
    // Tens x matches every number when x is a head or touch pick; otherwise its units y match when y is a tail or
    // touch pick or (x + y) mod 10 a sum pick, i.e. y is in the sum picks turned back by x.
    std::array<unsigned, kKindCount> mask{};
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        for (std::size_t i = 0; i < day.PickCount[kind]; ++i) {
            mask[kind] |= 1u << day.Picks[kind][i];
        }
    }
    const unsigned tensMask = mask[KindHead] | mask[KindTouch];
    const unsigned unitsMask = mask[KindTail] | mask[KindTouch];
    const unsigned sumMask = mask[KindSum];
    int matching = 0;
    for (int x = 0; x < 10; ++x) {
        if ((tensMask >> x) & 1u) {
            matching += 10;
            continue;
        }
        // y with (x + y) mod 10 in the sum picks: the sum mask rotated down by x within ten bits.
        const unsigned turned = ((sumMask >> x) | (sumMask << (10 - x))) & 0x3FFu;
        matching += std::popcount(unitsMask | turned);
    }
    const int tens = day.Tens;
    const int units = day.Units;
    const bool matches =
        ((tensMask >> tens) & 1u) || ((unitsMask >> units) & 1u) || ((sumMask >> ((tens + units) % 10)) & 1u);
    return {excludeMode ? 100 - matching : matching, excludeMode ? !matches : matches};
}

void ScoreByMasks(TScoredDay& day, bool excludeMode, int payout)
{
    const TPlayOutcome play = PlayOfPicks(day, excludeMode);
    day.Played = static_cast<int16_t>(play.Played);
    day.Hit = play.Hit;
    day.ThangThua = play.Hit ? payout - play.Played : -play.Played;
}

void PlayFramesByMasks(std::vector<TScoredDay>& days, const TBackTestParams& params)
{
    if (params.Frame <= 1) {
        return;
    }
    std::size_t start = 0;
    int frameDay = 1;
    for (std::size_t i = days.size(); i-- > 0;) { // oldest first
        TScoredDay& day = days[i];
        day.FrameDay = static_cast<uint8_t>(frameDay);
        if (frameDay == 1) {
            start = i;
        } else {
            day.Picks = days[start].Picks;
            day.PickCount = days[start].PickCount;
            ScoreByMasks(day, params.ExcludeMode, params.Payout);
        }
        frameDay = (day.Hit || frameDay == params.Frame) ? 1 : frameDay + 1;
    }
}

namespace {

TFrameFigures FramesOf(const std::vector<TScoredDay>& days, int frame)
{
    TFrameTally tally(frame);
    for (std::size_t i = days.size(); i-- > 0;) { // oldest first
        tally.Add(std::clamp<int>(days[i].FrameDay, 1, kMaxFrame), days[i].Hit);
    }
    return tally.Figures();
}

} // namespace

void FinishRun(TBackTestScores& scores, const TBackTestParams& params)
{
    int32_t total = 0;
    TChanceTally chance(params.Payout);
    const TChosenOrigin& chosen = params.Chosen;
    const TDateValue chosenTo = DateOf(chosen.To);
    TChosenSplit& parts = scores.Parts;
    for (const TScoredDay& day : scores.Days) { // newest first
        total += day.ThangThua;
        if (day.ThangThua > 0) {
            ++scores.Wins;
        }
        if (chosen.Given) {
            const bool inside = InChosenPart(chosen, day.Ngay);
            TPartFigures& part = inside ? parts.Chosen : (day.Ngay > chosenTo ? parts.After : parts.Before);
            if (part.Days++ == 0) {
                part.To = day.Ngay;
            }
            part.From = day.Ngay;
            part.Wins += day.ThangThua > 0 ? 1 : 0;
            part.Total += day.ThangThua;
            // The days the rule was chosen on say nothing about it: the comparison with chance leaves them out.
            if (inside) {
                continue;
            }
        }
        chance.Add(day.Played, day.ThangThua, day.Hit);
        if (scores.JudgedDays++ == 0) {
            scores.JudgedTo = day.Ngay;
        }
        scores.JudgedFrom = day.Ngay;
    }
    scores.TongCong = total;
    if (chosen.Given) {
        // A figure over the days that chose the rule says how well it was chosen, not how well it plays: the
        // headline covers the other days, and the chosen part's figures stand apart under their own label.
        const TPartFigures outside = parts.Outside();
        scores.Summary =
            FormatBackTestSummary(outside.Wins, outside.Days, outside.Total) + FormatOutsideNote(chosen, parts);
        parts.ChosenPartLine = FormatChosenPartLine(parts.Chosen);
        scores.ChosenLine = FormatChosenLine(chosen, parts);
    } else {
        scores.Summary = FormatBackTestSummary(scores.Wins, static_cast<int>(scores.Days.size()), total);
    }
    scores.Judged = !chosen.Given || scores.JudgedDays > 0;
    if (scores.Judged) {
        scores.Chance = chance.Figures();
        scores.Chance.Tries = params.RulesTriedByHand;
        scores.ChanceLine = FormatChanceLine(scores.Chance);
    }
    if (params.Frame > 1) {
        scores.Frames = FramesOf(scores.Days, params.Frame);
        scores.FrameLine = FormatFrameLine(params.Frame, scores.Frames);
    }
}

void NameMissingDays(TBackTestScores& scores, std::span<const TKQXSOptimized> rows, const TBackTestParams& params)
{
    scores.FromDate = DateOf(params.FromDate);
    // The oldest test day reads its base day and the look-back rows before it.
    TDateValue from = scores.FromDate;
    if (!scores.Days.empty()) {
        from = std::min(from, LookBackStart(rows, scores.Days.back().Ngay, params.LookBack));
    }
    scores.MissingDays = MissingDrawDays(rows, from, DateOf(params.ToDate));
    scores.MissingLine = FormatMissingLine(scores.MissingDays);
    if (scores.MissingDays.empty() || params.Frame <= 1) {
        return;
    }
    std::vector<TDateValue> inFrames;
    for (std::size_t i = 0; i + 1 < scores.Days.size(); ++i) {
        if (scores.Days[i].FrameDay > 1) {
            for (const TDateValue day : MissingBeforeDay(scores, i)) {
                inFrames.push_back(day);
            }
        }
    }
    if (!inFrames.empty()) {
        std::sort(inFrames.begin(), inFrames.end());
        scores.FrameLine += FormatFrameMissingNote(inFrames);
    }
}

// The exchange ranking as it stands: std::sort would order equal ratios differently. Each place carries its digit
// and ratio together, and the exchange is written without branches: on real ratios its outcome is unpredictable,
// and mispredicted branches cost more than the exchange. Place i takes its final digit in the outer pass i and no
// later pass touches it, so the first `count` places are final after `count` passes: only those are run.
TRankedDigits RankDigits(const TRatioArray& ratios, int count, bool ascending)
{
    TRankedDigits digits{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::array<double, 10> keys = ratios;
    if (!ascending) {
        for (double& k : keys) {
            k = -k; // descending exchanges exactly where the negated ratios exchange ascending
        }
    }
    const std::size_t passes = std::clamp(count, 0, 9);
    for (std::size_t i = 0; i < passes; ++i) {
        for (std::size_t j = i + 1; j < 10; ++j) {
            const bool exchange = keys[i] > keys[j];
            const double ki = keys[i];
            const double kj = keys[j];
            const uint8_t di = digits[i];
            const uint8_t dj = digits[j];
            keys[i] = exchange ? kj : ki;
            keys[j] = exchange ? ki : kj;
            digits[i] = exchange ? dj : di;
            digits[j] = exchange ? di : dj;
        }
    }
    return digits;
}

} // namespace morvanel::backtest
