/*
 * Replays a strategy over a date range. RunReplay checks the frame and prices, asks PlanStrategy
 * for each day's items, and plays the days oldest first, carrying a frame's items forward. It
 * scores each day against the day's lô and digits and sums the fair-draw expectation and variance
 * into a z score and a p value, which SidakP adjusts for the rules tried. It then attaches the
 * draw days missing from the store, reverses the rows to newest first with a running total, and
 * builds the summary, chance and frame lines; the CSV and item-text helpers render the finished
 * rows.
 */
#include "stats/Replay.h"

#include "data/DateValue.h"
#include "data/TextFormat.h"
#include "stats/BackTestCsv.h"
#include "stats/Holes.h"
#include "stats/Index.h"
#include "stats/LoSeries.h"

#include <cmath>

namespace morvanel {

std::string_view WinUnitWord(TBetKind bet)
{
    switch (bet) {
    case TBetKind::Lo:
        return "nháy";
    case TBetKind::Xien2:
    case TBetKind::Xien3:
    case TBetKind::Xien4:
        return "vé";
    default:
        return "lần";
    }
}

namespace {

// For lô and xiên, lists the items that came, with ×count for lô only: items 05 and 27, with 05
// out twice and 27 absent, give "05×2". Ba càng shows the digits at indices 2 to 4, or "---" if
// any is not a digit; other bets show the đề number or "--".
std::string CameText(TBetKind bet, std::span<const int> items, const TLoDay& lo, const TKQXSDigits& digits)
{
    switch (bet) {
    case TBetKind::Lo:
    case TBetKind::Xien2:
    case TBetKind::Xien3:
    case TBetKind::Xien4: {
        std::string text;
        for (const int n : items) {
            const int times = lo.Count[AsIndex(n)];
            if (times == 0) {
                continue;
            }
            if (!text.empty()) {
                text += ' ';
            }
            text += TwoDigitText(n);
            if (times > 1 && bet == TBetKind::Lo) {
                text += "×" + std::to_string(times);
            }
        }
        return text;
    }
    case TBetKind::BaCang:
        if (digits[2] > 9 || digits[3] > 9 || digits[4] > 9) {
            return "---";
        }
        return {static_cast<char>('0' + digits[2]), static_cast<char>('0' + digits[3]),
                static_cast<char>('0' + digits[4])};
    default:
        return lo.De >= 0 ? TwoDigitText(lo.De) : "--";
    }
}

// A figure with the thousands grouped, `decimals` decimals and a real minus sign: "−54,600.5".
std::string SignedNumber(double value, int decimals)
{
    // Rounds the magnitude once at the wanted decimals before splitting it into whole and
    // fraction, so 2.996 at two decimals gives whole 3 and fraction 00.
    const double scale = std::pow(10.0, decimals);
    const auto scaled = std::llround(std::fabs(value) * scale);
    const auto whole = static_cast<long long>(scaled / static_cast<long long>(scale));
    std::string text = FormatGrouped(whole);
    if (decimals > 0) {
        const std::string fraction =
            FormatFixed(static_cast<double>(scaled % static_cast<long long>(scale)) / scale, decimals);
        text += fraction.substr(1); // "0,5" without its 0: the locale's separator and the digits
    }
    // A value that rounds to zero shows no minus sign.
    return value < 0 && scaled != 0 ? "−" + text : text;
}

std::string ReplayChanceLine(const TReplayResult& r)
{
    std::string line = "So với ngẫu nhiên: ";
    // A zero variance means RunReplay left Z and P unset, so nothing is compared.
    if (r.Variance <= 0) {
        line += "không có ngày nào thắng thua, không có gì để so";
    } else {
        line += "tổng " + SignedNumber(static_cast<double>(r.Total), 0) + ", kỳ vọng " +
                SignedNumber(r.ExpectedTotal, 1) + " (z = " + SignedNumber(r.Z, 2) + ", " + FormatPText(r.P);
        // The adjusted p is shown only when more than one rule was tried; the verdict always uses
        // AdjustedP.
        if (r.Tries > 1) {
            line += "; đã thử " + FormatGrouped(r.Tries) + " quy tắc → " +
                    FormatPText(r.AdjustedP, "p sau khi tính số lần thử");
        }
        line += ") — ";
        line += VerdictOf(r.AdjustedP, r.Z);
        const std::string unit(WinUnitWord(r.Bet));
        line += " · trúng " + FormatGrouped(r.Wins) + " " + unit + ", kỳ vọng " + SignedNumber(r.ExpectedWins, 1);
    }
    if (r.NotPlayedDays > 0) {
        line += " · " + std::to_string(r.NotPlayedDays) + " ngày không có số, không chơi";
    }
    return line;
}

// Why the frame or the prices cannot be played; empty when they can.
std::string RefusalOfSettings(const TReplayParams& params)
{
    // Checked in this order, so only the first setting that fails is named.
    if (params.Frame < 1 || params.Frame > kMaxFrame) {
        return "Nuôi khung phải từ 1 đến " + std::to_string(kMaxFrame) + " ngày: " + std::to_string(params.Frame);
    }
    if (params.Prices.Stake < 1 || params.Prices.Stake > kMaxStake) {
        return "Tiền cược phải từ 1 đến " + FormatGrouped(kMaxStake) + ": " + std::to_string(params.Prices.Stake);
    }
    if (params.Prices.Payout < 1 || params.Prices.Payout > kMaxBetPayout) {
        return "Tiền trả thưởng phải từ 1 đến " + FormatGrouped(kMaxBetPayout) + ": " +
               std::to_string(params.Prices.Payout);
    }
    return {};
}

// Plays the planned days oldest first, as a player would have: a frame keeps its first set until a winning unit or
// its end. Adds each played day's figures and its fair-draw moments to the result's sums; the rows come back oldest
// first.
std::vector<TReplayRow> PlayOldestFirst(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo,
                                        TStrategyPlan& plan, const TReplayParams& params, TReplayResult& result)
{
    std::vector<TReplayRow> oldestFirst;
    oldestFirst.reserve(plan.Days.size());
    int frameDay = 0; // the day of the open frame; 0 when none is open
    std::vector<int> frameItems;
    TFrameTally frames(params.Frame);
    for (TPlannedDay& day : plan.Days) {
        const auto index = AsIndex(day.Index);
        TReplayRow row;
        row.Ngay = rows[index].Ngay;
        // An open frame overrides the plan: its first day's items are played again, whatever the
        // plan holds for this day.
        if (frameDay > 0) {
            ++frameDay;
            row.Items = frameItems;
        } else if (!day.Played) {
            row.Played = false;
            ++result.NotPlayedDays;
            oldestFirst.push_back(std::move(row));
            continue;
        } else {
            frameDay = 1;
            // Copied before the move so that later frame days still have the items.
            frameItems = day.Items;
            row.Items = std::move(day.Items);
        }
        row.FrameDay = frameDay;
        row.Score = ScoreBet(params.Bet, params.Prices, row.Items, lo[index], rows[index].Digits);
        row.Came = CameText(params.Bet, row.Items, lo[index], rows[index].Digits);
        // The fair moments depend only on the bet, the prices and the item count; they are summed
        // day by day as independent days.
        const TBetMoments fair = FairBetMoments(params.Bet, params.Prices, static_cast<int>(row.Items.size()));
        result.ExpectedTotal += fair.ExpectedGain;
        result.ExpectedWins += fair.ExpectedWins;
        result.Variance += fair.GainVariance;
        ++result.PlayedDays;
        result.Total += row.Score.Gain;
        result.Wins += row.Score.Wins;
        result.WinDays += row.Score.Gain > 0 ? 1 : 0;
        result.HitDays += row.Score.Wins > 0 ? 1 : 0;
        frames.Add(frameDay, row.Score.Wins > 0);
        // A frame closes on a winning day or on its last day: with Frame 3 and no wins, days 1, 2
        // and 3 share their items, and the next played day opens a new frame.
        if (row.Score.Wins > 0 || frameDay == params.Frame) {
            frameDay = 0;
        }
        oldestFirst.push_back(std::move(row));
    }
    result.Frames = frames.Figures();
    return oldestFirst;
}

// The draw days the store lacks in the range: in the result with their line, and on each row the ones between it
// and the row before. Returns those a frame was played on across.
std::vector<TDateValue> NameMissingDays(std::span<const TKQXSOptimized> rows, const TReplayParams& params,
                                        std::vector<TReplayRow>& oldestFirst, TReplayResult& result)
{
    result.MissingDays = MissingDrawDays(rows, params.From, params.To);
    std::vector<TDateValue> inFrames;
    // Starts the day before From so that missing days at the very start of the range are attached
    // to the first row.
    TDateValue older = DateOf(params.From) - 1;
    for (TReplayRow& row : oldestFirst) {
        row.Missing = MissingBetween(result.MissingDays, older, row.Ngay);
        older = row.Ngay;
        // Only gaps before a continuing frame day, which the player carried the same items across,
        // go to the frame note.
        if (row.Played && row.FrameDay > 1) {
            inFrames.insert(inFrames.end(), row.Missing.begin(), row.Missing.end());
        }
    }
    if (!result.MissingDays.empty()) {
        result.MissingLine =
            "Các ngày sau tính qua ngày quay không có trong dữ liệu: " + MissingDaysText(result.MissingDays);
    }
    return inFrames;
}

} // namespace

TReplayResult RunReplay(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, const TReplayParams& params)
{
    TReplayResult result;
    result.Bet = params.Bet;
    result.Prices = params.Prices;
    result.Frame = params.Frame;
    if (std::string refusal = RefusalOfSettings(params); !refusal.empty()) {
        result.Refusal = std::move(refusal);
        return result;
    }
    TStrategyPlan plan = PlanStrategy(rows, lo, params.From, params.To, params.Strategy, params.Bet);
    if (!plan.Ok) {
        result.Refusal = std::move(plan.Refusal);
        return result;
    }
    result.Ok = true;

    std::vector<TReplayRow> oldestFirst = PlayOldestFirst(rows, lo, plan, params, result);
    // Measures the distance from the fair expectation in standard deviations: a total of −500
    // against −300 expected with variance 10,000 gives z = −2.
    if (result.Variance > 0) {
        result.Z = (static_cast<double>(result.Total) - result.ExpectedTotal) / std::sqrt(result.Variance);
        result.P = TwoSidedP(result.Z);
    }
    // Tries below 1 count as a single rule.
    result.Tries = std::max<int64_t>(1, params.Tries);
    result.AdjustedP = SidakP(result.P, result.Tries);
    const std::vector<TDateValue> inFrames = NameMissingDays(rows, params, oldestFirst, result);

    int64_t total = 0;
    result.Rows.reserve(oldestFirst.size());
    // Walks newest first, so each row's TongCong is its gain plus the gains of every newer row,
    // and STT counts from 1 at the newest row.
    for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) {
        total += it->Score.Gain;
        it->TongCong = total;
        it->STT = static_cast<int32_t>(result.Rows.size()) + 1;
        result.Rows.push_back(std::move(*it));
    }
    result.Summary = FormatBackTestSummary(result.WinDays, result.PlayedDays, result.Total);
    result.ChanceLine = ReplayChanceLine(result);
    if (params.Frame > 1) {
        result.FrameLine = FormatFrameLine(params.Frame, result.Frames);
        result.FrameLine += FormatFrameMissingNote(inFrames);
    }
    return result;
}

