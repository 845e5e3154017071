// The lô commands of morvanel-cli run as a user runs them, on a RODA.db made from a small hand-made history of
// February 2024 (Tết 09–12/02 inside, 16/02 missing): each answers in JSON with the known figures, every table over
// consecutive draws names the missing day (cau, cau-stats and backtest too), and bad input ends with exit code 1, a
// message naming the value and nothing on standard output.
#include "data/KQXSRecord.h"
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace morvanel::test {
namespace {

// Every prize ends in 99 unless set: {date, đề, {prize index, ending}...}.
struct TDay
{
    // The day as ISO text, written as the row's Ngay.
    const char* Ngay;
    // The last two digits of the prize at kPrizes index 0.
    int De;
    // Pairs of a prize index into kPrizes and the two-digit ending that prize gets. A later pair
    // for the same prize wins.
    std::vector<std::pair<int, int>> Endings;
};
// Seven stored draws: 06–08/02, then 13–15/02 and 17/02. 09–12/02 fall in Tết and hold nothing,
// and 16/02 is a draw day the store lacks.
const TDay kDays[] = {
    {"2024-02-06", 45, {{23, 11}, {24, 11}}},
    {"2024-02-07", 12, {{23, 45}, {20, 11}}},
    {"2024-02-08", 33, {{23, 45}, {24, 12}}},
    {"2024-02-13", 7, {{23, 33}, {24, 12}}},
    {"2024-02-14", 50, {{23, 12}}},
    {"2024-02-15", 51, {}},
    {"2024-02-17", 60, {}},
};

class CliLoTest : public ::testing::Test
{
protected:
    // Writes days.csv from kDays, with one column for each entry of kPrizes in its order. It then
    // creates the store and imports the file, so every test starts from the same seven days.
    void SetUp() override
    {
        std::ofstream csv(Dir / "days.csv");
        csv << "Ngay";
        for (const TPrizeInfo& p : kPrizes) {
            csv << ',' << p.Column;
        }
        csv << '\n';
        for (const TDay& day : kDays) {
            csv << day.Ngay;
            for (int p = 0; p < kPrizeCount; ++p) {
                // Every prize ends in 99 unless an Endings pair sets it. Prize 0 starts from De
                // instead.
                int ending = p == 0 ? day.De : 99;
                for (const auto& [prize, number] : day.Endings) {
                    ending = prize == p ? number : ending;
                }
                // Two digits with a leading zero: an ending of 7 gives "07".
                const std::string two = {static_cast<char>('0' + ending / 10), static_cast<char>('0' + ending % 10)};
                // The leading digits are DigitCount − 2 characters taken from "123". A five-digit
                // prize ending 45 is "12345", a four-digit one "1245", and a two-digit one just
                // "45".
                csv << ',' << std::string("123").substr(0, static_cast<std::size_t>(kPrizes[p].DigitCount - 2)) << two;
            }
            csv << '\n';
        }
        // Closed here so the whole file is written before the import reads it.
        csv.close();
        // ASSERT ends the test at once if init or import fails, instead of checking figures
        // against an empty store.
        ASSERT_EQ(Run("init").ExitCode, 0);
        ASSERT_EQ(Run("import '" + (Dir / "days.csv").string() + "'").ExitCode, 0);
    }
    // The data folder goes last, in single quotes, which RunCli's line form keeps as one word even
    // if the temp path has blanks.
    TRun Run(const std::string& args) { return RunCli(Dir, args + " --dir '" + Dir.Path().string() + "'"); }
    TTempDir Dir;
};

TEST_F(CliLoTest, EachCommandAnswersInJsonWithTheKnownFigures)
{
    struct Case
    {
        std::string Args;
        std::vector<std::string> Pieces; // each must appear in the output
    };
    // Worked figures. On 15/02, all 26 prizes other than prize 0 end in 99; on 14/02, prize 23
    // ends in 12 instead. That gives times 26 and times_before 25. The number 11 came twice on
    // 06/02 and once on 07/02, then 5 draws passed without it (08, 13, 14, 15 and 17/02). The set
    // 45, 11 last came on 08/02 and has been absent for 4 draws. Đề 45 came only on 06/02, so it
    // is 6 draws behind.
    const Case cases[] = {
        {"lo-roi --date 2024-02-16 --days 4 --json",
         {R"("base":"2024-02-15","days":4)", R"("fallen":[{"number":"99","times_before":25,"times":26}])",
          R"({"date":"2024-02-13","fallen":3,"distinct_before":4)", R"("mean_fallen":2.25)"}},
        {"lo-kep --json",
         {R"("base":"2024-02-17","days":7,"days_requested":30)",
          R"({"number":"11","days":2,"times":3,"last_seen":"2024-02-07","gan":5,)"
          R"("hits":[{"date":"2024-02-07","times":1},{"date":"2024-02-06","times":2}]})"}},
        {"lo-xien --set 45,12 --json", {R"("size":2)", R"("set_days":["2024-02-08","2024-02-07"])"}},
        {"lo-xien --size 3 --top 1 --json",
         {R"("top":[{"numbers":["12","33","99"],"days":2,"last_day":"2024-02-13"}])"}},
        {"gan-dan --set 45,11 --json",
         {R"("current":4,"last_hit":"2024-02-08")",
          R"("longest":{"length":4,"from":"2024-02-13","to":"2024-02-17","from_start":false,"open":true,)"
          R"("missing":["2024-02-16"]})"}},
        {"gan-dan --set 45 --de --json", {R"("de":true,"current":6)"}},
        {"dac-biet --from 2024-02 --days 4 --json",
         {R"("draws":4)", R"j({"date":"2024-02-09","kind":"no_draw","text":"Không quay (Tết)"})j",
          R"({"date":"2024-02-16","kind":"missing"})",
          R"({"date":"2024-02-06","kind":"draw","de":"45","cang":"345","dau":4,"duoi":5,"tong":9})"}},
        // The gan of each đầu and đuôi over every stored draw: đầu 0 on 13/02 only, đầu 1 on 07/02, đầu 2 never.
        {"dac-biet --json",
         {R"("gan":{"series_days":7,"dau":[{"gan":3,"max_gan":3,"last_seen":"2024-02-13"},)"
          R"({"gan":5,"max_gan":5,"last_seen":"2024-02-07"},{"gan":7,"max_gan":7,"last_seen":null},)",
          R"("duoi":[{"gan":0,"max_gan":4,"last_seen":"2024-02-17"},)",
          R"("missing_days":["2024-02-16"],"chance_top":{"gan":{"candidates":10,)"}},
        {"dac-biet --year 2024 --json", {R"("year":2024)", R"({"date":null,"kind":"outside"})"}},
        {"gan --date 2024-02-18 --weekday T3 --json", {R"("base":"2024-02-13","weekday":"T3")"}},
        // A window larger than the store is cut to it, and the text says so.
        {"lo-kep --days 30", {"Lô kép 30 ngày (có 7) đến 17/02/2024 (T7)"}},
        {"lo-roi --weekday T3", {"Lô rơi 30 ngày (có 1) · Thứ 3 đến 13/02/2024 (T3)"}},
        {"dac-biet --from 2024-02",
         {"Không quay (Tết)", "Thiếu", "345 (4 5 9)",
          "Gan đầu, đuôi của đề đến 17/02/2024 (T7), toàn bộ 7 ngày · thiếu 16/02/2024\n"}},
    };
    // An ASSERT failure on the exit code ends the whole test, so a failing command hides the cases
    // after it. SCOPED_TRACE names the command in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        const TRun run = Run(c.Args);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        for (const std::string& piece : c.Pieces) {
            // Only the first 2000 characters of the output are printed on a failure, which keeps
            // the message readable.
            EXPECT_NE(run.Out.find(piece), std::string::npos) << piece << "\n" << run.Out.substr(0, 2000);
        }
    }
}

