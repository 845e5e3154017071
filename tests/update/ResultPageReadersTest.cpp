// The three websites' page readers on small pages in each website's structure, each named for what it shows.

#include "update/ResultPageReaders.h"
#include "tests/update/UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace morvanel {
namespace {

// The prizes of 22 August 2026 as the fixture pages carry them, in kPrizes order.
const std::vector<std::string> kDay22 = {"60213", "80300", "60683", "51132", "89384", "11622", "10383",
                                         "09349", "00136", "47894", "7740",  "7568",  "2767",  "8365",
                                         "0570",  "5252",  "4790",  "7707",  "6494",  "9516",  "354",
                                         "649",   "773",   "26",    "09",    "06",    "64"};
// The prizes of 21 August 2026, the second day on the three-day fixture pages.
const std::vector<std::string> kDay21 = {"94533", "87299", "40109", "41819", "92539", "09590", "56888",
                                         "77064", "24438", "47960", "8080",  "0634",  "7554",  "4394",
                                         "0730",  "5132",  "2761",  "7268",  "9875",  "7853",  "440",
                                         "427",   "521",   "95",    "35",    "99",    "67"};

// The same reader as the parser tests use; a missing fixture yields an empty string, which the
// ASSERT_FALSE below stops on.
std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(MORVANEL_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> PrizesOf(const TKQXSRecord& r)
{
    std::vector<std::string> out;
    for (const TPrizeInfo& p : kPrizes) {
        out.push_back(r.*p.Field);
    }
    return out;
}

// Reason is compared only when Prizes is nullptr; a read that succeeds must match the prize list
// it points to.
struct TReadCase
{
    int Source;
    const char* Fixture;
    int Day;                                // of August 2026
    const std::vector<std::string>* Prizes; // nullptr: a failure
    const char* Reason;                     // the failure's reason (exact)
};

// A page that holds several days must give the asked one, and a failure names the dates found,
// newest first, and the asked date as dd/mm/yyyy.
TEST(ResultPageReadersTest, EachReaderGivesTheRequestedDayOrSaysWhyNot)
{
    const TReadCase cases[] = {
        {1, "site1-one-day-with-entities.html", 22, &kDay22, ""},
        {1, "site1-three-days-newest-first.html", 21, &kDay21, ""},
        {1, "site1-three-days-newest-first.html", 19, nullptr,
         "dates on page 22/08/2026, 21/08/2026, 20/08/2026, asked 19/08/2026"},
        {1, "site1-one-day-with-entities.html", 23, nullptr, "date on page 22/08/2026, asked 23/08/2026"},
        {1, "site1-second-prize-row-short.html", 22, nullptr, "G2 has 1 number, expected 2"},
        {2, "site2-one-day-with-entities.html", 22, &kDay22, ""},
        {2, "site2-three-days-newest-first.html", 21, &kDay21, ""},
        {2, "site2-three-days-newest-first.html", 23, nullptr,
         "dates on page 22/08/2026, 21/08/2026, 20/08/2026, asked 23/08/2026"},
        {2, "site2-fifth-prize-row-short.html", 22, nullptr, "G5 has 5 numbers, expected 6"},
        {3, "site3-one-day-with-entities.html", 22, &kDay22, ""},
        {3, "site3-three-days-newest-first.html", 21, &kDay21, ""},
        {3, "site3-three-days-newest-first.html", 19, nullptr,
         "dates on page 22/08/2026, 21/08/2026, 20/08/2026, asked 19/08/2026"},
        {3, "site3-seventh-prize-row-short.html", 22, nullptr, "G7 has 3 numbers, expected 4"},
        // A page of another website holds no block this reader knows.
        {2, "site3-one-day-with-entities.html", 22, nullptr, "no northern result table on the page"},
        {3, "site1-one-day-with-entities.html", 22, nullptr, "no result table on the page"},
        // The first reader still reads the older single-table pages, and refuses those that were never whole.
        {1, "page-complete.html", 22, &kDay22, ""},
        {1, "page-no-end-marker.html", 22, &kDay22, ""},
        // Numbers past the 27th are a fault of the page, not something to leave unread.
        {1, "page-40-closing-divs.html", 22, nullptr, "G7 has 17 numbers, expected 4"},
        // The special prize's cell may carry further attributes.
        {1, "page-no-start-marker.html", 22, &kDay22, ""},
        {1, "site2-one-day-with-entities.html", 22, nullptr, "no special prize cell on the page"},
        {1, "page-empty-segment.html", 22, nullptr, "G2 has 1 number, expected 2"},
        {1, "page-plus-sign-and-spaced-number.html", 22, nullptr, "G2 number 1 \"606 83\" is not a number"},
        {1, "page-long-candidates.html", 22, nullptr, "GDB number 1 \"12345678901\" has 11 digits, expected 5"},
        {1, "page-20-closing-divs.html", 22, nullptr, "G6 has 0 numbers, expected 3"},
    };
    for (const TReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.Fixture) + " source " + std::to_string(c.Source) + " day " + std::to_string(c.Day));
        const std::string page = ReadFixture(c.Fixture);
        ASSERT_FALSE(page.empty());
        const TDateValue day = EncodeDate(2026, 8, c.Day);
        // Source picks the reader (1 to 3); the page is the raw fixture text and day is the date
        // asked for.
        const TPageReadResult read = ParseResultPage(c.Source, page, day);
        if (c.Prizes) {
            ASSERT_TRUE(read.Ok) << read.Reason;
            EXPECT_EQ(PrizesOf(read.Record), *c.Prizes);
            // On success the date fields come from the asked day through DateToNgayText and
            // DateToThuCode, not from the page text.
            EXPECT_EQ(read.Record.Ngay, DateToNgayText(day));
            EXPECT_EQ(read.Record.Thu, DateToThuCode(day));
            EXPECT_EQ(read.Record.NgayDate, day);
        } else {
            EXPECT_FALSE(read.Ok);
            EXPECT_EQ(read.Reason, c.Reason);
            // A failed read still returns a record, but with all 27 prizes empty.
            EXPECT_EQ(PrizesOf(read.Record), std::vector<std::string>(27));
        }
    }
}

