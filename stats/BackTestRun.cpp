/*
 * Runs the literal back-test and holds the helpers both runs share. ScoreBackTestLiteral walks the
 * dates from ToDate back to FromDate and skips dates without a result. For each remaining date it
 * scans the look-back rows (ComputeDayRatios), ranks picks and builds a play set of 100 flags. It
 * then replays the frames oldest first and hands the scores to FinishRun and NameMissingDays.
 * RowsOfScores turns the scores into numbered rows with a running total. The rest are the rule
 * text, the play set, the daily score, the frame tally and the Vietnamese summary lines.
 */
#include "stats/BackTestRun.h"

#include "data/DateValue.h"
#include "data/TextFormat.h"
#include "stats/BackTestDay.h"
#include "stats/Holes.h"
#include "stats/Index.h"
#include "stats/Statistics.h"

#include <algorithm>
#include <stdexcept>

namespace morvanel {

using backtest::CheckPositions;
using backtest::CheckSettings;
using backtest::FinishRun;
using backtest::PicksOf;
using backtest::RankDigits;
using backtest::ResultText;
using backtest::ScoredDayOf;
using backtest::StartScores;
using backtest::TDayPicks;
using backtest::ToDateStop;
using backtest::TRankedDigits;

int ParseCountText(std::string_view text)
{
    // A text that does not parse yields 0, the same value a parsed "0" gives.
    int value = 0;
    return TryParseInt(text, value) ? value : 0;
}

// A linear scan that uses only the first row of the matching date, which is also the row
// TestRowsOf treats as a date's test row. A date with no row returns a value-initialized result.
TDayResult GetDayResult(std::span<const TKQXSOptimized> rows, TDateValue day)
{
    const TDateValue wanted = DateOf(day);
    for (const TKQXSOptimized& row : rows) {
        if (DateOf(row.Ngay) == wanted) {
            return {HasResultNumber(row.Digits), row.Digits[kTensIndex], row.Digits[kUnitsIndex]};
        }
    }
    return {};
}

// For each listed position, the rows base-1 down to base-lookBack whose digit there equals the
// base row's are matches. The row just after each match gives the result that is counted. A
// position listed twice is scanned twice, which the fast run's weights reproduce.
TDayRatios ComputeDayRatios(std::span<const TKQXSOptimized> rows, int lookBack, std::span<const int> positions,
                            TDateValue day)
{
    CheckPositions(positions);
    TDayRatios out;
    out.BaseIndex = FindBaseIndex(rows, day);
    // No base row: the counts and ratios stay at their defaults and ValidMatches is 0.
    if (out.BaseIndex < 0) {
        return out;
    }
    const int base = out.BaseIndex;
    const TKQXSDigits& baseDigits = rows[base].Digits;
    for (int p : positions) {
        // Positions are 1-based; CheckPositions above keeps them in 1..107, so the index is in
        // range.
        const std::size_t at = p - 1;
        // With base 10 and lookBack 3 the candidates are rows 9, 8 and 7, whose following rows are
        // 10, 9 and 8. j = 1 therefore reads the base row itself as the following row.
        for (int j = 1; j <= lookBack && base - j >= 0; ++j) {
            const TKQXSOptimized& candidate = rows[base - j];
            if (candidate.Digits[at] != baseDigits[at]) {
                continue;
            }
            const TKQXSDigits& following = rows[base - j + 1].Digits;
            // A matching row whose successor has no result number adds neither counts nor a valid
            // match.
            if (!HasResultNumber(following)) {
                continue;
            }
            AddResultToCounts(out.Counts, following[kTensIndex], following[kUnitsIndex]);
            ++out.ValidMatches;
        }
    }
    // Returning here keeps RatiosOf from dividing by zero matches; the ratios stay at their
    // defaults.
    if (out.ValidMatches == 0) {
        return out;
    }
    out.Ratios = RatiosOf(out.Counts, out.ValidMatches);
    return out;
}

std::vector<int> PickRankedDigits(const TRatioArray& ratios, int count, bool ascending)
{
    // A count of zero or less picks nothing; a count above 10 is capped at the ten digits there
    // are.
    if (count <= 0) {
        return {};
    }
    const TRankedDigits ranked = RankDigits(ratios, count, ascending);
    return {ranked.begin(), ranked.begin() + std::min(count, 10)};
}

namespace {

// The length of the rule text of picks that are all single digits.
std::size_t RuleTextSize(const std::array<uint8_t, kKindCount>& pickCounts)
{
    std::size_t size = 0;
    std::size_t picks = 0;
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        // Each pick is its kind's name, a space and one digit. So three picks whose names have
        // length L take 3(L+2) + 2·2 characters.
        size += pickCounts[kind] * (kKindNames[kind].size() + 2); // name, space, digit
        picks += pickCounts[kind];
    }
    return picks == 0 ? 0 : size + 2 * (picks - 1); // ", " between picks
}

// Kinds are written in the order head, tail, sum, touch, with ", " between all picks, including
// across kinds. A digit 0..9 is one character; any other value is written in full by
// std::to_string.
template <class T> void AppendRuleTextOf(std::string& text, const std::array<std::span<const T>, kKindCount>& lists)
{
    bool first = true;
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        for (const T pick : lists[kind]) {
            if (!first) {
                text += ", ";
            }
            first = false;
            text += kKindNames[kind];
            text += ' ';
            const int d = pick;
            if (d >= 0 && d <= 9) {
                text += static_cast<char>('0' + d);
            } else {
                text += std::to_string(d);
            }
        }
    }
}

