// backtest --bet/--strategy: any strategy on any bet at the dealer's prices, with the chance line of the bet.
#include "app/cli/CmdReplay.h"

#include "app/cli/CmdLo.h"
#include "app/cli/MissingDaysJson.h"
#include "data/DateValue.h"
#include "data/TextFormat.h"
#include "stats/Holes.h"
#include "stats/Replay.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace morvanel::cli {

namespace {

// Parses and checks an inclusive range; for example ReadWhole("--top", "0", 1, 100) throws "--top:
// "0" is not a whole number from 1 to 100".
int ReadWhole(const std::string& option, const std::string& text, int low, int high)
{
    int value = 0;
    if (!TryParseInt(text, value) || value < low || value > high) {
        throw TCliFailure{option + ": \"" + text + "\" is not a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high)};
    }
    return value;
}

// Items of a bet as typed: digits for đầu and đuôi, three-digit numbers for 3 càng, two-digit numbers otherwise.
void ItemRange(TBetKind bet, int& maxItem, int& digits)
{
    // maxItem is the bet's item count less one.
    maxItem = BetItemCount(bet) - 1;
    // 3 càng reads three digits, a ten-item bet (maxItem 9) reads one digit, and every other bet
    // two; a hundred-item bet gives maxItem 99 and digits 2.
    digits = bet == TBetKind::BaCang ? 3 : maxItem == 9 ? 1 : 2;
}

// Checks the strategy name, copies the ranked rule, refuses options that belong to another
// strategy, then fills only the fields the chosen kind uses.
TStrategy ReadStrategy(const TReplayOptions& options, TBetKind bet, const TBackTestParams& rule)
{
    const auto kind = ParseStrategyKind(options.Strategy);
    if (!kind) {
        throw TCliFailure{"--strategy: \"" + options.Strategy + "\" is not rule, set, cau, gan, roi or file"};
    }
    TStrategy strategy;
    strategy.Kind = *kind;
    strategy.Rule = rule;
    int maxItem = 0;
    int digits = 0;
    ItemRange(bet, maxItem, digits);
    // Throws when an option was typed for a strategy that does not read it, so a typed value is
    // never silently dropped.
    const auto refuseUnused = [&](bool given, const char* option) {
        if (given) {
            throw TCliFailure{std::string(option) + " does not go with --strategy " + options.Strategy};
        }
    };
    refuseUnused(!options.Set.empty() && *kind != TStrategyKind::Set, "--set");
    refuseUnused(!options.Picks.empty() && *kind != TStrategyKind::File, "--picks");
    // --top is accepted only by cau and gan.
    refuseUnused(!options.Top.empty() && *kind != TStrategyKind::Cau && *kind != TStrategyKind::Gan, "--top");
    switch (*kind) {
    case TStrategyKind::Set: {
        if (options.Set.empty()) {
            throw TCliFailure{"--strategy set needs --set \"…\""};
        }
        const TItemSet set = ParseItemSet(options.Set, maxItem, digits);
        if (!set.Ok) {
            throw TCliFailure{"--set: " + set.Refusal};
        }
        strategy.Set = set.Items;
        break;
    }
    case TStrategyKind::File: {
        if (options.Picks.empty()) {
            throw TCliFailure{"--strategy file needs --picks FILE"};
        }
        // The whole file is read as bytes into one string and parsed against the bet's item range
        // and digit count.
        std::ifstream in(options.Picks, std::ios::binary);
        if (!in) {
            throw TCliFailure{"--picks: cannot read \"" + options.Picks + "\""};
        }
        std::ostringstream text;
        text << in.rdbuf();
        const TPicksFile file = ParsePicksFile(text.str(), maxItem, digits);
        if (!file.Ok) {
            throw TCliFailure{options.Picks + ": " + file.Refusal};
        }
        strategy.Picks = file.Picks;
        break;
    }
    case TStrategyKind::Cau: {
        const auto bridge = ParseBridgeKind(options.Kind);
        if (!bridge) {
            throw TCliFailure{"--kind: \"" + options.Kind + "\" is not bach-thu, lon, hai-nhay, ca-cap or de"};
        }
        strategy.BridgeKind = *bridge;
        strategy.MinDays = ReadWhole("--min-days", options.MinDays, kMinBridgeDays, kMaxBridgeDays);
        // Without --top the count is 0, which the option's help describes as all numbers; a typed
        // value must lie in 1-100.
        strategy.Top = options.Top.empty() ? 0 : ReadWhole("--top", options.Top, 1, 100);
        break;
    }
    case TStrategyKind::Gan:
        // Unlike cau, gan has no default for --top and refuses to run without it.
        if (options.Top.empty()) {
            throw TCliFailure{"--strategy gan needs --top M (how many of the longest gaps are played)"};
        }
        strategy.Top = ReadWhole("--top", options.Top, 1, 100);
        break;
    // Rule and roi use nothing beyond the copied rule.
    case TStrategyKind::Rule:
    case TStrategyKind::Roi:
        break;
    }
    return strategy;
}

void WriteJson(const TReplayResult& r, const TReplayParams& params)
{
    TJsonWriter json;
    json.BeginObject();
    json.Key("bet").String(BetKindName(r.Bet));
    json.Key("strategy").String(StrategyKindName(params.Strategy.Kind));
    json.Key("prices").BeginObject();
    json.Key("stake").Int(r.Prices.Stake);
    json.Key("payout").Int(r.Prices.Payout);
    json.EndObject();
    json.Key("rows").BeginArray();
    for (const TReplayRow& row : r.Rows) {
        json.BeginObject();
        json.Key("STT").Int(row.STT);
        json.Key("Ngay").String(DateToNgayText(row.Ngay));
        json.Key("played").Bool(row.Played);
        json.Key("numbers").BeginArray();
        for (const int item : row.Items) {
            json.String(ItemText(r.Bet, item));
        }
        json.EndArray();
        json.Key("came").String(row.Came);
        json.Key("tickets").Int(row.Score.Tickets);
        json.Key("wins").Int(row.Score.Wins);
        json.Key("gain").Int(row.Score.Gain);
        json.Key("TongCong").Int(row.TongCong);
        // The "Khung" key appears only for frames longer than one day, and an unplayed row gets an
        // empty string.
        if (r.Frame > 1) {
            json.Key("Khung").String(row.Played ? FrameDayText(row.FrameDay) : "");
        }
        // "Thieu" is written only for rows that have missing days.
        if (!row.Missing.empty()) {
            WriteMissingDaysJson(json, row.Missing, "Thieu");
        }
        json.EndObject();
    }
    json.EndArray();
    json.Key("summary").String(r.Summary);
    json.Key("chance").BeginObject();
    json.Key("total").Int(r.Total);
    json.Key("expected_total").Double(r.ExpectedTotal);
    json.Key("z").Double(r.Z);
    json.Key("p").Double(r.P);
    // The tries count and the adjusted p appear only when more than one strategy was tried.
    if (r.Tries > 1) {
        json.Key("rules_tried").Int(r.Tries);
        json.Key("p_adjusted").Double(r.AdjustedP);
    }
    json.Key("wins").Int(r.Wins);
    json.Key("expected_wins").Double(r.ExpectedWins);
    json.Key("played_days").Int(r.PlayedDays);
    json.Key("not_played_days").Int(r.NotPlayedDays);
    json.EndObject();
    json.Key("chance_line").String(r.ChanceLine);
    if (r.Frame > 1) {
        json.Key("frame_line").String(r.FrameLine);
    }
    WriteMissingDaysJson(json, r.MissingDays);
    json.Key("missing_line").String(r.MissingLine);
    json.EndObject();
    std::cout << json.Text() << '\n';
}

// The items of a row for the text table: at most twelve, then how many in all.
std::string ShortItems(const TReplayResult& r, const TReplayRow& row)
{
    // Unplayed rows and lists of up to twelve items go through ReplayItemsText unchanged.
    if (!row.Played || row.Items.size() <= 12) {
        return ReplayItemsText(r, row);
    }
    std::string text;
    // Longer lists show their first ten items, then the count; fifteen items print ten numbers and
    // "… (15 số)".
    for (std::size_t i = 0; i < 10; ++i) {
        text += ItemText(r.Bet, row.Items[i]) + " ";
    }
    return text + "… (" + std::to_string(row.Items.size()) + " số)";
}

void WriteText(const TReplayResult& r, const TReplayParams& params)
{
    // Lô is priced per điểm and per nháy, every other bet as a stake and what one hit pays.
    std::cout << BetKindLabel(r.Bet) << " · " << StrategyKindLabel(params.Strategy.Kind) << " · giá: "
              << (r.Bet == TBetKind::Lo
                      ? "1 điểm " + std::to_string(r.Prices.Stake) + ", 1 nháy " + std::to_string(r.Prices.Payout)
                      : "cược " + std::to_string(r.Prices.Stake) + ", 1 ăn " + std::to_string(r.Prices.Payout))
              << '\n';
    std::vector<std::string> header(kReplayColumnTitles.begin(), kReplayColumnTitles.end());
    // One alignment flag for each of the seven cells every row gets below.
    std::vector<bool> right{true, false, false, false, true, true, true};
    // Extra columns are appended in the same order as the extra cells of each row, so titles and
    // cells stay aligned.
    if (r.Frame > 1) {
        header.emplace_back(kFrameDayTitle);
        right.push_back(false);
    }
    const bool missing = !r.MissingDays.empty();
    if (missing) {
        header.emplace_back(kMissingTitle);
        right.push_back(false);
    }
    TTextTable table(std::move(header), std::move(right));
    for (const TReplayRow& row : r.Rows) {
        std::vector<std::string> cells{
            std::to_string(row.STT),       FormatDateDMY(row.Ngay),       ShortItems(r, row),         row.Came,
            FormatGrouped(row.Score.Wins), FormatGrouped(row.Score.Gain), FormatGrouped(row.TongCong)};
        if (r.Frame > 1) {
            cells.push_back(row.Played ? FrameDayText(row.FrameDay) : "");
        }
        if (missing) {
            cells.push_back(MissingDaysText(row.Missing));
        }
        table.AddRow(std::move(cells));
    }
    std::cout << table.ToString() << '\n' << r.Summary << '\n';
    // The frame and missing lines are printed only when the result filled them.
    if (!r.FrameLine.empty()) {
        std::cout << r.FrameLine << '\n';
    }
    std::cout << r.ChanceLine << '\n';
    if (!r.MissingLine.empty()) {
        std::cout << r.MissingLine << '\n';
    }
}

} // namespace

void AddReplayOptions(CLI::App& backtest, TReplayOptions& options)
{
    // The options are bound by reference, so `options` must outlive the parse.
    backtest.add_option("--bet", options.Bet, "lo, xien2, xien3, xien4, de, dau, duoi or 3cang")->capture_default_str();
    backtest.add_option("--strategy", options.Strategy, "rule, set, cau, gan, roi or file")->capture_default_str();
    backtest.add_option("--stake", options.Stake,
                        "Stake per number (per điểm for lô); default: the bet's common price (lô 23, others 1)");
    backtest.add_option("--set", options.Set, "The numbers of --strategy set, e.g. \"13 54 83\"");
    backtest.add_option("--kind", options.Kind, "Bridges of --strategy cau: bach-thu, lon, hai-nhay, ca-cap, de")
        ->capture_default_str();
    backtest.add_option("--min-days", options.MinDays, "Bridges of --strategy cau: the shortest live run (1-99)")
        ->capture_default_str();
    backtest.add_option("--top", options.Top,
                        "--strategy cau: the M numbers with most bridges (default all); gan: the M longest gaps");
    backtest.add_option("--picks", options.Picks, "--strategy file: a CSV \"Ngay,So\" of each day's numbers");
}

void NoteReplayOptionsGiven(const CLI::App& backtest, TReplayOptions& options)
{
    options.Given = false;
    // Given becomes true when any of these was typed at least once.
    for (const char* name : {"--bet", "--strategy", "--stake", "--set", "--kind", "--min-days", "--top", "--picks"}) {
        options.Given = options.Given || backtest.get_option(name)->count() > 0;
    }
    // get_option("--payout") requires --payout to be registered on this same command; CLI11 throws
    // for an unknown name.
    options.PayoutGiven = backtest.get_option("--payout")->count() > 0;
}

void RunReplayCommand(const TCliContext& context, const TReplayOptions& options, const TBackTestParams& rule,
                      const std::string& payoutText, int64_t tries, const std::string& csvPath, bool json)
{
    // The bet is read first because the default prices and the strategy's item range depend on it.
    const auto bet = ParseBetKind(options.Bet);
    if (!bet) {
        throw TCliFailure{"--bet: \"" + options.Bet + "\" is not lo, xien2, xien3, xien4, de, dau, duoi or 3cang"};
    }
    TReplayParams params;
    params.From = rule.FromDate;
    params.To = rule.ToDate;
    params.Bet = *bet;
    params.Frame = rule.Frame;
    params.Tries = tries;
    params.Prices = DefaultPrices(*bet);
    if (!options.Stake.empty()) {
        // A typed stake replaces only the stake of the default prices and must lie in 1 to
        // kMaxStake.
        params.Prices.Stake = ReadWhole("--stake", options.Stake, 1, kMaxStake);
    }
    if (options.PayoutGiven) {
        // payoutText is read only when --payout was typed; otherwise the bet's default payout
        // stays.
        params.Prices.Payout = ReadWhole("--payout", payoutText, 1, kMaxBetPayout);
    }
    // Every input is checked before the store is loaded, so a refusal reads no file.
    params.Strategy = ReadStrategy(options, *bet, rule);

    const TLoStore store = LoadLoStore(context);
    const TReplayResult result = RunReplay(store.Rows, store.Lo, params);
    if (!result.Ok) {
        throw TCliFailure{result.Refusal};
    }
    if (!csvPath.empty()) {
        // The state of the stream is checked after writing, so a failure to open or to write both
        // throw, and then nothing is printed.
        std::ofstream out(csvPath, std::ios::binary);
        out << ReplayRowsToCsv(result);
        if (!out) {
            throw TCliFailure{"--csv: cannot write \"" + csvPath + "\""};
        }
    }
    json ? WriteJson(result, params) : WriteText(result, params);
}

} // namespace morvanel::cli