// How one number is written in each website's page, so that a change can be made the same way in all three.
std::string NumberText(int ASource, int AGroup, int AItem, const std::string& AValue)
{
    // Indexed by group, where 0 is the special prize and 1 to 7 are the numbered prizes. Source 1
    // wraps a number in a div, source 2 in a span whose id names group and item, and source 3
    // writes it bare.
    static const char* kIds[] = {"DB", "1", "2", "3", "4", "5", "6", "7"};
    if (ASource == 1) {
        return "<div>" + AValue + "</div>";
    }
    if (ASource == 2) {
        return std::string("<span id=mb_prize_") + kIds[AGroup] + "_item" + std::to_string(AItem) + ">" + AValue +
               "</span> ";
    }
    return AValue;
}

// Replaces only the first occurrence; when AFrom is absent the check fails and the page comes back
// unchanged, so the remaining cases still run.
std::string Replaced(std::string APage, const std::string& AFrom, const std::string& ATo)
{
    const std::size_t at = APage.find(AFrom);
    EXPECT_NE(at, std::string::npos) << AFrom;
    return at == std::string::npos ? APage : APage.replace(at, AFrom.size(), ATo);
}

TEST(ResultPageReadersTest, NoReaderStoresAPageWithANumberTooManyOrTooFewOrTwoTablesOfTheDay)
{
    // The G7 numbers and G3_3 get values that the changes below search for in the generated page.
    const TDateValue day = EncodeDate(2024, 1, 5);
    TKQXSRecord record = test::MakeRecord(day, '3');
    record.G7_1 = "71";
    record.G7_2 = "72";
    record.G7_3 = "73";
    record.G7_4 = "74";
    record.G3_3 = "31313";
    enum class TChange { None, ExtraG7First, ExtraG7Last, MissingG3, DoubledSame, DoubledDifferent };
    const auto changed = [&](int source, TChange change) {
        const std::string page = test::MakeSourcePage(source, record);
        const std::string first = NumberText(source, 7, 0, "71");
        const std::string last = NumberText(source, 7, 3, "74");
        const std::string extra = NumberText(source, 7, 9, "55");
        // Source 3 writes its numbers bare, so a space must separate an added or removed number
        // from its neighbour; the tags of sources 1 and 2 already keep numbers apart.
        const std::string sep = source == 3 ? " " : "";
        // The body is the text between "<body>" and "</body>"; 6 is the length of "<body>".
        const std::size_t bodyBegin = page.find("<body>") + 6;
        const std::string body = page.substr(bodyBegin, page.find("</body>") - bodyBegin);
        switch (change) {
        case TChange::None:
            return page;
        case TChange::ExtraG7First:
            // An extra 55, given item 9, is put before the first G7 number; the next case puts it
            // after the last, and both leave G7 with 5 numbers instead of 4.
            return Replaced(page, first, extra + sep + first);
        case TChange::ExtraG7Last:
            return Replaced(page, last, last + sep + extra);
        case TChange::MissingG3:
            // Removes the third G3 number (item 2), together with its leading space on source 3,
            // leaving 5 of the 6.
            return Replaced(page, sep + NumberText(source, 3, 2, "31313"), "");
        case TChange::DoubledSame:
            // A second copy of the same result table is accepted, but a copy whose last G7 number
            // reads 75 instead of 74 is refused as a second, different table.
            return Replaced(page, "</body>", body + "</body>");
        case TChange::DoubledDifferent:
            return Replaced(page, "</body>", Replaced(body, last, NumberText(source, 7, 3, "75")) + "</body>");
        }
        return page;
    };
    struct TCase
    {
        TChange Change;
        const char* Reason; // empty: the day is read
    };
    const TCase cases[] = {
        {TChange::None, ""},
        {TChange::ExtraG7First, "G7 has 5 numbers, expected 4"},
        {TChange::ExtraG7Last, "G7 has 5 numbers, expected 4"},
        {TChange::MissingG3, "G3 has 5 numbers, expected 6"},
        {TChange::DoubledSame, ""},
        {TChange::DoubledDifferent, "two different result tables for 05/01/2024 on the page"},
    };
    for (int source = 1; source <= 3; ++source) {
        for (const TCase& c : cases) {
            SCOPED_TRACE("source " + std::to_string(source) + ", change " + std::to_string(static_cast<int>(c.Change)));
            const TPageReadResult read = ParseResultPage(source, changed(source, c.Change), day);
            EXPECT_EQ(read.Reason, c.Reason);
            if (read.Ok) {
                // A read day must equal the record passed through GroupsOfRecord and
                // RecordFromGroups, so the doubled table gives the same prizes as the single one.
                EXPECT_EQ(PrizesOf(read.Record), PrizesOf(RecordFromGroups(GroupsOfRecord(record), day)));
            }
        }
    }
}

