// The lô tables against a literal reading of the prizes' text: on small random stores (a few digits only, so that
// repeats, doubles and shared pairs are common, with Tết, the 2020 pause and a few missing days inside), every
// table is recomputed from the records' texts alone and must agree with the engine's.
#include "data/DrawCalendar.h"
#include "stats/DacBiet.h"
#include "stats/GanDan.h"
#include "stats/LoKep.h"
#include "stats/LoRoi.h"
#include "stats/LoXien.h"
#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>

namespace morvanel::test {
namespace {

// A store as text and as the engine reads it.
struct TTextStore
{
    // Records are the texts as generated, Rows are what the engine loads from them, and Lo is
    // built from Rows, so every oracle reads Records while the engine reads Rows.
    std::vector<TKQXSRecord> Records;
    std::vector<TKQXSOptimized> Rows;
    std::vector<TLoDay> Lo;
};

TTextStore RandomStore(unsigned seed, int days, int digitRange)
{
    // Small digitRange values make few distinct digits, so endings repeat, doubles such as 00
    // appear and combinations share days often.
    std::mt19937 rng(seed);
    TTextStore store;
    TDateValue day = EncodeDate(2020, 1, 10); // Tết 2020 and the April pause fall inside
    while (static_cast<int>(store.Records.size()) < days) {
        day += 1;
        // By short-circuit, rng is drawn for the skip only on draw days, so the store depends on
        // both the seed and the calendar; about one draw day in 40 is left out.
        if (!IsDrawDay(day) || rng() % 40 == 0) { // a day the store lacks now and then
            continue;
        }
        std::vector<int> digits(kDigitCount);
        for (int& d : digits) {
            d = static_cast<int>(rng() % static_cast<unsigned>(digitRange));
        }
        store.Records.push_back(MakeRecordFromDigits(day, digits));
    }
    // The engine reads the rows as the program does: the texts stored in a RODA.db and loaded.
    TTempDir dir;
    {
        // The stream lives in its own block so the file is closed and flushed before
        // LoadRowsFromCsv reads it; dir itself lasts until the function returns.
        std::ofstream csv(dir / "days.csv");
        csv << "Ngay";
        for (const TPrizeInfo& prize : kPrizes) {
            csv << ',' << prize.Column;
        }
        csv << '\n';
        for (const TKQXSRecord& r : store.Records) {
            csv << r.Ngay;
            for (const TPrizeInfo& prize : kPrizes) {
                // Each prize column holds the record's text for that prize, read through the
                // member pointer in kPrizes.
                csv << ',' << r.*prize.Field;
            }
            csv << '\n';
        }
    }
    store.Rows = LoadRowsFromCsv((dir / "days.csv").string());
    store.Lo = BuildLoDays(store.Rows);
    return store;
}

// The literal reading: each prize's text, its last two characters as a number.
std::vector<int> LoOf(const TKQXSRecord& r)
{
    std::vector<int> numbers;
    for (const TPrizeInfo& prize : kPrizes) {
        const std::string& text = r.*prize.Field;
        // Two-character endings such as "05" read as 5; each prize text must be at least two
        // characters long.
        numbers.push_back(std::stoi(text.substr(text.size() - 2)));
    }
    return numbers;
}
int DeOf(const TKQXSRecord& r)
{
    return std::stoi(r.GDB.substr(r.GDB.size() - 2));
}
int CountOf(const TKQXSRecord& r, int n)
{
    // Counts appearances over the prize endings, so a number that ends two prizes counts 2, as
    // Count does in the engine.
    const std::vector<int> lo = LoOf(r);
    return static_cast<int>(std::count(lo.begin(), lo.end(), n));
}

// The series literally: records of the weekday before the chosen date.
std::vector<const TKQXSRecord*> SeriesOfText(const TTextStore& s, TDateValue chosen, TWeekday weekday)
{
    std::vector<const TKQXSRecord*> out;
    for (const TKQXSRecord& r : s.Records) {
        // Strictly before the chosen date; weekday 0 keeps every day. Records were pushed in
        // rising date order, so the series is oldest first.
        if (r.NgayDate < chosen && (weekday == 0 || DayOfWeek(r.NgayDate) == weekday)) {
            out.push_back(&r);
        }
    }
    return out;
}

struct TQueryCase
{
    unsigned Seed;
    int DigitRange;
    // For example, the case with offset 90 picks a chosen date 90 days before the day after the
    // last stored row.
    int ChosenOffset; // days before the store's last day + 1
    int Days;
    TWeekday Weekday;
};

// Weekday 2 is Thứ 2 and weekday 1 is the other weekday case. The last case asks for a one-day
// window on a wide digit range.
const TQueryCase kQueries[] = {
    {1, 3, 0, 30, 0}, {2, 4, 0, 500, 0}, {3, 10, 40, 60, 0}, {4, 3, 7, 20, 2}, {5, 4, 0, 400, 1}, {6, 10, 90, 1, 0},
};

class LoOracleTest : public ::testing::TestWithParam<TQueryCase>
{
protected:
    void SetUp() override
    {
        const TQueryCase& c = GetParam();
        // Every store holds 160 records; only the seed and digit range change the store.
        S = RandomStore(c.Seed, 160, c.DigitRange);
        Query = {S.Rows.back().Ngay + 1 - c.ChosenOffset, c.Days, c.Weekday};
        Series = SeriesOfText(S, Query.ChosenDate, c.Weekday);
        // Lô rơi compares a day with the one before, so at least two series days are needed.
        ASSERT_GE(Series.size(), 2U);
        const std::size_t days = std::min<std::size_t>(static_cast<std::size_t>(c.Days), Series.size());
        // The window is the newest min(Days, series length) records, oldest first.
        Window.assign(Series.end() - static_cast<std::ptrdiff_t>(days), Series.end());
    }
    TTextStore S;
    TLoQuery Query;
    std::vector<const TKQXSRecord*> Series, Window;
};

TEST_P(LoOracleTest, LoRoiCountsTheFallenNumbersOfEveryWindowDay)
{
    const TLoRoiResult r = ComputeLoRoi(S.Rows, S.Lo, Query);
    ASSERT_TRUE(r.Ok) << r.Refusal;
    std::size_t w = 0;
    // k walks the series from newest to oldest while w counts result rows. k stays inside the
    // window and needs a day before it, so a window that starts at Series[0] yields one row fewer.
    // For example, with a series of 10 and a window of 3, k is 9, 8, 7; with a window of 10, k
    // runs 9 down to 1. The test k >= 1 also stops the unsigned k before it wraps.
    for (std::size_t k = Series.size() - 1; k >= 1 && k + Window.size() >= Series.size(); --k, ++w) {
        const TKQXSRecord& day = *Series[k];
        const TKQXSRecord& before = *Series[k - 1];
        const std::vector<int> b = LoOf(before);
        const std::set<int> distinct(b.begin(), b.end());
        int fallen = 0;
        for (const int n : distinct) {
            // A number falls if the day before holds it at least once and this day holds it at
            // least once; repeats on either day count once.
            fallen += CountOf(day, n) > 0;
        }
        ASSERT_LT(w, r.Window.size());
        SCOPED_TRACE(day.Ngay);
        EXPECT_EQ(DateToNgayText(r.Window[w].Date), day.Ngay);
        EXPECT_EQ(DateToNgayText(r.Window[w].DayBefore), before.Ngay);
        EXPECT_EQ(r.Window[w].Fallen, fallen);
        EXPECT_EQ(r.Window[w].Distinct, static_cast<int>(distinct.size()));
        // This is the chance a given number is among 27 evenly drawn endings, 1 − 0.99^27, times
        // the distinct numbers of the day before.
        EXPECT_NEAR(r.Window[w].Expected, distinct.size() * (1 - std::pow(0.99, 27)), 1e-12);
        EXPECT_EQ(r.Window[w].DeFellTimes, CountOf(day, DeOf(before)));
        // Only the newest day lists its numbers, in ascending order because the set iterates in
        // that order.
        if (k == Series.size() - 1) {
            std::vector<TLoRoiNumber> expected;
            for (const int n : distinct) {
                if (CountOf(day, n) > 0) {
                    expected.push_back({n, CountOf(before, n), CountOf(day, n)});
                }
            }
            ASSERT_EQ(r.Numbers.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(r.Numbers[i].Number, expected[i].Number);
                EXPECT_EQ(r.Numbers[i].TimesBefore, expected[i].TimesBefore);
                EXPECT_EQ(r.Numbers[i].TimesToday, expected[i].TimesToday);
            }
        }
    }
    EXPECT_EQ(w, r.Window.size());
}

TEST_P(LoOracleTest, LoKepListsEveryDayADoubleCameOut)
{
    const TLoKepResult r = ComputeLoKep(S.Rows, S.Lo, Query);
    ASSERT_TRUE(r.Ok) << r.Refusal;
    for (int d = 0; d < 10; ++d) {
        const TLoKepRow& row = r.Rows[static_cast<std::size_t>(d)];
        SCOPED_TRACE(row.Number);
        // Row d is the double d·11, from 00 to 99.
        ASSERT_EQ(row.Number, d * 11);
        std::vector<std::pair<std::string, int>> hits;
        // Hits run newest first, each with how many prizes end in the double that day.
        for (auto it = Window.rbegin(); it != Window.rend(); ++it) {
            if (const int times = CountOf(**it, d * 11); times > 0) {
                hits.emplace_back((*it)->Ngay, times);
            }
        }
        ASSERT_EQ(row.Hits.size(), hits.size());
        for (std::size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(DateToNgayText(row.Hits[i].Date), hits[i].first);
            EXPECT_EQ(row.Hits[i].Times, hits[i].second);
        }
        int gan = 0;
        std::string last;
        // Gan counts series draws back from the newest until the double shows. If it never shows,
        // gan ends at the series length and last stays empty, which matches a LastSeen of 0.
        for (auto it = Series.rbegin(); it != Series.rend(); ++it, ++gan) {
            if (CountOf(**it, d * 11) > 0) {
                last = (*it)->Ngay;
                break;
            }
        }
        EXPECT_EQ(row.Gan, gan);
        EXPECT_EQ(row.LastSeen != 0 ? DateToNgayText(row.LastSeen) : "", last);
    }
}

TEST_P(LoOracleTest, LoXienRanksEveryPairAndTripleLikeACountOfTheTexts)
{
    for (const int size : {2, 3}) {
        SCOPED_TRACE(size);
        // days together and the last such day's position, per combination of distinct numbers
        std::map<std::vector<int>, std::pair<int, int>> together;
        for (std::size_t k = 0; k < Window.size(); ++k) {
            const std::vector<int> lo = LoOf(*Window[k]);
            const std::set<int> distinct(lo.begin(), lo.end());
            const std::vector<int> d(distinct.begin(), distinct.end());
            for (std::size_t a = 0; a < d.size(); ++a) {
                for (std::size_t b = a + 1; b < d.size(); ++b) {
                    if (size == 2) {
                        auto& t = together[{d[a], d[b]}];
                        t = {t.first + 1, static_cast<int>(k)};
                        continue;
                    }
                    for (std::size_t c = b + 1; c < d.size(); ++c) {
                        auto& t = together[{d[a], d[b], d[c]}];
                        t = {t.first + 1, static_cast<int>(k)};
                    }
                }
            }
        }
        std::vector<std::pair<std::vector<int>, std::pair<int, int>>> ranked(together.begin(), together.end());
        // More days rank first, and ties go to the later last day. The stable sort keeps the map's
        // ascending key order for full ties, the order the engine must reproduce.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) {
            return x.second.first != y.second.first ? x.second.first > y.second.first
                                                    : x.second.second > y.second.second;
        });
        TLoXienQuery q{Query, size, 15, {}};
        const TLoXienResult r = ComputeLoXien(S.Rows, S.Lo, q);
        ASSERT_TRUE(r.Ok) << r.Refusal;
        ASSERT_EQ(r.Top.size(), std::min<std::size_t>(15, ranked.size()));
        for (std::size_t i = 0; i < r.Top.size(); ++i) {
            // Each Numbers entry may hold more slots than size; only the first size are compared.
            std::vector<int> numbers(r.Top[i].Numbers.begin(), r.Top[i].Numbers.begin() + size);
            EXPECT_EQ(numbers, ranked[i].first) << i;
            EXPECT_EQ(r.Top[i].Days, ranked[i].second.first);
            EXPECT_EQ(DateToNgayText(r.Top[i].LastDay),
                      Window[static_cast<std::size_t>(ranked[i].second.second)]->Ngay);
        }
        EXPECT_NEAR(r.ExpectedDays, static_cast<double>(Window.size()) * ChanceAllOf(size), 1e-12);
        // The most shared combination as the player's set: its days are the ones counted above.
        q.Set = ranked[0].first;
        const TLoXienResult mine = ComputeLoXien(S.Rows, S.Lo, q);
        ASSERT_TRUE(mine.Ok) << mine.Refusal;
        EXPECT_EQ(static_cast<int>(mine.SetDays.size()), ranked[0].second.first);
    }
}

