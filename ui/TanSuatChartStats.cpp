/*
 * Computes the back-test chart's statistics in one pass over the rows and formats them into the
 * line shown under the chart. The pass walks the rows in their given order, tracking the running
 * peak of TongCong, the current run of losing rows and the win count.
 */
#include "TanSuatChartStats.h"

#include "TextFormat.h"

namespace morvanel {

TBackTestChartStats ComputeChartStats(std::span<const TBackTestRow> rows)
{
    TBackTestChartStats stats;
    stats.Days = static_cast<int>(rows.size());

    long long peak = 0; // the total before the first row
    int peakIndex = -1;
    int run = 0;
    for (int i = 0; i < stats.Days; ++i) {
        const TBackTestRow& row = rows[static_cast<std::size_t>(i)];
        if (row.ThangThua > 0) {
            ++stats.Wins;
        }

        const long long total = row.TongCong;
        // Only a strictly higher total becomes the new peak. For example, totals 100, 40, 130, 90
        // give a drawdown of 60 from peak 0 to trough 1, because the later fall of 130 - 90 = 40
        // is smaller.
        if (total > peak) {
            peak = total;
            peakIndex = i;
        } else if (peak - total > stats.Drawdown) {
            stats.Drawdown = peak - total;
            stats.DrawdownPeak = peakIndex;
            stats.DrawdownTrough = i;
        }

        // A gain of 0 also resets the run. Only a strictly longer run replaces the record, so the
        // first longest run is kept. Its newest index is i - run + 1, e.g. a run of 3 ending at i
        // = 9 spans rows 7 to 9.
        run = row.ThangThua < 0 ? run + 1 : 0;
        if (run > stats.LongestLosingRun) {
            stats.LongestLosingRun = run;
            stats.LosingRunNewest = i - run + 1;
            stats.LosingRunOldest = i;
        }
    }
    if (stats.Days > 0) {
        // A percent, e.g. 12 wins in 30 rows gives 40.
        stats.WinRate = stats.Wins * 100.0 / stats.Days;
    }
    return stats;
}

std::string FormatChartStatsLine(const TBackTestChartStats& stats, std::span<const TBackTestRow> rows)
{
    if (rows.empty()) {
        return "Chưa có kết quả Test Ngược";
    }
    // The rows run newest first; a span of rows reads oldest to newest, as the chart's axis does.
    const auto span = [&](int newer, int older) {
        // older is the larger index, so its date is written first.
        return " (" + FormatDateDMY(rows[static_cast<std::size_t>(older)].Ngay) + " - " +
               FormatDateDMY(rows[static_cast<std::size_t>(newer)].Ngay) + ")";
    };

    std::string line = "Tỷ lệ thắng: " + FormatFixed(stats.WinRate, 2) + "% (" + std::to_string(stats.Wins) + "/" +
                       std::to_string(stats.Days) + ")";
    line += " - Sụt giảm lớn nhất: " + FormatGrouped(stats.Drawdown);
    if (stats.Drawdown > 0) {
        // The fall covers the rows after the peak down to the trough.
        line += span(stats.DrawdownPeak + 1, stats.DrawdownTrough);
    }
    line += " - Chuỗi thua dài nhất: " + std::to_string(stats.LongestLosingRun) + " ngày";
    if (stats.LongestLosingRun > 0) {
        line += span(stats.LosingRunNewest, stats.LosingRunOldest);
    }
    return line;
}

} // namespace morvanel
