#include "stats/ChanceTop.h"

#include "data/TextFormat.h"
#include "stats/Index.h"
#include "stats/LoSeries.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

namespace morvanel {

namespace {

// Each draw's own seed: the simulation's seed and the draw's index mixed (SplitMix64's finaliser), so neighbouring
// draws do not start from neighbouring states of the generator.
uint64_t DrawSeed(uint64_t seed, uint64_t index)
{
    uint64_t z = seed + (index + 1) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The smallest value whose cumulative chance reaches q, of a distribution as ascending (value, chance) points.
double QuantileOf(std::span<const TValueChance> distribution, double q)
{
    double cumulative = 0;
    for (const TValueChance& point : distribution) {
        cumulative += point.Chance;
        // The small slack keeps a sum that should reach q exactly from falling short by rounding.
        if (cumulative >= q - 1e-12) {
            return point.Value;
        }
    }
    return distribution.empty() ? 0.0 : distribution.back().Value;
}

TRankRange RangeOfDistribution(std::span<const TValueChance> distribution)
{
    return {QuantileOf(distribution, 0.05), QuantileOf(distribution, 0.5), QuantileOf(distribution, 0.95)};
}

// A sorted sample as its distinct values with their shares.
std::vector<TValueChance> DistributionOfSorted(std::span<const double> sorted)
{
    std::vector<TValueChance> out;
    const double share = sorted.empty() ? 0.0 : 1.0 / static_cast<double>(sorted.size());
    for (const double v : sorted) {
        if (out.empty() || out.back().Value != v) {
            out.push_back({v, 0.0});
        }
        out.back().Chance += share;
    }
    return out;
}

// A cumulative distribution over the values 0, 1, ... as its points (zero-chance values dropped).
std::vector<TValueChance> DistributionOfCumulative(std::span<const double> cumulative)
{
    std::vector<TValueChance> out;
    double before = 0;
    for (std::size_t v = 0; v < cumulative.size(); ++v) {
        const double chance = cumulative[v] - before;
        if (chance > 0) {
            out.push_back({static_cast<double>(v), chance});
        }
        before = std::max(before, cumulative[v]);
    }
    return out;
}

double ChanceAtLeast(std::span<const TValueChance> distribution, double observed)
{
    double chance = 0;
    for (const TValueChance& point : distribution) {
        if (point.Value >= observed) {
            chance += point.Chance;
        }
    }
    return std::min(1.0, chance);
}

} // namespace

double TChanceTop::ChanceBestAtLeast(double observed) const
{
    return ChanceAtLeast(BestDistribution, observed);
}

double TChanceTop::ChanceOneAtLeast(double observed) const
{
    return ChanceAtLeast(OneDistribution, observed);
}

uint8_t TFairDraw::NextDigit()
{
    if (FBitsLeft == 0) {
        // Eighteen digits from one 60-bit draw below 10^18: a draw at or above it is thrown away (13 % of them),
        // so every digit is exactly uniform.
        constexpr uint64_t kLimit = 1'000'000'000'000'000'000ULL;
        do {
            FBits = FRandom() >> 4;
        } while (FBits >= kLimit);
        FBitsLeft = 18;
    }
    const auto digit = static_cast<uint8_t>(FBits % 10);
    FBits /= 10;
    --FBitsLeft;
    return digit;
}

TKQXSOptimized TFairDraw::NextRow()
{
    TKQXSOptimized row;
    for (uint8_t& digit : row.Digits) {
        digit = NextDigit();
    }
    return row;
}

TLoDay TFairDraw::NextLoDay()
{
    // Only the last two digits of each prize make its lô, so only those are drawn: a quarter of a row's digits.
    TLoDay day;
    for (int prize = 0; prize < kLoPerDay; ++prize) {
        const int tens = NextDigit();
        const int n = tens * 10 + NextDigit();
        day.Mask[static_cast<unsigned>(n) >> 6] |= uint64_t{1} << (static_cast<unsigned>(n) & 63);
        ++day.Count[AsIndex(n)];
        if (prize == 0) {
            day.De = static_cast<int8_t>(n);
        }
    }
    day.LoCount = kLoPerDay;
    return day;
}

int TFairDraw::NextDe()
{
    const int tens = NextDigit();
    return tens * 10 + NextDigit();
}

void TFairDraw::NextDays(int days, std::vector<TKQXSOptimized>& rows, std::vector<TLoDay>& lo)
{
    rows.resize(AsIndex(std::max(days, 0)));
    lo.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = NextRow();
        lo[i] = LoDayOf(rows[i].Digits);
    }
}

TRankRange RangeOfSorted(std::span<const double> sorted)
{
    const std::vector<TValueChance> distribution = DistributionOfSorted(sorted);
    return RangeOfDistribution(distribution);
}

TChanceTop SimulateChanceTop(int64_t candidates, int ranks, const TScoreFairDraw& score, uint64_t seed, int draws)
{
    const TChanceTable table{candidates, ranks, false};
    return SimulateChanceTops(
               std::span(&table, 1),
               [&score](TFairDraw& draw, std::vector<std::vector<double>>& scores) { score(draw, scores.front()); },
               seed, draws)
        .front();
}

std::vector<TChanceTop> SimulateChanceTops(std::span<const TChanceTable> tables, const TScoreFairDrawTables& score,
                                           uint64_t seed, int draws)
{
    draws = std::max(draws, 1);
    const std::size_t drawCount = AsIndex(draws);
    std::vector<std::size_t> rankCount(tables.size());
    // [t][draw * ranks + k]: the k+1-th best score of a draw in table t; [t][draw * candidates + c]: every score of
    // a pooled table.
    std::vector<std::vector<double>> tops(tables.size());
    std::vector<std::vector<double>> pooled(tables.size());
    for (std::size_t t = 0; t < tables.size(); ++t) {
        rankCount[t] = AsIndex(std::max(tables[t].Ranks, 1));
        tops[t].assign(drawCount * rankCount[t], 0.0);
        if (tables[t].Pooled) {
            pooled[t].reserve(drawCount * AsIndex(std::max<int64_t>(tables[t].Candidates, 0)));
        }
    }
    std::mutex pooledLock;
    tbb::parallel_for(tbb::blocked_range<int>(0, draws), [&](const tbb::blocked_range<int>& part) {
        std::vector<std::vector<double>> scores(tables.size());
        std::vector<std::vector<double>> kept(tables.size());
        for (int d = part.begin(); d != part.end(); ++d) {
            TFairDraw draw(DrawSeed(seed, static_cast<uint64_t>(d)));
            for (std::vector<double>& s : scores) {
                s.clear();
            }
            score(draw, scores);
            for (std::size_t t = 0; t < tables.size(); ++t) {
                std::vector<double>& s = scores[t];
                if (tables[t].Pooled) {
                    kept[t].insert(kept[t].end(), s.begin(), s.end());
                }
                const std::size_t ranksKept = std::min(rankCount[t], s.size());
                std::partial_sort(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(ranksKept), s.end(),
                                  std::greater<>());
                double* out = &tops[t][AsIndex(d) * rankCount[t]];
                const double lowest = ranksKept > 0 ? s[ranksKept - 1] : 0.0;
                for (std::size_t k = 0; k < rankCount[t]; ++k) {
                    out[k] = k < ranksKept ? s[k] : lowest;
                }
            }
        }
        // Pooled scores are sorted before use, so the order in which the parts add theirs does not matter.
        const std::lock_guard lock(pooledLock);
        for (std::size_t t = 0; t < tables.size(); ++t) {
            pooled[t].insert(pooled[t].end(), kept[t].begin(), kept[t].end());
        }
    });

    std::vector<TChanceTop> result(tables.size());
    std::vector<double> sample(drawCount);
    for (std::size_t t = 0; t < tables.size(); ++t) {
        TChanceTop& top = result[t];
        top.Candidates = tables[t].Candidates;
        top.Seed = seed;
        top.Draws = draws;
        for (std::size_t k = 0; k < rankCount[t]; ++k) {
            for (std::size_t d = 0; d < drawCount; ++d) {
                sample[d] = tops[t][d * rankCount[t] + k];
            }
            std::sort(sample.begin(), sample.end());
            if (k == 0) {
                top.BestDistribution = DistributionOfSorted(sample);
            }
            top.Ranks.push_back(RangeOfSorted(sample));
        }
        top.Best = top.Ranks.front();
        if (tables[t].Pooled) {
            std::sort(pooled[t].begin(), pooled[t].end());
            top.OneDistribution = DistributionOfSorted(pooled[t]);
        }
    }
    return result;
}

TChanceTop ExactMostFrequent(int categories, int trials)
{
    // Beyond these the sum below costs more than a simulation of the same table, and (1 - p)^trials could fall
    // below the smallest double.
    constexpr int64_t kMaxWork = 100'000;
    constexpr int kMaxTrials = 1000;
    TChanceTop top;
    if (categories < 1 || trials < 0 || trials > kMaxTrials || static_cast<int64_t>(categories) * trials > kMaxWork) {
        return top;
    }
    top.Candidates = categories;
    if (trials == 0 || categories == 1) {
        top.BestDistribution = {{static_cast<double>(trials), 1.0}};
        top.Best = {static_cast<double>(trials), static_cast<double>(trials), static_cast<double>(trials)};
        top.Ranks = {top.Best};
        return top;
    }
    // P(every count <= m): the categories taken one at a time, each count binomial among the trials the earlier
    // categories left, over the categories still to come. g[s]: the chance that the remaining categories all
    // stay at or below m when s trials are left for them.
    auto allAtMost = [&](int m) {
        std::vector<double> g(AsIndex(trials) + 1);
        for (int s = 0; s <= trials; ++s) {
            g[AsIndex(s)] = s <= m ? 1.0 : 0.0; // the last category takes what is left
        }
        std::vector<double> next(g.size());
        for (int remaining = 2; remaining <= categories; ++remaining) {
            const double logQ = std::log1p(-1.0 / remaining);
            const double ratio = 1.0 / (remaining - 1); // p / (1 - p) with p = 1 / remaining
            for (int s = 0; s <= trials; ++s) {
                // The binomial chances of j = 0, 1, ... by their ratio, from (1 - p)^s: one exp per s.
                double chance = std::exp(s * logQ);
                double sum = 0;
                for (int j = 0; j <= std::min(m, s); ++j) {
                    sum += chance * g[AsIndex(s - j)];
                    chance *= static_cast<double>(s - j) / (j + 1) * ratio;
                }
                next[AsIndex(s)] = sum;
            }
            g.swap(next);
        }
        return g[AsIndex(trials)];
    };
    const int lowest = (trials + categories - 1) / categories; // the most frequent is at least the mean
    std::vector<double> cumulative(AsIndex(trials) + 1, 0.0);
    for (int m = lowest; m <= trials; ++m) {
        cumulative[AsIndex(m)] = m == trials ? 1.0 : allAtMost(m);
        if (cumulative[AsIndex(m)] > 1.0 - 1e-12) {
            std::fill(cumulative.begin() + m, cumulative.end(), 1.0);
            break;
        }
    }
    top.BestDistribution = DistributionOfCumulative(cumulative);
    top.Best = RangeOfDistribution(top.BestDistribution);
    top.Ranks = {top.Best};
    return top;
}

TChanceTop ExactBestOfIndependent(int64_t candidates, std::span<const double> pmf, int ranks)
{
    TChanceTop top;
    top.Candidates = candidates;
    ranks = std::max(ranks, 1);
    const auto n = static_cast<double>(candidates);
    const double logChoose0 = 0;
    std::vector<double> below(pmf.size()); // F(v): one candidate's chance to be at or below v
    double sum = 0;
    for (std::size_t v = 0; v < pmf.size(); ++v) {
        sum += pmf[v];
        below[v] = std::min(1.0, sum);
    }
    if (!below.empty()) {
        below.back() = 1.0;
    }
    for (int k = 1; k <= ranks; ++k) {
        // The k-th best is at or below v when fewer than k candidates lie above v.
        std::vector<double> cumulative(below.size());
        for (std::size_t v = 0; v < below.size(); ++v) {
            const double f = below[v];
            if (f >= 1.0) {
                cumulative[v] = 1.0;
                continue;
            }
            if (f <= 0.0) {
                cumulative[v] = 0.0;
                continue;
            }
            double chance = 0;
            double logChoose = logChoose0;
            for (int j = 0; j < k && j <= candidates; ++j) {
                chance += std::exp(logChoose + j * std::log1p(-f) + (n - j) * std::log(f));
                logChoose += std::log((n - j) / (j + 1));
            }
            cumulative[v] = std::min(1.0, chance);
        }
        const std::vector<TValueChance> distribution = DistributionOfCumulative(cumulative);
        if (k == 1) {
            top.BestDistribution = distribution;
        }
        top.Ranks.push_back(RangeOfDistribution(distribution));
    }
    top.Best = top.Ranks.front();
    return top;
}

int ChanceTopDrawsFor(double nanosecondsPerDraw, int minDraws)
{
    // A tenth of a second of one core: the pool's other cores make the wait shorter, a loaded machine longer.
    constexpr double kBudgetNanoseconds = 1e8;
    const double affordable = nanosecondsPerDraw > 0 ? kBudgetNanoseconds / nanosecondsPerDraw : kChanceTopDraws;
    const int ceiling = std::max(kChanceTopDraws, minDraws);
    return static_cast<int>(std::clamp(affordable, static_cast<double>(minDraws), static_cast<double>(ceiling)));
}

namespace {

struct TRemembered
{
    std::mutex Lock;
    std::map<std::string, TChanceTop, std::less<>> Answers; // GUARDED_BY(Lock)
};

TRemembered& Remembered()
{
    static TRemembered remembered;
    return remembered;
}

} // namespace

TChanceTop RememberedChanceTop(const std::string& key, const std::function<TChanceTop()>& compute)
{
    // Each answer is a few kilobytes; a player who tries many window lengths in one session stays far below this.
    constexpr std::size_t kMaxRemembered = 512;
    TRemembered& remembered = Remembered();
    {
        const std::lock_guard lock(remembered.Lock);
        if (const auto it = remembered.Answers.find(key); it != remembered.Answers.end()) {
            return it->second;
        }
    }
    // Computed outside the lock: a long simulation must not hold up a table that asks for another key.
    TChanceTop top = compute();
    const std::lock_guard lock(remembered.Lock);
    if (remembered.Answers.size() >= kMaxRemembered) {
        remembered.Answers.clear();
    }
    remembered.Answers.emplace(key, top);
    return top;
}

void ForgetChanceTops()
{
    TRemembered& remembered = Remembered();
    const std::lock_guard lock(remembered.Lock);
    remembered.Answers.clear();
}

TChanceTop MostFrequentChanceTop(int categories, int trials)
{
    const std::string key = "most-frequent/" + std::to_string(categories) + "/" + std::to_string(trials);
    return RememberedChanceTop(key, [categories, trials] {
        // The exact sum grows with trials × categories × the range of the best: 0.3 ms for 100 numbers over 30
        // trials, 10 ms over 100, but 0.2 s over 1,000, where a thousand simulated draws take a few milliseconds.
        constexpr int kMaxExactTrials = 100;
        if (trials <= kMaxExactTrials) {
            if (TChanceTop top = ExactMostFrequent(categories, trials); top.Candidates > 0) {
                return top;
            }
        }
        const auto size = AsIndex(categories);
        // A fair đề is uniform over 100, so its remainder is uniform over any divisor of 100.
        const TScoreFairDraw score = [size, trials](TFairDraw& draw, std::vector<double>& scores) {
            std::vector<int> counts(size, 0);
            for (int t = 0; t < trials; ++t) {
                ++counts[AsIndex(draw.NextDe()) % size];
            }
            scores.assign(counts.begin(), counts.end());
        };
        // About 5 ns a trial: two digits drawn and a count.
        return SimulateChanceTop(categories, 1, score, kChanceTopSeed, ChanceTopDrawsFor(5.0 * trials));
    });
}

std::string RangeText(const TRankRange& range, int decimals)
{
    const std::string low = FormatFixed(range.Low, decimals);
    const std::string high = FormatFixed(range.High, decimals);
    return low == high ? low : low + "–" + high;
}

std::string FormatChanceTopLine(const TChanceTop& top, std::string_view what, std::string_view verb,
                                std::string_view unit, int decimals)
{
    std::string line = "May rủi: ";
    line += what;
    if (top.Candidates > 1) {
        line += " đứng đầu trong ";
        line += FormatGrouped(top.Candidates);
        line += ' ';
        line += what;
    }
    line += " thường ";
    line += verb;
    line += ' ';
    line += RangeText(top.Best, decimals);
    if (!unit.empty()) {
        line += ' ';
        line += unit;
    }
    line += " (trung vị ";
    line += FormatFixed(top.Best.Median, decimals);
    line += ')';
    return line;
}

std::string ChanceTopSourceText(const TChanceTop& top)
{
    if (top.Draws == 0) {
        return "(tính đúng)";
    }
    return "(mô phỏng " + FormatGrouped(top.Draws) + " lần, hạt giống " + std::to_string(top.Seed) + ")";
}

} // namespace morvanel
