// A day's full result: prize rows, the written-out day and the loto line.
#include "stats/FullResult.h"
#include "data/TextFormat.h"
#include "stats/NumberList.h"
#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>

namespace morvanel::test {
namespace {

TEST(FullResultTest, LaysOutThePrizesByRankWithTheDayAndItsLoto)
{
    FormatSettings() = TFormatSettings{};
    // Digits 0..9 repeating over the 107 positions; position 3 (in the special prize) is missing.
    TKQXSOptimized row;
    row.Ngay = EncodeDate(2026, 8, 22);
    const std::string thu = DateToThuCode(row.Ngay);
    std::copy(thu.begin(), thu.end(), row.Thu.begin());
    for (int i = 0; i < kDigitCount; ++i) {
        row.Digits[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i % 10);
    }
    row.Digits[2] = MissingDigit;

    const TFullResult r = FullResultOf(row);
    EXPECT_EQ(r.Title, "Kết quả ngày 22/08/2026 (T7)");
    ASSERT_EQ(r.Lines.size(), 8U);
    const char* labels[] = {"ĐB", "G1", "G2", "G3", "G4", "G5", "G6", "G7"};
    const std::size_t counts[] = {1, 1, 2, 6, 4, 6, 3, 4};
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(labels[i]);
        EXPECT_EQ(r.Lines[i].Label, labels[i]);
        EXPECT_EQ(r.Lines[i].Numbers.size(), counts[i]);
    }
    EXPECT_EQ(r.Lines[0].Numbers[0], "01?34");
    EXPECT_EQ(r.Lines[1].Numbers[0], "56789");
    EXPECT_EQ(r.Lines[7].Numbers, (std::vector<std::string>{"90", "12", "34", "56"})); // positions 100..107
    ASSERT_EQ(r.Loto.size(), 27U);
    EXPECT_TRUE(std::is_sorted(r.Loto.begin(), r.Loto.end()));
    EXPECT_EQ(r.LotoLine.rfind("Lô: 01, 01, 12, 12, 23, 23, ", 0), 0U) << r.LotoLine;
    EXPECT_NE(FormatFullResult(r).find("\nG7  90  12  34  56\n"), std::string::npos);
    // The lô-tô by đầu: every tens digit's units with their nháy, as the loto line has them.
    std::string byDau;
    for (std::size_t dau = 0; dau < 10; ++dau) {
        byDau += std::to_string(dau) + ": " + r.LotoByDau[dau] + "; ";
    }
    EXPECT_EQ(byDau, "0: 1×2; 1: 2×2; 2: 3×2; 3: 4×6; 4: 5×3; 5: 6; 6: 7×2; 7: 8; 8: 9×7; 9: 0; ");
    EXPECT_NE(FormatFullResult(r).find("\nĐầu 0: "), std::string::npos);
}

TEST(FullResultTest, BaseDayNoteNamesTheFirstDrawDayWithoutAResult)
{
    FormatSettings() = TFormatSettings{};
    // Stored up to 07/02/2024; 09/02 to 12/02/2024 are the eve of Tết and its first three days.
    const std::vector<TKQXSOptimized> rows{MakeRow(EncodeDate(2024, 2, 6), 1, 0, 1),
                                           MakeRow(EncodeDate(2024, 2, 7), 1, 0, 2)};
    const std::tuple<TDateValue, int, const char*> cases[] = {
        {EncodeDate(2024, 2, 8), 1, ""}, // the day after the base day
        {EncodeDate(2024, 2, 10), 1, "Chưa có kết quả từ 08/02/2024 — thống kê tính trên ngày cơ sở 07/02/2024"},
        {EncodeDate(2024, 2, 7), 0, ""},   // the base day's own next day
        {EncodeDate(2024, 2, 20), -1, ""}, // no base day
    };
    for (const auto& [chosen, base, note] : cases) {
        EXPECT_EQ(BaseDayNote(rows, base, chosen), note) << DateToNgayText(chosen);
    }
    // A chosen day after Tết, stored up to its eve: the first day owed is the first draw after Tết.
    const std::vector<TKQXSOptimized> eve{MakeRow(EncodeDate(2024, 2, 8), 1, 0, 1)};
    EXPECT_EQ(BaseDayNote(eve, 0, EncodeDate(2024, 2, 20)),
              "Chưa có kết quả từ 13/02/2024 — thống kê tính trên ngày cơ sở 08/02/2024");
}

TEST(FullResultTest, FindsOnlyAStoredDay)
{
    const TDateValue first = EncodeDate(2024, 1, 1);
    std::vector<TKQXSOptimized> rows{MakeRow(first, 1, 0, 1), MakeRow(first + 2, 1, 0, 2)};
    EXPECT_EQ(FindDayIndex(rows, first), 0);
    EXPECT_EQ(FindDayIndex(rows, first + 2.75), 1); // a time of day is dropped
    EXPECT_EQ(FindDayIndex(rows, first + 1), -1);
    EXPECT_EQ(FindDayIndex(rows, first + 3), -1);
    EXPECT_EQ(FindDayIndex({}, first), -1);
}

TEST(NumberListTest, CopiesTwoDigitNumbersCommaSeparatedOrOnePerLine)
{
    const std::vector<int> numbers{5, 15, 99, 0};
    EXPECT_EQ(NumberListText(numbers, false), "05,15,99,00");
    EXPECT_EQ(NumberListText(numbers, true), "05\n15\n99\n00");
    EXPECT_EQ(NumberListText({}, false), "");
}

} // namespace
} // namespace morvanel::test
