#pragma once
// What chance alone makes of the top of a ranking. A table that ranks N candidates (the 4,950 pairs of numbers,
// the 100 numbers by their gan, the numbers by how many bridges point at them) always has a best row, and under a
// fair draw that best row lies far above what one candidate alone gives: the best of 4,950 pairs over 60 days
// shares about 11 days while one pair shares about 3. This module gives the distribution of the best value and
// of the k-th best under a fair draw, so that a table can print its top rows beside what chance makes of them.
//
// A fair draw: every one of a day's 107 digits is any of 0..9 with equal chance, independently, so each of the
// 27 lô is any of 00..99 and the đề (positions 4 and 5) is one of them.
//
// Two ways to the distribution: exact where it is cheap (counts of D days over equal categories: the đề over the
// 100 numbers, a head digit over 10), otherwise a seeded simulation of fair days whose seed and number of draws
// are part of the answer, so that a printed range can be made again. Plain values; SimulateChanceTop spreads its
// draws over the oneTBB pool and gives the same answer whatever the number of threads.

#include "data/DigitRow.h"
#include "stats/LoDays.h"

#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

// The 5 %, 50 % and 95 % points of a value's distribution: on about 90 % of fair draws it lies in Low..High.
struct TRankRange
{
    double Low = 0;
    double Median = 0;
    double High = 0;
};

// One point of a discrete distribution.
struct TValueChance
{
    double Value = 0;
    double Chance = 0;
};

struct TChanceTop
{
    int64_t Candidates = 0;                     // N: the rows the table ranks
    TRankRange Best;                            // of the best value
    std::vector<TRankRange> Ranks;              // [k - 1]: the k-th best (Ranks[0] is Best); only the best when exact
    std::vector<TValueChance> BestDistribution; // the best value's distribution, ascending values
    uint64_t Seed = 0;                          // the simulation's seed; 0 when exact
    int Draws = 0;                              // simulated fair draws; 0 when exact
    // One candidate's value, pooled over the candidates and the draws: what a fair draw gives any one row of the
    // table, for candidates that are alike under a fair draw. Filled only by a simulation that asks for it.
    std::vector<TValueChance> OneDistribution;

    // The chance that the best of N reaches `observed` (at least that value) under a fair draw: how ordinary the
    // table's top row is. 1 for a value at or below the lowest possible best.
    double ChanceBestAtLeast(double observed) const;
    // The chance that one candidate reaches `observed` under a fair draw, from OneDistribution (0 when it is empty).
    double ChanceOneAtLeast(double observed) const;
};

// The seed the program's own tables use, so that a table shows the same range every time it is drawn.
inline constexpr uint64_t kChanceTopSeed = 20050101;
// Draws of a simulation when the caller has no reason to choose otherwise: the 5 % and 95 % points then move by
// about one step of a count from one seed to another.
inline constexpr int kChanceTopDraws = 1000;

// A source of fair days. Each draw of a simulation has its own, seeded from the simulation's seed and the draw's
// index, so draws can run on any thread in any order.
class TFairDraw
{
public:
    explicit TFairDraw(uint64_t seed) : FRandom(seed) {}
    // A fair day's 107 digits (Ngay 0, Thu empty).
    TKQXSOptimized NextRow();
    // A fair day's lô (27 numbers, the đề the first of them), drawn without the rest of the row: cheaper than
    // NextRow for tables that read only the lô.
    TLoDay NextLoDay();
    // A fair day's đề alone: 0..99.
    int NextDe();
    // D fair days, oldest first, as digit rows and as their lô.
    void NextDays(int days, std::vector<TKQXSOptimized>& rows, std::vector<TLoDay>& lo);

private:
    uint8_t NextDigit();
    std::mt19937_64 FRandom;
    uint64_t FBits = 0;
    int FBitsLeft = 0;
};

// One fair draw of the whole table: fill `scores` with the value of each of the N candidates (in any order;
// the size is the caller's). Called from several threads at once, each with its own draw and scores.
using TScoreFairDraw = std::function<void(TFairDraw& draw, std::vector<double>& scores)>;

// The k-th best (k = 1..ranks) of the candidates' scores over `draws` fair draws. REQUIRES: candidates >= 1,
// ranks >= 1, draws >= 1; a draw that fills fewer than `ranks` scores leaves the missing ranks at the lowest
// score it gave (0 when it gave none).
TChanceTop SimulateChanceTop(int64_t candidates, int ranks, const TScoreFairDraw& score, uint64_t seed = kChanceTopSeed,
                             int draws = kChanceTopDraws);

