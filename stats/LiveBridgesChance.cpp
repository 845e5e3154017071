/*
 * Simulates fair draws to judge the live-bridge counts, and turns the result into bands, rankings
 * and text lines. SimulateLiveBridgesChance scores each simulated draw into four tables: the live
 * count, all 100 per-number counts, and those same counts split into singles and doubles.
 * ChanceNumberAtLeast reads the singles or doubles table, and NumberChanceBand,
 * ExpectedNumbersPerBand and RankNumbers build on it. The Format functions set a store's
 * TLiveBridges beside the simulation, and TailClause adds how far out the observed count lies.
 */
#include "stats/LiveBridgesChance.h"

#include "data/TextFormat.h"
#include "stats/Holes.h"
#include "stats/Index.h"

#include <algorithm>
#include <numeric>

namespace morvanel {

namespace {

// Positions of the four score tables. They follow the same order as the tables array in
// SimulateLiveBridgesChance and the scores its scorer fills; kTableCount sizes both.
enum TTable : std::size_t { kLiveTable, kNumbersTable, kSinglesTable, kDoublesTable, kTableCount };

// Both digits match, as in 33 or 00. The numbers 0..99 hold 10 such doubles and 90 singles, the
// candidate counts of the doubles and singles tables.
bool IsDouble(int number)
{
    return number / 10 == number % 10;
}

std::string TwoDigits(int n)
{
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// "; may rủi cho từ 227 trở lên ở 2,1 % số ngày": how often a fair draw gives a count at least as far from the median
// as this one, on its side ("trở xuống" below the median); nothing for the median itself, which is plainly ordinary.
// A share that no draw of the simulation reached reads "dưới 0,1 %".
std::string TailClause(const TChanceTop& top, int count)
{
    const auto value = static_cast<double>(count);
    if (value == top.Best.Median) {
        return {};
    }
    // An example below the median: a count of 100 with median 154 takes 1 −
    // ChanceBestAtLeast(100.5), the share of draws giving 100 or fewer.
    const bool above = value > top.Best.Median;
    // Counts are whole, so the draws above `count` are those at or above count + 1/2.
    const double chance = above ? top.ChanceBestAtLeast(value) : 1.0 - top.ChanceBestAtLeast(value + 0.5);
    // When no draw reached the count, one draw's share is printed as a bound instead. With 1,000
    // draws, 100 / 1,000 gives 0.1.
    const std::string share = chance <= 0 && top.Draws > 0 ? "dưới " + FormatFixed(100.0 / top.Draws, 1) + " %"
                                                           : FormatFixed(chance * 100, 1) + " %";
    return "; may rủi cho từ " + FormatFixed(value, 0) + (above ? " trở lên" : " trở xuống") + " ở " + share +
           " số ngày";
}

} // namespace

double TLiveBridgesChance::ChanceNumberAtLeast(int number, int bridges) const
{
    if (bridges <= 0) {
        return 1;
    }
    // Under a fair draw every number of one kind is alike, so the singles or doubles distribution
    // stands for any number of that kind.
    return (IsDouble(number) ? Doubles : Singles).ChanceOneAtLeast(bridges);
}

TLiveBridgesChance SimulateLiveBridgesChance(TBridgeKind kind, int minDays, int ranks, uint64_t seed, int draws)
{
    TLiveBridgesChance chance;
    chance.Kind = kind;
    chance.MinDays = minDays;
    // One table per TTable position: one candidate for the live count, 100 numbers ranked to
    // `ranks` places, then 90 singles and 10 doubles with one rank each.
    const std::array<TChanceTable, kTableCount> tables{TChanceTable{1, 1, false}, TChanceTable{100, ranks, false},
                                                       TChanceTable{90, 1, true}, TChanceTable{10, 1, true}};
    // Days 0..L: the run's L steps end on day L, which is the base day the live bridges point from.
    std::vector<int> series(AsIndex(minDays) + 1);
    std::iota(series.begin(), series.end(), 0);
    // Scores one simulated draw: minDays + 1 fair days are scanned with LiveBridgesAt at day
    // minDays. The live count goes to its table. Each number's count goes both to the numbers
    // table and to its kind's table, so each draw adds 100, 90 and 10 values.
    const auto score = [&](TFairDraw& draw, std::vector<std::vector<double>>& scores) {
        std::vector<TKQXSOptimized> rows;
        std::vector<TLoDay> lo;
        draw.NextDays(minDays + 1, rows, lo);
        const std::vector<TDayHits> hits = DayHitsOfAll(lo, kind);
        const std::vector<TLiveBridge> live = LiveBridgesAt(rows, hits, series, kind, minDays);
        std::array<int, 100> perNumber{};
        for (const TLiveBridge& bridge : live) {
            ++perNumber[AsIndex(bridge.Number)];
        }
        scores[kLiveTable].push_back(static_cast<double>(live.size()));
        for (int n = 0; n < 100; ++n) {
            const auto count = static_cast<double>(perNumber[AsIndex(n)]);
            scores[kNumbersTable].push_back(count);
            scores[IsDouble(n) ? kDoublesTable : kSinglesTable].push_back(count);
        }
    };
    std::vector<TChanceTop> tops = SimulateChanceTops(tables, score, seed, draws);
    chance.Live = std::move(tops[kLiveTable]);
    chance.Numbers = std::move(tops[kNumbersTable]);
    chance.Singles = std::move(tops[kSinglesTable]);
    chance.Doubles = std::move(tops[kDoublesTable]);
    return chance;
}

TNumberChanceBand NumberChanceBand(const TLiveBridgesChance& chance, int number, int bridges)
{
    if (bridges <= 0) {
        return TNumberChanceBand::None;
    }
    const double atLeast = chance.ChanceNumberAtLeast(number, bridges);
    // The thresholds are tested from the most common band down. A chance of 0.03 fails 0.25 and
    // 0.05 but passes 0.01, so it is Rare.
    if (atLeast >= 0.25) {
        return TNumberChanceBand::Common;
    }
    if (atLeast >= 0.05) {
        return TNumberChanceBand::Uncommon;
    }
    return atLeast >= 0.01 ? TNumberChanceBand::Rare : TNumberChanceBand::VeryRare;
}

std::string NumberChanceBandLabel(TNumberChanceBand band)
{
    switch (band) {
    case TNumberChanceBand::None:
        return {};
    case TNumberChanceBand::Common:
        return "≥ 25 %";
    case TNumberChanceBand::Uncommon:
        return "5–25 %";
    case TNumberChanceBand::Rare:
        return "1–5 %";
    case TNumberChanceBand::VeryRare:
        return "< 1 %";
    }
    return {};
}

std::array<double, kNumberChanceBands> ExpectedNumbersPerBand(const TLiveBridgesChance& chance)
{
    std::array<double, kNumberChanceBands> expected{};
    // A single and a double stand for their 90 and 10 numbers.
    for (const int number : {1, 0}) {
        const double numbers = IsDouble(number) ? 10 : 90;
        const TChanceTop& one = IsDouble(number) ? chance.Doubles : chance.Singles;
        for (const TValueChance& point : one.OneDistribution) {
            const auto band = NumberChanceBand(chance, number, static_cast<int>(point.Value));
            expected[static_cast<std::size_t>(band)] += numbers * point.Chance;
        }
    }
    return expected;
}

std::vector<TNumberRank> RankNumbers(const TLiveBridges& live, const TLiveBridgesChance& chance, int count)
{
    std::vector<TNumberRank> ranks;
    for (int n = 0; n < 100; ++n) {
        const int bridges = live.PerNumber[AsIndex(n)];
        if (bridges > 0) {
            // Numbers enter in ascending order, so the stable sort keeps the smaller number first
            // among equal bridge counts.
            ranks.push_back({0, n, bridges, false, {}, chance.ChanceNumberAtLeast(n, bridges)});
        }
    }
    std::stable_sort(ranks.begin(), ranks.end(),
                     [](const TNumberRank& a, const TNumberRank& b) { return a.Bridges > b.Bridges; });
    // A negative count keeps no rows. Only the first ranks the simulation kept
    // (chance.Numbers.Ranks) get a range.
    ranks.resize(std::min(ranks.size(), AsIndex(std::max(count, 0))));
    for (std::size_t k = 0; k < ranks.size(); ++k) {
        ranks[k].Rank = static_cast<int>(k) + 1;
        if (k < chance.Numbers.Ranks.size()) {
            ranks[k].HasRange = true;
            ranks[k].Range = chance.Numbers.Ranks[k];
        }
    }
    return ranks;
}

std::string FormatLiveCountLine(const TLiveBridges& live, const TLiveBridgesChance& chance)
{
    if (live.RunsCutShort()) {
        return "Cầu sống: 0 — chưa cầu nào chạy đủ " + std::to_string(live.MinDays) +
               " ngày từ sau ngày quay không có trong dữ liệu (" +
               MissingDaysText(MissingBetween(live.MissingDays, 0, live.BaseDate)) + ")";
    }
    const auto count = static_cast<int>(live.Live.size());
    return "Cầu sống: " + std::to_string(count) + " — may rủi thường " + RangeText(chance.Live.Best) + " (trung vị " +
           FormatFixed(chance.Live.Best.Median, 0) + ", trung bình " + FormatFixed(live.ExpectedLive, 1) + ")" +
           TailClause(chance.Live, count);
}

std::string FormatBestNumberLine(const TLiveBridges& live, const TLiveBridgesChance& chance)
{
    if (live.RunsCutShort()) {
        return "Không số nào có cầu sống.";
    }
    // The top count's numbers are named in ascending order, at most kNamed of them. Seven tied
    // numbers give five names and "và 2 số khác".
    const int most = *std::max_element(live.PerNumber.begin(), live.PerNumber.end());
    std::string line;
    if (most == 0) {
        line = "Không số nào có cầu sống. ";
    } else {
        // A long tie is cut short: the count is what the chance line below speaks of.
        constexpr int kNamed = 5;
        std::string names;
        int tied = 0;
        for (int n = 0; n < 100; ++n) {
            if (live.PerNumber[AsIndex(n)] == most && ++tied <= kNamed) {
                names += (names.empty() ? "" : ", ") + TwoDigits(n);
            }
        }
        if (tied > kNamed) {
            names += " và " + std::to_string(tied - kNamed) + " số khác";
        }
        line = "Số nhiều cầu nhất: " + names + " (" + std::to_string(most) + " cầu). ";
    }
    return line + FormatChanceTopLine(chance.Numbers, "số", "có", "cầu") + TailClause(chance.Numbers, most);
}

} // namespace morvanel