std::string RuleTextOf(std::span<const int> head, std::span<const int> tail, std::span<const int> sum,
                       std::span<const int> touch)
{
    std::string text;
    // Eight characters per pick is only a capacity hint; the string still grows as needed.
    text.reserve(8 * (head.size() + tail.size() + sum.size() + touch.size()));
    AppendRuleTextOf<int>(text, {head, tail, sum, touch});
    return text;
}

// The spans view the day's own pick arrays and are valid only while that day is.
std::array<std::span<const uint8_t>, kKindCount> PickLists(const TScoredDay& day)
{
    std::array<std::span<const uint8_t>, kKindCount> lists;
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        lists[kind] = std::span<const uint8_t>(day.Picks[kind].data(), day.PickCount[kind]);
    }
    return lists;
}

} // namespace

// A number tens·10+units matches when its tens is a head pick, its units a tail pick, its digit
// sum mod 10 a sum pick, or either digit a touch pick. Values outside 0..9 are ignored. For
// example, head {3} alone plays 30..39, so Size is 10; in exclude mode the other 90 are played.
TPlaySet BuildPlaySet(std::span<const int> head, std::span<const int> tail, std::span<const int> sum,
                      std::span<const int> touch, bool excludeMode)
{
    std::array<std::array<bool, 10>, kKindCount> picked{};
    const std::array<std::span<const int>, kKindCount> lists{head, tail, sum, touch};
    TPlaySet play;
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        for (int d : lists[kind]) {
            if (d >= 0 && d <= 9) {
                picked[kind][d] = true;
            }
        }
    }
    play.RuleText = RuleTextOf(head, tail, sum, touch);
    for (std::size_t n = 0; n < 100; ++n) {
        const std::size_t tens = n / 10;
        const std::size_t units = n % 10;
        const bool matches = picked[KindHead][tens] || picked[KindTail][units] ||
                             picked[KindSum][(tens + units) % 10] || picked[KindTouch][tens] ||
                             picked[KindTouch][units];
        const bool played = excludeMode ? !matches : matches;
        play.Played[n] = played;
        play.Size += played ? 1 : 0;
    }
    return play;
}

std::string RuleTextOf(const TScoredDay& day)
{
    std::string text;
    text.reserve(RuleTextSize(day.PickCount));
    AppendRuleTextOf<uint8_t>(text, PickLists(day));
    return text;
}

void AppendRuleText(std::string& out, const TScoredDay& day)
{
    AppendRuleTextOf<uint8_t>(out, PickLists(day));
}

