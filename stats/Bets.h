#pragma once
// The bets a northern player makes, at the dealer's prices, and what each pays on a day's draw. A bet plays a set
// of items each day: two-digit numbers for lô, đề and xiên, digits for đầu and đuôi of the đề, three-digit numbers
// for 3 càng. Each kind has its exact mean and variance of a day's gain under a fair draw (every prize's digits
// uniform and independent), which the chance line of a replay compares the real gains with. Plain functions; any
// thread.

#include "data/DigitRow.h"
#include "stats/LoDays.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvanel {

enum class TBetKind {
    Lo,     // each number bought by the điểm; each time it ends a prize (a nháy) pays the price of a nháy
    Xien2,  // every pair of the set: pays when both numbers are among the day's lô
    Xien3,  // every triple of the set, the same way
    Xien4,  // every four of the set
    De,     // the đề (the special prize's last two digits): a number that is the đề pays
    Dau,    // the đề's tens digit: a digit that is it pays
    Duoi,   // the đề's units digit
    BaCang, // the special prize's last three digits: a number 000..999 that is them pays
};
inline constexpr std::array<TBetKind, 8> kBetKinds{TBetKind::Lo, TBetKind::Xien2, TBetKind::Xien3, TBetKind::Xien4,
                                                   TBetKind::De, TBetKind::Dau,   TBetKind::Duoi,  TBetKind::BaCang};

// "lo", "xien2", "xien3", "xien4", "de", "dau", "duoi", "3cang".
std::string_view BetKindName(TBetKind kind);
std::optional<TBetKind> ParseBetKind(std::string_view name);
// "Lô", "Xiên 2", "Xiên 3", "Xiên 4", "Đề", "Đầu đề", "Đuôi đề", "3 càng".
std::string_view BetKindLabel(TBetKind kind);

// Items a bet's set holds: 100 numbers, 10 digits or 1,000 three-digit numbers.
int BetItemCount(TBetKind kind);
// The digits an item is written with: 1 for đầu and đuôi, 3 for 3 càng, 2 for the two-digit numbers.
int BetItemDigits(TBetKind kind);
// How many numbers one ticket of a xiên ties together: 2, 3 or 4; 1 for the other kinds.
int BetTupleSize(TBetKind kind);

// The prices, in thousands of đồng. Lô: Stake per điểm of each number, Payout per nháy of a điểm (the common
// northern 23 and 80; dealers differ, 21.5 to 23 and 70 to 80). Every other kind: Stake per ticket (a number, a
// digit, a xiên of the set), and a winning ticket pays Payout times its stake ("1 ăn X"); the stake is lost
// either way, as the đề of the back-test scores it.
struct TBetPrices
{
    int Stake = 1;
    int Payout = 100;
};

// Đề 1 ăn 100 (the fair price, the back-test's own default); lô 23 and 80; xiên 2, 3, 4 at 1 ăn 10, 40, 100; đầu and
// đuôi 1 ăn 9; 3 càng 1 ăn 700.
TBetPrices DefaultPrices(TBetKind kind);
// The largest stake and payout a price may name, so that a day's gain stays far inside 64 bits.
inline constexpr int kMaxStake = 1'000'000;
inline constexpr int kMaxBetPayout = 1'000'000;

// One day of a bet.
struct TBetDay
{
    int64_t Tickets = 0; // tickets bought: the set's numbers or digits, or its pairs/triples/fours for xiên
    int64_t Wins = 0;    // winning units: nháy for lô, winning xiên tickets, 1 when the đề (or its digit) came
    int64_t Cost = 0;    // Tickets × Stake
    int64_t Paid = 0;    // Wins × Payout (× Stake except for lô, whose Payout is per nháy of its điểm)
    int64_t Gain = 0;    // Paid − Cost
};

// The day of a set of items (distinct, inside the kind's items) on a draw: its lô and its digit row. A prize
// without a digit at a place gives no lô, and a đề or 3 càng with a missing digit pays nothing.
TBetDay ScoreBet(TBetKind kind, const TBetPrices& prices, std::span<const int> items, const TLoDay& lo,
                 const TKQXSDigits& digits);

// The day's gain under a fair draw for a set of `items` items.
struct TBetMoments
{
    double ExpectedGain = 0;
    double GainVariance = 0;
    double ExpectedWins = 0;
};
TBetMoments FairBetMoments(TBetKind kind, const TBetPrices& prices, int items);

// The chance that exactly h of m given numbers are among a fair day's 27 lô, h = 0..m.
std::vector<double> FairPresentCount(int m);

// "C(n, k)" for the xiên's tickets; 0 when k > n.
int64_t Choose(int64_t n, int k);

} // namespace morvanel