// Every ranked table carries what a fair draw makes of its top row: in JSON as "chance_top" over the table's own
// candidates, in the text as the plain line with its seed and draws. The store holds 7 draws, so a window of 30 is
// 7 draws (6 with a draw before them for lô rơi).
TEST_F(CliLoTest, EveryRankedTableCarriesWhatChanceMakesOfItsTopRow)
{
    struct Case
    {
        std::string Args;
        std::vector<std::string> Pieces;
    };
    // Every simulated chance_top must report this seed and 1000 draws.
    const std::string simulated = R"("seed":20050101,"draws":1000})";
    // Candidate counts: 4950 pairs (100·99/2) and 161700 triples from the 100 two-digit numbers,
    // 10 doubles, and 6 days in lô rơi's window. dac-biet's digit columns show seed 0 and 0 draws
    // because they are worked out exactly, as its text says.
    const Case cases[] = {
        {"lo-xien --json", {R"("chance_top":{"candidates":4950,"median":)", simulated}},
        {"lo-xien --size 3 --json", {R"("chance_top":{"candidates":161700,"median":)"}},
        {"lo-kep --json", {R"("chance_top":{"candidates":10,"median":)", simulated}},
        {"lo-roi --json", {R"("chance_top":{"candidates":6,"median":)", simulated}},
        {"dac-biet --json",
         {R"("chance_top":{"candidates":10,"median":)", R"("seed":0,"draws":0})",
          R"("chance_top":{"gan":{"candidates":10,"median":)", R"(,"max_gan":{"candidates":10,"median":)"}},
        {"gan --date 2024-02-18 --json",
         {R"("days":7,"days_requested":30,"series_days":7)", R"("chance_top":{"loto":{"seen":{"candidates":100,)",
          R"(,"gan":{"candidates":100,)", R"(,"max_gan":{"candidates":100,)",
          R"("special":{"seen":{"candidates":100,)"}},
        {"lo-xien",
         {"May rủi cùng hạng", "Một cặp cho trước cùng về trung bình 0.38 ngày\n",
          "May rủi: cặp đứng đầu trong 4,950 cặp thường cùng về ", "(mô phỏng 1,000 lần, hạt giống 20050101)"}},
        {"lo-kep", {"May rủi: số kép đứng đầu trong 10 số kép thường về "}},
        {"lo-roi", {"May rủi: ngày đứng đầu trong 6 ngày thường có "}},
        {"dac-biet",
         {"May rủi: chữ số đứng đầu trong 10 chữ số thường về ", "ở mỗi cột Đầu, Đuôi, Tổng (tính đúng)",
          "May rủi: chữ số đứng đầu trong 10 chữ số thường gan ", ", ở mỗi cột Gan đầu, Gan đuôi (mô phỏng 1,000 lần",
          "May rủi: chữ số đứng đầu trong 10 chữ số thường có gan max ",
          ", ở mỗi cột Gan max đầu, Gan max đuôi (mô phỏng "}},
        {"gan --date 2024-02-18",
         {"— Lần: 30 ngày gần nhất (có 7) · thiếu 16/02/2024; Gan, Gan Max: toàn bộ 7 ngày · thiếu 16/02/2024\n",
          "May rủi: số lô đứng đầu trong 100 số lô thường gan ",
          "May rủi: số đề đứng đầu trong 100 số đề thường có gan max "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        const TRun run = Run(c.Args);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        for (const std::string& piece : c.Pieces) {
            EXPECT_NE(run.Out.find(piece), std::string::npos) << piece << "\n" << run.Out.substr(0, 3000);
        }
    }
}

// Every table over consecutive draws names 16/02, the draw day the store lacks, in its text and lists it under
// "missing_days" in its JSON; a window that holds only Tết lists nothing.
TEST_F(CliLoTest, EveryTableOverConsecutiveDrawsNamesTheMissingDay)
{
    // The one draw day the store lacks, as the JSON lists it.
    const std::string hole = R"("missing_days":["2024-02-16"])";
    // What the JSON must show when the window holds no missing draw day.
    const std::string none = R"("missing_days":[])";
    // Each --date 2024-02-16 case ends its window before 16/02 and must list nothing. Every other
    // case runs over 16/02 and must name it.
    const struct
    {
        std::string Args;
        std::vector<std::string> Pieces;
    } cases[] = {
        {"lo-roi --json",
         {hole, R"({"date":"2024-02-17","fallen":)", R"("day_before":"2024-02-15","missing":["2024-02-16"]})"}},
        {"lo-roi",
         {"Lô rơi 30 ngày (có 6) đến 17/02/2024 (T7) · thiếu 16/02/2024\n",
          "Ngày trước: 15/02/2024 (T5) · thiếu 16/02/2024, đề 51", "17/02/2024 (T7) · thiếu 16/02/2024 "}},
        {"lo-roi --date 2024-02-16 --json", {none}},
        {"lo-kep --json", {hole}},
        {"lo-kep", {"Lô kép 30 ngày (có 7) đến 17/02/2024 (T7) · thiếu 16/02/2024\n"}},
        {"lo-kep --date 2024-02-16 --json", {none}},
        {"gan --date 2024-02-18 --json", {hole}},
        {"gan --date 2024-02-16 --json", {none}},
        {"gan-dan --set 45,11 --json", {hole}},
        {"gan-dan --set 45,11", {"7 ngày · thiếu 16/02/2024\n", "đang gan · thiếu 16/02/2024"}},
        {"cau --date 2024-02-18 --min-days 1 --json", {hole}},
        {"cau --date 2024-02-18 --min-days 1",
         {"Cầu không chạy qua ngày quay không có trong dữ liệu: thiếu 16/02/2024\n",
          "Cầu sống: 0 — chưa cầu nào chạy đủ 1 ngày từ sau ngày quay không có trong dữ liệu (thiếu 16/02/2024)"}},
        {"cau --date 2024-02-17", {"Ngày cơ sở 15/02/2024 không liền trước ngày cần soi 17/02/2024: thiếu 16/02/2024"}},
        {"cau --date 2024-02-16 --json", {none}},
        {"cau-stats --json", {hole}},
        {"cau-stats", {"(7 ngày) · thiếu 16/02/2024; may rủi p = "}},
        {"backtest --from 2024-02-13 --to 2024-02-17 --json",
         {hole, R"({"STT":1,"Ngay":"2024-02-17",)", R"(,"Thieu":["2024-02-16"]})",
          R"("missing_line":"Số ngày TK tính qua ngày quay không có trong dữ liệu: thiếu 16/02/2024")"}},
        {"backtest --from 2024-02-13 --to 2024-02-17 --frame 3",
         {"Ghi chú", "thiếu 16/02/2024\n", "Số ngày TK tính qua ngày quay không có trong dữ liệu: thiếu 16/02/2024\n"}},
        {"backtest --from 2024-02-07 --to 2024-02-15 --json", {none, R"("missing_line":"")"}},
        {"stats --date 2024-02-18 --days 5 --json", {hole}},
        {"stats --date 2024-02-18 --days 5",
         {"\nSố ngày TK tính qua ngày quay không có trong dữ liệu: thiếu 16/02/2024\n"}},
        {"stats --date 2024-02-16 --days 5 --json", {none}},
        {"search --from 2024-02-14 --to 2024-02-17 --days 2 --split 0.5 --json", {hole}},
        {"search --from 2024-02-14 --to 2024-02-17 --days 2 --split 0.5",
         {"Số ngày TK tính qua ngày quay không có trong dữ liệu: thiếu 16/02/2024\n"}},
        {"backtest --from 2024-02-13 --to 2024-02-17 --bet lo --strategy roi --json",
         {hole, R"(,"Thieu":["2024-02-16"]})"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args);
        const TRun run = Run(c.Args);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        for (const std::string& piece : c.Pieces) {
            EXPECT_NE(run.Out.find(piece), std::string::npos) << piece << "\n" << run.Out.substr(0, 3000);
        }
        // No output may name a Tết day. All four days are checked in ISO form, and the first and
        // last in day/month form, because a day without a draw is never a missing day.
        for (const char* tet : {"2024-02-09", "2024-02-10", "2024-02-11", "2024-02-12", "09/02/2024", "12/02/2024"}) {
            EXPECT_EQ(run.Out.find(tet), std::string::npos) << tet;
        }
    }
}

TEST_F(CliLoTest, BadInputEndsWithExitOneAMessageNamingTheValueAndNoOutput)
{
    // The cases cover a bad set member, a set or size of 4, a date that does not exist or is
    // empty, a day with no draw before it, a year or month range with no data or running
    // backwards, a --days that is not positive, a Tết day for stats, cau and gan, and an unknown
    // command.
    const std::pair<std::string, std::string> cases[] = {
        {"gan-dan --set '12,1x'", "\"1x\""},
        {"gan-dan --set '12,100'", "\"100\""},
        {"lo-xien --set 1,2,3,4", "không phải 4"},
        {"lo-xien --size 4", "không phải 4"},
        {"lo-roi --days x", "--days: \"x\""},
        {"lo-kep --weekday T9", "--weekday: \"T9\""},
        {"lo-roi --date 2024-02-30", "--date: \"2024-02-30\""},
        {"lo-roi --date ''", "--date: a day is needed, not an empty value"},
        {"gan-dan --set 12 --date ''", "--date: a day is needed, not an empty value"},
        {"dac-biet --date ''", "--date: a day is needed, not an empty value"},
        {"lo-roi --date 2024-02-07", "Không có ngày quay trước ngày 06/02/2024"},
        {"dac-biet --year 2023", "Không có ngày nào của năm 2023 trong dữ liệu"},
        {"dac-biet --from 2024-13", "--from: \"2024-13\""},
        {"dac-biet --from 2024-03 --to 2024-02", "Khoảng tháng ngược"},
        {"lo-kep --date 2024-01-01", "Không tìm thấy ngày dữ liệu phù hợp!"},
        {"lo-roi --days 0", "--days 0: Số ngày thống kê phải > 0!"},
        {"gan --date 2024-02-14 --days -5", "--days -5: Số ngày thống kê phải > 0!"},
        {"stats --date 2024-02-14 --days -5", "--days -5: Số ngày thống kê phải > 0!"},
        {"stats --date 2024-02-10", "--date 2024-02-10: 10/02/2024 "},
        {"cau --date 2024-02-10", "--date 2024-02-10: 10/02/2024 "},
        {"gan --date 2024-02-10", "--date 2024-02-10: 10/02/2024 "},
        {"frobnicate", "Unknown command \"frobnicate\""},
    };
    // --json is added to every case, so even in JSON mode the error goes to standard error alone
    // and standard output stays empty. EXPECT lets every case run after a failure.
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        const TRun run = Run(args + " --json");
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find(message), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
    }
}

} // namespace
} // namespace morvanel::test
