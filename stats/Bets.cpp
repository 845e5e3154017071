/*
 * Bet kinds are mapped to their key names, labels, ticket counts, digit widths, tuple sizes and
 * default stake/payout prices. ScoreBet uses these to score a day's chosen numbers against the
 * day's lô counts and result digits, giving tickets, wins, cost, paid and gain. FairPresentCount
 * and FairBetMoments give the same figures as expectations and variance under a fair uniform draw.
 * Choose supplies the ticket and win counts for the xiên kinds in both the scoring and the
 * fair-draw figures.
 */
#include "stats/Bets.h"

#include "stats/Index.h"
#include "stats/LoSeries.h"

#include <cmath>
#include <vector>

namespace morvanel {

std::string_view BetKindName(TBetKind kind)
{
    switch (kind) {
    case TBetKind::Lo:
        return "lo";
    case TBetKind::Xien2:
        return "xien2";
    case TBetKind::Xien3:
        return "xien3";
    case TBetKind::Xien4:
        return "xien4";
    case TBetKind::De:
        return "de";
    case TBetKind::Dau:
        return "dau";
    case TBetKind::Duoi:
        return "duoi";
    case TBetKind::BaCang:
        return "3cang";
    }
    // A value outside the enumerators returns an empty view, which ParseBetKind then never
    // matches.
    return {};
}

// Searches kBetKinds in order for an exact, case-sensitive match of the key name; an unknown name
// gives nullopt.
std::optional<TBetKind> ParseBetKind(std::string_view name)
{
    for (const TBetKind kind : kBetKinds) {
        if (BetKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string_view BetKindLabel(TBetKind kind)
{
    switch (kind) {
    case TBetKind::Lo:
        return "Lô";
    case TBetKind::Xien2:
        return "Xiên 2";
    case TBetKind::Xien3:
        return "Xiên 3";
    case TBetKind::Xien4:
        return "Xiên 4";
    case TBetKind::De:
        return "Đề";
    case TBetKind::Dau:
        return "Đầu đề";
    case TBetKind::Duoi:
        return "Đuôi đề";
    case TBetKind::BaCang:
        return "3 càng";
    }
    return {};
}

int BetItemCount(TBetKind kind)
{
    switch (kind) {
    case TBetKind::Dau:
    case TBetKind::Duoi:
        return 10;
    case TBetKind::BaCang:
        return 1000;
    default:
        return 100;
    }
}

int BetItemDigits(TBetKind kind)
{
    // 3càng has three digits, the ten-item kinds (Dau, Duoi) one, and every other kind two.
    return kind == TBetKind::BaCang ? 3 : BetItemCount(kind) == 10 ? 1 : 2;
}

int BetTupleSize(TBetKind kind)
{
    switch (kind) {
    case TBetKind::Xien2:
        return 2;
    case TBetKind::Xien3:
        return 3;
    case TBetKind::Xien4:
        return 4;
    default:
        return 1;
    }
}

TBetPrices DefaultPrices(TBetKind kind)
{
    switch (kind) {
    case TBetKind::Lo:
        return {23, 80};
    case TBetKind::Xien2:
        return {1, 10};
    case TBetKind::Xien3:
        return {1, 40};
    case TBetKind::Xien4:
        return {1, 100};
    case TBetKind::De:
        return {1, 100};
    case TBetKind::Dau:
    case TBetKind::Duoi:
        return {1, 9};
    case TBetKind::BaCang:
        return {1, 700};
    }
    return {};
}

// The product is built up step by step, and each division is exact because c times the next factor
// is a product of i consecutive integers. Example: Choose(5, 2) goes 1·4/1 = 4, then 4·5/2 = 10.
// Choose(n, 0) is 1.
int64_t Choose(int64_t n, int k)
{
    if (k < 0 || n < k) {
        return 0;
    }
    int64_t c = 1;
    for (int i = 1; i <= k; ++i) {
        c = c * (n - k + i) / i;
    }
    return c;
}

TBetDay ScoreBet(TBetKind kind, const TBetPrices& prices, std::span<const int> items, const TLoDay& lo,
                 const TKQXSDigits& digits)
{
    TBetDay day;
    const auto m = static_cast<int64_t>(items.size());
    switch (kind) {
    case TBetKind::Lo:
        day.Tickets = m;
        for (const int n : items) {
            // Wins add up each item's count for the day, so a number drawn twice wins twice. The
            // payout is per win and not scaled by the stake. With default prices {23, 80}, three
            // numbers, one drawn twice, give cost 69, paid 160 and gain 91.
            day.Wins += lo.Count[AsIndex(n)];
        }
        day.Cost = m * prices.Stake;
        day.Paid = day.Wins * prices.Payout;
        break;
    case TBetKind::Xien2:
    case TBetKind::Xien3:
    case TBetKind::Xien4: {
        // Every k of the set is a ticket; those whose numbers all came are the k-subsets of the numbers that came.
        const int k = BetTupleSize(kind);
        // Example: Xiên 2 on four numbers, two of which came, gives Choose(4,2) = 6 tickets and
        // Choose(2,2) = 1 win; at {1, 10} that is cost 6, paid 10, gain 4.
        int64_t present = 0;
        for (const int n : items) {
            present += lo.Has(n) ? 1 : 0;
        }
        day.Tickets = Choose(m, k);
        day.Wins = Choose(present, k);
        day.Cost = day.Tickets * prices.Stake;
        day.Paid = day.Wins * prices.Payout * prices.Stake;
        break;
    }
    case TBetKind::De:
    case TBetKind::Dau:
    case TBetKind::Duoi:
    case TBetKind::BaCang: {
        // The value -1 stands for no result. For 3càng, any of digits 2..4 above 9 gives it, and
        // for the other kinds a negative De gives it. Dau compares against De's tens and Duoi
        // against its units.
        int drawn = -1;
        if (kind == TBetKind::BaCang) {
            const uint8_t a = digits[2], b = digits[3], c = digits[4];
            drawn = a > 9 || b > 9 || c > 9 ? -1 : a * 100 + b * 10 + c;
        } else if (lo.De >= 0) {
            drawn = kind == TBetKind::De ? lo.De : kind == TBetKind::Dau ? lo.De / 10 : lo.De % 10;
        }
        day.Tickets = m;
        for (const int n : items) {
            day.Wins += n == drawn ? 1 : 0;
        }
        day.Cost = m * prices.Stake;
        day.Paid = day.Wins * prices.Payout * prices.Stake;
        break;
    }
    }
    day.Gain = day.Paid - day.Cost;
    return day;
}

// Returns chance[s], the chance that exactly s of the m set numbers appear among kLoPerDay prizes,
// each prize uniform over 100 endings. Example: m = 1 after one prize gives [0.99, 0.01].
std::vector<double> FairPresentCount(int m)
{
    // Prize by prize: a prize ends in a number of the set already seen (s of m), in a new one, or outside the set.
    std::vector<double> chance(AsIndex(m) + 1, 0.0);
    chance[0] = 1.0;
    std::vector<double> next(chance.size());
    for (int prize = 0; prize < kLoPerDay; ++prize) {
        std::fill(next.begin(), next.end(), 0.0);
        for (int s = 0; s <= m; ++s) {
            const double c = chance[AsIndex(s)];
            if (c == 0) {
                continue;
            }
            next[AsIndex(s)] += c * (100.0 - (m - s)) / 100.0;
            if (s < m) {
                next[AsIndex(s) + 1] += c * (m - s) / 100.0;
            }
        }
        chance.swap(next);
    }
    return chance;
}

TBetMoments FairBetMoments(TBetKind kind, const TBetPrices& prices, int items)
{
    TBetMoments out;
    const double m = items;
    const double stake = prices.Stake;
    const double payout = prices.Payout;
    switch (kind) {
    case TBetKind::Lo: {
        // Each of the 27 prizes ends in one of the m numbers with chance m/100: the nháy are binomial.
        const double p = m / 100.0;
        // The stake cost is fixed, so the variance is payout² times the binomial variance of the
        // win count.
        out.ExpectedWins = kLoPerDay * p;
        out.ExpectedGain = payout * out.ExpectedWins - stake * m;
        out.GainVariance = payout * payout * kLoPerDay * p * (1 - p);
        break;
    }
    case TBetKind::Xien2:
    case TBetKind::Xien3:
    case TBetKind::Xien4: {
        const int k = BetTupleSize(kind);
        const std::vector<double> present = FairPresentCount(items);
        double mean = 0;
        double square = 0;
        // These are the mean and second moment of Choose(h, k) over the present-count
        // distribution; the variance is E[W²] − E[W]².
        for (std::size_t h = 0; h < present.size(); ++h) {
            const auto wins = static_cast<double>(Choose(static_cast<int64_t>(h), k));
            mean += present[h] * wins;
            square += present[h] * wins * wins;
        }
        const double perWin = payout * stake;
        out.ExpectedWins = mean;
        out.ExpectedGain = perWin * mean - stake * static_cast<double>(Choose(items, k));
        out.GainVariance = perWin * perWin * (square - mean * mean);
        break;
    }
    case TBetKind::De:
    case TBetKind::Dau:
    case TBetKind::Duoi:
    case TBetKind::BaCang: {
        // The m items are treated as distinct values of a single uniform draw. Example: Đề on 10
        // numbers at {1, 100} gives p = 0.1, expected gain 0 and variance 900.
        const double p = m / BetItemCount(kind);
        const double perWin = payout * stake;
        out.ExpectedWins = p;
        out.ExpectedGain = perWin * p - stake * m;
        out.GainVariance = perWin * perWin * p * (1 - p);
        break;
    }
    }
    return out;
}

} // namespace morvanel