TEST_P(LoOracleTest, GanDanFindsEveryRunWithoutTheSet)
{
    // The sets grow from one number to nine, so runs without any of them get shorter and more
    // frequent.
    const std::vector<std::vector<int>> sets = {{0}, {11, 22}, {1, 10, 12, 21}, {0, 1, 2, 10, 11, 12, 20, 21, 22}};
    for (const bool de : {false, true}) {
        for (const std::vector<int>& set : sets) {
            SCOPED_TRACE(::testing::Message() << "de " << de << " set of " << set.size());
            std::vector<std::pair<std::string, std::string>> runs; // from, to
            int length = 0;
            int longest = 0;
            for (std::size_t k = 0; k <= Series.size(); ++k) {
                // The step past the end counts as a hit so that a run still open at the newest
                // draw is closed and recorded. The || short-circuit keeps Series[k] from being
                // read at k == Series.size().
                bool hit = k == Series.size();
                for (const int n : set) {
                    hit = hit || (de ? DeOf(*Series[k]) == n : CountOf(*Series[k], n) > 0);
                }
                if (hit && length > 0) {
                    // A run of length draws ends just before k: from Series[k − length] to
                    // Series[k − 1].
                    runs.emplace_back(Series[k - length]->Ngay, Series[k - 1]->Ngay);
                    longest = std::max(longest, length);
                }
                length = hit ? 0 : length + 1;
            }
            const TGanDanResult r = ComputeGanDan(S.Rows, S.Lo, {Query.ChosenDate, Query.Weekday, set, de});
            ASSERT_TRUE(r.Ok) << r.Refusal;
            ASSERT_EQ(r.Gaps.size(), runs.size());
            for (std::size_t i = 0; i < runs.size(); ++i) {
                EXPECT_EQ(DateToNgayText(r.Gaps[i].From), runs[i].first);
                EXPECT_EQ(DateToNgayText(r.Gaps[i].To), runs[i].second);
            }
            EXPECT_EQ(r.Longest.Length, longest);
            // A run is current only if it reaches the newest series day; otherwise the set came
            // out on that day and Current is 0.
            const bool openRun = !runs.empty() && runs.back().second == Series.back()->Ngay;
            EXPECT_EQ(r.Current, openRun ? r.Gaps.back().Length : 0);
        }
    }
}

