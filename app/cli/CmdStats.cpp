// The statistics commands: stats, sets, backtest. Each reads its inputs as the windows' controls would, calls the
// statistics engine and prints aligned tables with the windows' own column titles, or JSON with --json. A stop
// of the engine prints its Vietnamese message on standard error and ends with exit code 1.
#include "app/cli/CliCommon.h"
#include "data/TextFormat.h"
#include "stats/BackTestCsv.h"
#include "stats/BackTestRun.h"
#include "stats/Equity.h"
#include "stats/Positions.h"
#include "stats/Selection.h"
#include "stats/Statistics.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <memory>

namespace morvanel::cli {

namespace {

TDateValue ParseDateOption(const std::string& option, const std::string& text)
{
    TDateValue date = 0;
    if (!TryParseNgayText(text, date)) {
        throw TCliFailure{option + ": \"" + text + "\" is not a date YYYY-MM-DD"};
    }
    return date;
}

std::string Percent(double value)
{
    return FormatFixed(value, 2);
}

// ---- stats ----

struct TStatsOptions
{
    std::string Date;
    std::string Days = "30";
    std::string Positions;
    bool PositionsGiven = false;
    bool Json = false;
};

// The four ratio tables, in the order the grids show them (lowest ratio first), side by side.
std::string RatioTablesText(const TKindRatioTables& tables)
{
    std::vector<std::string> titles;
    for (std::string_view name : kKindNames) {
        titles.emplace_back(name);
        titles.emplace_back("Tỷ Lệ");
    }
    TTextTable table(titles, {true, true, true, true, true, true, true, true});
    std::array<TRatioTable, kKindCount> sorted;
    for (std::size_t k = 0; k < kKindCount; ++k) {
        sorted[k] = SortedForDisplay(tables[k]);
    }
    for (std::size_t i = 0; i < 10; ++i) {
        std::vector<std::string> cells;
        for (std::size_t k = 0; k < kKindCount; ++k) {
            cells.push_back(std::to_string(sorted[k][i].GiaTri));
            cells.push_back(Percent(sorted[k][i].TyLe));
        }
        table.AddRow(cells);
    }
    return table.ToString();
}

void RunStats(const TCliContext& context, const TStatsOptions& options)
{
    const TDateValue date = ParseDateOption("--date", options.Date);
    const auto store = context.LoadStore(TLoadScope::DigitRowsOnly);
    const auto rows = store->OptimizedRows();
    const TStatisticsResult run = CalculateStatistics(rows, date, ParseLookBack(options.Days));
    if (!run.Ok) {
        throw TCliFailure{run.StopMessage};
    }
    // As the window does after every run: the typed positions restrict the rows, and the ratio tables and the
    // summary line are recomputed over what stays visible.
    std::vector<int> positions;
    if (options.PositionsGiven && !IsNoPositionList(options.Positions)) {
        try {
            positions = ParsePositions(options.Positions);
        } catch (const TPositionError& e) {
            throw TCliFailure{e.what()};
        }
    }
    const std::vector<TViTriRow> visible = VisibleRows(run.ViTri, positions);
    const TSelectionSummary summary = UpdateSelectionSummary(visible);

    if (options.Json) {
        TJsonWriter json;
        json.BeginObject();
        json.Key("base").BeginObject();
        json.Key("index").Int(run.BaseIndex);
        json.Key("Ngay").String(DateToNgayText(run.BaseDate));
        json.EndObject();
        json.Key("lblKQ").String(run.ResultLabel);
        json.Key("ViTri").BeginArray();
        for (const TViTriRow& row : visible) {
            json.BeginObject();
            json.Key("STT").Int(row.STT);
            json.Key("ViTri").Int(row.ViTri);
            json.Key("So").Int(row.So);
            json.Key("XuatHien").Int(row.XuatHien);
            json.Key("Ra").String(row.Ra);
            json.Key("SoLan").Int(row.SoLan);
            json.EndObject();
        }
        json.EndArray();
        const char* keys[kKindCount] = {"Dau", "Duoi", "Tong", "Cham"};
        for (std::size_t k = 0; k < kKindCount; ++k) {
            json.Key(keys[k]).BeginArray();
            for (const TRatioRow& row : SortedForDisplay(summary.Ratios[k])) {
                json.BeginObject();
                json.Key("GiaTri").Int(row.GiaTri);
                json.Key("TyLe").Double(row.TyLe);
                json.EndObject();
            }
            json.EndArray();
        }
        json.Key("summary").String(summary.Line);
        json.EndObject();
        std::cout << json.Text() << '\n';
        return;
    }

    std::cout << run.ResultLabel << '\n';
    std::cout << "Ngày cơ sở: " << FormatDateDMY(run.BaseDate) << " (chỉ số " << run.BaseIndex << ")\n\n";
    TTextTable table({"STT", "Vị Trí", "Số", "Xuất Hiện", "Ra", "Số Lần"}, {true, true, true, true, false, true});
    for (const TViTriRow& row : visible) {
        table.AddRow({std::to_string(row.STT), std::to_string(row.ViTri), std::to_string(row.So),
                      std::to_string(row.XuatHien), row.Ra, std::to_string(row.SoLan)});
    }
    std::cout << table.ToString() << '\n' << RatioTablesText(summary.Ratios) << '\n' << summary.Line << '\n';
}

// ---- sets ----

struct TSetsOptions
{
    std::string Memo;
    std::array<std::string, kKindCount> Picks;
    bool Json = false;
};

// A pick option such as --head 59: distinct digits, sorted as the picks keep them.
std::string PickFromOption(const std::string& option, const std::string& text)
{
    std::string digits;
    for (char c : text) {
        if (c < '0' || c > '9') {
            throw TCliFailure{option + ": \"" + text + "\" is not a list of digits 0-9"};
        }
        if (digits.find(c) == std::string::npos) {
            digits += c;
        }
    }
    return SortDigits(digits);
}

void RunSets(const TSetsOptions& options, bool memoGiven)
{
    std::string memo = options.Memo;
    if (!memoGiven) {
        static const char* kOptions[kKindCount] = {"--head", "--tail", "--sum", "--touch"};
        TPicks picks;
        for (std::size_t k = 0; k < kKindCount; ++k) {
            picks[k] = PickFromOption(kOptions[k], options.Picks[k]);
        }
        memo = BuildPickMemo(picks);
    }
    const TNumberSets sets = BuildNumberSets(memo);
    if (options.Json) {
        TJsonWriter json;
        json.BeginObject();
        json.Key("DanLay").String(sets.DanLay);
        json.Key("DanLoai").String(sets.DanLoai);
        json.EndObject();
        std::cout << json.Text() << '\n';
        return;
    }
    std::cout << sets.DanLay << '\n' << sets.DanLoai << '\n';
}

// ---- backtest ----

struct TBackTestOptions
{
    std::string From;
    std::string To;
    std::string Days = "30";
    std::string Positions;
    std::string Mode = "Loại";
    std::string Order = "Tăng";
    std::string Counts = "1,1,1,1";
    std::string Csv;
    bool Json = false;
};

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
    std::array<int, kKindCount> counts{};
    for (std::size_t k = 0; k < kKindCount; ++k) {
        counts[k] = ParseCountText(pieces[k]); // as the count edits read: not an integer counts as 0
    }
    return counts;
}

void WriteBackTestCsv(const std::string& path, const TBackTestResult& result)
{
    std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    if (!out) {
        throw TCliFailure{"Cannot write \"" + path + "\""};
    }
    out << BackTestRowsToCsv(result.Rows, result.RuleTitle);
    out.close();
    if (!out) {
        throw TCliFailure{"Writing \"" + path + "\" failed"};
    }
}

void RunBackTestCommand(const TCliContext& context, const TBackTestOptions& options)
{
    TBackTestParams params;
    params.FromDate = ParseDateOption("--from", options.From);
    params.ToDate = ParseDateOption("--to", options.To);
    params.LookBack = ParseLookBack(options.Days);
    params.ExcludeMode = ReadChoice("--mode", options.Mode, "Loại", "loai", "Lấy", "lay");
    params.Ascending = ReadChoice("--order", options.Order, "Tăng", "tang", "Giảm", "giam");
    const auto counts = ReadCounts(options.Counts);
    params.HeadCount = counts[KindHead];
    params.TailCount = counts[KindTail];
    params.SumCount = counts[KindSum];
    params.TouchCount = counts[KindTouch];
    try {
        params.Positions = ParseTestPositions(options.Positions);
    } catch (const TPositionError& e) {
        throw TCliFailure{e.what()};
    }

    const auto store = context.LoadStore(TLoadScope::DigitRowsOnly);
    TBackTestScores scores = ScoreBackTest(store->OptimizedRows(), params);
    if (!scores.Ok) {
        throw TCliFailure{scores.StopMessage};
    }
    if (options.Json) {
        if (!options.Csv.empty()) {
            WriteBackTestCsv(options.Csv, RowsOfScores(TBackTestScores(scores)));
        }
        // A whole-history run gives about 1 MB of text: it goes out in pieces of about 64 KB, written straight
        // from the scored days, with no row or text kept per day.
        constexpr std::size_t kPiece = 64 * 1024;
        const TBackTestScores& result = scores;
        TJsonWriter json;
        json.BeginObject();
        json.Key("rows").BeginArray();
        // Each row is put together in one piece: seven thousand rows through the writer's key and value calls
        // cost more than the rest of the output.
        std::string rule;
        std::string row;
        int32_t stt = 0;
        int32_t total = 0;
        const auto appendInt = [&row](long long value) {
            char buf[24];
            const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
            row.append(buf, end);
        };
        for (const TScoredDay& day : result.Days) {
            json.FlushTo(std::cout, kPiece);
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
            row += '}';
            json.Raw(row);
        }
        json.EndArray();
        json.Key("summary").String(result.Summary);
        const TEquity equity = ComputeEquityOfDays(result.Days);
        json.Key("drawdown").Int(equity.Drawdown);
        json.Key("longest_losing_run").Int(equity.LongestLosingRun);
        json.Key("chance").BeginObject();
        json.Key("expected_wins").Double(result.Chance.ExpectedWins);
        json.Key("wins").Int(result.Chance.Wins);
        json.Key("z").Double(result.Chance.Z);
        json.Key("p").Double(result.Chance.P);
        json.Key("risk_days").Int(result.Chance.RiskDays);
        json.Key("no_play_days").Int(result.Chance.NoPlayDays);
        json.Key("full_play_days").Int(result.Chance.FullPlayDays);
        json.EndObject();
        json.Key("chance_line").String(result.ChanceLine);
        json.EndObject();
        std::cout << json.Text() << '\n';
        return;
    }
    const TBackTestResult result = RowsOfScores(std::move(scores));
    if (!options.Csv.empty()) {
        WriteBackTestCsv(options.Csv, result);
    }
    const auto titles = BackTestColumnTitles(result.RuleTitle);
    TTextTable table(std::vector<std::string>(titles.begin(), titles.end()), {true, false, false, true, true, true});
    for (const TBackTestRow& row : result.Rows) {
        table.AddRow({std::to_string(row.STT), FormatDateDMY(row.Ngay), row.DanLoai, row.RODA,
                      FormatGrouped(row.ThangThua), FormatGrouped(row.TongCong)});
    }
    std::cout << table.ToString() << '\n'
              << result.Summary << '\n'
              << result.ChanceLine << '\n'
              << FormatEquityLine(ComputeEquity(result.Rows)) << '\n';
}

} // namespace

