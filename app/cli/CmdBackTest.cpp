// The backtest command: the rule of ranked picks replayed over a past range, as the back-test window runs it,
// printed as the window's table with its summary lines, or as JSON. Bad input names the value and runs nothing.
#include "app/cli/CliCommon.h"
#include "app/cli/CmdReplay.h"
#include "app/cli/MissingDaysJson.h"
#include "data/DateValue.h"
#include "data/TextFormat.h"
#include "stats/BackTestCsv.h"
#include "stats/BackTestRun.h"
#include "stats/Equity.h"
#include "stats/Holes.h"
#include "stats/Positions.h"
#include "stats/Statistics.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <memory>

namespace morvanel::cli {

namespace {

struct TBackTestOptions
{
    std::string From;
    std::string To;
    std::string Days = "30";
    std::string Positions;
    std::string Mode = "Loại";
    std::string Order = "Tăng";
    std::string Counts = "1,1,1,1";
    std::string Frame = "1";
    std::string Payout = "100";
    std::string ChosenOn;
    std::string RulesTried;
    std::string Csv;
    bool Json = false;
    TReplayOptions Replay; // another bet or strategy than the ranked rule on the đề
};

int ParseWholeOption(const std::string& option, const std::string& text, int low, int high)
{
    int value = 0;
    if (!TryParseInt(text, value) || value < low || value > high) {
        throw TCliFailure{option + ": \"" + text + "\" is not a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high)};
    }
    return value;
}

int64_t ReadRulesTried(const std::string& text)
{
    long long tried = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, tried);
    if (ec != std::errc() || end != last || tried < 1) {
        throw TCliFailure{"--rules-tried: \"" + text + "\" is not a whole number of at least 1"};
    }
    return tried;
}

// "--chosen-on D1:D2 --rules-tried N": the rule was the best of N rules a search tried on D1..D2. "--rules-tried N"
// alone: N rules tried by hand over this range, this one included.
void ReadTries(const TBackTestOptions& options, TBackTestParams& params)
{
    if (options.ChosenOn.empty()) {
        if (!options.RulesTried.empty()) {
            params.RulesTriedByHand = ReadRulesTried(options.RulesTried);
        }
        return;
    }
    if (options.RulesTried.empty()) {
        throw TCliFailure{"--chosen-on needs --rules-tried: how many rules the search chose this one from"};
    }
    const std::vector<std::string> days = SplitAt(options.ChosenOn, ':');
    if (days.size() != 2) {
        throw TCliFailure{"--chosen-on: \"" + options.ChosenOn + "\" is not FIRST:LAST (YYYY-MM-DD:YYYY-MM-DD)"};
    }
    TChosenOrigin& chosen = params.Chosen;
    chosen.Given = true;
    chosen.From = ParseDateOption("--chosen-on", days[0]);
    chosen.To = ParseDateOption("--chosen-on", days[1]);
    chosen.RulesTried = ReadRulesTried(options.RulesTried);
}

// The selector's text: true for its first item, false for its second; the ASCII spelling is accepted too.
bool ReadChoice(const std::string& option, const std::string& text, std::string_view first, std::string_view firstAscii,
                std::string_view second, std::string_view secondAscii)
{
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (text == first || lower == firstAscii) {
        return true;
    }
    if (text == second || lower == secondAscii) {
        return false;
    }
    throw TCliFailure{option + ": \"" + text + "\" is neither " + std::string(first) + " (" + std::string(firstAscii) +
                      ") nor " + std::string(second) + " (" + std::string(secondAscii) + ")"};
}

std::array<int, kKindCount> ReadCounts(const std::string& text)
{
    const std::vector<std::string> pieces = SplitAt(text, ',');
    if (pieces.size() != kKindCount) {
        throw TCliFailure{"--counts: \"" + text + "\" must hold four counts H,T,S,C (head, tail, sum, touch)"};
    }
    // The window's count edits read what is not an integer as 0; a count typed on the command line that is not one
    // is a mistake, and taking it as 0 would run a rule nobody asked for.
    std::array<int, kKindCount> counts{};
    for (std::size_t k = 0; k < kKindCount; ++k) {
        std::string_view piece = pieces[k];
        while (!piece.empty() && piece.front() == ' ') {
            piece.remove_prefix(1);
        }
        while (!piece.empty() && piece.back() == ' ') {
            piece.remove_suffix(1);
        }
        if (!TryParseInt(piece, counts[k]) || counts[k] < 0) {
            throw TCliFailure{"--counts: \"" + pieces[k] + "\" in \"" + text +
                              "\" is not a whole number of at least 0"};
        }
    }
    return counts;
}

void WriteBackTestCsv(const std::string& path, const TBackTestResult& result)
{
    std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    if (!out) {
        throw TCliFailure{"Cannot write \"" + path + "\""};
    }
    out << BackTestRowsToCsv(result.Rows, result.RuleTitle, result.Frame, result.Chosen.Given);
    out.close();
    if (!out) {
        throw TCliFailure{"Writing \"" + path + "\" failed"};
    }
}

// The keys of the settings beyond the rule, each only when it differs from a plain run, so that a plain run's
// JSON stays as it is.
void WriteSettingsJson(TJsonWriter& json, const TBackTestScores& result, const TChosenOrigin& chosen)
{
    if (result.Payout != kDefaultPayout) {
        json.Key("payout").Int(result.Payout);
    }
    if (result.Frame > 1) {
        json.Key("frame").BeginObject();
        json.Key("days").Int(result.Frame);
        json.Key("frames").Int(result.Frames.Frames);
        json.Key("hits_on_day").BeginArray();
        for (int d = 0; d < result.Frame; ++d) {
            json.Int(result.Frames.HitsOnDay[static_cast<std::size_t>(d)]);
        }
        json.EndArray();
        json.Key("missed_frames").Int(result.Frames.MissedFrames);
        json.Key("longest_missed_run").Int(result.Frames.LongestMissedRun);
        json.Key("last_frame_open").Bool(result.Frames.LastFrameOpen);
        json.Key("line").String(result.FrameLine);
        json.EndObject();
    }
    if (chosen.Given) {
        json.Key("chosen").BeginObject();
        json.Key("from").String(DateToNgayText(chosen.From));
        json.Key("to").String(DateToNgayText(chosen.To));
        json.Key("rules_tried").Int(chosen.RulesTried);
        json.Key("judged").Bool(result.Judged);
        json.Key("judged_days").Int(result.JudgedDays);
        if (result.Judged) {
            json.Key("judged_from").String(DateToNgayText(result.JudgedFrom));
            json.Key("judged_to").String(DateToNgayText(result.JudgedTo));
        }
        json.Key("line").String(result.ChosenLine);
        // The summary covers the days outside the chosen part; the chosen part's own figures stand here.
        const TPartFigures outside = result.Parts.Outside();
        json.Key("days_before").Int(result.Parts.Before.Days);
        json.Key("days_after").Int(result.Parts.After.Days);
        json.Key("outside_wins").Int(outside.Wins);
        json.Key("outside_total").Int(outside.Total);
        json.Key("chosen_days").Int(result.Parts.Chosen.Days);
        json.Key("chosen_wins").Int(result.Parts.Chosen.Wins);
        json.Key("chosen_total").Int(result.Parts.Chosen.Total);
        json.Key("chosen_line").String(result.Parts.ChosenPartLine);
        json.EndObject();
    }
}

constexpr std::size_t kJsonPiece = 64 * 1024;

// The rows of the run, each put together in one piece: seven thousand rows through the writer's key and value calls
// cost more than the rest of the output. The text goes out in pieces of about kJsonPiece as it grows.
void WriteJsonRows(TJsonWriter& json, const TBackTestScores& result, const TChosenOrigin& chosen)
{
    std::string rule;
    std::string row;
    int32_t stt = 0;
    int32_t total = 0;
    const auto appendInt = [&row](long long value) {
        char buf[24];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
        row.append(buf, end);
    };
    for (std::size_t i = 0; i < result.Days.size(); ++i) {
        const TScoredDay& day = result.Days[i];
        json.FlushTo(std::cout, kJsonPiece);
        total += day.ThangThua;
        rule.clear();
        AppendRuleText(rule, day);
        row.assign("{\"STT\":");
        appendInt(++stt);
        row += ",\"Ngay\":";
        AppendJsonString(row, DateToNgayText(day.Ngay));
        row += ",\"DanLoai\":";
        AppendJsonString(row, rule);
        row += ",\"RODA\":\"";
        row += static_cast<char>('0' + day.Tens);
        row += static_cast<char>('0' + day.Units);
        row += "\",\"ThangThua\":";
        appendInt(day.ThangThua);
        row += ",\"TongCong\":";
        appendInt(total);
        if (result.Frame > 1) {
            row += ",\"Khung\":\"";
            row += FrameDayText(day.FrameDay);
            row += '"';
        }
        if (chosen.Given) {
            row += ",\"Phan\":\"";
            row += PartText(InChosenPart(chosen, day.Ngay));
            row += '"';
        }
        if (!result.MissingDays.empty()) {
            const std::vector<TDateValue> missing = MissingBeforeDay(result, i);
            for (std::size_t m = 0; m < missing.size(); ++m) {
                row += m == 0 ? ",\"Thieu\":[" : ",";
                AppendJsonString(row, DateToNgayText(missing[m]));
            }
            row += missing.empty() ? "" : "]";
        }
        row += '}';
        json.Raw(row);
    }
}

// The run's chance against a fair draw; null when the rule was chosen on every day of the run (no verdict).
void WriteChanceJson(TJsonWriter& json, const TBackTestScores& result, const TChosenOrigin& chosen,
                     bool rulesTriedGiven)
{
    if (result.Judged) {
        json.Key("chance").BeginObject();
        // The hits are compared with the expected hits. While every hit on a day at risk is a win they go by the
        // winning days' names; where the payout makes some hit gain nothing the names say that hits are counted,
        // as the chance line does.
        const bool hitsAreWins = result.Chance.HitGainsNothingDays == 0;
        json.Key(hitsAreWins ? "expected_wins" : "expected_hits").Double(result.Chance.ExpectedHits);
        if (result.Payout != kDefaultPayout) {
            json.Key("expected_total").Double(result.Chance.Expected);
        }
        json.Key(hitsAreWins ? "wins" : "hits").Int(result.Chance.Hits);
        json.Key("z").Double(result.Chance.Z);
        json.Key("p").Double(result.Chance.P);
        if (!chosen.Given && rulesTriedGiven) {
            json.Key("p_adjusted").Double(result.Chance.AdjustedP());
        }
        json.Key("risk_days").Int(result.Chance.RiskDays);
        json.Key("no_play_days").Int(result.Chance.NoPlayDays);
        json.Key("full_play_days").Int(result.Chance.FullPlayDays);
        json.EndObject();
    } else {
        json.Key("chance").Null(); // the rule was chosen on every day of the run: no verdict
    }
}

// A whole-history run gives about 1 MB of text: it goes out in pieces, written straight from the scored days, with no
// row or text kept per day.
void PrintBackTestJson(const TBackTestScores& result, const TChosenOrigin& chosen, bool rulesTriedGiven)
{
    TJsonWriter json;
    json.BeginObject();
    json.Key("rows").BeginArray();
    WriteJsonRows(json, result, chosen);
    json.EndArray();
    json.Key("summary").String(result.Summary);
    const TEquity equity = ComputeEquityOfDays(result.Days);
    json.Key("drawdown").Int(equity.Drawdown);
    json.Key("longest_losing_run").Int(equity.LongestLosingRun);
    WriteChanceJson(json, result, chosen, rulesTriedGiven);
    json.Key("chance_line").String(result.ChanceLine);
    WriteMissingDaysJson(json, result.MissingDays);
    json.Key("missing_line").String(result.MissingLine);
    WriteSettingsJson(json, result, chosen);
    json.EndObject();
    std::cout << json.Text() << '\n';
}

// The window's table of the run, its summary and the lines under it.
void PrintBackTestTable(const TBackTestResult& result)
{
    const auto titles = BackTestColumnTitles(result.RuleTitle);
    std::vector<std::string> header(titles.begin(), titles.end());
    std::vector<bool> rightAligned{true, false, false, true, true, true};
    const bool frames = result.Frame > 1;
    if (frames) {
        header.emplace_back(kFrameDayTitle);
        rightAligned.push_back(false);
    }
    const bool parts = result.Chosen.Given;
    if (parts) {
        header.emplace_back(kPartTitle);
        rightAligned.push_back(false);
    }
    const bool missing = !result.MissingDays.empty();
    if (missing) {
        header.emplace_back(kMissingTitle);
        rightAligned.push_back(false);
    }
    TTextTable table(std::move(header), std::move(rightAligned));
    for (const TBackTestRow& row : result.Rows) {
        std::vector<std::string> cells{std::to_string(row.STT),      FormatDateDMY(row.Ngay),    row.DanLoai, row.RODA,
                                       FormatGrouped(row.ThangThua), FormatGrouped(row.TongCong)};
        if (frames) {
            cells.push_back(FrameDayText(row.FrameDay));
        }
        if (parts) {
            cells.emplace_back(PartText(row.InChosenPart));
        }
        if (missing) {
            cells.push_back(MissingDaysText(row.Missing));
        }
        table.AddRow(std::move(cells));
    }
    std::cout << table.ToString() << '\n' << result.Summary << '\n';
    for (const std::string* line : {&result.Parts.ChosenPartLine, &result.FrameLine, &result.ChosenLine,
                                    &result.ChanceLine, &result.MissingLine}) {
        if (!line->empty()) {
            std::cout << *line << '\n';
        }
    }
    std::cout << FormatEquityLine(ComputeEquity(result.Rows)) << '\n';
}

void RunBackTestCommand(const TCliContext& context, const TBackTestOptions& options)
{
    TBackTestParams params;
    params.FromDate = ParseDateOption("--from", options.From);
    params.ToDate = ParseDateOption("--to", options.To);
    params.LookBack = ParseWholeOption("--days", options.Days, 1, 1'000'000);
    if (params.FromDate > params.ToDate) {
        throw TCliFailure{"--from " + options.From + " is after --to " + options.To + ": the range runs backwards"};
    }
    params.ExcludeMode = ReadChoice("--mode", options.Mode, "Loại", "loai", "Lấy", "lay");
    params.Ascending = ReadChoice("--order", options.Order, "Tăng", "tang", "Giảm", "giam");
    const auto counts = ReadCounts(options.Counts);
    params.HeadCount = counts[KindHead];
    params.TailCount = counts[KindTail];
    params.SumCount = counts[KindSum];
    params.TouchCount = counts[KindTouch];
    params.Frame = ParseWholeOption("--frame", options.Frame, 1, kMaxFrame);
    if (options.Replay.Given) {
        try {
            params.Positions = ParseTestPositions(options.Positions);
        } catch (const TPositionError& e) {
            throw TCliFailure{e.what()};
        }
        if (!options.ChosenOn.empty()) {
            throw TCliFailure{"--chosen-on goes with the ranked rule on the đề only"};
        }
        const int64_t tries = options.RulesTried.empty() ? 1 : ReadRulesTried(options.RulesTried);
        RunReplayCommand(context, options.Replay, params, options.Payout, tries, options.Csv, options.Json);
        return;
    }
    params.Payout = ParseWholeOption("--payout", options.Payout, 1, kMaxPayout);
    ReadTries(options, params);
    try {
        params.Positions = ParseTestPositions(options.Positions);
    } catch (const TPositionError& e) {
        throw TCliFailure{e.what()};
    }

    const auto store = context.LoadStore(TLoadScope::DigitRowsOnly);
    TBackTestScores scores = ScoreBackTest(store->OptimizedRows(), params);
    if (!scores.Ok) {
        throw TCliFailure{scores.Refusal};
    }
    if (options.Json) {
        if (!options.Csv.empty()) {
            WriteBackTestCsv(options.Csv, RowsOfScores(TBackTestScores(scores)));
        }
        PrintBackTestJson(scores, params.Chosen, !options.RulesTried.empty());
        return;
    }
    const TBackTestResult result = RowsOfScores(std::move(scores));
    if (!options.Csv.empty()) {
        WriteBackTestCsv(options.Csv, result);
    }
    PrintBackTestTable(result);
}

} // namespace

void RegisterBackTestCommand(CLI::App& app, TCliContext& context)
{
    auto btOptions = std::make_shared<TBackTestOptions>();
    auto* backtest = app.add_subcommand("backtest", "Replay the rule of ranked picks over a past range of days");
    context.AddDirOption(*backtest);
    backtest->add_option("--from", btOptions->From, "First (oldest) day, YYYY-MM-DD")->required();
    backtest->add_option("--to", btOptions->To, "Last (newest) day, YYYY-MM-DD; must have a result")->required();
    backtest->add_option("--days", btOptions->Days, "Look-back N, a whole number from 1")->capture_default_str();
    backtest->add_option("--positions", btOptions->Positions, "Positions counted (default: all 107)");
    backtest->add_option("--mode", btOptions->Mode, "Loại (loai): play the exclude set; Lấy (lay): the take set")
        ->capture_default_str();
    backtest->add_option("--order", btOptions->Order, "Tăng (tang): lowest ratios first; Giảm (giam): highest")
        ->capture_default_str();
    backtest->add_option("--counts", btOptions->Counts, "Digits picked per kind: head,tail,sum,touch")
        ->capture_default_str();
    backtest->add_option("--frame", btOptions->Frame, "Nuôi khung: days a set is played on until the đề comes (1-3)")
        ->capture_default_str();
    backtest
        ->add_option("--payout", btOptions->Payout,
                     "Tỷ lệ trả thưởng: a hit of 1 pays X (1 ăn X, 1-100); with --bet, the bet's payout (per nháy "
                     "for lô)")
        ->capture_default_str();
    backtest->add_option("--chosen-on", btOptions->ChosenOn,
                         "FIRST:LAST, the days a search chose the rule on: the chance figures leave them out");
    backtest->add_option("--rules-tried", btOptions->RulesTried,
                         "With --chosen-on: how many rules that search tried; alone: how many rules were tried by hand "
                         "over this range (the chance line then corrects p for them)");
    backtest->add_option("--csv", btOptions->Csv, "Also write the rows to FILE (UTF-8 with a byte-order mark)");
    backtest->add_flag("--json", btOptions->Json, "Print JSON instead of a table");
    AddReplayOptions(*backtest, btOptions->Replay);
    backtest->callback([&context, btOptions, backtest] {
        NoteReplayOptionsGiven(*backtest, btOptions->Replay);
        RunBackTestCommand(context, *btOptions);
    });
}

} // namespace morvanel::cli