TBackTestResult RowsOfScores(TBackTestScores&& scores)
{
    // The strings and vectors are moved out, so `scores` must not be read for them afterwards.
    TBackTestResult result;
    result.Ok = scores.Ok;
    result.Stop = scores.Stop;
    result.Refusal = std::move(scores.Refusal);
    result.RuleTitle = std::move(scores.RuleTitle);
    result.Rows.reserve(scores.Days.size());
    // STT counts from 1 and TongCong accumulates ThangThua in the order of Days, which the runs
    // fill newest first.
    int32_t total = 0;
    int32_t stt = 1;
    for (const TScoredDay& day : scores.Days) {
        total += day.ThangThua;
        TBackTestRow& row = result.Rows.emplace_back();
        row.STT = stt++;
        row.Ngay = day.Ngay;
        row.DanLoai = RuleTextOf(day);
        row.RODA = ResultText(day.Tens, day.Units);
        row.ThangThua = day.ThangThua;
        row.TongCong = total;
        row.Played = day.Played;
        row.FrameDay = day.FrameDay;
        row.Hit = day.Hit;
        row.InChosenPart = InChosenPart(scores.Chosen, day.Ngay);
        // The gap search runs only when the run found missing draw days at all.
        if (!scores.MissingDays.empty()) {
            row.Missing = MissingBeforeDay(scores, result.Rows.size() - 1);
        }
    }
    result.Wins = scores.Wins;
    result.TongCong = scores.TongCong;
    result.Summary = std::move(scores.Summary);
    result.Chance = scores.Chance;
    result.ChanceLine = std::move(scores.ChanceLine);
    result.Frame = scores.Frame;
    result.Payout = scores.Payout;
    result.Frames = scores.Frames;
    result.FrameLine = std::move(scores.FrameLine);
    result.Judged = scores.Judged;
    result.JudgedDays = scores.JudgedDays;
    result.JudgedFrom = scores.JudgedFrom;
    result.JudgedTo = scores.JudgedTo;
    result.ChosenLine = std::move(scores.ChosenLine);
    result.Chosen = scores.Chosen;
    result.Parts = std::move(scores.Parts);
    result.MissingDays = std::move(scores.MissingDays);
    result.MissingLine = std::move(scores.MissingLine);
    result.FromDate = scores.FromDate;
    return result;
}

std::vector<TDateValue> MissingBeforeDay(const TBackTestScores& scores, std::size_t i)
{
    // The lower bound is the next older scored day. For the oldest day it is the day before
    // FromDate, so a gap at the start of the range is also found.
    const TDateValue older = i + 1 < scores.Days.size() ? scores.Days[i + 1].Ngay : scores.FromDate - 1;
    return MissingBetween(scores.MissingDays, older, scores.Days[i].Ngay);
}

std::string FormatFrameMissingNote(std::span<const TDateValue> inFrames)
{
    return inFrames.empty() ? std::string()
                            : " - khung nuôi qua ngày quay không có trong dữ liệu: " + MissingDaysText(inFrames);
}

std::string FormatMissingLine(std::span<const TDateValue> missing)
{
    return missing.empty() ? std::string()
                           : "Số ngày TK tính qua ngày quay không có trong dữ liệu: " + MissingDaysText(missing);
}

int ScoreDay(const TPlaySet& playSet, int resultNumber, int payout)
{
    // A result outside 0..99 counts as a miss. With payout 99 and a set of 10 numbers, a hit
    // scores 89 and a miss scores -10.
    const bool hit = resultNumber >= 0 && resultNumber < 100 && playSet.Played[resultNumber];
    return hit ? payout - playSet.Size : -playSet.Size;
}

std::string FormatBackTestSummary(int wins, int rows, long long total)
{
    // The sign is written separately, so a zero total shows as "+0" and the grouped digits are
    // always non-negative.
    const long long magnitude = total < 0 ? -total : total;
    return "Win: " + std::to_string(wins) + "/" + std::to_string(rows) + " - Tổng Cộng: " + (total >= 0 ? "+" : "-") +
           FormatGrouped(magnitude);
}

