// Gan and frequencies of the loto numbers and of the special prize's last two digits.
#include "stats/Gan.h"
#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>

namespace morvanel::test {
namespace {

const TDateValue kDay0 = EncodeDate(2024, 5, 1);

// Sets the last two digits of prize p (0 = special prize .. 26 = the fourth seventh prize).
void SetEnding(TKQXSOptimized& row, int prize, int number)
{
    const int last = kPrizes[static_cast<std::size_t>(prize)].FirstPosition +
                     kPrizes[static_cast<std::size_t>(prize)].DigitCount - 2;
    row.Digits[static_cast<std::size_t>(last - 1)] = static_cast<uint8_t>(number / 10);
    row.Digits[static_cast<std::size_t>(last)] = static_cast<uint8_t>(number % 10);
}

// Six days; every prize ends in 99 unless set. The special prize ends 12, 07, 12, 55, 12 and, on the last day,
// has a missing digit. 07 is also the first seventh and sixth prizes of day 1, and the first seventh of day 4.
std::vector<TKQXSOptimized> SmallHistory()
{
    std::vector<TKQXSOptimized> rows;
    const int specials[] = {12, 7, 12, 55, 12, 0};
    for (int d = 0; d < 6; ++d) {
        TKQXSOptimized row = MakeRow(kDay0 + d, 9, 9, 9);
        SetEnding(row, 0, specials[d]);
        rows.push_back(row);
    }
    SetEnding(rows[1], 23, 7); // G7_1
    SetEnding(rows[1], 20, 7); // G6_1
    SetEnding(rows[4], 23, 7);
    rows[5].Digits[3] = MissingDigit;
    return rows;
}

TEST(GanTest, CountsSeenGanAndLongestGanOnAHandMadeHistory)
{
    const std::vector<TKQXSOptimized> rows = SmallHistory();
    // Chosen the day after the last stored one: the base is day 5, the last 3 days are days 3, 4 and 5.
    const TGanTable t = ComputeGan(rows, kDay0 + 6, 3);
    ASSERT_TRUE(t.Ok) << t.Refusal;
    EXPECT_EQ(t.BaseIndex, 5);
    EXPECT_EQ(t.Days, 3);

    struct Case
    {
        const char* Name;
        const TGanRows& Table;
        int Number, Seen, Gan, MaxGan;
    };
    const Case cases[] = {
        // Three prizes on day 1 (special, G7, G6) open no gap among themselves; once on day 4.
        {"loto 07", t.Loto, 7, 1, 1, 2},
        {"loto 99 every day", t.Loto, 99, 26 + 25 + 26, 0, 0},
        {"loto never seen", t.Loto, 42, 0, 6, 6},
        {"special 07 once", t.Special, 7, 0, 4, 4},
        {"special 12 every other day", t.Special, 12, 1, 1, 1},
        // The last day's special prize has a missing digit: nothing of it is seen.
        {"special 00 from the missing digit", t.Special, 0, 0, 6, 6},
        {"loto 00 from the missing digit", t.Loto, 0, 0, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGanRow& row = c.Table[static_cast<std::size_t>(c.Number)];
        EXPECT_EQ(row.Number, c.Number);
        EXPECT_EQ(row.Seen, c.Seen);
        EXPECT_EQ(row.Gan, c.Gan);
        EXPECT_EQ(row.MaxGan, c.MaxGan);
    }
    EXPECT_TRUE(t.Loto[42].Marked);
    EXPECT_FALSE(t.Loto[99].Marked);
    EXPECT_FALSE(t.Loto[7].Marked);

    // The base day moves with the chosen date: chosen day 2, the base is day 1 where 07 was seen.
    const TGanTable earlier = ComputeGan(rows, kDay0 + 2, 30);
    ASSERT_TRUE(earlier.Ok);
    EXPECT_EQ(earlier.Days, 2); // fewer stored days than asked for
    EXPECT_EQ(earlier.Loto[7].Gan, 0);
    EXPECT_EQ(earlier.Loto[7].Seen, 3);
    EXPECT_EQ(earlier.Special[7].Seen, 1);
    // The title names each column's window: Lần the look-back, Gan and Gan Max the whole history to the base day.
    const auto windows = [&rows](const TGanTable& table) {
        const std::string title = GanTitle(table, rows);
        return title.substr(title.find(" — "));
    };
    EXPECT_EQ(GanTitle(earlier, rows).rfind("Lô gan đến 02/05/2024 (", 0), 0U);
    EXPECT_EQ(windows(earlier), " — Lần: 30 ngày gần nhất (có 2); Gan, Gan Max: toàn bộ 2 ngày");
    EXPECT_EQ(windows(t), " — Lần: 3 ngày gần nhất; Gan, Gan Max: toàn bộ 6 ngày");
}

TEST(GanTest, StopsSayWhyNothingIsShown)
{
    const std::vector<TKQXSOptimized> rows = SmallHistory();
    struct Case
    {
        const char* Name;
        std::span<const TKQXSOptimized> Rows;
        TDateValue Date;
        int Days;
        const char* Message;
    };
    const Case cases[] = {
        {"empty store", {}, kDay0 + 6, 30, "Chưa có dữ liệu RODA để thống kê!"},
        {"look-back 0", rows, kDay0 + 6, 0, "Số ngày thống kê phải > 0!"},
        {"no day before the date", rows, kDay0, 30, "Không tìm thấy ngày dữ liệu phù hợp!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGanTable t = ComputeGan(c.Rows, c.Date, c.Days);
        EXPECT_FALSE(t.Ok);
        EXPECT_EQ(t.Refusal, c.Message);
    }
}

TEST(GanTest, AgreesWithADayByDayScanOnRandomRows)
{
    TRandomStoreShape shape;
    shape.Days = 120;
    shape.DigitRange = 4; // few numbers, seen often: long and short gans alike
    shape.MissingRate = 0.02;
    const std::vector<TKQXSOptimized> rows = MakeRandomRows(kDay0, shape, 7);
    const int base = static_cast<int>(rows.size()) - 1;
    const int days = 25;
    const TGanTable t = ComputeGan(rows, rows.back().Ngay + 1, days);
    ASSERT_TRUE(t.Ok);

    for (int special = 0; special < 2; ++special) {
        const TGanRows& table = special ? t.Special : t.Loto;
        for (int n = 0; n < 100; ++n) {
            SCOPED_TRACE(::testing::Message() << (special ? "special " : "loto ") << n);
            const auto seenOn = [&](int i) {
                int count = 0;
                const auto numbers = LotoNumbersOf(rows[static_cast<std::size_t>(i)].Digits);
                for (int p = 0; p < (special ? 1 : 27); ++p) {
                    count += numbers[static_cast<std::size_t>(p)] == n;
                }
                return count;
            };
            int seen = 0;
            for (int i = base - days + 1; i <= base; ++i) {
                seen += seenOn(i);
            }
            // The gan of each day, scanning back from it; the longest of them.
            int maxGan = 0;
            int gan = 0;
            for (int i = 0; i <= base; ++i) {
                gan = 0;
                while (i - gan >= 0 && seenOn(i - gan) == 0) {
                    ++gan;
                }
                maxGan = std::max(maxGan, gan);
            }
            const TGanRow& row = table[static_cast<std::size_t>(n)];
            EXPECT_EQ(row.Seen, seen);
            EXPECT_EQ(row.Gan, gan);
            EXPECT_EQ(row.MaxGan, maxGan);
        }
    }
}

} // namespace
} // namespace morvanel::test
