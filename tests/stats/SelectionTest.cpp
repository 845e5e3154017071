/*
 * Tests the path from a statistics run to a user's selection and picks. UpdateSelectionSummary
 * recounts totals and ratios from a subset of a run's rows, and VisibleRows picks that subset from
 * a list of positions. ParseRaText reads a kind and a digit from a row's label. Digit picks become
 * a memo through BuildPickMemo, and BuildNumberSets turns a memo, built or edited by hand, into
 * take and exclude lists of the numbers 00 to 99. A fixture file of worked examples and hand-made
 * memos check how the memo is read.
 */
#include "stats/Selection.h"

#include "tests/stats/StatsTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace morvanel {
namespace {

std::vector<TKQXSOptimized> RandomRows(unsigned seed)
{
    return test::MakeRandomRows(EncodeDate(2022, 1, 1), {.Days = 90, .MissingRate = 0.03, .DigitRange = 4}, seed);
}

// Over all rows of a run, the summary must reproduce the run's own overall counts and ratios, with
// the ratio tables left in digit order.
TEST(UpdateSelectionSummaryTest, AllRowsGiveTheRunsOwnRatios)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        const auto rows = RandomRows(seed);
        const auto run = CalculateStatistics(rows, rows[static_cast<std::size_t>(40 + seed)].Ngay, 25);
        ASSERT_TRUE(run.Ok);
        const auto summary = UpdateSelectionSummary(run.ViTri);
        EXPECT_EQ(summary.Line, "Hoàn thành! 107 vị trí, tổng " + std::to_string(run.MatchTotal) + " lần về");
        EXPECT_EQ(summary.Counts, run.OverallCounts);
        for (int kind = 0; kind < kKindCount; ++kind) {
            for (int digit = 0; digit < 10; ++digit) {
                const auto k = static_cast<std::size_t>(kind);
                const auto d = static_cast<std::size_t>(digit);
                EXPECT_EQ(summary.Ratios[k][d].GiaTri, digit);
                EXPECT_EQ(summary.Ratios[k][d].TyLe, run.Ratios[k][d].TyLe) << kind << "/" << digit;
            }
        }
    }
}

// Position 7 listed twice yields its 40 rows once, and the summary counts one position.
// MatchCounts is indexed by position minus one, so [6] is position 7's.
TEST(UpdateSelectionSummaryTest, PositionListedTwiceCountsOnce)
{
    const auto rows = RandomRows(3);
    const auto run = CalculateStatistics(rows, rows.back().Ngay, 60);
    ASSERT_TRUE(run.Ok);
    const std::vector<int> twice{7, 7};
    const auto visible = VisibleRows(run.ViTri, twice);
    ASSERT_EQ(visible.size(), 40u);
    const auto summary = UpdateSelectionSummary(visible);
    const int matches = run.MatchCounts[6];
    ASSERT_GT(matches, 0);
    EXPECT_EQ(summary.PositionCount, 1);
    EXPECT_EQ(summary.Total, matches);
    EXPECT_EQ(summary.Line, "Hoàn thành! 1 vị trí, tổng " + std::to_string(matches) + " lần về");
    for (int digit = 0; digit < 10; ++digit) {
        const int count = visible[static_cast<std::size_t>(digit)].SoLan; // head rows come first
        EXPECT_EQ(summary.Ratios[KindHead][static_cast<std::size_t>(digit)].TyLe, RatioOf(count, matches));
    }
}

// Rows follow table order whatever the list's order: list {107, 1} gives position 1 first. The
// last STT is 4280 = 107 × 40, and an empty list keeps every row.
TEST(UpdateSelectionSummaryTest, VisibleRowsKeepTableOrderNotListOrder)
{
    const auto rows = RandomRows(4);
    const auto run = CalculateStatistics(rows, rows.back().Ngay, 30);
    const std::vector<int> list{107, 1};
    const auto visible = VisibleRows(run.ViTri, list);
    ASSERT_EQ(visible.size(), 80u);
    EXPECT_EQ(visible.front().ViTri, 1);
    EXPECT_EQ(visible.front().STT, 1);
    EXPECT_EQ(visible.back().ViTri, 107);
    EXPECT_EQ(visible.back().STT, 4280);
    EXPECT_EQ(VisibleRows(run.ViTri, {}).size(), 4280u);
}

