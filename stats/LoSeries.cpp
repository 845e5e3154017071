/*
 * Builds the series of draws a lô table reads, along with helpers for weekdays, window captions,
 * number sets and the lô chances of a fair day. SeriesOf checks the query, then lists the row
 * indices up to the base day that fall on the weekday, oldest first. WholeSeriesOf and
 * MissingDaysOf build on SeriesOf. ChanceNoneOf and ChanceAllOf treat each of a day's kLoPerDay lô
 * as an independent draw from 100 numbers.
 */
#include "stats/LoSeries.h"

#include "stats/Holes.h"
#include "stats/Index.h"
#include "stats/Statistics.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

namespace morvanel {

TWeekday ParseWeekday(std::string_view text)
{
    // Spaces are dropped and letters uppercased, so " t 3 " becomes "T3" and then 3. "CN" or "8"
    // give Sunday as 1, empty text gives 0 (every day), and anything else gives -1.
    std::string t;
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    if (t.empty()) {
        return 0;
    }
    if (t == "CN" || t == "8") {
        return 1;
    }
    if (t.size() == 2 && t[0] == 'T') {
        t.erase(0, 1);
    }
    if (t.size() == 1 && t[0] >= '2' && t[0] <= '7') {
        return t[0] - '0';
    }
    return -1;
}

std::string WeekdayCode(TWeekday weekday)
{
    if (weekday == 1) {
        return "CN";
    }
    if (weekday >= 2 && weekday <= 7) {
        return {'T', static_cast<char>('0' + weekday)};
    }
    return {};
}

std::string WeekdayName(TWeekday weekday)
{
    if (weekday == 1) {
        return "Chủ Nhật";
    }
    if (weekday >= 2 && weekday <= 7) {
        std::string name = "Thứ ";
        name += static_cast<char>('0' + weekday);
        return name;
    }
    return "Mọi ngày";
}

TLoSeries SeriesOf(std::span<const TKQXSOptimized> rows, const TLoQuery& query)
{
    TLoSeries series;
    series.RequestedDays = query.Days;
    if (rows.empty()) {
        series.Refusal = std::string(kMsgNoStatisticsData);
        return series;
    }
    if (query.Days <= 0) {
        series.Refusal = std::string(kMsgLookBackNotPositive);
        return series;
    }
    if (query.Weekday < 0 || query.Weekday > 7) {
        series.Refusal = "Thứ không hợp lệ: " + std::to_string(query.Weekday);
        return series;
    }
    const int base = FindBaseIndex(rows, query.ChosenDate);
    series.Index.reserve(AsIndex(base + 1));
    // The indices stay ascending. With a weekday set, the last index is the newest matching row at
    // or before the base.
    for (int i = 0; i <= base; ++i) {
        if (query.Weekday == 0 || DayOfWeek(rows[AsIndex(i)].Ngay) == query.Weekday) {
            series.Index.push_back(i);
        }
    }
    if (series.Index.empty()) {
        series.Refusal = std::string(kMsgNoBaseDay);
        return series;
    }
    series.Ok = true;
    series.Days = std::min(query.Days, static_cast<int>(series.Index.size()));
    return series;
}

TLoSeries WholeSeriesOf(std::span<const TKQXSOptimized> rows, TDateValue chosenDate, TWeekday weekday)
{
    // Asks for one day only to pass the look-back check, then widens Days and RequestedDays to the
    // whole series.
    TLoSeries series = SeriesOf(rows, {chosenDate, 1, weekday});
    if (series.Ok) {
        series.Days = static_cast<int>(series.Index.size());
        series.RequestedDays = series.Days;
    }
    return series;
}

std::vector<TDateValue> MissingDaysOf(std::span<const TKQXSOptimized> rows, const TLoSeries& series, TWeekday weekday)
{
    // REQUIRES: series.Ok, since the front and back of Index are read.
    return MissingDrawDays(rows, rows[AsIndex(series.Index.front())].Ngay, rows[AsIndex(series.Index.back())].Ngay,
                           weekday);
}

std::string WindowText(const TLoSeries& series, TWeekday weekday)
{
    std::string text = std::to_string(series.RequestedDays) + " ngày";
    // For 30 days requested, 12 available, on weekday 3, the text is "30 ngày (có 12) · Thứ 3".
    if (series.Days < series.RequestedDays) {
        text += " (có " + std::to_string(series.Days) + ")";
    }
    if (weekday != 0) {
        text += " · " + WeekdayName(weekday);
    }
    return text;
}

std::vector<int> ParseNumberSet(std::string_view text)
{
    std::vector<int> numbers;
    bool seen[100] = {};
    std::size_t i = 0;
    while (i < text.size()) {
        const auto isSeparator = [](char c) {
            return c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c));
        };
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !isSeparator(text[end])) {
            ++end;
        }
        const std::string_view piece = text.substr(i, end - i);
        const bool digits = piece.size() <= 2 && std::isdigit(static_cast<unsigned char>(piece[0])) &&
                            (piece.size() == 1 || std::isdigit(static_cast<unsigned char>(piece[1])));
        if (!digits) {
            throw std::invalid_argument("Dàn số: \"" + std::string(piece) + "\" không phải một số 00–99");
        }
        // A piece has one or two digits, so "7" and "07" both give 7. Repeats are dropped: "12,
        // 7;12 99" gives 12, 7, 99 in entry order.
        const int n = piece.size() == 1 ? piece[0] - '0' : (piece[0] - '0') * 10 + (piece[1] - '0');
        if (!seen[n]) {
            seen[n] = true;
            numbers.push_back(n);
        }
        i = end;
    }
    if (numbers.empty()) {
        throw std::invalid_argument("Dàn số trống: hãy nhập ít nhất một số 00–99");
    }
    return numbers;
}

double ChanceNoneOf(int k)
{
    // The chance that none of k given numbers is among a day's lô, where each of the kLoPerDay lô
    // misses all k with chance (100 − k) / 100.
    return std::pow((100.0 - k) / 100.0, kLoPerDay);
}

double ChanceAllOf(int k)
{
    // P(all k present) = sum over the subsets J of the k numbers of (-1)^|J| P(none of J present).
    double p = 0;
    double binomial = 1;
    for (int j = 0; j <= k; ++j) {
        p += (j % 2 == 0 ? 1 : -1) * binomial * ChanceNoneOf(j);
        // Moves binomial from C(k, j) to C(k, j + 1). For k = 2 the sum is 1 − 2 × 0.99^27 +
        // 0.98^27 ≈ 0.055.
        binomial = binomial * (k - j) / (j + 1);
    }
    return p;
}

std::string TwoDigitText(int n)
{
    // Keeps only the last two digits: 7 gives "07" and 123 gives "23".
    return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

} // namespace morvanel
