#include "stats/Positions.h"

#include <gtest/gtest.h>

namespace morvanel {
namespace {

struct TValidCase
{
    const char* Text;
    std::vector<int> Expected;
};

TEST(ParsePositionsTest, ValidListsKeepTypedOrderAndDuplicates)
{
    const TValidCase cases[] = {
        {"5, 17;107", {5, 17, 107}}, // the space after the comma makes an empty piece, dropped
        {"  12  ", {12}},
        {"7,7", {7, 7}},
        {"107,1", {107, 1}},
        {"05;+5", {5, 5}},
        {"\t12\t,3", {12, 3}}, // tabs do not separate but are trimmed
        {"", {}},
        {",;", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParsePositions(c.Text), c.Expected);
    }
}

struct TInvalidCase
{
    const char* Text;
    const char* Piece;
};

// Shared by both parsers: each must name the first bad piece as it stood before trimming.
const TInvalidCase kInvalidCases[] = {
    {"0", "0"},         {"108", "108"},     {"abc", "abc"},
    {"1-5", "1-5"},     {"-3", "-3"},       {"3,x,200", "x"},
    {"4,1\n2", "1\n2"}, {"5;\t9a", "\t9a"}, {"99999999999", "99999999999"},
    {"1.5", "1.5"},
};

TEST(ParsePositionsTest, BadPieceIsNamedInTheMessage)
{
    for (const auto& c : kInvalidCases) {
        SCOPED_TRACE(c.Text);
        try {
            ParsePositions(c.Text);
            ADD_FAILURE() << "no error";
        } catch (const TPositionError& e) {
            EXPECT_EQ(e.Piece(), c.Piece);
            EXPECT_EQ(std::string(e.what()), std::string("Vị trí ") + c.Piece + " không hợp lệ (1-107)");
        }
    }
}

TEST(ParsePositionsTest, MessageForOneHundredEightReadsAsShown)
{
    try {
        ParsePositions("108");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Vị trí 108 không hợp lệ (1-107)");
    }
}

TEST(ParseTestPositionsTest, NoPiecesMeansEveryPosition)
{
    for (const char* text : {"", "   ", ",;", " , ; ", "\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseTestPositions(text), AllPositions());
    }
    EXPECT_EQ(AllPositions().size(), 107u);
    EXPECT_EQ(AllPositions().front(), 1);
    EXPECT_EQ(AllPositions().back(), 107);
}

TEST(ParseTestPositionsTest, ListsKeepOrderAndRepetitions)
{
    const TValidCase cases[] = {
        {"5 ; 7", {5, 7}},
        {"1,,2", {1, 2}},
        {"9,9,3", {9, 9, 3}},
        {"5,7\n", {5, 7}}, // a line break at the end is trimmed off the last piece
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseTestPositions(c.Text), c.Expected);
    }
}

TEST(ParseTestPositionsTest, BadPieceRefusesTheList)
{
    for (const auto& c : kInvalidCases) {
        SCOPED_TRACE(c.Text);
        try {
            ParseTestPositions(c.Text);
            ADD_FAILURE() << "no error";
        } catch (const TPositionError& e) {
            EXPECT_EQ(e.Piece(), c.Piece);
        }
    }
}

TEST(PositionListTest, SeparatorsOrBlanksOnlyAreNoList)
{
    for (const char* text : {"", "  ", "\t", ",;", " ; , "}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(IsNoPositionList(text));
    }
    for (const char* text : {"5", "x", ",5,", "\t,"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(IsNoPositionList(text));
    }
}

// Clicking a digit of the result sheet toggles its position in the typed list; the result must stay a list the
// filter reads, and must not lose what the player typed, bad pieces included.
TEST(PositionListTest, ToggleAddsAbsentAndRemovesPresentKeepingTheRest)
{
    struct TCase
    {
        const char* Text;
        int Position;
        const char* Expected;
    };
    const TCase cases[] = {
        {"", 37, "37"},
        {" ,; ", 5, "5"},
        {"5", 37, "5, 37"},
        {"5;17 107", 37, "5, 17, 107, 37"},
        {"5, 37, 17", 37, "5, 17"},
        {"37", 37, ""},
        {"37,05,37", 5, "37, 37"},  // '05' reads as 5; both 37s stay
        {"7,+7, 07", 7, ""},        // every spelling of the position goes
        {"1-5, x", 3, "1-5, x, 3"}, // bad pieces stay for the filter to name
        {"12", 0, "12"},
        {"12", 108, "12"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " / " + std::to_string(c.Position));
        const std::string toggled = TogglePosition(c.Text, c.Position);
        EXPECT_EQ(toggled, c.Expected);
        if (std::string_view(c.Text).find_first_of("-x") == std::string_view::npos) {
            EXPECT_NO_THROW(ParsePositions(toggled));
        }
    }
}

TEST(PositionListTest, ListedPositionsSkipBadPiecesAndRepeats)
{
    EXPECT_EQ(ListedPositions("107, 5;x 5 0 108 +7"), (std::vector<int>{107, 5, 7}));
    EXPECT_TRUE(ListedPositions(" ,; ").empty());
}

} // namespace
} // namespace morvanel
