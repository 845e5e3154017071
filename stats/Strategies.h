#pragma once
// Where a replay's numbers come from, day by day: the ranked rule of the back-test, a fixed set, the live bridges,
// the longest gaps (lô gan), the day before's numbers (lô rơi), or a file of picks made elsewhere. Every strategy
// sees only the stored days before the day it plays. Plain functions of the digit rows and their lô; any thread.

#include "stats/BackTestRun.h"
#include "stats/Bets.h"
#include "stats/Bridges.h"
#include "stats/Refusal.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

enum class TStrategyKind {
    Rule, // the back-test's ranked rule: its play set of the day
    Set,  // the same items every day
    Cau,  // the numbers the live bridges of a kind point to (all, or the Top with most bridges)
    Gan,  // the Top numbers longest absent from the lô
    Roi,  // the day before's lô numbers
    File, // a file of picks: a day without picks is not played
};
inline constexpr std::array<TStrategyKind, 6> kStrategyKinds{TStrategyKind::Rule, TStrategyKind::Set,
                                                             TStrategyKind::Cau,  TStrategyKind::Gan,
                                                             TStrategyKind::Roi,  TStrategyKind::File};

// "rule", "set", "cau", "gan", "roi", "file".
std::string_view StrategyKindName(TStrategyKind kind);
std::optional<TStrategyKind> ParseStrategyKind(std::string_view name);
// "Quy tắc xếp hạng", "Dàn cố định", "Cầu", "Lô gan", "Lô rơi", "File số".
std::string_view StrategyKindLabel(TStrategyKind kind);

struct TStrategy
{
    TStrategyKind Kind = TStrategyKind::Rule;
    TBackTestParams Rule; // Rule: look-back, positions, mode, order and counts (its range and prices unused)
    std::vector<int> Set; // Set: the items, distinct
    TBridgeKind BridgeKind = TBridgeKind::BachThu; // Cau
    int MinDays = kDefaultBridgeDays;              // Cau: a bridge's run at least this long
    int Top = 0; // Cau: the Top numbers with most live bridges (0: every number a bridge points to); Gan: required
    std::map<TDateValue, std::vector<int>> Picks; // File: the items of each day
};

// One day of a replay's range: a stored day with a result, and what the strategy plays on it.
struct TPlannedDay
{
    int Index = -1;         // the day's row
    bool Played = true;     // false: a file without picks for the day
    std::vector<int> Items; // ascending
};

struct TStrategyPlan : TRefusable
{
    std::vector<TPlannedDay> Days; // oldest first
};

// The days of [from, to] that are stored with a result (both digits of the đề), oldest first, each with its items.
// Refusals: a range that ends before it starts; a strategy whose numbers are two-digit with a bet on digits or on
// 3 càng; items outside the bet's range; a Top below 1 for Gan or below 0 for Cau; a bridge minimum outside 1..99;
// the exclusion bridges (they name numbers to leave out, not to play); lô days that do not match the rows.
TStrategyPlan PlanStrategy(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, TDateValue from,
                           TDateValue to, const TStrategy& strategy, TBetKind bet);

struct TPicksFile : TRefusable
{
    std::map<TDateValue, std::vector<int>> Picks;
};

// A file of picks: the header "Ngay,So", then one line per day, "2026-08-20,13 54 83" (the items separated by
// blanks, ',' or ';' after the first comma; one day once). Items are numbers 0..maxItem written with up to
// `digits` digits. Blank lines are skipped; a byte-order mark and CR line ends are read.
TPicksFile ParsePicksFile(std::string_view text, int maxItem, int digits);

// Reads a typed set of items (numbers 0..maxItem of up to `digits` digits, separated by blanks, ',' or ';');
// repetitions dropped, ascending. Error names the first bad piece, or says the set is empty.
struct TItemSet : TRefusable
{
    std::vector<int> Items;
};
TItemSet ParseItemSet(std::string_view text, int maxItem, int digits);

// An item as the tables write it: two digits for numbers, one for digits, three for 3 càng.
std::string ItemText(TBetKind bet, int item);

} // namespace morvanel
