// The search command: every rule over a range, ranked on its older part and scored on the newer part, with a
// progress bar on standard error and the table (or JSON) on standard output. Bad input names the value and runs
// nothing.
#include "app/cli/CliCommon.h"
#include "app/cli/MissingDaysJson.h"
#include "data/DateValue.h"
#include "data/TextFormat.h"
#include "stats/BackTestRun.h"
#include "stats/Positions.h"
#include "stats/Search.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

namespace morvanel::cli {

namespace {

// All values stay text until RunSearchCommand parses them, so each failure names its option.
struct TSearchOptions
{
    std::string From;
    std::string To;
    std::string Days = "30";
    std::string Positions;
    std::string Split = "0.7";
    std::string Top = "20";
    std::string Payout = "100";
    bool Json = false;
};

// A text counts only if std::stod reads all of it, so "0.7x" is refused; stod's exceptions set
// used to 0, and infinities and NaN are refused too.
double ParseSplit(const std::string& text)
{
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !std::isfinite(value)) {
        throw TCliFailure{"--split: \"" + text + "\" is not a number between 0 and 1"};
    }
    return value;
}

// At least 1, with no upper bound here.
int ParseTop(const std::string& text)
{
    int value = 0;
    if (!TryParseInt(text, value) || value < 1) {
        throw TCliFailure{"--top: \"" + text + "\" is not a whole number of at least 1"};
    }
    return value;
}

// Inclusive range 1 to kMaxPayout.
int ParsePayout(const std::string& text)
{
    int value = 0;
    if (!TryParseInt(text, value) || value < 1 || value > kMaxPayout) {
        throw TCliFailure{"--payout: \"" + text + "\" is not a whole number from 1 to " + std::to_string(kMaxPayout)};
    }
    return value;
}

// One-decimal percentage, e.g. 7 wins of 20 tested gives "35.0%"; no tested days gives "-" instead
// of dividing by zero.
std::string Rate(int wins, int tested)
{
    return tested > 0 ? FormatFixed(100.0 * wins / tested, 1) + "%" : "-";
}

// Only positive values get a "+"; zero and negative values print as FormatFixed gives them.
std::string SignedFixed(double value, int decimals)
{
    return (value > 0 ? "+" : "") + FormatFixed(value, decimals);
}

// Joins the per-kind counts with commas, e.g. counts 2, 0, 1, 3 give "2,0,1,3".
std::string CountsText(const TSearchRule& rule)
{
    std::string out;
    for (std::size_t k = 0; k < kKindCount; ++k) {
        out += (k ? "," : "") + std::to_string(rule.Counts[k]);
    }
    return out;
}

// withChance adds z and p; the older part omits them, since it was used to rank the rules.
void WritePart(TJsonWriter& json, const TSearchPartFigures& part, bool withChance)
{
    json.BeginObject();
    json.Key("total").Int(part.Total);
    json.Key("wins").Int(part.Wins);
    json.Key("tested").Int(part.Tested);
    if (withChance) {
        json.Key("z").Double(part.Chance.Z);
        json.Key("p").Double(part.Chance.P);
    }
    json.EndObject();
}

// The search as JSON: the two parts, the rules tried and each listed rule's figures in both parts.
void PrintSearchJson(const TSearchResult& result, int payout)
{
    TJsonWriter json;
    json.BeginObject();
    json.Key("older").BeginObject();
    json.Key("from").String(DateToNgayText(result.OlderFrom));
    json.Key("to").String(DateToNgayText(result.OlderTo));
    json.EndObject();
    json.Key("newer").BeginObject();
    json.Key("from").String(DateToNgayText(result.NewerFrom));
    json.Key("to").String(DateToNgayText(result.NewerTo));
    json.EndObject();
    json.Key("rules_tried").Int(result.RulesTried);
    // The payout is written only when it differs from the default, matching the text output.
    if (payout != kDefaultPayout) {
        json.Key("payout").Int(payout);
    }
    json.Key("rules").BeginArray();
    for (const TSearchRow& row : result.Rows) {
        json.BeginObject();
        json.Key("mode").String(std::string(ModeText(row.Rule.ExcludeMode)));
        json.Key("order").String(std::string(OrderText(row.Rule.Ascending)));
        json.Key("counts").BeginArray();
        for (int c : row.Rule.Counts) {
            json.Int(c);
        }
        json.EndArray();
        json.Key("days").Int(row.Rule.LookBack);
        json.Key("older");
        WritePart(json, row.Older, false);
        json.Key("newer");
        WritePart(json, row.Newer, true);
        json.EndObject();
    }
    json.EndArray();
    json.Key("caution").String(result.Caution);
    WriteMissingDaysJson(json, result.MissingDays);
    json.EndObject();
    std::cout << json.Text() << '\n';
}

// The search as the window shows it: the two parts, the rules tried and the table of the listed rules.
void PrintSearchText(const TSearchResult& result, int payout)
{
    std::cout << "Phần cũ (để chọn): " << FormatDateDMY(result.OlderFrom) << " - " << FormatDateDMY(result.OlderTo)
              << ", " << result.OlderDays << " ngày test\n"
              << "Phần mới (để kiểm): " << FormatDateDMY(result.NewerFrom) << " - " << FormatDateDMY(result.NewerTo)
              << ", " << result.NewerDays << " ngày test\n"
              << "Đã thử " << FormatGrouped(result.RulesTried) << " quy tắc\n";
    if (payout != kDefaultPayout) {
        std::cout << "Tỷ lệ trả thưởng: 1 ăn " << payout << '\n';
    }
    std::cout << '\n';
    // Eleven titles and eleven alignment flags; the counts column uses the Đ,Đ,T,C order of
    // CountsText.
    TTextTable table({"#", "Cách Lấy", "Sắp Xếp", "Đ,Đ,T,C", "Số Ngày TK", "Cũ: Tổng Cộng", "Cũ: Win", "Mới: Tổng Cộng",
                      "Mới: Win", "Mới: z", "Mới: p"},
                     {true, false, false, false, true, true, true, true, true, true, true});
    // Rank follows the order of result.Rows, starting at 1.
    int rank = 1;
    for (const TSearchRow& row : result.Rows) {
        table.AddRow({std::to_string(rank++), std::string(ModeText(row.Rule.ExcludeMode)),
                      std::string(OrderText(row.Rule.Ascending)), CountsText(row.Rule),
                      std::to_string(row.Rule.LookBack), FormatGrouped(row.Older.Total),
                      Rate(row.Older.Wins, row.Older.Tested), FormatGrouped(row.Newer.Total),
                      Rate(row.Newer.Wins, row.Newer.Tested), SignedFixed(row.Newer.Chance.Z, 2),
                      FormatFixed(row.Newer.Chance.P, 3)});
    }
    std::cout << table.ToString() << '\n' << result.Caution << '\n';
    if (!result.MissingDays.empty()) {
        std::cout << FormatMissingLine(result.MissingDays) << '\n';
    }
}

void RunSearchCommand(const TCliContext& context, const TSearchOptions& options)
{
    TSearchParams params;
    params.FromDate = ParseDateOption("--from", options.From);
    params.ToDate = ParseDateOption("--to", options.To);
    // Position errors keep their own message; an invalid_argument is attributed to --days, so any
    // other parser must not throw it.
    try {
        params.LookBacks = ParseLookBackList(options.Days);
        params.Positions = ParseTestPositions(options.Positions);
    } catch (const TPositionError& e) {
        throw TCliFailure{e.what()};
    } catch (const std::invalid_argument& e) {
        throw TCliFailure{"--days: " + std::string(e.what())};
    }
    // Split, top and payout are parsed after the lists, so the first bad value met is the one
    // reported.
    params.Split = ParseSplit(options.Split);
    params.Top = ParseTop(options.Top);
    params.Payout = ParsePayout(options.Payout);

    // The store is loaded only after every option is valid.
    const auto store = context.LoadStore(TLoadScope::DigitRowsOnly);
    TProgressBar bar("Tìm");
    const TSearchResult result =
        RunSearch(store->OptimizedRows(), params, [&bar](int64_t done, int64_t total) { bar.Update(done, total); });
    // The bar is finished before the refusal check, so standard error ends its line even when the
    // search refuses.
    bar.Finish();
    if (!result.Ok) {
        throw TCliFailure{result.Refusal};
    }

    if (options.Json) {
        PrintSearchJson(result, params.Payout);
    } else {
        PrintSearchText(result, params.Payout);
    }
}

} // namespace