// The chosen day's base is the first row, so there is no earlier window day and no match. Ratios
// must then be 0, not the result of dividing by zero; an empty row list gives 0 positions.
TEST(UpdateSelectionSummaryTest, EmptyWindowReportsZeroTotal)
{
    const std::vector<TKQXSOptimized> rows{test::MakeRow(EncodeDate(2024, 1, 1), 1, 2, 3),
                                           test::MakeRow(EncodeDate(2024, 1, 2), 1, 2, 3)};
    const auto run = CalculateStatistics(rows, EncodeDate(2024, 1, 2), 30);
    const auto summary = UpdateSelectionSummary(run.ViTri);
    EXPECT_EQ(summary.Line, "Hoàn thành! 107 vị trí, tổng 0 lần về");
    EXPECT_EQ(UpdateSelectionSummary({}).Line, "Hoàn thành! 0 vị trí, tổng 0 lần về");
    for (const auto& table : summary.Ratios) {
        for (const auto& row : table) {
            EXPECT_EQ(row.TyLe, 0.0);
        }
    }
}

// The chosen date is after the last row, so the second row is the base and the first is the only
// window day. A result of 33 adds touch 3 once, not twice, and sum 3 + 3 = 6.
TEST(UpdateSelectionSummaryTest, ResultThirtyThreeAddsTouchThreeOnce)
{
    // Two days: the window day matches everywhere and is followed by the base day, result 33.
    const std::vector<TKQXSOptimized> rows{test::MakeRow(EncodeDate(2024, 1, 1), 3, 3, 3),
                                           test::MakeRow(EncodeDate(2024, 1, 2), 3, 3, 3)};
    const auto run = CalculateStatistics(rows, EncodeDate(2024, 1, 3), 30);
    const std::vector<int> one{9};
    const auto summary = UpdateSelectionSummary(VisibleRows(run.ViTri, one));
    EXPECT_EQ(summary.Counts[KindTouch][3], 1);
    EXPECT_EQ(summary.Ratios[KindTouch][3].TyLe, 100.0);
    EXPECT_EQ(summary.Ratios[KindSum][6].TyLe, 100.0);
}

// When parsing fails, kind and digit are not checked, so what ParseRaText leaves in them on
// failure is not part of the rule.
TEST(ParseRaTextTest, KindComesFromTheFirstLettersAndDigitFromTheLast)
{
    struct TCase
    {
        const char* Ra;
        bool Ok;
        int Kind;
        int Digit;
    };
    const TCase cases[] = {
        {"Đầu 5", true, KindHead, 5},
        {"Đuôi 0", true, KindTail, 0},
        {"Tổng 9", true, KindSum, 9},
        {"Chạm 3", true, KindTouch, 3},
        {"", false, 0, 0},
        {"Chạm x", false, 0, 0},
        {"Số 4", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ra);
        int kind = -1;
        int digit = -1;
        EXPECT_EQ(ParseRaText(c.Ra, kind, digit), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(kind, c.Kind);
            EXPECT_EQ(digit, c.Digit);
        }
    }
}

// ---- Picks, memo, number sets ----

std::vector<std::string> SplitBar(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string piece;
    while (std::getline(in, piece, '|')) {
        out.push_back(piece);
    }
    // getline gives no piece for a trailing empty field, so the line is padded to five fields and
    // f[4] always exists.
    while (out.size() < 5) {
        out.emplace_back();
    }
    return out;
}

// Each fixture line holds four pick fields and the take list. The expected exclude list is every
// number from 00 to 99 not in the take list, in ascending order.
TEST(BuildNumberSetsTest, WorkedExamplesFromFixture)
{
    std::ifstream in(std::string(MORVANEL_FIXTURES_DIR) + "/number-sets-worked-examples.txt");
    ASSERT_TRUE(in);
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        SCOPED_TRACE(line);
        ++cases;
        const auto f = SplitBar(line);
        const TPicks picks{f[0], f[1], f[2], f[3]};
        const auto sets = BuildNumberSets(BuildPickMemo(picks));
        std::string exclude;
        int takeCount = 0;
        for (int n = 0; n < 100; ++n) {
            const std::string two{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
            // Wrapping both the list and the number in commas makes only a whole entry match.
            if (("," + f[4] + ",").find("," + two + ",") == std::string::npos) {
                exclude += (exclude.empty() ? "" : ",") + two;
            } else {
                ++takeCount;
            }
        }
        EXPECT_EQ(sets.DanLay, "Dàn Lấy (" + std::to_string(takeCount) + " Số): " + f[4]);
        EXPECT_EQ(sets.DanLoai, "Dàn Loại (" + std::to_string(100 - takeCount) + " Số): " + exclude);
        EXPECT_EQ(sets.TakeNumbers.size() + sets.ExcludeNumbers.size(), 100u);
    }
    // The fixture must yield exactly five worked lines besides blanks and comments.
    EXPECT_EQ(cases, 5);
}