TEST(ResultPageReadersTest, BrokenPagesNeverGiveARecord)
{
    std::vector<std::string> pages = {
        "",
        "<",
        "<td class=\"giaidb\"",
        "<table class=result><tr><td>ĐB<td><em>",
        "<table class=table-result><span id=mb_prize_DB_item0>",
        std::string(4000, '<') + std::string(4000, '>'),
        "\xFF\xFE<td class=giaidb>\x80<div>1</div>" + std::string(300, '\0'),
    };
    // Every fixture cut short before its last prize: a truncated download.
    for (const char* fixture :
         {"site1-one-day-with-entities.html", "site2-one-day-with-entities.html", "site3-one-day-with-entities.html"}) {
        const std::string page = ReadFixture(fixture);
        // "64" is the last prize of 22 August, and rfind finds its last occurrence; the check on
        // the next character makes sure it is that number ending at a tag or space, and cutting
        // there drops it.
        const std::size_t lastPrize = page.rfind("64");
        ASSERT_NE(lastPrize, std::string::npos) << fixture;
        ASSERT_TRUE(page[lastPrize + 2] == '<' || page[lastPrize + 2] == ' ') << fixture;
        pages.push_back(page.substr(0, lastPrize));
    }
    for (const std::string& page : pages) {
        // Every broken page goes to every reader, including pages made for another website.
        for (int source = 1; source <= kResultSourceCount; ++source) {
            SCOPED_TRACE(std::to_string(source) + ": " + page.substr(0, 60));
            const TPageReadResult read = ParseResultPage(source, page, EncodeDate(2026, 8, 22));
            EXPECT_FALSE(read.Ok);
            EXPECT_FALSE(read.Reason.empty());
        }
    }
}

TEST(ResultPageReadersTest, ADayOfZerosIsNoDraw)
{
    TPrizeGroups groups;
    // Counts per group, special prize first, add up to 27, and the widths match the lengths of the
    // numbers in kDay22's groups.
    const int counts[] = {1, 1, 2, 6, 4, 6, 3, 4};
    const int widths[] = {5, 5, 5, 5, 4, 4, 3, 2};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        groups[g].assign(static_cast<std::size_t>(counts[g]), std::string(static_cast<std::size_t>(widths[g]), '0'));
    }
    EXPECT_EQ(CheckPrizeGroups(groups), "every prize is zero (no draw that day)");
    // A single nonzero digit in the special prize is enough for the groups to pass.
    groups[0][0] = "00001";
    EXPECT_EQ(CheckPrizeGroups(groups), "");
}

TEST(ResultPageReadersTest, EntitiesAreDecoded)
{
    // Decimal and hex numeric entities and the named ones used here are decoded, while an unknown
    // name and an empty numeric entity stay as written.
    EXPECT_EQ(DecodeHtmlEntities("&#272;B &amp; &lt;b&gt; &#x34;7&nbsp;x &bogus; &#;"), "ĐB & <b> 47 x &bogus; &#;");
}

} // namespace
} // namespace morvanel
