#include "data/DBConnection.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace morvanel {
namespace {

// A derived copy of the digit rows left by an older version beside RODA.db, and its temporary pieces, go at the
// first open; other files of the folder stay.
TEST(ConnectionTest, OpeningRemovesLeftoverDigitRowCopies)
{
    test::TTempDir dir;
    test::MakeDatabase(dir.Path(), {});
    const auto folder = dir.Path();
    for (const char* name : {"RODA.db.digits", "RODA.db.digits.tmp4242-0", "RODA.db.digitsX", "notes.txt"}) {
        std::ofstream(folder / name) << "x";
    }
    auto connection = TDBConnection::OpenExisting(folder / "RODA.db");
    EXPECT_FALSE(std::filesystem::exists(folder / "RODA.db.digits"));
    EXPECT_FALSE(std::filesystem::exists(folder / "RODA.db.digits.tmp4242-0"));
    EXPECT_TRUE(std::filesystem::exists(folder / "RODA.db.digitsX"));
    EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
    EXPECT_TRUE(connection->HasRodaTable());
}

} // namespace
} // namespace morvanel