// A memo is a label line followed by a picks line for each of four kinds. Heads 5 and 9 take 50–59
// and 90–99, 20 numbers, so the exclude list goes from 49 straight to 60 and ends at 89.
TEST(BuildNumberSetsTest, HeadFiveAndNineMemoReadsAsEightLines)
{
    const std::string memo = BuildPickMemo({"59", "", "", ""});
    EXPECT_EQ(SplitMemoLines(memo), (std::vector<std::string>{"Đầu:", "59", "Đuôi:", "", "Tổng:", "", "Chạm:", ""}));
    const auto sets = BuildNumberSets(memo);
    EXPECT_EQ(sets.TakeNumbers.size(), 20u);
    EXPECT_TRUE(sets.DanLoai.starts_with("Dàn Loại (80 Số): 00,01,")) << sets.DanLoai;
    EXPECT_NE(sets.DanLoai.find(",49,60,"), std::string::npos);
    EXPECT_TRUE(sets.DanLoai.ends_with(",88,89")) << sets.DanLoai;
}

// Taken counts are unions. For example, heads 1 and 2 give 20 numbers and touch 7 gives 19, but 17
// and 27 are in both, so 37. With two equal labels only the first is read, so 10, not 20.
TEST(BuildNumberSetsTest, HandEditedMemosAreRead)
{
    struct TCase
    {
        const char* Name;
        const char* Memo;
        std::size_t Taken;
    };
    const TCase cases[] = {
        {"digits among other characters", "Đầu:\n1 2, 3", 30},
        {"label in other letter case", "ĐẦU:\n1\nđuôi:\n2", 19},
        {"CRLF line breaks", "Tổng:\r\n0\r\n", 10},
        {"label with a trailing blank", "Đầu: \n1", 10},
        {"label and digits on one line", "Đầu: 1 2\nChạm 7", 37},
        {"labels without diacritics, any case", "dau:1\nDUOI 2", 19},
        {"the back-test's rule text", "Đầu 3, Đầu 4, Đuôi 5, Tổng 0, Chạm 7", 50},
        {"label on the last line", "Chạm:", 0},
        {"first of two equal labels wins", "Đầu:\n1\nĐầu:\n2", 10},
        {"no labels at all", "5\n6", 0},
        {"empty memo", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto sets = BuildNumberSets(c.Memo);
        EXPECT_EQ(sets.TakeNumbers.size(), c.Taken);
        if (c.Taken == 0) {
            EXPECT_EQ(sets.DanLay, "Dàn Lấy (0 Số): ");
        }
    }
}

TEST(BuildNumberSetsTest, LinesThatAreNotReadAreNamed)
{
    const auto sets = BuildNumberSets("Đầu: 5\nxyz 3\n\n7\nĐuôi:\n2");
    EXPECT_EQ(sets.Unread, (std::vector<std::string>{"dòng 2: \"xyz 3\"", "dòng 4: \"7\""}));
    EXPECT_EQ(sets.TakeNumbers.size(), 19U); // đầu 5 and đuôi 2 only
    EXPECT_TRUE(BuildNumberSets(BuildPickMemo({"5", "", "", "7"})).Unread.empty());
}

// The label is found regardless of letter case, and the line after it is returned trimmed of
// blanks and tabs. A label on the last line, or none found, gives an empty string.
TEST(BuildNumberSetsTest, ReadPickLineTrimsTheFollowingLine)
{
    const std::vector<std::string> lines{"x", "Đuôi:", "  4 5\t", "Chạm:"};
    EXPECT_EQ(ReadPickLine(lines, "Đuôi:"), "4 5");
    EXPECT_EQ(ReadPickLine(lines, "ĐUÔI:"), "4 5");
    EXPECT_EQ(ReadPickLine(lines, "Chạm:"), "");
    EXPECT_EQ(ReadPickLine(lines, "Tổng:"), "");
}

TEST(PicksTest, CollectDigitCharsIgnoresEverythingElse)
{
    // Only the ASCII digits 0–9 count: the non-ASCII digit character and the letters are ignored,
    // and the repeated 1 sets its flag once.
    const TDigitSet set = CollectDigitChars("a1;9 ٣ 1x");
    const TDigitSet expected{false, true, false, false, false, false, false, false, false, true};
    EXPECT_EQ(set, expected);
}

TEST(PicksTest, TogglingKeepsPicksSorted)
{
    // Sorting is by byte, so the multi-byte Đ, whose UTF-8 bytes lie above ASCII, comes after the
    // ASCII letters.
    EXPECT_EQ(SortDigits("9310"), "0139");
    EXPECT_EQ(SortDigits(""), "");
    EXPECT_EQ(SortDigits("bĐa"), "abĐ");
    // TogglePick inserts a missing digit in sorted place and removes one already present, so
    // toggling twice restores the picks.
    std::string head = TogglePick("", '5');
    head = TogglePick(head, '2');
    EXPECT_EQ(head, "25");
    EXPECT_EQ(TogglePick(TogglePick(head, '7'), '7'), "25");
    EXPECT_EQ(TogglePick(head, '5'), "2");
}

} // namespace
} // namespace morvanel