// One table of a joint simulation: its candidates, the ranks kept, and whether one candidate's pooled distribution
// (OneDistribution) is kept too.
struct TChanceTable
{
    int64_t Candidates = 1;
    int Ranks = 1;
    bool Pooled = false;
};

// One fair draw of several tables at once: fill scores[t] (one emptied vector per table) with table t's values.
using TScoreFairDrawTables = std::function<void(TFairDraw& draw, std::vector<std::vector<double>>& scores)>;

// Several tables scored from the same fair draws, for a scan whose one pass gives several rankings (a count and
// the candidates that share it out): one TChanceTop per table, in the tables' order, each as SimulateChanceTop
// gives it; a table's draws are the same fair days as SimulateChanceTop's with the same seed. REQUIRES: draws >= 1.
std::vector<TChanceTop> SimulateChanceTops(std::span<const TChanceTable> tables, const TScoreFairDrawTables& score,
                                           uint64_t seed = kChanceTopSeed, int draws = kChanceTopDraws);

// The fewest draws a table's simulation is given, however long its window: below this the 5 % and 95 % points move
// by several steps of a count from one seed to another.
inline constexpr int kChanceTopMinDraws = 200;

// The draws a table can afford when one fair draw of it costs about `nanosecondsPerDraw` on one core: as many as fit
// in a tenth of a second of one core, at least `minDraws`, at most kChanceTopDraws. A table whose fair draw grows
// with its window (the triples of thousands of days) so gets fewer draws, and prints how many.
int ChanceTopDrawsFor(double nanosecondsPerDraw, int minDraws = kChanceTopMinDraws);

// `compute()` once per `key` in this process, then its remembered answer: a table redrawn with the same shape (the
// same window length, the same kind) shows its range without simulating again. The key must name everything the
// answer depends on. Any thread; two threads asking for a new key at once may both compute it. Remembers a few
// hundred keys, then starts again.
TChanceTop RememberedChanceTop(const std::string& key, const std::function<TChanceTop()>& compute);
// Forgets every remembered answer (for measuring the computation itself).
void ForgetChanceTops();

// The most frequent of `categories` equally likely outcomes over `trials` trials: ExactMostFrequent up to 100
// trials, where it takes milliseconds, otherwise a seeded simulation with ChanceTopDrawsFor's draws; remembered per
// (categories, trials). REQUIRES: categories divides 100 (10: a digit of the đề; 100: the đề or one lô).
TChanceTop MostFrequentChanceTop(int categories, int trials);

// Exact: the most frequent of `categories` equally likely outcomes over `trials` independent trials (the đề's
// most frequent number over D days: categories 100, trials D). Candidates 0 (nothing computed) when the exact sum
// would cost more than a simulation (trials above 1,000, or categories × trials above 100,000): the caller then
// simulates.
TChanceTop ExactMostFrequent(int categories, int trials);

// Exact: the best of N independent candidates that each take value v with chance pmf[v] (v = 0, 1, ...); the
// k-th best for k = 1..ranks by the binomial count of candidates at or above each value.
TChanceTop ExactBestOfIndependent(int64_t candidates, std::span<const double> pmf, int ranks = 1);

// The quantiles of a sorted sample.
TRankRange RangeOfSorted(std::span<const double> sorted);

// "9–13" (or "11" when both ends agree): the range of a count, with the locale's separators.
std::string RangeText(const TRankRange& range, int decimals = 0);

// The plain line under a ranked table:
//   "May rủi: cặp đứng đầu trong 4.950 cặp thường cùng về 9–13 ngày (trung vị 11)"
// from the words of the table: `what` the candidate ("cặp"), `verb` what its value counts ("cùng về"), `unit`
// the value's unit ("ngày"; may be empty). Decimals for figures that are not whole counts.
std::string FormatChanceTopLine(const TChanceTop& top, std::string_view what, std::string_view verb,
                                std::string_view unit, int decimals = 0);

// "(mô phỏng 1.000 lần, hạt giống 20050101)" or "(tính đúng)": where the range came from, for a tooltip or a
// command's text output.
std::string ChanceTopSourceText(const TChanceTop& top);

} // namespace morvanel
