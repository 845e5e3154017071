#pragma once
// "Dò số": a past day checked against a set of numbers — which of them came among its lô and how many nháy, whether
// the đề is among them, and what the day paid the set as lô (by điểm and nháy) and as đề (1 ăn X). Plain function;
// any thread.

#include "stats/Bets.h"
#include "stats/Refusal.h"

#include <span>
#include <string>
#include <vector>

namespace morvanel {

struct TDoSoNumber
{
    int Number = 0;
    int Nhay = 0; // prizes of the day ending in it, at least 1
};

struct TDoSoResult : TRefusable
{
    TDateValue Ngay = 0;
    std::vector<int> Set;          // ascending
    std::vector<TDoSoNumber> Came; // the set's numbers that came, ascending
    int Nhay = 0;                  // summed over Came
    int De = -1;                   // the day's đề; -1 when its special prize lacks a digit there
    bool DeInSet = false;
    TBetPrices LoPrices;
    TBetDay Lo; // the set as lô, one điểm each
    TBetPrices DePrices;
    TBetDay DeBet; // the set as đề, one unit each
};

// REQUIRES: set numbers in 0..99, distinct. `deX` is the đề's payout (1 ăn X); the lô at its common prices.
TDoSoResult DoSo(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, TDateValue day,
                 std::span<const int> set, int deX = DefaultPrices(TBetKind::De).Payout,
                 TBetPrices loPrices = DefaultPrices(TBetKind::Lo));

// The check in plain lines:
//   "Dò số ngày 22/08/2026 (T7): 3 số 13 54 83"
//   "Về 3/3 số, 4 nháy: 13, 54, 83×2"
//   "Lô (23/điểm, 80/nháy): vốn 69, thưởng 320, lãi +251"
//   "Đề 13: trúng — 1 ăn 100: vốn 3, thưởng 100, lãi +97"
std::string FormatDoSo(const TDoSoResult& result, std::string_view weekday);

} // namespace morvanel