void RegisterSearchCommands(CLI::App& app, TCliContext& context)
{
    // The options live on the heap, shared with the callback, so the bound fields outlive this
    // function.
    auto options = std::make_shared<TSearchOptions>();
    auto* search = app.add_subcommand(
        "search", "Try every rule over a range: rank on the older part, score the top rules on the newer part");
    context.AddDirOption(*search);
    search->add_option("--from", options->From, "First (oldest) day, YYYY-MM-DD")->required();
    search->add_option("--to", options->To, "Last (newest) day, YYYY-MM-DD")->required();
    search->add_option("--days", options->Days, "Look-backs to try, e.g. 7,14,30,60")->capture_default_str();
    search->add_option("--positions", options->Positions, "Positions counted (default: all 107)");
    search->add_option("--split", options->Split, "Share of the tested days, oldest first, that ranks the rules")
        ->capture_default_str();
    search->add_option("--top", options->Top, "Rules listed")->capture_default_str();
    search->add_option("--payout", options->Payout, "Tỷ lệ trả thưởng: a hit of 1 pays X (1 ăn X, 1-100)")
        ->capture_default_str();
    search->add_flag("--json", options->Json, "Print JSON instead of a table");
    search->callback([&context, options] { RunSearchCommand(context, *options); });
}

} // namespace morvanel::cli
