// morvanel-cli cau and cau-stats, run as a user runs them on a RODA.db holding a seeded random history.
#include "data/DateValue.h"
#include "data/KQXSRecord.h"
#include "tests/TestSupport.h"
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

using namespace morvanel;
using namespace morvanel::test;

namespace {

const int kDigits[] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

// 40 days from 2024-01-01 to 2024-02-17, the day after every fourth one skipped: 10/02 is Tết, the others (5/1,
// 11/1 ... 16/02) are draw days the store lacks. The history holds 9/2, 11/2 and 12/2, days of Tết 2024 that import
// refuses, so it is written straight into RODA.db with the system's own day writer.
class CliCau : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::mt19937 rng(23);
        std::vector<TKQXSRecord> days;
        TDateValue day = EncodeDate(2024, 1, 1);
        for (int d = 0; d < 40; ++d, ++day) {
            day += d % 5 == 4 ? 1 : 0;
            TKQXSRecord record = MakeRecord(day);
            for (std::size_t p = 0; p < kPrizes.size(); ++p) {
                std::string& text = record.*kPrizes[p].Field;
                text.clear();
                for (int k = 0; k < kDigits[p]; ++k) {
                    text += static_cast<char>('0' + rng() % 10);
                }
            }
            days.push_back(record);
        }
        MakeDatabase(FDir.Path(), days);
    }

    std::string Dir() const { return "--dir '" + FDir.Path().string() + "'"; }

    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }

    TTempDir FDir;
};

TEST_F(CliCau, JsonAndTextTellTheSameLiveBridges)
{
    const TRun json = RunCli(FDir, "cau " + Dir() + " --date 2024-02-17 --kind lon --min-days 2 --json");
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    EXPECT_EQ(json.Out.rfind("{\"base\":\"2024-02-15\",\"kind\":\"lon\",\"min_days\":2,\"weekday\":false,"
                             "\"pairs\":5671,\"p\":0.",
                             0),
              0U)
        << json.Out.substr(0, 200);
    const int live = Count(json.Out, "\"pos1\":");
    EXPECT_GT(live, 0);
    EXPECT_EQ(Count(json.Out, "\"bridges\":"), 100);
    int pointed = 0;
    const std::regex bridges("\"bridges\":([0-9]+)");
    for (auto it = std::sregex_iterator(json.Out.begin(), json.Out.end(), bridges); it != std::sregex_iterator();
         ++it) {
        pointed += std::stoi((*it)[1]);
    }
    EXPECT_EQ(pointed, live);
    EXPECT_NE(json.Out.find("\"pos1_name\":\""), std::string::npos);
    // What a fair draw makes of the live count (its 5–95 % range) and of the number most pointed at, with the
    // simulation's seed and size.
    std::smatch chance;
    ASSERT_TRUE(std::regex_search(json.Out, chance,
                                  std::regex("\"expected_live\":[0-9.]+,\"live_low\":([0-9]+),\"live_median\":([0-9]+),"
                                             "\"live_high\":([0-9]+),\"chance_top\":\\{\"candidates\":100,"
                                             "\"median\":([0-9]+),\"low\":([0-9]+),\"high\":([0-9]+),"
                                             "\"seed\":20050101,\"draws\":1000\\},\"live\":")))
        << json.Out.substr(0, 400);
    EXPECT_LE(std::stoi(chance[1]), std::stoi(chance[2]));
    EXPECT_LT(std::stoi(chance[1]), std::stoi(chance[3]));
    EXPECT_LE(std::stoi(chance[5]), std::stoi(chance[4]));
    EXPECT_LE(std::stoi(chance[4]), std::stoi(chance[6]));

    const TRun text = RunCli(FDir, "cau " + Dir() + " --date 2024-02-17 --kind lon --min-days 2");
    ASSERT_EQ(text.ExitCode, 0) << text.Err;
    EXPECT_NE(text.Out.find("Cầu sống: " + std::to_string(live) + " — may rủi thường " + chance[1].str() + "–" +
                            chance[3].str() + " (trung vị " + chance[2].str() + ", trung bình "),
              std::string::npos)
        << text.Out.substr(0, 300);
    EXPECT_NE(text.Out.find("May rủi: số đứng đầu trong 100 số thường có " + chance[5].str() + "–" + chance[6].str() +
                            " cầu (trung vị " + chance[4].str() + ")"),
              std::string::npos);

    const TRun weekday = RunCli(FDir, "cau " + Dir() + " --date 2024-02-20 --weekday --json");
    ASSERT_EQ(weekday.ExitCode, 0) << weekday.Err;
    // 2024-02-20 is a Tuesday; the newest stored Tuesday before it is 2024-02-13.
    EXPECT_EQ(weekday.Out.rfind("{\"base\":\"2024-02-13\",\"kind\":\"bach-thu\",\"min_days\":3,\"weekday\":true", 0),
              0U);
}

