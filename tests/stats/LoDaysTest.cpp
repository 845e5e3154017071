/*
 * Checks how one day's 107 digits are read as lô and đề. DigitsOf turns a text of digits and '-'
 * into the digit array, with '-' becoming MissingDigit. One hand-made day then checks the đề, each
 * number's count and Has. A special prize lacking its last digit gives no đề, and PositionName
 * names positions 1–107 by prize and place but leaves 0 and 108 as bare numbers.
 */
#include "stats/LoDays.h"
#include "stats/PositionNames.h"

#include <gtest/gtest.h>

#include <string>

namespace morvanel {
namespace {

TKQXSDigits DigitsOf(const std::string& text)
{
    TKQXSDigits digits{};
    for (int i = 0; i < kDigitCount; ++i) {
        // The text must hold at least kDigitCount characters, and any character but '-' is taken
        // as a digit by subtracting '0'.
        digits[i] = text[i] == '-' ? MissingDigit : static_cast<uint8_t>(text[i] - '0');
    }
    return digits;
}

// 27 prizes: GDB 12345, G1 00000, G2 11145 22245, G3 33333 x6, G4 4445 x4, G5 5505 x6, G6 660 x3, G7 45 07 -- 99
// (the third seventh prize has no digits).
const std::string kDay = "12345"
                         "00000"
                         "11145"
                         "22245"
                         "333333333333333333333333333333"
                         "4445444544454445"
                         "550555055505550555055505"
                         "660660660"
                         "4507--99";

TEST(LoDaysTest, CountsEachPrizesLastTwoDigitsAndTheSpecialPrize)
{
    // 5 + 5 + 2·5 + 6·5 + 4·4 + 6·4 + 3·3 + 4·2 = 107, the prizes laid end to end.
    ASSERT_EQ(kDay.size(), 107U);
    const TLoDay day = LoDayOf(DigitsOf(kDay));
    EXPECT_EQ(day.De, 45);
    // 26, not 27: the third seventh prize has no digits, so it gives no lô.
    EXPECT_EQ(day.LoCount, 26);
    EXPECT_EQ(day.Count[45], 8); // GDB, both G2, four G4, one G7
    EXPECT_EQ(day.Count[0], 1);
    EXPECT_EQ(day.Count[33], 6);
    // The six G5 prizes 5505 all end in 05.
    EXPECT_EQ(day.Count[5], 6);
    EXPECT_EQ(day.Count[60], 3);
    EXPECT_EQ(day.Count[7], 1);
    EXPECT_EQ(day.Count[99], 1);
    int total = 0;
    for (int n = 0; n < 100; ++n) {
        total += day.Count[n];
        EXPECT_EQ(day.Has(n), day.Count[n] > 0) << n;
    }
    EXPECT_EQ(total, 26);
}

TEST(LoDaysTest, SpecialPrizeWithoutDigitsHasNoDe)
{
    std::string text = kDay;
    // Index 4 is the special prize's last digit; without it there is no two-digit ending, so De is
    // -1.
    text[4] = '-';
    EXPECT_EQ(LoDayOf(DigitsOf(text)).De, -1);
}

TEST(PositionNamesTest, NamesEachPrizeAndPlace)
{
    const struct
    {
        int position;
        const char* name;
    } cases[] = {
        {1, "1 · ĐB số 1"},     {5, "5 · ĐB số 5"},       {6, "6 · G1 số 1"},
        {16, "16 · G2.2 số 1"}, {37, "37 · G3.4 số 2"},   {51, "51 · G4.1 số 1"},
        {99, "99 · G6.3 số 3"}, {107, "107 · G7.4 số 2"}, {0, "0"},
        {108, "108"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PositionName(c.position), c.name);
    }
}

} // namespace
} // namespace morvanel
