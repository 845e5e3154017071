#include "BackTest.h"

#include "DateValue.h"
#include "Statistics.h"

#include <algorithm>
#include <stdexcept>

namespace morvanel {

namespace {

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

TBackTestResult StartResult(const TBackTestParams& params)
{
    TBackTestResult result;
    result.Ok = true;
    result.RuleTitle = std::string(params.ExcludeMode ? kRuleTitleExclude : kRuleTitleTake);
    return result;
}

TBackTestResult ToDateStop()
{
    TBackTestResult result;
    result.Stop = TBackTestStop::ToDateHasNoResult;
    result.StopMessage = std::string(kMsgToDateHasNoResult);
    return result;
}

// Picks, play set and score of one test day from its ratios; the row's STT and TongCong are left to the caller.
TBackTestRow ScoreTestDay(const TKindRatios& ratios, const TBackTestParams& params, TDateValue day, int tens, int units)
{
    const auto head = PickRankedDigits(ratios[KindHead], params.HeadCount, params.Ascending);
    const auto tail = PickRankedDigits(ratios[KindTail], params.TailCount, params.Ascending);
    const auto sum = PickRankedDigits(ratios[KindSum], params.SumCount, params.Ascending);
    const auto touch = PickRankedDigits(ratios[KindTouch], params.TouchCount, params.Ascending);
    TPlaySet play = BuildPlaySet(head, tail, sum, touch, params.ExcludeMode);
    TBackTestRow row;
    row.Ngay = day;
    row.DanLoai = std::move(play.RuleText);
    row.RODA = ResultText(tens, units);
    row.ThangThua = ScoreDay(play, tens * 10 + units);
    return row;
}

// Numbers the rows, keeps the running total and the wins, and writes the summary.
void FinishRun(TBackTestResult& result)
{
    int32_t total = 0;
    int32_t stt = 1;
    for (TBackTestRow& row : result.Rows) {
        total += row.ThangThua;
        row.STT = stt++;
        row.TongCong = total;
        if (row.ThangThua > 0) {
            ++result.Wins;
        }
    }
    result.FTongCong = total;
    result.Summary = FormatBackTestSummary(result.Wins, static_cast<int>(result.Rows.size()), total);
}

} // namespace

int ParseCountText(std::string_view text)
{
    int value = 0;
    return TryParseInt(text, value) ? value : 0;
}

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

TDayRatios ComputeDayRatios(std::span<const TKQXSOptimized> rows, int lookBack, std::span<const int> positions,
                            TDateValue day)
{
    CheckPositions(positions);
    TDayRatios out;
    out.BaseIndex = FindBaseIndex(rows, day);
    if (out.BaseIndex < 0) {
        return out;
    }
    const int base = out.BaseIndex;
    const TKQXSDigits& baseDigits = rows[static_cast<std::size_t>(base)].Digits;
    for (int p : positions) {
        const auto at = static_cast<std::size_t>(p - 1);
        for (int j = 1; j <= lookBack && base - j >= 0; ++j) {
            const TKQXSOptimized& candidate = rows[static_cast<std::size_t>(base - j)];
            if (candidate.Digits[at] != baseDigits[at]) {
                continue;
            }
            const TKQXSDigits& following = rows[static_cast<std::size_t>(base - j + 1)].Digits;
            if (!HasResultNumber(following)) {
                continue;
            }
            AddResultToCounts(out.Counts, following[kTensIndex], following[kUnitsIndex]);
            ++out.ValidMatches;
        }
    }
    if (out.ValidMatches == 0) {
        return out;
    }
    for (int kind = 0; kind < kKindCount; ++kind) {
        for (int digit = 0; digit < 10; ++digit) {
            out.Ratios[static_cast<std::size_t>(kind)][static_cast<std::size_t>(digit)] =
                RatioOf(out.Counts[static_cast<std::size_t>(kind)][static_cast<std::size_t>(digit)], out.ValidMatches);
        }
    }
    return out;
}

std::vector<int> PickRankedDigits(const TRatioArray& ratios, int count, bool ascending)
{
    if (count <= 0) {
        return {};
    }
    std::array<int, 10> digits{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The exchange ranking as it stands: std::sort would order equal ratios differently.
    for (std::size_t i = 0; i < 9; ++i) {
        for (std::size_t j = i + 1; j < 10; ++j) {
            const double a = ratios[static_cast<std::size_t>(digits[i])];
            const double b = ratios[static_cast<std::size_t>(digits[j])];
            if (ascending ? a > b : a < b) {
                std::swap(digits[i], digits[j]);
            }
        }
    }
    const auto n = static_cast<std::size_t>(std::min(count, 10));
    return {digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(n)};
}

TPlaySet BuildPlaySet(std::span<const int> head, std::span<const int> tail, std::span<const int> sum,
                      std::span<const int> touch, bool excludeMode)
{
    std::array<std::array<bool, 10>, kKindCount> picked{};
    const std::array<std::span<const int>, kKindCount> lists{head, tail, sum, touch};
    TPlaySet play;
    for (int kind = 0; kind < kKindCount; ++kind) {
        for (int d : lists[static_cast<std::size_t>(kind)]) {
            if (d >= 0 && d <= 9) {
                picked[static_cast<std::size_t>(kind)][static_cast<std::size_t>(d)] = true;
            }
            if (!play.RuleText.empty()) {
                play.RuleText += ", ";
            }
            play.RuleText += kKindNames[static_cast<std::size_t>(kind)];
            play.RuleText += ' ';
            play.RuleText += std::to_string(d);
        }
    }
    for (int n = 0; n < 100; ++n) {
        const auto tens = static_cast<std::size_t>(n / 10);
        const auto units = static_cast<std::size_t>(n % 10);
        const bool matches = picked[KindHead][tens] || picked[KindTail][units] ||
                             picked[KindSum][(tens + units) % 10] || picked[KindTouch][tens] ||
                             picked[KindTouch][units];
        const bool played = excludeMode ? !matches : matches;
        play.Played[static_cast<std::size_t>(n)] = played;
        play.Size += played ? 1 : 0;
    }
    return play;
}

int ScoreDay(const TPlaySet& playSet, int resultNumber)
{
    const bool hit = resultNumber >= 0 && resultNumber < 100 && playSet.Played[static_cast<std::size_t>(resultNumber)];
    return hit ? 100 - playSet.Size : -playSet.Size;
}

std::string FormatBackTestSummary(int wins, int rows, long long total)
{
    const long long magnitude = total < 0 ? -total : total;
    return "Win: " + std::to_string(wins) + "/" + std::to_string(rows) + " - Tổng Cộng: " + (total >= 0 ? "+" : "-") +
           FormatGrouped(magnitude);
}

TBackTestResult RunBackTestLiteral(std::span<const TKQXSOptimized> rows, const TBackTestParams& params)
{
    CheckPositions(params.Positions);
    const TDateValue from = DateOf(params.FromDate);
    const TDateValue to = DateOf(params.ToDate);
    if (!GetDayResult(rows, to).HasResult) {
        return ToDateStop();
    }
    TBackTestResult result = StartResult(params);
    for (TDateValue day = to; day >= from; day -= 1) {
        const TDayResult dayResult = GetDayResult(rows, day);
        if (!dayResult.HasResult) {
            continue;
        }
        const TDayRatios ratios = ComputeDayRatios(rows, params.LookBack, params.Positions, day);
        result.Rows.push_back(ScoreTestDay(ratios.Ratios, params, day, dayResult.Tens, dayResult.Units));
    }
    FinishRun(result);
    return result;
}

TBackTestResult RunBackTest(std::span<const TKQXSOptimized> rows, const TBackTestParams& params)
{
    return RunBackTestLiteral(rows, params);
}

} // namespace morvanel