// Calls must come in play order, oldest first, because the missed run and LastFrameOpen depend on
// the preceding calls. Frame day 1 opens a frame. A hit counts on its frame day and ends the
// missed run. A miss counts only on the frame's last day. With Frame 3 and three misses: one
// frame, one missed frame, a run of 1.
void TFrameTally::Add(int frameDay, bool hit)
{
    if (frameDay == 1) {
        ++F.Frames;
    }
    if (hit) {
        ++F.HitsOnDay[AsIndex(frameDay - 1)];
        FMissedRun = 0;
    } else if (frameDay == FFrame) {
        ++F.MissedFrames;
        F.LongestMissedRun = std::max(F.LongestMissedRun, ++FMissedRun);
    }
    // True only when the latest day missed before its frame ran out, meaning that frame has not
    // ended.
    F.LastFrameOpen = !hit && frameDay < FFrame;
}

std::string FormatFrameLine(int frame, const TFrameFigures& frames)
{
    std::string line =
        "Nuôi khung " + std::to_string(frame) + " ngày: " + FormatGrouped(frames.Frames) + " khung - trúng";
    // The hits are listed per frame day up to the smaller of frame and kMaxFrame.
    for (int d = 0; d < frame && d < kMaxFrame; ++d) {
        line += (d == 0 ? " " : ", ") + FrameDayText(d + 1) + ": " + FormatGrouped(frames.HitsOnDay[AsIndex(d)]);
    }
    line += " - trượt cả khung: " + FormatGrouped(frames.MissedFrames) +
            " - chuỗi khung trượt dài nhất: " + std::to_string(frames.LongestMissedRun);
    if (frames.LastFrameOpen) {
        line += " (khung cuối chưa hết)";
    }
    return line;
}

bool InChosenPart(const TChosenOrigin& chosen, TDateValue day)
{
    // With no chosen part given, no day is in it; otherwise both bounds are inclusive.
    const TDateValue d = DateOf(day);
    return chosen.Given && d >= DateOf(chosen.From) && d <= DateOf(chosen.To);
}

TPartFigures TChosenSplit::Outside() const
{
    TPartFigures out;
    out.Days = Before.Days + After.Days;
    out.Wins = Before.Wins + After.Wins;
    out.Total = Before.Total + After.Total;
    // The outside span starts at Before when Before has days and ends at After when After has
    // days. With only one side present, both ends come from that side.
    out.From = Before.Days > 0 ? Before.From : After.From;
    out.To = After.Days > 0 ? After.To : Before.To;
    return out;
}

namespace {

std::string SpanText(const TPartFigures& part)
{
    return FormatDateDMY(part.From) + " – " + FormatDateDMY(part.To);
}

} // namespace

std::string FormatChosenLine(const TChosenOrigin& chosen, const TChosenSplit& parts)
{
    std::string line = "Quy tắc chọn từ " + FormatGrouped(chosen.RulesTried) + " quy tắc trên " +
                       FormatDateDMY(chosen.From) + "–" + FormatDateDMY(chosen.To) + ": ";
    // Neither side has days: every test day lies in the part the rule was chosen on, so nothing
    // can be judged.
    if (parts.Before.Days == 0 && parts.After.Days == 0) {
        return line + "không đánh giá được: quy tắc được chọn trên chính những ngày này";
    }
    if (parts.Before.Days == 0) {
        return line + "chỉ tính phần mới (" + SpanText(parts.After) + ")";
    }
    line += "chỉ tính những ngày ngoài phần chọn (" + SpanText(parts.Before);
    if (parts.After.Days > 0) {
        line += " và " + SpanText(parts.After);
    }
    return line + ")";
}

std::string FormatChosenPartLine(const TPartFigures& chosenPart)
{
    const std::string label = "Phần dùng để chọn: ";
    if (chosenPart.Days == 0) {
        return label + "không có ngày nào trong khoảng test";
    }
    return label + FormatBackTestSummary(chosenPart.Wins, chosenPart.Days, chosenPart.Total) + " (" +
           SpanText(chosenPart) + ")";
}

