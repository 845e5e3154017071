/*
 * Checks the day-count date values, where day 0 is 30 December 1899 and a fraction is the time of
 * day, together with their yyyy-mm-dd text, their weekday codes and parsing. It also covers the
 * digit-text check, splitting on a separator, and the number and date forms that follow the shared
 * FormatSettings. One test changes those settings and restores a saved copy before it ends.
 */
#include "data/DateValue.h"
#include "data/KQXSRecord.h"
#include "data/RodaTable.h"
#include "data/TextFormat.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace morvanel;

TEST(DateValue, EpochAndKnownDaysMatchTheDayCount)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    // 1970-01-01 is 25569 days after day 0, and 2024-01-05 is 45296.
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569.0);
    EXPECT_EQ(EncodeDate(2024, 1, 5), 45296.0);
    // The .75 fraction is a time of day and is dropped, so the day stays the 5th.
    const TYmd d = DecodeDate(45296.75);
    EXPECT_EQ(d.Year, 2024);
    EXPECT_EQ(d.Month, 1);
    EXPECT_EQ(d.Day, 5);
}

TEST(DateValue, NgayTextIsZeroPaddedAndIgnoresTimeOfDay)
{
    EXPECT_EQ(DateToNgayText(EncodeDate(2024, 1, 5)), "2024-01-05");
    EXPECT_EQ(DateToNgayText(EncodeDate(1999, 12, 31)), "1999-12-31");
    EXPECT_EQ(DateToNgayText(EncodeDate(2024, 1, 5) + 0.99), "2024-01-05");
    // Years below 1000 are padded to four digits.
    EXPECT_EQ(DateToNgayText(EncodeDate(1, 1, 1)), "0001-01-01");
    EXPECT_EQ(DateToNgayText(EncodeDate(9999, 12, 31)), "9999-12-31");
    EXPECT_EQ(DateToNgayText(EncodeDate(9999, 12, 31) + 1), "10000-01-01"); // five digits, as the format gives
    EXPECT_EQ(DateToNgayText(0), "1899-12-30");
}

TEST(DateValue, ThuCodesFollowTheWeekday)
{
    // 7 January 2024 is a Sunday, so the 8th is a Monday (T2) and the 13th a Saturday (T7).
    EXPECT_EQ(DateToThuCode(EncodeDate(2024, 1, 7)), "CN"); // a Sunday
    EXPECT_EQ(DateToThuCode(EncodeDate(2024, 1, 8)), "T2");
    EXPECT_EQ(DateToThuCode(EncodeDate(2024, 1, 13)), "T7");
    EXPECT_EQ(DateToThuCode(EncodeDate(2026, 8, 22)), "T7");
    // Day numbers that have no code, here 0 and 8, give the fallback T?.
    EXPECT_EQ(ThuCodeOfDayNumber(0), "T?");
    EXPECT_EQ(ThuCodeOfDayNumber(8), "T?");
}

TEST(DateValue, IsDigitTextAcceptsOnlyOneToTenAsciiDigits)
{
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = {
        {"", false},
        {"7", true},
        {"00123", true},
        {"1234567890", true},
        {"12345678901", false},
        {"12 34", false},
        {"12a4", false},
        {"-123", false},
        {"\xEF\xBC\x91", false} /* full-width 1 */,
        {"\xD9\xA3", false} /* Arabic-Indic 3 */,
    };
    // Only 1 to 10 ASCII digits pass. Empty text, eleven digits, blanks, letters, a sign and
    // multi-byte digit encodings all fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsDigitText(c.text), c.expected);
    }
}

TEST(DateValue, ParseNgayTextNeedsThreeIntegerPiecesFormingARealDate)
{
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {
        {"2024-01-05", EncodeDate(2024, 1, 5)},
        {"  2024-01-05 ", EncodeDate(2024, 1, 5)},
        {"\t2024-01-05\r\n", EncodeDate(2024, 1, 5)},
        {"2024-1-5", EncodeDate(2024, 1, 5)},
        {"2024-02-29", EncodeDate(2024, 2, 29)},
        {"2023-02-29", 0},
        {"2024-13-01", 0},
        {"0000-01-01", 0},
        {"9999-99-99", 0},
        {"05/01/2024", 0},
        {"2024-01", 0},
        {"2024-01-05-01", 0},
        {"2024-0a-05", 0},
        {"x-y-z", 0},
        {"abc", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A failed parse becomes 0.0, so each case compares one double. 2023 is not a leap year,
        // and year 0 is refused.
        TDateValue v = 0;
        EXPECT_EQ(TryParseNgayText(c.text, v) ? v : 0.0, c.expected);
    }
}

TEST(DateValue, SplitAtKeepsEmptyPieces)
{
    EXPECT_EQ(SplitAt("1,,2,", ','), (std::vector<std::string>{"1", "", "2", ""}));
    EXPECT_EQ(SplitAt("", ','), (std::vector<std::string>{""}));
    EXPECT_EQ(SplitAt("2024-01-05", '-'), (std::vector<std::string>{"2024", "01", "05"}));
}

TEST(DateValue, NgayTextOrderIsDateOrderAcrossYearEnds)
{
    std::vector<TDateValue> dates = {EncodeDate(2024, 1, 1), EncodeDate(2023, 12, 31), EncodeDate(2023, 9, 30),
                                     EncodeDate(2023, 10, 1)};
    std::vector<std::string> texts;
    for (double d : dates) {
        texts.push_back(DateToNgayText(d));
    }
    // Sorting the texts and the values separately must give the same order, and zero padding
    // ensures it: "2023-09-30" sorts before "2023-10-01".
    std::sort(texts.begin(), texts.end());
    std::sort(dates.begin(), dates.end());
    for (std::size_t i = 0; i < dates.size(); ++i) {
        EXPECT_EQ(texts[i], DateToNgayText(dates[i]));
    }
}

TEST(DateValue, GroupedAndShownFormsUseTheLocaleSeparators)
{
    EXPECT_EQ(FormatGrouped(7563), "7,563");
    EXPECT_EQ(FormatGrouped(-2350), "-2,350");
    EXPECT_EQ(FormatGrouped(999), "999");
    EXPECT_EQ(FormatGrouped(0), "0");
    EXPECT_EQ(FormatGrouped(1234567), "1,234,567");
    EXPECT_EQ(FormatDateDMY(EncodeDate(2024, 12, 31)), "31/12/2024");
    // 100*100/8000 is exactly 1.25, which becomes 1.3.
    EXPECT_EQ(FormatFixed(100.0 * 100 / 8000, 1), "1.3"); // an exact tie goes away from zero, not to even
    EXPECT_EQ(FormatFixed(-1.25, 1), "-1.3");
    EXPECT_EQ(FormatFixed(40.0, 1), "40.0");

    // FormatSettings returns shared settings that later tests also see, so a copy is kept and put
    // back at the end.
    const TFormatSettings saved = FormatSettings();
    FormatSettings().ThousandSeparator = ".";
    FormatSettings().DateSeparator = "-";
    FormatSettings().DecimalSeparator = ",";
    EXPECT_EQ(FormatGrouped(7804), "7.804");
    EXPECT_EQ(FormatDateDMY(EncodeDate(2026, 8, 22)), "22-08-2026");
    EXPECT_EQ(FormatFixed(40.0, 1), "40,0");
    FormatSettings() = saved;
}
