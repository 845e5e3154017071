// The page parser on small fixture pages, each named for what it shows.

#include "update/DebugChannel.h"
#include "update/KQXSParser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace morvanel {
namespace {

// The 27 prize texts of the complete fixture page, in kPrizes order; each case below starts from
// this list and changes only the slots it names.
const std::vector<std::string> kCompletePrizes = {"60213", "80300", "60683", "51132", "89384", "11622", "10383",
                                                  "09349", "00136", "47894", "7740",  "7568",  "2767",  "8365",
                                                  "0570",  "5252",  "4790",  "7707",  "6494",  "9516",  "354",
                                                  "649",   "773",   "26",    "09",    "06",    "64"};

// The file is read whole in binary, so no byte is changed; a file that cannot be opened gives an
// empty string, which Parse reports as a failure.
std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(MORVANEL_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Goes through kPrizes' pointers to members, so the vector follows kPrizes' order and has one
// entry for each of its entries.
std::vector<std::string> PrizesOf(const TKQXSRecord& r)
{
    std::vector<std::string> out;
    for (const TPrizeInfo& p : kPrizes) {
        out.push_back(r.*p.Field);
    }
    return out;
}

// FTrace collects the debug lines written while a test runs, so tests can check which lines the
// parser wrote; cases that parse more than once clear it first, so each case checks only its own
// lines.
class ParserTest : public ::testing::Test
{
protected:
    // An empty page is reported as a failure but is still parsed, so the checks after it still
    // run.
    TKQXSRecord Parse(const std::string& fixture)
    {
        const std::string page = ReadFixture(fixture);
        EXPECT_FALSE(page.empty()) << fixture;
        return FParser.ParseHTML(page, FDay);
    }

    TDebugRecorder FTrace;
    TKQXSParser FParser;
    // 22 August 2026; every parsed record must carry it as Ngay "2026-08-22", Thu "T7" and
    // NgayDate.
    const TDateValue FDay = EncodeDate(2026, 8, 22);
};

TEST_F(ParserTest, FixturePagesGiveTheirPrizes)
{
    struct TCase
    {
        const char* Fixture;
        // For example, {4, ""} empties the fourth slot, index 3 of kCompletePrizes.
        std::vector<std::pair<int, std::string>> Changed; // slot (1-based) and its text, where it differs
        int Segments;
        bool Valid;
        std::vector<std::string> Lines; // debug lines that must appear
    };
    // Segments is the count in the "Found N HTML segments" line: 28 on a complete page, 27 without
    // an end marker and 41 with 40 closing divs, while only the first 27 are read either way.
    const TCase cases[] = {
        {"page-complete.html", {}, 28, true, {"[TKQXSParser] Record validation successful"}},
        {"page-no-end-marker.html",
         {},
         27,
         true,
         {"[TKQXSParser] Warning: End marker not found, using rest of HTML", "[TKQXSParser] Prize 27: 64"}},
        {"page-empty-segment.html",
         {{4, ""}},
         28,
         true,
         {"[TKQXSParser] Warning: Prize 4 extraction failed: \"\"", "[TKQXSParser] Prize 5: 89384"}},
        {"page-plus-sign-and-spaced-number.html",
         {{3, ""}},
         28,
         true,
         {"[TKQXSParser] Prize 1: 60213", "[TKQXSParser] Warning: Prize 3 extraction failed: \"606 83\""}},
        {"page-long-candidates.html",
         {{1, ""}, {2, "1234567"}, {3, "9876543210"}},
         28,
         false,
         {"[TKQXSParser] Warning: Prize 1 extraction failed: \"12345678901\"",
          "[TKQXSParser] Validation failed: GDB format incorrect: "}},
        {"page-40-closing-divs.html", {}, 41, true, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Fixture);
        FTrace.Clear();
        const TKQXSRecord r = Parse(c.Fixture);
        // page-long-candidates, for instance, empties slot 1 and puts "1234567" and "9876543210"
        // in slots 2 and 3; validation then fails on GDB, the first field checked.
        std::vector<std::string> expected = kCompletePrizes;
        for (const auto& [slot, text] : c.Changed) {
            expected[static_cast<std::size_t>(slot - 1)] = text;
        }
        EXPECT_EQ(PrizesOf(r), expected);
        EXPECT_EQ(r.Ngay, "2026-08-22");
        EXPECT_EQ(r.Thu, "T7");
        EXPECT_EQ(r.NgayDate, FDay);
        // The parser leaves ID at 0.
        EXPECT_EQ(r.ID, 0);
        EXPECT_EQ(FParser.ValidateRecord(r), c.Valid);
        EXPECT_TRUE(FTrace.Contains("[TKQXSParser] Found " + std::to_string(c.Segments) + " HTML segments"));
        for (const std::string& line : c.Lines) {
            EXPECT_TRUE(FTrace.Contains(line)) << line;
        }
        EXPECT_FALSE(FTrace.Contains("Prize 28")); // segments past the 27th are never looked at
        EXPECT_TRUE(FTrace.Contains("[TKQXSParser] HTML parsing completed successfully"));
    }
}

// With 20 closing divs the page splits into 21 segments: the first 20 fill slots 1 to 20, the 21st
// yields an empty text, and slots 22 to 27 are never tried.
TEST_F(ParserTest, TwentyClosingDivsFillTwentyOneSlotsAtMost)
{
    const TKQXSRecord r = Parse("page-20-closing-divs.html");
    // resize pads the 20 expected texts with empty strings up to 27.
    std::vector<std::string> expected(kCompletePrizes.begin(), kCompletePrizes.begin() + 20);
    expected.resize(27);
    EXPECT_EQ(PrizesOf(r), expected);
    EXPECT_TRUE(FTrace.Contains("[TKQXSParser] Found 21 HTML segments"));
    EXPECT_TRUE(FTrace.Contains("[TKQXSParser] Warning: Prize 21 extraction failed: \"\""));
    EXPECT_FALSE(FTrace.Contains("Prize 22"));
    // G6_1 is empty here, and validation stops at the first field that fails.
    EXPECT_TRUE(FTrace.Contains("[TKQXSParser] Validation failed: G6_1 format incorrect: "));
}

// With no start marker no prize is read, yet the date fields are still filled and parsing still
// ends with its success line.
TEST_F(ParserTest, PageWithoutStartMarkerGivesDateOnlyAndTheDocumentedLines)
{
    const TKQXSRecord r = Parse("page-no-start-marker.html");
    EXPECT_EQ(PrizesOf(r), std::vector<std::string>(27));
    EXPECT_EQ(r.Ngay, "2026-08-22");
    EXPECT_EQ(r.Thu, "T7");
    EXPECT_EQ(r.NgayDate, FDay);
    const std::vector<std::string> expectedTail = {
        "[TKQXSParser] Error: Start marker not found in HTML",
        "[TKQXSParser] Validation failed: GDB format incorrect: ",
        "[TKQXSParser] Warning: Parsed record failed validation",
        "[TKQXSParser] HTML parsing completed successfully",
    };
    const auto lines = FTrace.Lines();
    ASSERT_GE(lines.size(), expectedTail.size());
    // The last four debug lines must come in exactly this order; the first names the date as
    // dd/mm/yyyy.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), expectedTail);
    EXPECT_EQ(lines.front(), "[TKQXSParser] Parsing HTML for date: 22/08/2026");
}

// The candidate is the text after the last '>', with a '+' removed and ASCII blanks and control
// characters trimmed from both ends. "<div><b>12345</b>" gives "" because nothing follows its last
// tag, and an inner space as in "12 345" stays.
TEST_F(ParserTest, CleanNumberTextTakesTheTextAfterTheLastTagWithoutPlusAndControls)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"12345", "12345"},
        {"<td><div>+12345\r\n", "12345"},
        {"<div>12 345", "12 345"},
        {"<div><b>12345</b>", ""},
        {"<div>\xC2\xA0"
         "12345",
         "\xC2\xA0"
         "12345"}, // a non-breaking space is not trimmed
        {"<div>\t 0457 \x01", "0457"},
    };
    for (const auto& [segment, candidate] : cases) {
        SCOPED_TRACE(segment);
        EXPECT_EQ(TKQXSParser::CleanNumberText(segment), candidate);
    }
}

