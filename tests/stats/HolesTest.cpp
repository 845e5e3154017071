// Draw days the store lacks, on a hand-made store of February 2024 with the Tết break (09–12/02, no draw) and one
// draw day missing (16/02): 16/02 is found and named, a Tết day never.
#include "data/DrawCalendar.h"
#include "data/TextFormat.h"
#include "stats/Holes.h"
#include "stats/LoDays.h"
#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>

namespace morvanel::test {
namespace {

TDateValue Feb(int day)
{
    return EncodeDate(2024, 2, day);
}

const TDateValue kHole = Feb(16);
const std::vector<TDateValue> kNone;
const std::vector<TDateValue> kJustTheHole{kHole};

// Every digit 0 (the đề 00), except: the special prize starts 12, and the last seventh prize ends in 12, so the
// bridge of positions 1 and 2 points to 12 and hits every day; the third seventh prize ends in 77 on 14/02 and 18/02.
struct TStore
{
    std::vector<TKQXSOptimized> Rows;
    std::vector<TLoDay> Lo;
};

const TStore& HandMade()
{
    static const TStore store = [] {
        TStore s;
        for (const int day : {6, 7, 8, 13, 14, 15, 17, 18}) {
            TKQXSOptimized row = MakeRow(Feb(day), 0, 0, 0);
            row.Digits[0] = 1;
            row.Digits[1] = 2;
            SetEnding(row, 26, 12);
            if (day == 14 || day == 18) {
                SetEnding(row, 25, 77);
            }
            s.Rows.push_back(row);
        }
        s.Lo = BuildLoDays(s.Rows);
        return s;
    }();
    return store;
}

TEST(HolesTest, TheStoreHasTetAndOneMissingDrawDay)
{
    for (int day = 9; day <= 12; ++day) {
        EXPECT_FALSE(IsDrawDay(Feb(day))) << day;
    }
    EXPECT_TRUE(IsDrawDay(kHole));
}

TEST(HolesTest, MissingDrawDaysAreTheDrawDaysBetweenStoredRows)
{
    const std::vector<TKQXSOptimized>& rows = HandMade().Rows;
    struct Case
    {
        const char* Name;
        TDateValue From, To;
        int Weekday;
        std::vector<TDateValue> Missing;
    };
    const Case cases[] = {
        {"the whole store", Feb(6), Feb(18), 0, kJustTheHole},
        {"before and after the store: not stored yet, not missing", Feb(1), Feb(28), 0, kJustTheHole},
        {"Tết only", Feb(8), Feb(13), 0, kNone},
        {"the hole's weekday (Thứ 6)", Feb(1), Feb(28), 6, kJustTheHole},
        {"another weekday", Feb(1), Feb(28), 5, kNone},
        {"a range inside the gap", kHole, kHole, 0, kJustTheHole},
        {"backwards", Feb(18), Feb(6), 0, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MissingDrawDays(rows, c.From, c.To, c.Weekday), c.Missing);
    }
    EXPECT_TRUE(HoleBetween(Feb(15), Feb(17), false));
    EXPECT_FALSE(HoleBetween(Feb(8), Feb(13), false));
    EXPECT_TRUE(HoleBetween(Feb(9), Feb(23), true));  // Fridays: 16/02 lies between
    EXPECT_FALSE(HoleBetween(Feb(2), Feb(16), true)); // only Tết's 09/02 does
}

TEST(HolesTest, OneTextFormNamesOneSeveralOrMany)
{
    std::vector<TDateValue> twelve;
    for (int week = 0; week < 12; ++week) {
        twelve.push_back(EncodeDate(2026, 8, 2) + 7 * week);
    }
    const struct
    {
        std::vector<TDateValue> Days;
        std::string Text;
    } cases[] = {
        {{}, ""},
        {{EncodeDate(2026, 8, 21)}, "thiếu 21/08/2026"},
        {{EncodeDate(2026, 8, 21), EncodeDate(2026, 8, 23)}, "thiếu 21/08/2026, 23/08/2026"},
        {twelve, "thiếu 02/08/2026, 09/08/2026, 16/08/2026 … (12 ngày)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MissingDaysText(c.Days), c.Text);
        EXPECT_EQ(MissingDaysNote(c.Days), c.Text.empty() ? "" : " · " + c.Text);
    }
}

} // namespace
} // namespace morvanel::test
