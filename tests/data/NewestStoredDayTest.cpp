// The newest stored day, read from a real RODA.db: which texts count as days and which are passed over, and why.

#include "data/DateValue.h"
#include "data/RodaTable.h"
#include <SQLiteCpp/SQLiteCpp.h>
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace morvanel;

namespace {

// A flattened copy of one passed-over text: the text, its fault and the piece that failed.
// Defaulted equality and the printer below let EXPECT_EQ compare whole lists and show both sides
// when they differ.
struct TPassed
{
    std::string Text;
    TNgayTextFault Fault;
    std::string Piece;

    bool operator==(const TPassed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TPassed& p)
{
    // The fault is printed as its integer value, so a failing case shows which enumerator it was
    // by number.
    return out << '"' << p.Text << "\" fault " << static_cast<int>(p.Fault) << " piece \"" << p.Piece << '"';
}

} // namespace

TEST(NewestStoredDay, TextsThatAreNotDatesAreNeverTheNewestDay)
{
    using F = TNgayTextFault;
    // Day is 0 where no stored text reads as a day, even when AnyRow is true. Passed lists the
    // unreadable texts in descending text order (e.g. "abc", then "9999-99-99", then
    // "2024-xx-01"), and an empty text is never listed.
    struct TCase
    {
        const char* Name;
        std::vector<std::string> Stored;
        bool AnyRow;
        TDateValue Day;
        std::vector<TPassed> Passed;
    };
    const TCase cases[] = {
        {"empty table", {}, false, 0, {}},
        {"one day", {"2024-03-02"}, true, EncodeDate(2024, 3, 2), {}},
        {"blanks around the text", {" 2024-03-02\t"}, true, EncodeDate(2024, 3, 2), {}},
        // "abc" and "9999-99-99" sort after every date.
        {"texts sorting after the newest date",
         {"2024-03-08", "2024-03-09", "abc", "9999-99-99", "2024-xx-01"},
         true,
         EncodeDate(2024, 3, 9),
         {{"abc", F::NotThreePieces, ""}, {"9999-99-99", F::NotADate, ""}, {"2024-xx-01", F::PieceNotInteger, "xx"}}},
        {"an empty text is passed over silently", {"", "2024-01-01"}, true, EncodeDate(2024, 1, 1), {}},
        {"nothing reads as a day",
         {"2024-02-30", "x-y-z", "2024-03"},
         true,
         0,
         {{"x-y-z", F::PieceNotInteger, "x"}, {"2024-03", F::NotThreePieces, ""}, {"2024-02-30", F::NotADate, ""}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a fresh directory and a newly created RODA.db, so no rows carry over from
        // an earlier case.
        test::TTempDir dir;
        auto connection = TDBConnection::CreateNew(dir / "RODA.db");
        // The inserts and the read run inside the same Use call on the connection's database.
        const TNewestStoredDay newest = connection->Use([&](SQLite::Database& db) {
            for (const std::string& text : c.Stored) {
                // Only the Ngay column is filled; the other columns take whatever defaults the
                // RODA table gives them.
                SQLite::Statement insert(db, "INSERT INTO RODA (Ngay) VALUES (?)");
                insert.bind(1, text);
                insert.exec();
            }
            return ReadNewestStoredDay(db);
        });
        EXPECT_EQ(newest.AnyRow, c.AnyRow);
        EXPECT_EQ(newest.Day, c.Day);
        std::vector<TPassed> passed;
        // Only text, fault and piece are copied out, so the comparison ignores any other field of
        // TPassedOverNgay.
        for (const TPassedOverNgay& p : newest.PassedOver) {
            passed.push_back({p.Text, p.Check.Fault, p.Check.Piece});
        }
        EXPECT_EQ(passed, c.Passed);
    }
}

// A readable SQLite file without a RODA table must throw SQLite::Exception rather than report an
// empty table.
TEST(NewestStoredDay, FileWithoutTheTableThrows)
{
    test::TTempDir dir;
    SQLite::Database db((dir / "other.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE other (x)");
    EXPECT_THROW(ReadNewestStoredDay(db), SQLite::Exception);
}
