/*
 * Shapes one stored draw into a results sheet: prize lines grouped by rank, the day's lô sorted
 * and grouped by đầu, and a text rendering. It also locates a day's row by date and notes when
 * draw days lie between the base day's row and a later chosen day.
 */
#include "stats/FullResult.h"

#include "data/DrawCalendar.h"
#include "data/KQXSRecord.h"
#include "stats/Gan.h"
#include "stats/Index.h"

#include <algorithm>
#include <cmath>

namespace morvanel {

namespace {

// "GDB" is the special prize, "ĐB" on a results sheet; "G3_2" belongs to rank "G3".
std::string RankOf(std::string_view column)
{
    // Everything from the first '_' on is cut, so "G3_2" gives "G3"; a column without '_' is its
    // own rank.
    return column == "GDB" ? std::string(kSpecialPrizeLabel) : std::string(column.substr(0, column.find('_')));
}

std::string TwoDigits(int n)
{
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

} // namespace

int FindDayIndex(std::span<const TKQXSOptimized> rows, TDateValue day)
{
    // floor drops the time of day; lower_bound needs rows ascending by day. The result is -1 when
    // no row has that day.
    const TDateValue wanted = std::floor(day);
    const auto it = std::lower_bound(rows.begin(), rows.end(), wanted,
                                     [](const TKQXSOptimized& row, TDateValue d) { return std::floor(row.Ngay) < d; });
    return it != rows.end() && std::floor(it->Ngay) == wanted ? static_cast<int>(it - rows.begin()) : -1;
}

TFullResult FullResultOf(const TKQXSOptimized& row)
{
    TFullResult result;
    result.Ngay = row.Ngay;
    result.Title = "Kết quả ngày " + FormatDateDMY(row.Ngay) + " (" + std::string(row.ThuText()) + ")";
    for (const TPrizeInfo& prize : kPrizes) {
        std::string rank = RankOf(prize.Column);
        // A new line starts only when the rank changes, so prizes of one rank must be adjacent in
        // kPrizes to share a line.
        if (result.Lines.empty() || result.Lines.back().Label != rank) {
            result.Lines.push_back({std::move(rank), {}});
        }
        std::string number;
        for (int k = 0; k < prize.DigitCount; ++k) {
            // FirstPosition counts from 1, hence the - 1.
            const uint8_t digit = row.Digits[prize.FirstPosition - 1 + k];
            // A digit above 9 is shown as '?' so the number keeps its width.
            number += digit <= 9 ? static_cast<char>('0' + digit) : '?';
        }
        result.Lines.back().Numbers.push_back(std::move(number));
    }
    for (const int n : LotoNumbersOf(row.Digits)) {
        // Negative lô numbers are dropped, so Loto may hold fewer numbers than the day has prizes.
        if (n >= 0) {
            result.Loto.push_back(n);
        }
    }
    std::sort(result.Loto.begin(), result.Loto.end());
    // After sorting, equal numbers are adjacent and counted as one run: 13, 13, 17 give
    // LotoByDau[1] "3×2, 7".
    for (std::size_t i = 0; i < result.Loto.size();) {
        std::size_t j = i;
        while (j < result.Loto.size() && result.Loto[j] == result.Loto[i]) {
            ++j;
        }
        std::string& line = result.LotoByDau[AsIndex(result.Loto[i] / 10)];
        line += (line.empty() ? "" : ", ") + std::to_string(result.Loto[i] % 10);
        if (j - i > 1) {
            line += "×" + std::to_string(j - i);
        }
        i = j;
    }
    result.LotoLine = "Lô:";
    for (std::size_t i = 0; i < result.Loto.size(); ++i) {
        result.LotoLine += (i == 0 ? " " : ", ") + TwoDigits(result.Loto[i]);
    }
    return result;
}

std::string BaseDayNote(std::span<const TKQXSOptimized> rows, int baseIndex, TDateValue chosen)
{
    // An index outside rows gives no note.
    if (baseIndex < 0 || baseIndex >= static_cast<int>(rows.size())) {
        return {};
    }
    const TDateValue base = std::floor(rows[AsIndex(baseIndex)].Ngay);
    // Only days strictly between the base row's day and the chosen day are checked: base 10th and
    // chosen 12th test just the 11th. The first draw day found names the gap.
    for (TDateValue day = base + 1; day < std::floor(chosen); ++day) {
        if (IsDrawDay(day)) {
            return "Chưa có kết quả từ " + FormatDateDMY(day) + " — thống kê tính trên ngày cơ sở " +
                   FormatDateDMY(base);
        }
    }
    return {};
}

std::string FormatFullResult(const TFullResult& result)
{
    std::string text = result.Title + "\n";
    for (const TPrizeLine& line : result.Lines) {
        text += line.Label + "  ";
        for (std::size_t i = 0; i < line.Numbers.size(); ++i) {
            text += (i == 0 ? "" : "  ") + line.Numbers[i];
        }
        text += "\n";
    }
    text += result.LotoLine + "\n";
    for (std::size_t dau = 0; dau < result.LotoByDau.size(); ++dau) {
        text += "Đầu " + std::to_string(dau) + ": " + result.LotoByDau[dau] + "\n";
    }
    return text;
}

} // namespace morvanel
