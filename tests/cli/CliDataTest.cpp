// The data commands of morvanel-cli, run as a user runs them: the real program on files in a temp dir.
#include "tests/TestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

using namespace morvanel;
using namespace morvanel::test;

namespace {

struct TRun
{
    int ExitCode = -1;
    std::string Output; // standard output and standard error together
};

TRun RunCli(const std::string& args)
{
    const std::string command = std::string("'") + MORVANEL_CLI + "' " + args + " 2>&1";
    TRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) {
        run.Output += buffer.data();
    }
    const int status = pclose(pipe);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Dir(const TTempDir& d)
{
    return "--dir '" + d.Path().string() + "'";
}

TEST(CliData, InitCreatesOnceAndNeverTouchesAnExistingFile)
{
    TTempDir dir;
    const TRun first = RunCli("init " + Dir(dir));
    EXPECT_EQ(first.ExitCode, 0) << first.Output;
    const std::string before = ReadFile(dir / "RODA.db");
    const TRun second = RunCli("init " + Dir(dir));
    EXPECT_NE(second.ExitCode, 0);
    EXPECT_NE(second.Output.find((dir / "RODA.db").string()), std::string::npos) << second.Output;
    EXPECT_EQ(ReadFile(dir / "RODA.db"), before);

    const TRun info = RunCli("info " + Dir(dir));
    EXPECT_EQ(info.ExitCode, 0) << info.Output;
    EXPECT_NE(info.Output.find("RODA có: 0 ngày"), std::string::npos) << info.Output;
}

TEST(CliData, InfoNamesTheFileWhenItIsMissingCorruptOrHasNoTable)
{
    TTempDir missing;
    const TRun none = RunCli("info " + Dir(missing));
    EXPECT_EQ(none.ExitCode, 1);
    EXPECT_NE(none.Output.find((missing / "RODA.db").string()), std::string::npos) << none.Output;
    EXPECT_FALSE(std::filesystem::exists(missing / "RODA.db"));

    TTempDir corrupt;
    const std::string garbage(5000, 'z');
    std::ofstream(corrupt / "RODA.db", std::ios::binary) << garbage;
    const TRun bad = RunCli("info " + Dir(corrupt));
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_NE(bad.Output.find((corrupt / "RODA.db").string()), std::string::npos) << bad.Output;
    EXPECT_EQ(ReadFile(corrupt / "RODA.db"), garbage);

    TTempDir noTable;
    {
        SQLite::Database raw((noTable / "RODA.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.exec("CREATE TABLE Other (x INTEGER)");
    }
    const TRun other = RunCli("info " + Dir(noTable));
    EXPECT_EQ(other.ExitCode, 1);
    EXPECT_NE(other.Output.find("has no table RODA"), std::string::npos) << other.Output;
}

TEST(CliData, ImportReportsRefusedLinesAndExitsNonZero)
{
    TTempDir dir;
    const auto csv = dir / "days.csv";
    std::ofstream(csv) << "Ngay,GDB,G1_1,G2_1,G2_2,G3_1,G3_2,G3_3,G3_4,G3_5,G3_6,G4_1,G4_2,G4_3,G4_4,G5_1,G5_2,G5_3,"
                          "G5_4,G5_5,G5_6,G6_1,G6_2,G6_3,G7_1,G7_2,G7_3,G7_4\n"
                          "2024-01-05,12345,70007,36045,86266,43245,86597,96907,64259,29128,34418,4798,2538,4545,1644,"
                          "7342,9223,8696,4083,6273,1176,694,453,477,09,03,58,07\n"
                          "2024-01-32,12345\n";
    const TRun run = RunCli("import " + Dir(dir) + " '" + csv.string() + "'");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Output.find("days.csv:3: refused"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("Imported 1 of 2 rows"), std::string::npos) << run.Output;

    const TRun info = RunCli("info " + Dir(dir));
    EXPECT_EQ(info.ExitCode, 0) << info.Output;
    EXPECT_NE(info.Output.find("RODA có: 1 ngày (đến 05/01/2024)"), std::string::npos) << info.Output;
    EXPECT_NE(info.Output.find("09  03  58  07"), std::string::npos) << info.Output;
}

TEST(CliData, InfoListsTheFirstTenInvalidDays)
{
    TTempDir dir;
    std::vector<TKQXSRecord> records;
    for (int i = 0; i < 14; ++i) {
        records.push_back(MakeRecord(EncodeDate(2024, 1, 1) + i));
        if (i % 7 != 6) {
            records.back().G6_2 = i % 2 ? "4x5" : "";
        }
    }
    MakeDatabase(dir.Path(), records);
    const TRun info = RunCli("info " + Dir(dir));
    EXPECT_EQ(info.ExitCode, 0) << info.Output;
    EXPECT_NE(info.Output.find("Rows read: 14, valid rows: 2\n"
                               "Invalid rows (first 10): 2024-01-01, 2024-01-02, 2024-01-03, 2024-01-04, 2024-01-05, "
                               "2024-01-06, 2024-01-08, 2024-01-09, 2024-01-10, 2024-01-11\n"),
              std::string::npos)
        << info.Output;
}

} // namespace