TEST_F(CliCau, StatsJsonHasBothTablesWithTheirLastRowsOpen)
{
    const TRun run = RunCli(FDir, "cau-stats " + Dir() + " --from 2024-01-10 --to 2024-02-10 --kind de --json");
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out.rfind("{\"kind\":\"de\",\"from\":\"2024-01-10\",\"to\":\"2024-02-09\",\"p\":", 0), 0U)
        << run.Out.substr(0, 200);
    EXPECT_EQ(Count(run.Out, "{\"length\":"), 12);
    EXPECT_NE(run.Out.find("{\"length\":\"11+\",\"tests\":"), std::string::npos);
    EXPECT_EQ(Count(run.Out, "{\"bridges\":"), 11);
    EXPECT_NE(run.Out.find("{\"bridges\":\"10+\",\"tests\":"), std::string::npos);
    // 2024-01-10 .. 2024-02-09 holds 26 stored days (2024-02-10 has no draw): 25 steps, of which the 5 across a
    // missing draw day are no test, so 20 steps of 11,342 bridges each; the range names the days it lacks.
    EXPECT_NE(run.Out.find(R"("missing_days":["2024-01-11","2024-01-17","2024-01-23","2024-01-29","2024-02-04"]})"),
              std::string::npos)
        << run.Out.substr(run.Out.size() - 200);
    long long tests = 0;
    const std::regex lengthRow("\\{\"length\":[^,]+,\"tests\":([0-9]+)");
    for (auto it = std::sregex_iterator(run.Out.begin(), run.Out.end(), lengthRow); it != std::sregex_iterator();
         ++it) {
        tests += std::stoll((*it)[1]);
    }
    EXPECT_EQ(tests, 20LL * 11342);
}

TEST_F(CliCau, BadInputExitsOneNamingTheValueWithNothingOnOutput)
{
    const struct
    {
        std::string args;
        std::string message;
    } cases[] = {
        {"cau --date 2024-01-01", "01/01/2024"},
        {"cau --date 2024-01-02 --weekday", "cùng thứ (T3) trước ngày 02/01/2024"},
        {"cau --date 2024-02-20 --min-days 0", "--min-days: \"0\""},
        {"cau --date 2024-02-20 --min-days 100", "--min-days: \"100\""},
        {"cau --date 2024-02-20 --kind bachthu", "--kind: \"bachthu\""},
        {"cau --date 2024-02-31", "--date: \"2024-02-31\""},
        {"cau-stats --from 2024-02-10 --to 2024-02-11", "chỉ có 1 ngày"},
        {"cau-stats --from 2024-03-01", "chỉ có 0 ngày"},
        {"cau-stats --kind x", "--kind: \"x\""},
        // 10/01 and 12/01 are stored, on two weekdays: no step of a weekday series lies in the range.
        {"cau-stats --from 2024-01-10 --to 2024-01-12 --weekday",
         "từ 10/01/2024 đến 12/01/2024 có 2 ngày quay nhưng không có lần thử nào theo thứ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string command = c.args.substr(0, c.args.find(' '));
        const TRun run = RunCli(FDir, command + " " + Dir() + c.args.substr(command.size()));
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Out.empty()) << run.Out;
        EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
    }
}

} // namespace
