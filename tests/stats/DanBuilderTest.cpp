/*
 * Checks that each dàn filter kind, parsed from the player's text by ParseDanFilter, gives the
 * expected set of two-digit numbers. It also checks that BuildDan joins a query's filters by and
 * or by or, then takes out its removed numbers, and that bad input is refused with a message
 * naming the filter and the values it accepts. Sets are compared through DanText, which the
 * expected strings show as comma-separated two-digit numbers in ascending order.
 */
#include "stats/DanBuilder.h"

#include <gtest/gtest.h>

namespace morvanel {
namespace {

// Parses text that must be valid. A refusal fails the test with its message, but the filter is
// still returned so the case goes on.
TDanFilter Parsed(TDanFilterKind kind, std::string_view text)
{
    const TDanParse parse = ParseDanFilter(kind, text);
    EXPECT_TRUE(parse.Ok) << parse.Refusal;
    return parse.Filter;
}

TEST(DanBuilderTest, EachFilterGivesThePlayersSet)
{
    struct TCase
    {
        TDanFilterKind Kind;
        const char* Text;
        const char* Numbers;
    };
    const TCase cases[] = {
        {TDanFilterKind::Dau, "1", "10,11,12,13,14,15,16,17,18,19"},
        {TDanFilterKind::Duoi, "0;5", "00,05,10,15,20,25,30,35,40,45,50,55,60,65,70,75,80,85,90,95"},
        {TDanFilterKind::Tong, "0", "00,19,28,37,46,55,64,73,82,91"},
        {TDanFilterKind::TongMoi, "0 18 17", "00,89,98,99"},
        {TDanFilterKind::Cham, "3", "03,13,23,30,31,32,33,34,35,36,37,38,39,43,53,63,73,83,93"},
        {TDanFilterKind::Bo, "12", "12,17,62,67"},
        {TDanFilterKind::Bo, "00", "00,05,50,55"},
        {TDanFilterKind::Kep, "bang", "00,11,22,33,44,55,66,77,88,99"},
        {TDanFilterKind::Kep, "lệch", "05,16,27,38,49,50,61,72,83,94"},
        {TDanFilterKind::Kep, "am", "07,14,29,36,41,58,63,70,85,92"},
        {TDanFilterKind::ChanLe, "ll", "11,13,15,17,19,31,33,35,37,39,51,53,55,57,59,71,73,75,77,79,91,93,95,97,99"},
        {TDanFilterKind::ToNho, "nt", "05,06,07,08,09,15,16,17,18,19,25,26,27,28,29,35,36,37,38,39,45,46,47,48,49"},
        {TDanFilterKind::Set, "7 70, 07", "07,70"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(DanFilterLabel(c.Kind)) + " " + c.Text);
        EXPECT_EQ(DanText(DanFilterSet(Parsed(c.Kind, c.Text))), c.Numbers);
    }
}

TEST(DanBuilderTest, FiltersCombineByAndOrAndRemoval)
{
    TDanQuery query;
    query.Filters = {Parsed(TDanFilterKind::Dau, "1"), Parsed(TDanFilterKind::ChanLe, "ll")};
    EXPECT_EQ(DanText(BuildDan(query)), "11,13,15,17,19");
    query.Or = true;
    query.Removed = {10, 11, 31};
    const TDanSet either = BuildDan(query);
    // Worked count: Dau 1 gives 10 numbers and ChanLe ll gives 25, and the five they share (11,
    // 13, 15, 17, 19) count once. Removing 10, 11 and 31, all in the union, takes three more,
    // leaving 27.
    EXPECT_EQ(either.count(), 10U + 25U - 5U - 3U);
    EXPECT_FALSE(either.test(31));
    EXPECT_TRUE(either.test(33));
    // A query with no filters selects no number.
    EXPECT_EQ(BuildDan(TDanQuery{}).count(), 0U);
}

TEST(DanBuilderTest, BadValuesAreNamed)
{
    struct TCase
    {
        TDanFilterKind Kind;
        const char* Text;
        const char* Error;
    };
    const TCase cases[] = {
        {TDanFilterKind::Dau, "12", "Đầu: \"12\" không hợp lệ (cần một chữ số 0–9)"},
        {TDanFilterKind::TongMoi, "19", "Tổng mới: \"19\" không hợp lệ (cần 0–18)"},
        {TDanFilterKind::Kep, "bang, doi", "Kép: \"doi\" không hợp lệ (cần bang, lech hoặc am)"},
        {TDanFilterKind::ChanLe, "chan", "Chẵn/lẻ: \"chan\" không hợp lệ (cần cc, cl, lc hoặc ll)"},
        {TDanFilterKind::Set, " ; ", "Dàn nhập: chưa nhập giá trị nào"},
        {TDanFilterKind::Bo, "1x", "Bộ: \"1x\" không hợp lệ (cần 00–99)"},
    };
    for (const TCase& c : cases) {
        // Only the refusal text is compared. For "bang, doi" the message names just the value that
        // failed, so the valid value before it is passed over.
        EXPECT_EQ(ParseDanFilter(c.Kind, c.Text).Refusal, c.Error) << c.Text;
    }
}

} // namespace
} // namespace morvanel
