// The linked date range of the back-test window: counting stored draws in a range and finding the start of a
// range of n stored draws. The rows have gaps so that calendar days and stored draws differ.
#include "stats/DateRange.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvanel {
namespace {

class DateRangeTest : public ::testing::Test
{
protected:
    // 2024-03-01 .. 2024-03-10 without 03-04 and 03-07 (eight rows). One row carries a time of day, which the
    // comparisons must ignore.
    void SetUp() override
    {
        for (int day = 1; day <= 10; ++day) {
            if (day == 4 || day == 7) {
                continue;
            }
            TKQXSOptimized row;
            row.Ngay = EncodeDate(2024, 3, day);
            Rows.push_back(row);
        }
        Rows[2].Ngay += 0.75; // 2024-03-03 18:00
    }

    static TDateValue March(int day) { return EncodeDate(2024, 3, day); }

    std::vector<TKQXSOptimized> Rows;
};

TEST_F(DateRangeTest, CountsStoredDrawsBetweenBothEndsIncluded)
{
    struct Case
    {
        TDateValue From, To;
        int Expected;
    };
    const Case cases[] = {
        {March(1), March(10), 8},                             // everything
        {March(3), March(3), 1},                              // same stored day (with a time of day) counts once
        {March(4), March(4), 0},                              // a day without a draw
        {March(3) + 0.9, March(5) + 0.1, 2},                  // times of day on the ends are cut off
        {March(6), March(3), 0},                              // from after to
        {EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 28), 0}, // before every row
        {EncodeDate(2024, 2, 1), EncodeDate(2025, 1, 1), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatDateDMY(c.From) + " .. " + FormatDateDMY(c.To));
        EXPECT_EQ(CountDrawsInRange(Rows, c.From, c.To), c.Expected);
    }
    EXPECT_EQ(CountDrawsInRange({}, March(1), March(10)), 0);
}

TEST_F(DateRangeTest, FindsTheNthStoredDrawBackFromTheDay)
{
    struct Case
    {
        int N;
        TDateValue Day;
        TDateValue Expected;
    };
    const Case cases[] = {
        {1, March(10), March(10)},                             // the day itself when stored
        {3, March(10), March(8)},                              // 10, 9, 8
        {4, March(10), March(6)},                              // 10, 9, 8, (7 missing) 6
        {1, March(7), March(6)},                               // a day without a draw starts at the previous draw
        {2, March(4) + 0.5, March(2)},                         // time of day ignored: 3, 2
        {3, March(3), March(1)},                               // the row with a time of day comes back as its date part
        {100, March(10), March(1)},                            // more than stored: the earliest stored day
        {5, EncodeDate(2024, 2, 20), EncodeDate(2024, 2, 20)}, // nothing on or before the day: the day itself
        {0, March(10), March(10)},
        {-3, March(9) + 0.25, March(9) + 0.25}, // n of 0 or less gives the day back as it was passed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("n=" + std::to_string(c.N) + " day=" + FormatDateDMY(c.Day));
        EXPECT_EQ(FindStartDate(Rows, c.N, c.Day), c.Expected);
    }
    EXPECT_EQ(FindStartDate({}, 5, March(10)), March(10));
}

TEST_F(DateRangeTest, StartDateAndCountAgree)
{
    // The window moves the from-date with FindStartDate and recounts with CountDrawsInRange; for every count up
    // to the stored draws the two must give the count back.
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(CountDrawsInRange(Rows, FindStartDate(Rows, n, March(10)), March(10)), n);
    }
}

} // namespace
} // namespace morvanel
