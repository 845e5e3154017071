#pragma once
// A strategy replayed on a bet over a past range: each stored day with a result plays what the strategy gives it
// (or, inside a frame, the frame's first set again), is scored at the bet's prices, and the run is compared with
// what a fair draw gives the same tickets. Plain function; any thread.

#include "stats/Refusal.h"
#include "stats/Strategies.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace morvanel {

struct TReplayParams
{
    TDateValue From = 0;
    TDateValue To = 0;
    TBetKind Bet = TBetKind::De;
    TBetPrices Prices = DefaultPrices(TBetKind::De);
    TStrategy Strategy;
    int Frame = 1;     // 1..kMaxFrame: a set is played on the days of its frame until it hits (a winning unit)
    int64_t Tries = 1; // strategies (settings) tried by hand over this range, this one included
};

struct TReplayRow
{
    int32_t STT = 0; // 1 for the newest day
    TDateValue Ngay = 0;
    bool Played = true;     // false: the strategy had nothing for the day (a file without picks)
    std::vector<int> Items; // what was played, ascending
    std::string Came;       // what came of it: the đề, or the played numbers that came ("13×2 54")
    TBetDay Score;
    int64_t TongCong = 0; // running total after this day, accumulated from the newest day as the back-test does
    int32_t FrameDay = 1; // 1..Frame
    // The draw days the store lacks between this day and the row before it (for the oldest, since the range's first
    // day), as the back-test's rows name them.
    std::vector<TDateValue> Missing;
};

struct TReplayResult : TRefusable
{
    TBetKind Bet = TBetKind::De;
    TBetPrices Prices;
    int Frame = 1;
    std::vector<TReplayRow> Rows; // newest first
    int32_t PlayedDays = 0;
    int32_t NotPlayedDays = 0;
    int32_t WinDays = 0; // days with a gain above 0
    int32_t HitDays = 0; // days with a winning unit (for lô at 23/80, a day of one nháy on ten numbers still loses)
    int64_t Total = 0;
    int64_t Wins = 0; // winning units: nháy, winning xiên tickets, hits
    double ExpectedTotal = 0;
    double ExpectedWins = 0;
    double Variance = 0; // of the total under a fair draw
    double Z = 0;
    double P = 1;
    int64_t Tries = 1;
    double AdjustedP = 1; // P corrected for the tries (SidakP); the verdict reads it
    TFrameFigures Frames;
    std::string Summary;    // "Win: 35/120 - Tổng Cộng: -1,234", the back-test's words
    std::string ChanceLine; // the total against its expectation, and the winning units against theirs
    std::string FrameLine;  // "" for frames of one day; names the draw days the store lacks that a frame spans
    std::vector<TDateValue> MissingDays; // the draw days the store lacks from From to To, ascending
    std::string MissingLine; // "Các ngày sau tính qua ngày quay không có trong dữ liệu: thiếu …"; "" without
};

// Refusals (Ok false, Refusal naming the value): those of PlanStrategy; a frame outside 1..kMaxFrame; a stake or
// payout outside 1..kMaxStake / kMaxBetPayout.
TReplayResult RunReplay(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, const TReplayParams& params);

// "nháy" for lô, "vé" for xiên, "lần" for the others: what a winning unit is called.
std::string_view WinUnitWord(TBetKind bet);

// The columns of a replay's rows, as the window's grid, the CSV and morvanel-cli show them; "Khung" follows for
// frames of two or three days.
inline constexpr std::array<std::string_view, 7> kReplayColumnTitles{"STT",   "Ngày",   "Số chơi",  "Về",
                                                                     "Trúng", "Lãi/Lỗ", "Tổng Cộng"};

// The items of a row as the tables write them ("05 13 54"); "không chơi" for a day not played.
std::string ReplayItemsText(const TReplayResult& result, const TReplayRow& row);

// The rows as CSV, in the form of the back-test's CSV (UTF-8 with a byte-order mark, CR LF, the day as
// yyyy-mm-dd): the columns above, and "Khung" for frames of two or three days.
std::string ReplayRowsToCsv(const TReplayResult& result);

} // namespace morvanel
