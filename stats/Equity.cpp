/*
 * Turns a run's rows into a cumulative gain line and its win rate, largest drawdown and longest
 * losing run, in one oldest-first pass that a shared template drives for back-test rows, scored
 * days and replay rows. Each entry point passes only a lambda saying how to read a row's gain or
 * whether to skip it. FormatEquityLine reads the finished TEquity and prints its figures with date
 * spans.
 */
#include "stats/Equity.h"

#include "data/TextFormat.h"
#include "stats/Index.h"

#include <optional>

namespace morvanel {

namespace {

// Rows, scored days or a replay's rows, newest first: `gainOf` gives a row's gain, or nothing for a row that is no
// point of the line (a replay's day without picks).
template <class TDay, class TGainOf> TEquity EquityOf(std::span<const TDay> rows, TGainOf gainOf)
{
    TEquity equity;
    const int n = static_cast<int>(rows.size());
    equity.Days.reserve(rows.size());
    equity.Total.reserve(rows.size());

    long long total = 0;
    long long peak = 0; // the line starts at 0 before the first day
    int peakIndex = -1;
    int run = 0;
    // The rows arrive newest first, so walking k down from n - 1 builds the line oldest first.
    for (int k = n - 1; k >= 0; --k) { // oldest first
        const TDay& row = rows[AsIndex(k)];
        const std::optional<long long> gain = gainOf(row);
        // A skipped row adds no point and leaves run unchanged, so it neither breaks nor extends a
        // losing run.
        if (!gain) {
            continue;
        }
        // Read before push_back, i is the index this point will have in Days and Total.
        const int i = equity.DayCount();
        total += *gain;
        equity.Days.push_back(row.Ngay);
        equity.Total.push_back(total);
        if (*gain > 0) {
            ++equity.Wins;
        }
        // Checked at compile time, so only row types that have InChosenPart add to ChosenDays.
        if constexpr (requires { row.InChosenPart; }) {
            equity.ChosenDays += row.InChosenPart ? 1 : 0;
        }

        // With gains +5, -8, +2 the totals are 5, -3, -1: the peak is 5 at index 0 and the
        // drawdown becomes 8 at index 1. Strict comparisons keep the earliest of equal peaks and
        // of equal falls.
        if (total > peak) {
            peak = total;
            peakIndex = i;
        } else if (peak - total > equity.Drawdown) {
            equity.Drawdown = peak - total;
            equity.DrawdownPeak = peakIndex;
            equity.DrawdownTrough = i;
        }

        // A gain of 0 or more resets run to 0.
        run = *gain < 0 ? run + 1 : 0;
        // Using >= lets a later run of equal length replace an earlier one, so the newest is kept.
        if (run > 0 && run >= equity.LongestLosingRun) {
            equity.LongestLosingRun = run;
            equity.LosingRunFirst = i - run + 1;
            equity.LosingRunLast = i;
        }
    }
    if (equity.DayCount() > 0) {
        equity.WinRate = equity.Wins * 100.0 / equity.DayCount();
    }
    return equity;
}

} // namespace

TEquity ComputeEquity(std::span<const TBackTestRow> rows)
{
    return EquityOf(rows, [](const TBackTestRow& row) { return std::optional<long long>(row.ThangThua); });
}

TEquity ComputeEquityOfDays(std::span<const TScoredDay> days)
{
    return EquityOf(days, [](const TScoredDay& day) { return std::optional<long long>(day.ThangThua); });
}

TEquity ComputeEquityOfReplay(std::span<const TReplayRow> rows)
{
    return EquityOf(rows, [](const TReplayRow& row) {
        return row.Played ? std::optional<long long>(row.Score.Gain) : std::nullopt;
    });
}

std::string FormatEquityLine(const TEquity& equity)
{
    if (equity.Days.empty()) {
        return "Chưa có kết quả Test Ngược";
    }
    const auto span = [&](int first, int last) {
        return " (" + FormatDateDMY(equity.Days[first]) + " - " + FormatDateDMY(equity.Days[last]) + ")";
    };

    std::string line = equity.ChosenDays > 0 ? "Cả khoảng, gồm phần dùng để chọn: " : "";
    line += "Tỷ lệ thắng: " + FormatFixed(equity.WinRate, 2) + "% (" + std::to_string(equity.Wins) + "/" +
            std::to_string(equity.DayCount()) + ")";
    line += " - Sụt giảm lớn nhất: " + FormatGrouped(equity.Drawdown);
    if (equity.Drawdown > 0) {
        // The lost days start after the peak point; a peak of -1 makes the span start at day 0.
        line += span(equity.DrawdownPeak + 1, equity.DrawdownTrough);
    }
    line += " - Chuỗi thua dài nhất: " + std::to_string(equity.LongestLosingRun) + " ngày";
    if (equity.LongestLosingRun > 0) {
        line += span(equity.LosingRunFirst, equity.LosingRunLast);
    }
    return line;
}

} // namespace morvanel