// A valid record is built from kCompletePrizes, and each case changes one field of a copy.
TEST_F(ParserTest, ValidationChecksSixThingsInOrder)
{
    TKQXSRecord good;
    good.Ngay = "2026-08-22";
    good.Thu = "T7";
    for (std::size_t k = 0; k < kPrizes.size(); ++k) {
        good.*kPrizes[k].Field = kCompletePrizes[k];
    }
    struct TCase
    {
        std::string TKQXSRecord::*Field;
        const char* Value;
        const char* Message; // nullptr: passes
    };
    // Thu is checked first; "01234" passes, so a leading zero is kept as a digit, while 4 digits,
    // 6 digits, a letter, an empty text and a single G7 digit each fail.
    const TCase cases[] = {
        {&TKQXSRecord::Thu, "", "Validation failed: Missing date or weekday"},
        {&TKQXSRecord::GDB, "01234", nullptr},
        {&TKQXSRecord::GDB, "1234", "Validation failed: GDB format incorrect: 1234"},
        {&TKQXSRecord::G1_1, "123456", "Validation failed: G1_1 format incorrect: 123456"},
        {&TKQXSRecord::G4_1, "12a4", "Validation failed: G4_1 format incorrect: 12a4"},
        {&TKQXSRecord::G6_1, "", "Validation failed: G6_1 format incorrect: "},
        {&TKQXSRecord::G7_1, "7", "Validation failed: G7_1 format incorrect: 7"},
        {&TKQXSRecord::G2_1, "9876543210", nullptr}, // prizes after the first of a group are not checked
        {&TKQXSRecord::G7_4, "", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        FTrace.Clear();
        TKQXSRecord r = good;
        r.*c.Field = c.Value;
        EXPECT_EQ(FParser.ValidateRecord(r), c.Message == nullptr);
        const auto lines = FTrace.Lines();
        // Exactly one line is written per validation, either the first failure or the success
        // line, so the checks stop at the first failure.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("[TKQXSParser] ") + (c.Message ? c.Message : "Record validation successful"));
    }
}

// The pages are empty, marker-only, closing tags only, invalid UTF-8 followed by 5000 NUL bytes,
// and 200000 divs; each must return a record whose date is still set.
TEST_F(ParserTest, HostilePagesNeverFail)
{
    std::string manyDivs = "<td class=\"giaidb\">";
    for (int i = 0; i < 200000; ++i) {
        manyDivs += "<div>1</div>";
    }
    const std::string pages[] = {
        "",
        "<td class=\"giaidb\">",
        "<td class=\"giaidb\"></table></tr></table>",
        "<td class=\"giaidb\"><div>\xFF\xFE\x80</div><div>\xC3</div>" + std::string(5000, '\0'),
        manyDivs,
    };
    for (const std::string& page : pages) {
        const TKQXSRecord r = FParser.ParseHTML(page, FDay);
        EXPECT_EQ(r.Ngay, "2026-08-22");
    }
    // Among 200000 divs the 27th still gives "1" for G7_4, so a huge page is cut at 27 prizes
    // rather than failing.
    EXPECT_EQ(FParser.ParseHTML(manyDivs, FDay).G7_4, "1");
}

} // namespace
} // namespace morvanel
