#pragma once
// What a fair draw makes of the live bridges at a minimum length L: how many are live, how many point to the number
// most pointed at (and to the k-th), and how often one number gets at least so many. A count from the store means
// little without these: about 150 bridges of 11,342 are live at L = 3 by chance alone, but from one day to the next
// chance alone moves that count between about 106 and 207, and the number most pointed at always has several.
//
// A bridge is live when the last L steps of its series all continued its run, so under a fair draw only the last
// L + 1 days matter, whatever came before them and whether the series holds every day or one weekday. Each
// simulated draw is L + 1 fair days scanned with the store's own scan (LiveBridgesAt); the ranges come from
// stats/ChanceTop.h, seeded, with the seed and the number of draws in the answer. The answer depends on the kind
// and L only, not on the day, so a caller may keep it while the day changes.

#include "stats/Bridges.h"
#include "stats/ChanceTop.h"

#include <array>
#include <string>
#include <vector>

namespace morvanel {

// Ranks of the per-number ranking whose chance range is kept: the top rows a table shows.
inline constexpr int kLiveBridgesRanks = 10;

struct TLiveBridgesChance
{
    TBridgeKind Kind = TBridgeKind::BachThu;
    int MinDays = kDefaultBridgeDays;
    TChanceTop Live;    // the number of live bridges (one candidate): Live.Best is its 5 %, 50 % and 95 % points
    TChanceTop Numbers; // the live bridges pointing to each of the 100 numbers: Ranks[k - 1] the k-th most
    // One number's count, in OneDistribution: a number ab with a ≠ b, and a double aa. As many pairs of positions
    // point to each on average, but the pairs holding one digit twice vary more from day to day, so a double reaches
    // a high count more often; within each kind of number, every number is alike under a fair draw.
    TChanceTop Singles;
    TChanceTop Doubles;

    // The chance that a fair draw points at least `bridges` live bridges to this one number (0..99); 1 for 0.
    double ChanceNumberAtLeast(int number, int bridges) const;
};

// The simulation for a kind and minimum. REQUIRES: minDays in 1..99, ranks >= 1, draws >= 1. About 1,000 draws
// of 4 fair days at L = 3 take some tens of milliseconds on one core.
TLiveBridgesChance SimulateLiveBridgesChance(TBridgeKind kind, int minDays, int ranks = kLiveBridgesRanks,
                                             uint64_t seed = kChanceTopSeed, int draws = kChanceTopDraws);

// How far a number's count lies from chance, by the chance that a fair draw gives one number at least that count:
// None (no live bridge), then at least 25 %, 5 % to 25 %, 1 % to 5 %, and below 1 %.
enum class TNumberChanceBand {
    None,
    Common,
    Uncommon,
    Rare,
    VeryRare,
};
inline constexpr int kNumberChanceBands = 5;
TNumberChanceBand NumberChanceBand(const TLiveBridgesChance& chance, int number, int bridges);
// "≥ 25 %", "5–25 %", "1–5 %", "< 1 %" (empty for None), with the locale's separators.
std::string NumberChanceBandLabel(TNumberChanceBand band);
// How many of the 100 numbers a fair draw puts in each band on an average day, by band: with 100 numbers, a few
// land in the rarer bands every day by chance alone.
std::array<double, kNumberChanceBands> ExpectedNumbersPerBand(const TLiveBridgesChance& chance);

// One number of the per-number ranking, most pointed at first.
struct TNumberRank
{
    int Rank = 0; // 1-based place: most bridges first, then the smaller number
    int Number = 0;
    int Bridges = 0;
    bool HasRange = false;    // the rank is one of those whose chance range was kept
    TRankRange Range;         // what a fair draw gives the number at this rank
    double ChanceAtLeast = 1; // ChanceNumberAtLeast of the number's count
};

// The numbers with at least one live bridge, ranked; at most `count` of them.
std::vector<TNumberRank> RankNumbers(const TLiveBridges& live, const TLiveBridgesChance& chance, int count = 100);

// The plain lines, with the locale's separators:
//   "Cầu sống: 227 — may rủi thường 106–207 (trung vị 154, trung bình 154,6); may rủi cho từ 227 trở lên ở 2,1 % số
//    ngày"
// (the mean is live.ExpectedLive), and
//   "Số nhiều cầu nhất: 27 (9 cầu). May rủi: số đứng đầu trong 100 số thường có 6–10 cầu (trung vị 8); may rủi cho
//    từ 9 trở lên ở 31,0 % số ngày"
// The last clause gives how often a fair draw lies as far out on the count's side of the median ("trở xuống" below
// it; none at the median); a share below one draw of the simulation reads "dưới 0,1 %". When a hole cut the runs
// short (live.RunsCutShort()) no bridge can be live and nothing is compared with chance: "Cầu sống: 0 — chưa cầu nào
// chạy đủ 3 ngày từ sau ngày quay không có trong dữ liệu (thiếu 16/02/2024)" and "Không số nào có cầu sống.".
std::string FormatLiveCountLine(const TLiveBridges& live, const TLiveBridgesChance& chance);
std::string FormatBestNumberLine(const TLiveBridges& live, const TLiveBridgesChance& chance);

} // namespace morvanel