void RegisterStatsCommands(CLI::App& app, TCliContext& context)
{
    auto statsOptions = std::make_shared<TStatsOptions>();
    auto* stats = app.add_subcommand("stats", "Memory-pattern statistics for a chosen date and look-back");
    context.AddDirOption(*stats);
    stats->add_option("--date", statsOptions->Date, "The chosen date, YYYY-MM-DD")->required();
    stats
        ->add_option("--days", statsOptions->Days,
                     "Look-back in stored days; a text that is not an integer counts "
                     "as 30")
        ->capture_default_str();
    auto* positions = stats->add_option("--positions", statsOptions->Positions,
                                        "Show only these positions (1-107, separated by ',', ';' or ' ') and "
                                        "recompute the ratio tables over them");
    stats->add_flag("--json", statsOptions->Json, "Print JSON instead of tables");
    stats->callback([&context, statsOptions, positions] {
        statsOptions->PositionsGiven = positions->count() > 0;
        RunStats(context, *statsOptions);
    });

    auto setsOptions = std::make_shared<TSetsOptions>();
    auto* sets = app.add_subcommand("sets", "The take and exclude sets (Dàn Lấy / Dàn Loại) of a pick memo");
    context.AddDirOption(*sets); // accepted like everywhere; the sets need no file
    auto* memo = sets->add_option("--memo", setsOptions->Memo, "The pick memo's text, lines as typed");
    const char* pickNames[kKindCount] = {"--head", "--tail", "--sum", "--touch"};
    const char* pickHelp[kKindCount] = {"Head digits picked, e.g. 59", "Tail digits picked", "Sum digits picked",
                                        "Touch digits picked"};
    for (std::size_t k = 0; k < kKindCount; ++k) {
        sets->add_option(pickNames[k], setsOptions->Picks[k], pickHelp[k])->excludes(memo);
    }
    sets->add_flag("--json", setsOptions->Json, "Print JSON instead of lines");
    sets->callback([setsOptions, memo] { RunSets(*setsOptions, memo->count() > 0); });

    auto btOptions = std::make_shared<TBackTestOptions>();
    auto* backtest = app.add_subcommand("backtest", "Replay the rule of ranked picks over a past range of days");
    context.AddDirOption(*backtest);
    backtest->add_option("--from", btOptions->From, "First (oldest) day, YYYY-MM-DD")->required();
    backtest->add_option("--to", btOptions->To, "Last (newest) day, YYYY-MM-DD; must have a result")->required();
    backtest->add_option("--days", btOptions->Days, "Look-back N; a text that is not an integer counts as 30")
        ->capture_default_str();
    backtest->add_option("--positions", btOptions->Positions, "Positions counted (default: all 107)");
    backtest->add_option("--mode", btOptions->Mode, "Loại (loai): play the exclude set; Lấy (lay): the take set")
        ->capture_default_str();
    backtest->add_option("--order", btOptions->Order, "Tăng (tang): lowest ratios first; Giảm (giam): highest")
        ->capture_default_str();
    backtest->add_option("--counts", btOptions->Counts, "Digits picked per kind: head,tail,sum,touch")
        ->capture_default_str();
    backtest->add_option("--csv", btOptions->Csv, "Also write the rows to FILE (UTF-8 with a byte-order mark)");
    backtest->add_flag("--json", btOptions->Json, "Print JSON instead of a table");
    backtest->callback([&context, btOptions] { RunBackTestCommand(context, *btOptions); });
}

} // namespace morvanel::cli
