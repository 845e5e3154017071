#include "data/DrawCalendar.h"
#include "data/KQXSRecord.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace morvanel {
namespace {

// Every day between the bundled history's first and last day that has no row is a day without a draw, and the
// calendar names exactly those days: 22 Tết breaks and the pause of April 2020.
TEST(DrawCalendarTest, NamesExactlyTheBundledHistorysGaps)
{
    std::ifstream csv(std::string(MORVANEL_SOURCE_DIR) + "/resources/xsmb.csv");
    ASSERT_TRUE(csv.is_open());
    std::string line;
    std::getline(csv, line); // header
    std::set<TDateValue> stored;
    while (std::getline(csv, line)) {
        TDateValue day = 0;
        ASSERT_TRUE(TryParseNgayText(line.substr(0, line.find(',')), day)) << line;
        stored.insert(day);
    }
    ASSERT_GT(stored.size(), 7000U);
    int gaps = 0;
    int tetDays = 0;
    for (TDateValue day = *stored.begin(); day <= *stored.rbegin(); day += 1) {
        const TNoDrawReason reason = NoDrawReasonOf(day);
        const bool isStored = stored.count(day) != 0;
        EXPECT_EQ(isStored, reason == TNoDrawReason::None) << DateToNgayText(day);
        if (!isStored && stored.count(day - 1) != 0) {
            ++gaps;
        }
        tetDays += reason == TNoDrawReason::Tet ? 1 : 0;
    }
    EXPECT_EQ(gaps, 23);
    EXPECT_EQ(tetDays, 5 * 2 + 17 * 4);
}

TEST(DrawCalendarTest, LunarNewYearsAheadAndTheirBreak)
{
    const struct
    {
        int year, month, day;
    } newYears[] = {{2027, 2, 6}, {2028, 1, 26}, {2029, 2, 13}, {2030, 2, 2}, {2050, 1, 23}};
    // 2030: the new moon falls at 23:07 at UTC+7, so Vietnam's new year comes a day before China's (3 February).
    for (const auto& y : newYears) {
        SCOPED_TRACE(y.year);
        const TDateValue tet = EncodeDate(y.year, y.month, y.day);
        EXPECT_EQ(LunarNewYearOf(y.year), tet);
        EXPECT_EQ(NoDrawReasonOf(tet - 2), TNoDrawReason::None);
        for (int d = -1; d <= 2; ++d) {
            EXPECT_EQ(NoDrawReasonOf(tet + d + 0.75), TNoDrawReason::Tet) << d; // a time of day changes nothing
        }
        EXPECT_EQ(NoDrawReasonOf(tet + 3), TNoDrawReason::None);
    }
    EXPECT_EQ(NoDrawText(TNoDrawReason::Tet), "Không quay (Tết)");
    EXPECT_TRUE(NoDrawText(TNoDrawReason::None).empty());
    EXPECT_TRUE(IsDrawDay(EncodeDate(2051, 2, 11))); // beyond the known years every day is a draw day
}

TEST(DrawCalendarTest, DaysOwedAreTheDrawDaysMissingFromTheStore)
{
    const TDateValue d = EncodeDate(2026, 5, 1);
    const TDateValue tet = EncodeDate(2026, 2, 17); // Tết 2026: 16/02 to 19/02 have no draw
    // 90 days stored but the tenth: a hole far behind the newest day is owed like any other.
    std::vector<TDateValue> allButTenth;
    for (int i = 0; i <= 90; ++i) {
        if (i != 9) {
            allButTenth.push_back(d + i);
        }
    }
    struct TCase
    {
        const char* Name;
        TDateValue First, Last;
        std::vector<TDateValue> Stored;
        std::vector<TDateValue> Owed;
    };
    const TCase cases[] = {
        {"every day stored", d, d + 2, {d, d + 1, d + 2}, {}},
        {"a hole far behind the newest day", d, d + 90, allButTenth, {d + 9}},
        {"nothing stored", d, d + 2, {}, {d, d + 1, d + 2}},
        {"stored days outside the span and repeated", d + 1, d + 3, {d - 5, d + 1, d + 1, d + 9}, {d + 2, d + 3}},
        {"days without a draw are never owed", tet - 3, tet + 4, {tet - 3}, {tet - 2, tet + 3, tet + 4}},
        {"the pause of April 2020",
         EncodeDate(2020, 3, 31),
         EncodeDate(2020, 4, 23),
         {},
         {EncodeDate(2020, 3, 31), EncodeDate(2020, 4, 23)}},
        {"a first day after the last", d + 1, d, {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DrawDaysNotIn(c.First, c.Last, c.Stored), c.Owed);
    }
}

} // namespace
} // namespace morvanel
