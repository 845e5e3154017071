// The data commands of morvanel-cli, run as a user runs them: the real program on files in a temp dir.
#include "data/Utf8Path.h"
#include "tests/TestSupport.h"
#include "tests/cli/CliTestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace morvanel;
using namespace morvanel::test;
namespace fs = std::filesystem;

namespace {

// One run's exit code and its text. The tests look for a message without caring which stream
// carried it. ExitCode starts at -1, so a result that was never filled in cannot pass for success.
struct TRunTogether
{
    int ExitCode = -1;
    std::string Output; // standard output and standard error together
};

// Each call gets its own scratch folder as the working folder, apart from the data folder named
// with --dir, so nothing the run leaves behind sits beside RODA.db. Standard output comes first
// and standard error after it, so any interleaving of the two is lost.
TRunTogether RunCli(const std::vector<std::string>& args)
{
    const TTempDir scratch;
    const TRun run = test::RunCli(scratch, args);
    return {run.ExitCode, run.Out + run.Err};
}

// Puts "--dir <folder>" right after the command word, which must already be at index 0: {"info"}
// becomes {"info", "--dir", folder}.
std::vector<std::string> WithDir(std::vector<std::string> args, const TTempDir& d)
{
    args.insert(args.begin() + 1, {"--dir", Utf8(d.Path())});
    return args;
}

TEST(CliData, InitCreatesOnceAndNeverTouchesAnExistingFile)
{
    TTempDir dir;
    const TRunTogether first = RunCli(WithDir({"init"}, dir));
    EXPECT_EQ(first.ExitCode, 0) << first.Output;
    // The bytes as the first init left them, to prove that the refused second init leaves the file
    // exactly as it was.
    const std::string before = ReadFile(dir / "RODA.db");
    const TRunTogether second = RunCli(WithDir({"init"}, dir));
    EXPECT_NE(second.ExitCode, 0);
    EXPECT_NE(second.Output.find(Utf8(dir / "RODA.db")), std::string::npos) << second.Output;
    EXPECT_EQ(ReadFile(dir / "RODA.db"), before);

    // A store fresh from init holds no day, and info reports that with exit code 0.
    const TRunTogether info = RunCli(WithDir({"info"}, dir));
    EXPECT_EQ(info.ExitCode, 0) << info.Output;
    EXPECT_NE(info.Output.find("RODA có: 0 ngày"), std::string::npos) << info.Output;
}

TEST(CliData, InfoNamesTheFileWhenItIsMissingCorruptOrHasNoTable)
{
    TTempDir missing;
    const TRunTogether none = RunCli(WithDir({"info"}, missing));
    EXPECT_EQ(none.ExitCode, 1);
    EXPECT_NE(none.Output.find(Utf8(missing / "RODA.db")), std::string::npos) << none.Output;
    // info only reads: asking about a missing store must not create it.
    EXPECT_FALSE(std::filesystem::exists(missing / "RODA.db"));

    TTempDir corrupt;
    // 5000 bytes that are not a SQLite file. info must fail, name the file and leave it byte for
    // byte as written.
    const std::string garbage(5000, 'z');
    std::ofstream(corrupt / "RODA.db", std::ios::binary) << garbage;
    const TRunTogether bad = RunCli(WithDir({"info"}, corrupt));
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_NE(bad.Output.find(Utf8(corrupt / "RODA.db")), std::string::npos) << bad.Output;
    EXPECT_EQ(ReadFile(corrupt / "RODA.db"), garbage);

    TTempDir noTable;
    {
        // The braces close this connection before the program opens the file, so the program sees
        // a finished database with one unrelated table.
        SQLite::Database raw((noTable / "RODA.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.exec("CREATE TABLE Other (x INTEGER)");
    }
    const TRunTogether other = RunCli(WithDir({"info"}, noTable));
    EXPECT_EQ(other.ExitCode, 1);
    EXPECT_NE(other.Output.find("has no table RODA"), std::string::npos) << other.Output;
}

// Folder and file names with Vietnamese letters reach the files and come back in the messages as typed.
TEST(CliData, ImportReportsRefusedLinesAndExitsNonZero)
{
    // The same checks run twice, once with a plain folder name and once with Vietnamese letters in
    // both the folder and the CSV name.
    for (const std::string& folderName : {std::string("data"), std::string("Dữ liệu")}) {
        SCOPED_TRACE(folderName);
        TTempDir scratch;
        const fs::path dir = scratch.Path() / PathFromUtf8(folderName);
        fs::create_directories(dir);
        const fs::path csv = dir / PathFromUtf8(folderName == "data" ? "days.csv" : "ngày.csv");
        std::ofstream(csv) << "Ngay,GDB,G1_1,G2_1,G2_2,G3_1,G3_2,G3_3,G3_4,G3_5,G3_6,G4_1,G4_2,G4_3,G4_4,G5_1,G5_2,"
                              "G5_3,G5_4,G5_5,G5_6,G6_1,G6_2,G6_3,G7_1,G7_2,G7_3,G7_4\n"
                              "2024-01-05,12345,70007,36045,86266,43245,86597,96907,64259,29128,34418,4798,2538,4545,"
                              "1644,7342,9223,8696,4083,6273,1176,694,453,477,09,03,58,07\n"
                              "2024-01-32,12345\n";
        const std::vector<std::string> dirOption{"--dir", Utf8(dir)};
        TRunTogether run = RunCli({"import", dirOption[0], dirOption[1], Utf8(csv)});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Output.find(Utf8(csv) + ":3: refused"), std::string::npos) << run.Output;
        EXPECT_NE(run.Output.find("Imported 1 of 2 rows into " + Utf8(dir / "RODA.db")), std::string::npos)
            << run.Output;

        run = RunCli({"info", dirOption[0], dirOption[1]});
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
        EXPECT_NE(run.Output.find("Data folder: " + Utf8(dir) + " (given)"), std::string::npos) << run.Output;
        // The one stored day, 2024-01-05 in the CSV, comes back as 05/01/2024.
        EXPECT_NE(run.Output.find("RODA có: 1 ngày (đến 05/01/2024)"), std::string::npos) << run.Output;
        // The G7 numbers keep the leading zeros they had in the CSV.
        EXPECT_NE(run.Output.find("09  03  58  07"), std::string::npos) << run.Output;

        // The name of this CSV has a blank and Vietnamese letters, and the file does not exist. It
        // is refused with exit code 1 and quoted as typed.
        const fs::path missing = dir / PathFromUtf8("không có.csv");
        run = RunCli({"import", dirOption[0], dirOption[1], Utf8(missing)});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Output.find("Cannot read \"" + Utf8(missing) + "\""), std::string::npos) << run.Output;
    }
}

TEST(CliData, InfoListsTheFirstTenInvalidDays)
{
    TTempDir dir;
    std::vector<TKQXSRecord> records;
    // Fourteen days from 2024-01-01. Only i = 6 and i = 13 (07/01 and 14/01) keep a valid G6_2, so
    // 2 rows are valid and 12 are invalid. The first ten invalid days in date order therefore skip
    // 07/01.
    for (int i = 0; i < 14; ++i) {
        records.push_back(MakeRecord(EncodeDate(2024, 1, 1) + i));
        if (i % 7 != 6) {
            // Odd days get a letter inside the number and even days get an empty prize, so both
            // kinds of bad prize are counted.
            records.back().G6_2 = i % 2 ? "4x5" : "";
        }
    }
    // The records go straight into RODA.db, not through import.
    MakeDatabase(dir.Path(), records);
    const TRunTogether info = RunCli(WithDir({"info"}, dir));
    EXPECT_EQ(info.ExitCode, 0) << info.Output;
    EXPECT_NE(info.Output.find("Rows read: 14, valid rows: 2\n"
                               "Invalid rows (first 10): 2024-01-01, 2024-01-02, 2024-01-03, 2024-01-04, 2024-01-05, "
                               "2024-01-06, 2024-01-08, 2024-01-09, 2024-01-10, 2024-01-11\n"),
              std::string::npos)
        << info.Output;
}

// Rows that an earlier version stored for days without a draw: no result exists for such a day, and info says so.
TEST(CliData, InfoNamesRowsOnDaysWithoutADraw)
{
    TTempDir dir;
    // The expected warning names only 2020-04-10 and 2026-02-17, so the other two days must count
    // as draw days and stay out of it.
    MakeDatabase(dir.Path(), {MakeRecord(EncodeDate(2020, 3, 31)), MakeRecord(EncodeDate(2020, 4, 10)),
                              MakeRecord(EncodeDate(2026, 2, 17)), MakeRecord(EncodeDate(2026, 2, 20))});
    const TRunTogether info = RunCli(WithDir({"info"}, dir));
    EXPECT_EQ(info.ExitCode, 0) << info.Output;
    EXPECT_NE(info.Output.find("Warning: RODA holds 2 row(s) on days without a draw: 2020-04-10 (Không quay), "
                               "2026-02-17 (Không quay (Tết)); no result exists for such a day\n"),
              std::string::npos)
        << info.Output;
}

} // namespace