std::string FormatOutsideNote(const TChosenOrigin& chosen, const TChosenSplit& parts)
{
    const bool before = parts.Before.Days > 0;
    const bool after = parts.After.Days > 0;
    // The note names only the sides that have days, joined by " và " when both do.
    if (!before && !after) {
        return " (không có ngày nào ngoài phần chọn)";
    }
    std::string note = " (ngoài phần chọn: ";
    if (before) {
        note += "trước " + FormatDateDMY(chosen.From);
    }
    if (before && after) {
        note += " và ";
    }
    if (after) {
        note += "sau " + FormatDateDMY(chosen.To);
    }
    return note + ")";
}

std::string FrameDayText(int frameDay)
{
    // Frame day 2 gives "N2".
    std::string text = "N";
    text += std::to_string(frameDay);
    return text;
}

namespace backtest {

// Literally, day by day: each day's ratios by the look-back scan and its play set as 100 flags. Within a frame the
// later days play the first day's set again as it stands, until the result number is in it.
TBackTestScores ScoreBackTestLiteral(std::span<const TKQXSOptimized> rows, const TBackTestParams& params)
{
    CheckPositions(params.Positions);
    if (TBackTestScores bad = CheckSettings(params); !bad.Ok) {
        return bad;
    }
    const TDateValue from = DateOf(params.FromDate);
    const TDateValue to = DateOf(params.ToDate);
    // The run stops unless the to-date has a result number, through ToDateStop's message.
    if (!GetDayResult(rows, to).HasResult) {
        return ToDateStop(to);
    }
    struct TPlayedDay
    {
        TScoredDay Day;
        TPlaySet Play;
    };
    std::vector<TPlayedDay> played; // newest first
    // The dates are stepped one at a time, so a date the store lacks is simply skipped like a date
    // without a result.
    for (TDateValue day = to; day >= from; day -= 1) {
        const TDayResult dayResult = GetDayResult(rows, day);
        if (!dayResult.HasResult) {
            continue;
        }
        const TDayRatios ratios = ComputeDayRatios(rows, params.LookBack, params.Positions, day);
        const TDayPicks picks = PicksOf(ratios.Ratios, params);
        TPlayedDay& entry = played.emplace_back();
        entry.Play = BuildPlaySet(picks.List(KindHead), picks.List(KindTail), picks.List(KindSum),
                                  picks.List(KindTouch), params.ExcludeMode);
        entry.Day = ScoredDayOf(picks, day, dayResult.Tens, dayResult.Units);
    }
    TBackTestScores scores = StartScores(params);
    scores.Days.resize(played.size());
    // frameStart points into `played`, which is not resized from here on, so the pointer stays
    // valid.
    const TPlayedDay* frameStart = nullptr;
    int frameDay = 1;
    for (std::size_t i = played.size(); i-- > 0;) { // oldest first
        // A frame's first day fixes the play set that its later days replay.
        if (frameDay == 1) {
            frameStart = &played[i];
        }
        TScoredDay day = played[i].Day;
        // The shown picks are those of the frame's first day, so the rule text names what was
        // actually played.
        day.Picks = frameStart->Day.Picks;
        day.PickCount = frameStart->Day.PickCount;
        day.FrameDay = static_cast<uint8_t>(frameDay);
        day.Played = static_cast<int16_t>(frameStart->Play.Size);
        const int resultNumber = day.Tens * 10 + day.Units;
        day.ThangThua = ScoreDay(frameStart->Play, resultNumber, params.Payout);
        // The result digits exist because the day had a result, so the index is in 0..99.
        day.Hit = frameStart->Play.Played[AsIndex(resultNumber)];
        scores.Days[i] = day;
        // A hit or a full frame starts a new frame. With Frame 3, the sequence miss, miss, hit
        // gives frame days 1, 2, 3 and the next day is 1 again. Frame 1 keeps every day at 1, so
        // each day plays its own set.
        frameDay = (day.Hit || frameDay >= params.Frame) ? 1 : frameDay + 1;
    }
    FinishRun(scores, params);
    NameMissingDays(scores, rows, params);
    return scores;
}

} // namespace backtest

TBackTestResult RunBackTestLiteral(std::span<const TKQXSOptimized> rows, const TBackTestParams& params)
{
    // The literal run's scores are converted into numbered rows in the same way as the fast run's.
    return RowsOfScores(backtest::ScoreBackTestLiteral(rows, params));
}

} // namespace morvanel