// Items in the plan's order, each named by ItemText for the bet.
std::string ReplayItemsText(const TReplayResult& result, const TReplayRow& row)
{
    if (!row.Played) {
        return "không chơi";
    }
    std::string text;
    for (const int item : row.Items) {
        if (!text.empty()) {
            text += ' ';
        }
        text += ItemText(result.Bet, item);
    }
    return text;
}

std::string ReplayRowsToCsv(const TReplayResult& result)
{
    // The fixed prefix is written once before the header; every field goes through CsvField and
    // each line ends in CRLF.
    std::string out = "\xEF\xBB\xBF";
    const auto line = [&out](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            out += i == 0 ? "" : ",";
            out += CsvField(fields[i]);
        }
        out += "\r\n";
    };
    std::vector<std::string> titles(kReplayColumnTitles.begin(), kReplayColumnTitles.end());
    // The frame-day column appears only when a frame is longer than one day, matching FrameLine;
    // unplayed rows leave it blank.
    if (result.Frame > 1) {
        titles.emplace_back(kFrameDayTitle);
    }
    line(titles);
    for (const TReplayRow& row : result.Rows) {
        std::vector<std::string> fields{
            std::to_string(row.STT),        DateToNgayText(row.Ngay),       ReplayItemsText(result, row), row.Came,
            std::to_string(row.Score.Wins), std::to_string(row.Score.Gain), std::to_string(row.TongCong)};
        if (result.Frame > 1) {
            fields.push_back(row.Played ? FrameDayText(row.FrameDay) : "");
        }
        line(fields);
    }
    return out;
}

} // namespace morvanel
