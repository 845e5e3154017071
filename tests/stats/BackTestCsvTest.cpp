// The back-test rows as CSV text, as "Xuất CSV" and morvanel-cli backtest --csv save them.
#include "stats/BackTestCsv.h"

#include "data/DateValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvanel {
namespace {

// Fills the six fields every file writes; FrameDay and InChosenPart keep their defaults unless a
// test sets them.
TBackTestRow Row(int stt, TDateValue day, std::string rule, std::string roda, int gain, int total)
{
    TBackTestRow r;
    r.STT = stt;
    r.Ngay = day;
    r.DanLoai = std::move(rule);
    r.RODA = std::move(roda);
    r.ThangThua = gain;
    r.TongCong = total;
    return r;
}

TEST(BackTestCsvTest, WritesBomTitlesAndQuotedRuleTexts)
{
    const std::vector<TBackTestRow> rows = {
        Row(1, EncodeDate(2024, 3, 2), "Đầu 3, Đuôi 5", "07", 10, 10),
        Row(2, EncodeDate(2024, 3, 1), "", "99", -90, -80),
        Row(3, EncodeDate(2024, 2, 29), "say \"hi\"", "00", 81, 1),
    };
    const std::string csv = BackTestRowsToCsv(rows, "Dàn Lấy");
    // The expected text starts with a UTF-8 BOM and ends every line with CRLF. The third title
    // comes from the argument, and dates are written as YYYY-MM-DD. A field holding a comma or a
    // quote is quoted, with inner quotes doubled; an empty rule is written as nothing between the
    // commas.
    EXPECT_EQ(csv, "\xEF\xBB\xBF"
                   "STT,Ngày,Dàn Lấy,RODA,Win/Miss,Tổng Cộng\r\n"
                   "1,2024-03-02,\"Đầu 3, Đuôi 5\",07,10,10\r\n"
                   "2,2024-03-01,,99,-90,-80\r\n"
                   "3,2024-02-29,\"say \"\"hi\"\"\",00,81,1\r\n");
    // An empty row list still writes the BOM and the title line.
    EXPECT_EQ(BackTestRowsToCsv({}, "Dàn Loại"), "\xEF\xBB\xBFSTT,Ngày,Dàn Loại,RODA,Win/Miss,Tổng Cộng\r\n");
    // A newline also forces quoting.
    EXPECT_EQ(CsvField("a\nb"), "\"a\nb\"");
}

TEST(BackTestCsvTest, FramesOfTwoOrThreeDaysAddTheFrameDayLast)
{
    std::vector<TBackTestRow> rows = {Row(1, EncodeDate(2024, 3, 2), "Đầu 3", "07", -10, -10),
                                      Row(2, EncodeDate(2024, 3, 1), "Đầu 3", "31", -10, -20)};
    // With a frame of 3, a Khung column is added last. The first row writes N2 from its FrameDay,
    // and the second row, left at the default, writes N1.
    rows[0].FrameDay = 2;
    EXPECT_EQ(BackTestRowsToCsv(rows, "Dàn Loại", 3), "\xEF\xBB\xBF"
                                                      "STT,Ngày,Dàn Loại,RODA,Win/Miss,Tổng Cộng,Khung\r\n"
                                                      "1,2024-03-02,Đầu 3,07,-10,-10,N2\r\n"
                                                      "2,2024-03-01,Đầu 3,31,-10,-20,N1\r\n");
    // One day a frame writes the plain file.
    EXPECT_EQ(BackTestRowsToCsv(rows, "Dàn Loại", 1).find("Khung"), std::string::npos);
}

TEST(BackTestCsvTest, ARuleWithAChosenPartSaysEachRowsPartLast)
{
    std::vector<TBackTestRow> rows = {Row(1, EncodeDate(2024, 3, 2), "Đầu 3", "07", -10, -10),
                                      Row(2, EncodeDate(2024, 3, 1), "Đầu 3", "31", 90, 80)};
    rows[1].InChosenPart = true;
    // Phần follows Khung: the row in the chosen part writes Chọn and the other writes Ngoài.
    rows[0].FrameDay = 2;
    EXPECT_EQ(BackTestRowsToCsv(rows, "Dàn Loại", 2, true), "\xEF\xBB\xBF"
                                                            "STT,Ngày,Dàn Loại,RODA,Win/Miss,Tổng Cộng,Khung,Phần\r\n"
                                                            "1,2024-03-02,Đầu 3,07,-10,-10,N2,Ngoài\r\n"
                                                            "2,2024-03-01,Đầu 3,31,90,80,N1,Chọn\r\n");
    // With a frame of 1 and no chosen part, neither extra column is written.
    EXPECT_EQ(BackTestRowsToCsv(rows, "Dàn Loại", 1, false).find("Phần"), std::string::npos);
}

} // namespace
} // namespace morvanel