TEST_P(LoOracleTest, SpecialPrizeTablesReadEachDaysDe)
{
    const TDeCounts counts = ComputeDeCounts(S.Rows, S.Lo, Query);
    ASSERT_TRUE(counts.Ok) << counts.Refusal;
    std::array<int, 10> dau{}, duoi{}, tong{};
    for (const TKQXSRecord* r : Window) {
        // The last two characters of the five-character special prize. For example, "47" adds to
        // đầu 4, đuôi 7 and tổng 1.
        const std::string two = r->GDB.substr(3);
        ++dau[static_cast<std::size_t>(two[0] - '0')];
        ++duoi[static_cast<std::size_t>(two[1] - '0')];
        ++tong[static_cast<std::size_t>((two[0] - '0' + two[1] - '0') % 10)];
    }
    EXPECT_EQ(counts.Dau, dau);
    EXPECT_EQ(counts.Duoi, duoi);
    EXPECT_EQ(counts.Tong, tong);

    // A stored day's cell shows its 3 càng: the special prize's last three characters.
    std::map<std::string, std::string> deOfDay;
    for (const TKQXSRecord& r : S.Records) {
        // The last three characters, the 3 càng shown in a stored day's cell.
        deOfDay[r.Ngay] = r.GDB.substr(2);
    }
    const auto check = [&](const TDeCell& cell) {
        if (cell.Kind == TDeCellKind::Outside) {
            return;
        }
        const std::string ngay = DateToNgayText(cell.Date);
        SCOPED_TRACE(ngay);
        // A stored day must be a Draw cell with its text, and a non-draw day must be a NoDraw cell
        // with its reason. A draw day the store lacks is Missing between the first and last stored
        // days (compared as Ngay text) and NotStored outside them.
        if (const auto it = deOfDay.find(ngay); it != deOfDay.end()) {
            EXPECT_EQ(cell.Kind, TDeCellKind::Draw);
            EXPECT_EQ(DeCellText(cell), it->second);
        } else if (!IsDrawDay(cell.Date)) {
            EXPECT_EQ(cell.Kind, TDeCellKind::NoDraw);
            EXPECT_EQ(DeCellText(cell), NoDrawText(NoDrawReasonOf(cell.Date)));
        } else {
            const bool inside = ngay > S.Records.front().Ngay && ngay < S.Records.back().Ngay;
            EXPECT_EQ(cell.Kind, inside ? TDeCellKind::Missing : TDeCellKind::NotStored);
        }
    };
    const TDeYearTable year = ComputeDeYear(S.Rows, S.Lo, 2020);
    ASSERT_TRUE(year.Ok) << year.Refusal;
    for (const auto& row : year.Days) {
        for (const TDeCell& cell : row) {
            check(cell);
        }
    }
    const TDeWeekGrid weeks = ComputeDeWeeks(S.Rows, S.Lo, 2020, 1, 2020, 6);
    ASSERT_TRUE(weeks.Ok) << weeks.Refusal;
    for (const auto& week : weeks.Weeks) {
        // Each week row starts on Thứ 2, weekday 2.
        EXPECT_EQ(DayOfWeek(week[0].Date), 2); // Thứ 2 first
        for (const TDeCell& cell : week) {
            check(cell);
        }
    }

    // The gan of each đầu and đuôi over the whole series, literally: the series' draws back from the base day until
    // the đề's character there is the digit; every run between two such draws for the longest.
    const TDeGanResult gan = ComputeDeGan(S.Rows, S.Lo, Query);
    ASSERT_TRUE(gan.Ok) << gan.Refusal;
    const int n = static_cast<int>(Series.size());
    // Characters 3 and 4 of the special prize are the đề's đầu and đuôi.
    for (const std::size_t place : {std::size_t{3}, std::size_t{4}}) {
        for (char digit = '0'; digit <= '9'; ++digit) {
            SCOPED_TRACE(std::string(place == 3 ? "đầu " : "đuôi ") + digit);
            int last = -1, longest = 0;
            for (int k = 0; k < n; ++k) {
                if (Series[static_cast<std::size_t>(k)]->GDB[place] == digit) {
                    // The gap before the first hit counts from index −1. For example, hits at 2
                    // and 6 give gaps of 2 and 3, so longest is 3.
                    longest = std::max(longest, k - 1 - last);
                    last = k;
                }
            }
            const TDeDigitGan& got = (place == 3 ? gan.Dau : gan.Duoi)[static_cast<std::size_t>(digit - '0')];
            // With no hit, last is −1, so gan is the whole series length and LastSeen is 0.
            EXPECT_EQ(got.Gan, n - 1 - last);
            // The longest run also includes the one still open at the newest draw.
            EXPECT_EQ(got.MaxGan, std::max(longest, n - 1 - last));
            EXPECT_EQ(got.LastSeen, last >= 0 ? Series[static_cast<std::size_t>(last)]->NgayDate : 0);
        }
    }
}

// Every TEST_P above runs once on each of the six store and query cases.
INSTANTIATE_TEST_SUITE_P(RandomStores, LoOracleTest, ::testing::ValuesIn(kQueries));

} // namespace
} // namespace morvanel::test
