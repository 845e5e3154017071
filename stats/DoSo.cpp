/*
 * Checks a set of numbers against one stored day: it finds the day's row, counts which numbers
 * came as lô and how many nháy each, tests the đề, scores the set as lô and as đề, and formats the
 * result as plain lines. DoSo fills a TDoSoResult that FormatDoSo only reads.
 */
#include "stats/DoSo.h"

#include "data/DateValue.h"
#include "data/DrawCalendar.h"
#include "data/TextFormat.h"
#include "stats/FullResult.h"
#include "stats/Index.h"
#include "stats/LoSeries.h"

#include <algorithm>

namespace morvanel {

TDoSoResult DoSo(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, TDateValue day,
                 std::span<const int> set, int deX, TBetPrices loPrices)
{
    TDoSoResult out;
    out.Ngay = DateOf(day);
    out.Set.assign(set.begin(), set.end());
    // The sort keeps Set ascending for the text and the binary_search below.
    std::sort(out.Set.begin(), out.Set.end());
    // A day without a draw is refused with its reason before any store lookup, so no "missing
    // result" message is given for it.
    if (const TNoDrawReason reason = NoDrawReasonOf(out.Ngay); reason != TNoDrawReason::None) {
        out.Refusal = FormatDateDMY(out.Ngay) + ": " + std::string(NoDrawText(reason));
        return out;
    }
    const int index = FindDayIndex(rows, out.Ngay);
    // lo must run index for index with rows; when the sizes differ, the day is refused as if it
    // were absent.
    if (index < 0 || lo.size() != rows.size()) {
        out.Refusal = "Không có kết quả ngày " + FormatDateDMY(out.Ngay) + " trong RODA";
        return out;
    }
    const auto i = AsIndex(index);
    out.Ok = true;
    for (const int n : out.Set) {
        // Count at a number gives the nháy it took that day; numbers that did not come are left
        // out of Came.
        const int nhay = lo[i].Count[AsIndex(n)];
        if (nhay > 0) {
            out.Came.push_back({n, nhay});
            out.Nhay += nhay;
        }
    }
    out.De = lo[i].De;
    out.DeInSet = out.De >= 0 && std::binary_search(out.Set.begin(), out.Set.end(), out.De);
    out.LoPrices = loPrices;
    out.Lo = ScoreBet(TBetKind::Lo, loPrices, out.Set, lo[i], rows[i].Digits);
    // As đề, each number is staked 1 and pays deX when it hits.
    out.DePrices = {1, deX};
    out.DeBet = ScoreBet(TBetKind::De, out.DePrices, out.Set, lo[i], rows[i].Digits);
    return out;
}

namespace {

std::string SignedGrouped(int64_t value)
{
    // The sign comes first and then the grouped magnitude: -251 becomes "-" followed by
    // FormatGrouped(251).
    return (value >= 0 ? "+" : "-") + FormatGrouped(value >= 0 ? value : -value);
}

} // namespace

std::string FormatDoSo(const TDoSoResult& r, std::string_view weekday)
{
    std::string text = "Dò số ngày " + FormatDateDMY(r.Ngay) + " (" + std::string(weekday) +
                       "): " + std::to_string(r.Set.size()) + " số";
    for (const int n : r.Set) {
        text += ' ';
        text += TwoDigitText(n);
    }
    text += "\nVề " + std::to_string(r.Came.size()) + "/" + std::to_string(r.Set.size()) + " số, " +
            std::to_string(r.Nhay) + " nháy";
    for (std::size_t k = 0; k < r.Came.size(); ++k) {
        text += (k == 0 ? ": " : ", ") + TwoDigitText(r.Came[k].Number);
        // The ×count is added only when a number came more than once, as in "83×2".
        if (r.Came[k].Nhay > 1) {
            text += "×" + std::to_string(r.Came[k].Nhay);
        }
    }
    text += "\nLô (" + std::to_string(r.LoPrices.Stake) + "/điểm, " + std::to_string(r.LoPrices.Payout) +
            "/nháy): vốn " + FormatGrouped(r.Lo.Cost) + ", thưởng " + FormatGrouped(r.Lo.Paid) + ", lãi " +
            SignedGrouped(r.Lo.Gain);
    text += "\nĐề " + (r.De >= 0 ? TwoDigitText(r.De) : std::string("--")) + ": " + (r.DeInSet ? "trúng" : "trượt") +
            " — 1 ăn " + std::to_string(r.DePrices.Payout) + ": vốn " + FormatGrouped(r.DeBet.Cost) + ", thưởng " +
            FormatGrouped(r.DeBet.Paid) + ", lãi " + SignedGrouped(r.DeBet.Gain) + "\n";
    return text;
}

} // namespace morvanel
