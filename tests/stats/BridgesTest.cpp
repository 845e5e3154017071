#include "stats/Bridges.h"
#include "stats/BridgeRates.h"

#include "data/DateValue.h"
#include "data/DrawCalendar.h"
#include "data/KQXSRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace morvanel {
namespace {

// A day as the result sheet gives it: the 27 prize texts in prize order.
struct TTextDay
{
    TDateValue Ngay = 0;
    std::vector<std::string> Prizes;

    std::string AllDigits() const
    {
        std::string text;
        for (const std::string& prize : Prizes) {
            text += prize;
        }
        return text;
    }
};

struct TTextStore
{
    std::vector<TTextDay> Days;
    std::vector<TKQXSOptimized> Rows;
    std::vector<TLoDay> Lo;
};

TKQXSOptimized RowOf(const TTextDay& day)
{
    TKQXSOptimized row;
    row.Ngay = day.Ngay;
    const std::string thu = DateToThuCode(day.Ngay);
    std::copy(thu.begin(), thu.end(), row.Thu.begin());
    const std::string digits = day.AllDigits();
    for (int i = 0; i < kDigitCount; ++i) {
        row.Digits[i] = static_cast<uint8_t>(digits[i] - '0');
    }
    return row;
}

TTextStore MakeStore(std::vector<TTextDay> days)
{
    TTextStore store;
    store.Days = std::move(days);
    for (const TTextDay& day : store.Days) {
        store.Rows.push_back(RowOf(day));
    }
    store.Lo = BuildLoDays(store.Rows);
    return store;
}

// Digits drawn from 0..digitRange-1; a small range gives long runs. Some draw days are missing (the store lacks
// them), and from 2024-02-09 to 12 there is no draw (Tết).
TTextStore RandomStore(int days, int digitRange, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<TTextDay> list;
    TDateValue day = EncodeDate(2024, 1, 1);
    for (int d = 0; d < days; ++d) {
        day += rng() % 5 == 0 ? 2 : 1;
        TTextDay textDay;
        textDay.Ngay = day;
        for (const TPrizeInfo& prize : kPrizes) {
            std::string text;
            for (int k = 0; k < prize.DigitCount; ++k) {
                text += static_cast<char>('0' + rng() % static_cast<unsigned>(digitRange));
            }
            textDay.Prizes.push_back(text);
        }
        list.push_back(std::move(textDay));
    }
    return MakeStore(std::move(list));
}

// The slow reading: straight from the prize texts, pair by pair and day by day.
namespace oracle {

int TimesAmongLo(const TTextDay& day, const std::string& number)
{
    int times = 0;
    for (const std::string& prize : day.Prizes) {
        times += prize.substr(prize.size() - 2) == number ? 1 : 0;
    }
    return times;
}

bool Hits(TBridgeKind kind, const std::string& number, const TTextDay& next)
{
    const std::string reversed{number[1], number[0]};
    switch (kind) {
    case TBridgeKind::BachThu:
    case TBridgeKind::Loai:
        return TimesAmongLo(next, number) >= 1;
    case TBridgeKind::Lon:
        return TimesAmongLo(next, number) + TimesAmongLo(next, reversed) >= 1;
    case TBridgeKind::HaiNhay:
        return TimesAmongLo(next, number) >= 2;
    case TBridgeKind::CaCap:
        return number == reversed ? TimesAmongLo(next, number) >= 2
                                  : TimesAmongLo(next, number) >= 1 && TimesAmongLo(next, reversed) >= 1;
    case TBridgeKind::De:
        return next.Prizes[0].substr(3, 2) == number;
    }
    return false;
}

std::vector<std::pair<int, int>> Pairs(TBridgeKind kind)
{
    std::vector<std::pair<int, int>> pairs;
    for (int i = 1; i <= 107; ++i) {
        for (int j = 1; j <= 107; ++j) {
            if (i != j && (kind != TBridgeKind::Lon || i < j)) {
                pairs.emplace_back(i, j);
            }
        }
    }
    return pairs;
}

std::string NumberText(int n)
{
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// Everything the slow reading knows of one kind on one store, worked out day by day from the texts.
struct TScan
{
    std::vector<std::pair<int, int>> Pairs;
    std::vector<int> Previous;                 // per day: the day before it in its series, or -1
    std::vector<bool> HoleBefore;              // per day: a draw day of its series lies between it and Previous
    std::vector<std::vector<int>> Numbers;     // per day and pair: the number it points to
    std::vector<std::array<bool, 100>> HitsOn; // per day: which numbers hit on that day
    std::vector<std::vector<int>> Lengths;     // per day and pair: its run ending that day
};

TScan Scan(const TTextStore& store, TBridgeKind kind, bool weekday)
{
    TScan scan;
    scan.Pairs = Pairs(kind);
    const int days = static_cast<int>(store.Days.size());
    for (int i = 0; i < days; ++i) {
        const TTextDay& day = store.Days[i];
        int previous = -1;
        for (int k = i - 1; k >= 0 && previous < 0; --k) {
            if (!weekday || DayOfWeek(store.Days[k].Ngay) == DayOfWeek(day.Ngay)) {
                previous = k;
            }
        }
        scan.Previous.push_back(previous);
        // A draw day between the two that the store lacks: no run continues across it, and the step is no test.
        bool hole = false;
        for (TDateValue between = previous >= 0 ? store.Days[previous].Ngay + 1 : day.Ngay; between < day.Ngay;
             between += 1) {
            hole = hole || (IsDrawDay(between) && (!weekday || DayOfWeek(between) == DayOfWeek(day.Ngay)));
        }
        scan.HoleBefore.push_back(hole);
        const std::string digits = day.AllDigits();
        std::vector<int> numbers;
        for (const auto& [a, b] : scan.Pairs) {
            numbers.push_back((digits[a - 1] - '0') * 10 + (digits[b - 1] - '0'));
        }
        scan.Numbers.push_back(numbers);
        std::array<bool, 100> hits{};
        for (int n = 0; n < 100; ++n) {
            hits[n] = Hits(kind, NumberText(n), day);
        }
        scan.HitsOn.push_back(hits);
        std::vector<int> lengths(scan.Pairs.size(), 0);
        if (previous >= 0 && !hole) {
            for (std::size_t p = 0; p < scan.Pairs.size(); ++p) {
                const bool hit = hits[scan.Numbers[previous][p]];
                const bool continues = kind == TBridgeKind::Loai ? !hit : hit;
                lengths[p] = continues ? scan.Lengths[previous][p] + 1 : 0;
            }
        }
        scan.Lengths.push_back(lengths);
    }
    return scan;
}

struct TLive
{
    std::vector<TLiveBridge> Live;
    std::array<int, 100> PerNumber{};
};

TLive Live(const TTextStore& store, const TScan& scan, TDateValue chosen, int minDays, bool weekday)
{
    int base = -1;
    for (int i = 0; i < static_cast<int>(store.Days.size()); ++i) {
        if (store.Days[i].Ngay < chosen && (!weekday || DayOfWeek(store.Days[i].Ngay) == DayOfWeek(chosen))) {
            base = i;
        }
    }
    TLive result;
    for (std::size_t p = 0; p < scan.Pairs.size(); ++p) {
        const int length = scan.Lengths[base][p];
        if (length >= minDays) {
            const int number = scan.Numbers[base][p];
            result.Live.push_back({number, scan.Pairs[p].first, scan.Pairs[p].second, length});
            ++result.PerNumber[number];
        }
    }
    std::sort(result.Live.begin(), result.Live.end(), [](const TLiveBridge& a, const TLiveBridge& b) {
        return std::make_tuple(-a.Length, a.Number, a.Pos1, a.Pos2) <
               std::make_tuple(-b.Length, b.Number, b.Pos1, b.Pos2);
    });
    return result;
}

struct TRates
{
    std::map<int, std::pair<int64_t, int64_t>> ByLength; // row -> tests, hits
    std::map<int, std::pair<int64_t, int64_t>> ByBridges;
};

// Tests are steps from a day of [from, to] to the next day of its series, when that day is in the range too and no
// draw day the store lacks lies between them.
TRates Rates(const TTextStore& store, const TScan& scan, TDateValue from, TDateValue to, int minDays)
{
    TRates rates;
    for (int next = 0; next < static_cast<int>(store.Days.size()); ++next) {
        const int day = scan.Previous[next];
        if (day < 0 || scan.HoleBefore[next] || store.Days[day].Ngay < from || store.Days[next].Ngay > to) {
            continue;
        }
        std::array<int, 100> live{};
        for (std::size_t p = 0; p < scan.Pairs.size(); ++p) {
            const int length = scan.Lengths[day][p];
            const int number = scan.Numbers[day][p];
            auto& row = rates.ByLength[std::min(length, 11)];
            ++row.first;
            row.second += scan.HitsOn[next][number] ? 1 : 0;
            live[number] += length >= minDays ? 1 : 0;
        }
        for (int n = 0; n < 100; ++n) {
            auto& row = rates.ByBridges[std::min(live[n], 10)];
            ++row.first;
            row.second += scan.HitsOn[next][n] ? 1 : 0;
        }
    }
    return rates;
}

} // namespace oracle

struct TCase
{
    TBridgeKind Kind;
    bool Weekday;
    int MinDays;
};

std::vector<TCase> AllCases()
{
    std::vector<TCase> cases;
    for (TBridgeKind kind : kBridgeKinds) {
        for (bool weekday : {false, true}) {
            for (int minDays : {1, 2, 4}) {
                cases.push_back({kind, weekday, minDays});
            }
        }
    }
    return cases;
}

std::string Describe(const TCase& c)
{
    return std::string(BridgeKindName(c.Kind)) + (c.Weekday ? " weekday" : "") + " min " + std::to_string(c.MinDays);
}

TEST(BridgesTest, LiveBridgesAndRatesMatchTheLiteralScanOnRandomStores)
{
    // Digits 0..3 make runs long enough for every kind; 0..9 is the real draw.
    for (const auto& [digitRange, seed] : {std::pair{4, 11U}, std::pair{10, 12U}}) {
        const TTextStore store = RandomStore(45, digitRange, seed);
        const TDateValue chosen = store.Days.back().Ngay + 1;
        const TDateValue from = store.Days[20].Ngay;
        const TDateValue to = store.Days[40].Ngay;
        std::map<std::pair<TBridgeKind, bool>, oracle::TScan> scans;
        for (const TCase& c : AllCases()) {
            SCOPED_TRACE(Describe(c) + " digits 0.." + std::to_string(digitRange - 1));
            auto found = scans.find({c.Kind, c.Weekday});
            if (found == scans.end()) {
                found = scans.emplace(std::pair{c.Kind, c.Weekday}, oracle::Scan(store, c.Kind, c.Weekday)).first;
            }
            const oracle::TScan& scan = found->second;
            const TLiveBridges live = FindLiveBridges(store.Rows, store.Lo, chosen, c.Kind, c.MinDays, c.Weekday);
            ASSERT_TRUE(live.Ok) << live.Refusal;
            const oracle::TLive expected = oracle::Live(store, scan, chosen, c.MinDays, c.Weekday);
            ASSERT_EQ(live.Live.size(), expected.Live.size());
            for (std::size_t k = 0; k < live.Live.size(); ++k) {
                const TLiveBridge& a = live.Live[k];
                const TLiveBridge& b = expected.Live[k];
                ASSERT_EQ(std::tie(a.Number, a.Pos1, a.Pos2, a.Length), std::tie(b.Number, b.Pos1, b.Pos2, b.Length))
                    << "row " << k;
            }
            EXPECT_EQ(live.PerNumber, expected.PerNumber);
            EXPECT_EQ(live.Pairs, static_cast<int>(scan.Pairs.size()));

            const TBridgeRates rates = ComputeBridgeRates(store.Rows, store.Lo, c.Kind, from, to, c.Weekday, c.MinDays);
            ASSERT_TRUE(rates.Ok) << rates.Refusal;
            const oracle::TRates slow = oracle::Rates(store, scan, from, to, c.MinDays);
            int64_t tests = 0;
            int64_t hits = 0;
            for (int r = 0; r < kLengthRows; ++r) {
                const auto it = slow.ByLength.find(r);
                const auto want = it == slow.ByLength.end() ? std::pair<int64_t, int64_t>{} : it->second;
                EXPECT_EQ(rates.ByLength[r].Tests, want.first) << "length row " << r;
                EXPECT_EQ(rates.ByLength[r].Hits, want.second) << "length row " << r;
                tests += want.first;
                hits += want.second;
            }
            for (int r = 0; r < kBridgesRows; ++r) {
                const auto it = slow.ByBridges.find(r);
                const auto want = it == slow.ByBridges.end() ? std::pair<int64_t, int64_t>{} : it->second;
                EXPECT_EQ(rates.ByBridges[r].Tests, want.first) << "bridges row " << r;
                EXPECT_EQ(rates.ByBridges[r].Hits, want.second) << "bridges row " << r;
            }
            EXPECT_DOUBLE_EQ(rates.P, static_cast<double>(hits) / static_cast<double>(tests));
        }
    }
}

// The scan works in chunks of days, each finding its bridges' lengths on its first day by itself: a history of 200
// days with runs longer than a chunk's start must still give the literal scan's counts.
TEST(BridgesTest, RatesOverManyChunksMatchTheLiteralScan)
{
    const TTextStore store = RandomStore(200, 3, 21);
    for (TBridgeKind kind : {TBridgeKind::BachThu, TBridgeKind::Loai}) {
        SCOPED_TRACE(std::string(BridgeKindName(kind)));
        const oracle::TScan scan = oracle::Scan(store, kind, false);
        const TDateValue from = store.Days[5].Ngay;
        const TDateValue to = store.Days.back().Ngay;
        const oracle::TRates slow = oracle::Rates(store, scan, from, to, 3);
        const TBridgeRates rates = ComputeBridgeRates(store.Rows, store.Lo, kind, from, to, false, 3);
        ASSERT_TRUE(rates.Ok);
        for (int r = 0; r < kLengthRows; ++r) {
            const auto it = slow.ByLength.find(r);
            const auto want = it == slow.ByLength.end() ? std::pair<int64_t, int64_t>{} : it->second;
            EXPECT_EQ(rates.ByLength[r].Tests, want.first) << "length row " << r;
            EXPECT_EQ(rates.ByLength[r].Hits, want.second) << "length row " << r;
        }
        for (int r = 0; r < kBridgesRows; ++r) {
            const auto it = slow.ByBridges.find(r);
            const auto want = it == slow.ByBridges.end() ? std::pair<int64_t, int64_t>{} : it->second;
            EXPECT_EQ(rates.ByBridges[r].Tests, want.first) << "bridges row " << r;
        }
    }
}

TEST(BridgesTest, ChanceShareCountsEveryPairOfTheWholeSeries)
{
    const TTextStore store = RandomStore(30, 10, 5);
    for (TBridgeKind kind : kBridgeKinds) {
        SCOPED_TRACE(std::string(BridgeKindName(kind)));
        // The whole store as one range: its tests are every pair on every step that crosses no missing draw day, as
        // the chance share counts them.
        const TBridgeRates all = ComputeBridgeRates(store.Rows, store.Lo, kind, 0, 0, false);
        const TLiveBridges live = FindLiveBridges(store.Rows, store.Lo, store.Days.back().Ngay + 1, kind, 1, false);
        ASSERT_TRUE(all.Ok && live.Ok);
        int64_t steps = 0;
        for (std::size_t d = 1; d < store.Days.size(); ++d) {
            bool hole = false;
            for (TDateValue between = store.Days[d - 1].Ngay + 1; between < store.Days[d].Ngay; between += 1) {
                hole = hole || IsDrawDay(between);
            }
            steps += hole ? 0 : 1;
        }
        ASSERT_LT(steps, 29);
        EXPECT_EQ(all.Tests, static_cast<int64_t>(live.Pairs) * steps);
        EXPECT_DOUBLE_EQ(live.P, all.P);
        const double q = kind == TBridgeKind::Loai ? 1 - live.P : live.P;
        EXPECT_DOUBLE_EQ(live.ExpectedLive, live.Pairs * q);
    }
}

// Every digit 0 except the bridge (1, 2), whose numbers and next-day lô are chosen by hand: it points to 12, 34,
// 56, 78 on days 1..4; day 2 holds 12 and day 3 holds 34 in its last seventh prize, day 4 lacks 56, day 5 holds 78.
TTextStore HandMadeStore()
{
    const char* const tops[] = {"12000", "34000", "56000", "78000", "90000"};
    const char* const lastPrize[] = {"00", "12", "34", "00", "78"};
    std::vector<TTextDay> days;
    for (int d = 0; d < 5; ++d) {
        TTextDay day;
        day.Ngay = EncodeDate(2025, 3, 10 + d);
        for (const TPrizeInfo& prize : kPrizes) {
            day.Prizes.push_back(std::string(static_cast<std::size_t>(prize.DigitCount), '0'));
        }
        day.Prizes[0] = tops[d];
        day.Prizes[26] = lastPrize[d];
        days.push_back(day);
    }
    return MakeStore(days);
}

TEST(BridgesTest, HandMadeBridgeRunsAndBreaksOnKnownDays)
{
    const TTextStore store = HandMadeStore();
    const TBridgePair pair{1, 2};
    const struct
    {
        int baseDay; // 0-based
        int number;  // what (1, 2) points to from the base day
        int length;  // its run at the base day
    } cases[] = {{0, 12, 0}, {1, 34, 1}, {2, 56, 2}, {3, 78, 0}, {4, 90, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("base day " + std::to_string(c.baseDay));
        const TLiveBridges live =
            FindLiveBridges(store.Rows, store.Lo, store.Days[c.baseDay].Ngay + 1, TBridgeKind::BachThu, 1, false);
        ASSERT_TRUE(live.Ok);
        EXPECT_EQ(live.BaseIndex, c.baseDay);
        const auto it = std::find_if(live.Live.begin(), live.Live.end(),
                                     [](const TLiveBridge& b) { return b.Pos1 == 1 && b.Pos2 == 2; });
        if (c.length == 0) {
            EXPECT_EQ(it, live.Live.end());
        } else {
            ASSERT_NE(it, live.Live.end());
            EXPECT_EQ(it->Number, c.number);
            EXPECT_EQ(it->Length, c.length);
        }
    }
    // The road of the base day 3: 12 hit on day 2, 34 on day 3, 56 missed on day 4, the base points to 78.
    const std::vector<TBridgeRoadDay> road = BridgeRoad(store.Rows, store.Lo, 3, false, TBridgeKind::BachThu, pair, 10);
    ASSERT_EQ(road.size(), 4U);
    const int numbers[] = {12, 34, 56, 78};
    const bool hits[] = {true, true, false, false};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(road[k].Index, k);
        EXPECT_EQ(road[k].Number, numbers[k]);
        EXPECT_EQ(road[k].Hit, hits[k]);
        EXPECT_EQ(road[k].HasNext, k < 3);
    }
    // Looked at again once the day to predict is stored: the base day's row says whether 78 came on it.
    ASSERT_GT(store.Rows.size(), 4U);
    const std::vector<TBridgeRoadDay> again =
        BridgeRoad(store.Rows, store.Lo, 3, false, TBridgeKind::BachThu, pair, 10, store.Rows[4].Ngay);
    ASSERT_EQ(again.size(), 4U);
    EXPECT_TRUE(again[3].HasNext);
    EXPECT_EQ(again[3].Hit, store.Lo[4].Has(78));
    // A day to predict that is not the next stored day leaves the base day's row open.
    EXPECT_FALSE(BridgeRoad(store.Rows, store.Lo, 3, false, TBridgeKind::BachThu, pair, 10, store.Rows[4].Ngay + 1)
                     .back()
                     .HasNext);
}

TEST(BridgesTest, RatesOnAFairDrawSitNearChance)
{
    const TTextStore store = RandomStore(400, 10, 2026);
    for (TBridgeKind kind : {TBridgeKind::BachThu, TBridgeKind::De, TBridgeKind::Loai}) {
        SCOPED_TRACE(std::string(BridgeKindName(kind)));
        const TBridgeRates rates = ComputeBridgeRates(store.Rows, store.Lo, kind, 0, 0, false);
        ASSERT_TRUE(rates.Ok);
        const double fair = kind == TBridgeKind::De ? 0.01 : 1 - std::pow(0.99, 27);
        EXPECT_NEAR(rates.P, fair, 0.01);
        for (int r = 0; r < kLengthRows; ++r) {
            const TRateRow& row = rates.ByLength[r];
            if (row.Tests < 2000) {
                continue; // too few days behind the row for its error to mean much
            }
            EXPECT_LE(std::abs(row.Rate - rates.P), 4 * row.StdError) << "length row " << r;
        }
        EXPECT_EQ(FormatBridgeRatesLine(rates).rfind("Cầu chạy dài không trúng nhiều hơn may rủi", 0), 0U);
    }
}

TEST(BridgesTest, BadInputStopsWithAMessageNamingTheValue)
{
    const TTextStore store = RandomStore(10, 10, 3);
    const TDateValue first = store.Days.front().Ngay;
    const TDateValue last = store.Days.back().Ngay;
    const struct
    {
        const char* what;
        TLiveBridges live;
        std::string needle;
    } liveCases[] = {
        {"minimum 0", FindLiveBridges(store.Rows, store.Lo, last + 1, TBridgeKind::BachThu, 0, false), "(đang là 0)"},
        {"minimum 100", FindLiveBridges(store.Rows, store.Lo, last + 1, TBridgeKind::Lon, 100, true), "(đang là 100)"},
        {"no day before", FindLiveBridges(store.Rows, store.Lo, first, TBridgeKind::De, 3, false),
         FormatDateDMY(first)},
    };
    for (const auto& c : liveCases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.live.Ok);
        EXPECT_TRUE(c.live.Live.empty());
        EXPECT_NE(c.live.Refusal.find(c.needle), std::string::npos) << c.live.Refusal;
    }
    const TDateValue third = store.Days[2].Ngay;
    const struct
    {
        const char* what;
        TBridgeRates rates;
        std::string needle;
    } rateCases[] = {
        {"one day", ComputeBridgeRates(store.Rows, store.Lo, TBridgeKind::BachThu, last, last, false), "chỉ có 1 ngày"},
        // Three days hold no two of one weekday: no test, so no verdict either.
        {"no test", ComputeBridgeRates(store.Rows, store.Lo, TBridgeKind::BachThu, first, third, true),
         "đến " + FormatDateDMY(third) + " có 3 ngày quay nhưng không có lần thử nào theo thứ"},
    };
    for (const auto& c : rateCases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.rates.Ok);
        EXPECT_NE(c.rates.Refusal.find(c.needle), std::string::npos) << c.rates.Refusal;
    }
    EXPECT_FALSE(ParseBridgeKind("bachthu").has_value());
    EXPECT_EQ(ParseBridgeKind("ca-cap"), TBridgeKind::CaCap);
}

TEST(BridgesTest, CancelStopsTheScanAndSaysSo)
{
    const TTextStore store = RandomStore(300, 10, 9);
    TBridgeRatesControl control;
    control.Cancel = true;
    const TBridgeRates rates = ComputeBridgeRates(store.Rows, store.Lo, TBridgeKind::BachThu, 0, 0, false, 3, &control);
    EXPECT_TRUE(rates.Cancelled);
    EXPECT_EQ(rates.Tests, 0);
    EXPECT_EQ(control.StepsDone.load(), 0);
    EXPECT_EQ(control.StepsTotal.load(), 299);
}

} // namespace
} // namespace morvanel
