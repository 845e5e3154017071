#pragma once
// backtest with a bet or a strategy other than the ranked rule on the đề: the replay of any strategy on any bet.

#include "app/cli/CliCommon.h"
#include "stats/BackTestRun.h"

#include <string>

namespace morvanel::cli {

struct TReplayOptions
{
    std::string Bet = "de";
    std::string Strategy = "rule";
    std::string Stake;
    std::string Set;
    std::string Kind = "bach-thu";
    std::string MinDays = "3";
    std::string Top;
    std::string Picks;
    // Set from the parse: whether these options, and --payout, were typed.
    bool Given = false;
    bool PayoutGiven = false;
};

// Adds --bet, --strategy, --stake, --set, --kind, --min-days, --top and --picks to the backtest command.
void AddReplayOptions(CLI::App& backtest, TReplayOptions& options);

// Reads which of them were typed (call from the command's callback).
void NoteReplayOptionsGiven(const CLI::App& backtest, TReplayOptions& options);

// The replay: the ranked rule's settings come from `rule` (its range, look-back, positions, mode, order, counts and
// frame); the payout from `payoutText` when typed, else the bet's default; `tries` the strategies tried by hand
// over the range (--rules-tried), which corrects the chance line's p. Prints the table or JSON as backtest
// does; a refusal throws TCliFailure with its message.
void RunReplayCommand(const TCliContext& context, const TReplayOptions& options, const TBackTestParams& rule,
                      const std::string& payoutText, int64_t tries, const std::string& csvPath, bool json);

} // namespace morvanel::cli
