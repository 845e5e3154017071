// The statistics commands: stats, sets, and backtest (CmdBackTest.cpp). Each reads its inputs as the windows' controls
// would, calls the statistics engine and prints aligned tables with the windows' own column titles, or JSON with
// --json. A stop of the engine prints its Vietnamese message on standard error and ends with exit code 1.
#include "app/cli/ChanceTopJson.h"
#include "app/cli/CliCommon.h"
#include "app/cli/MissingDaysJson.h"
#include "data/TextFormat.h"
#include "stats/BackTestRun.h"
#include "stats/Positions.h"
#include "stats/RatioChance.h"
#include "stats/Selection.h"
#include "stats/Statistics.h"

#include <iostream>
#include <memory>

namespace morvanel::cli {

namespace {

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

// The run as JSON: the base day, the visible rows, the ratio tables, the summary and what chance makes of them.
void PrintStatsJson(const TStatisticsResult& run, const std::vector<TViTriRow>& visible,
                    const TSelectionSummary& summary, const TRatioChance& chance)
{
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
    WriteMissingDaysJson(json, run.MissingDays);
    // The ratios' sample, and per kind what a fair draw makes of the highest ratio of the ten digits.
    json.Key("sample").Int(chance.Sample);
    json.Key("digit_chance").BeginObject();
    for (std::size_t k = 0; k < kKindCount; ++k) {
        json.Key(keys[k]).Double(KindDigitChance(static_cast<int>(k)));
    }
    json.EndObject();
    if (chance.Sample > 0) {
        json.Key("chance_top").BeginObject();
        for (std::size_t k = 0; k < kKindCount; ++k) {
            WriteChanceTopJson(json, chance.Top[k], keys[k]);
        }
        json.EndObject();
    } else {
        json.Key("chance_top").Null(); // no match: no ratio to judge
    }
    json.EndObject();
    std::cout << json.Text() << '\n';
}

// The run as the window shows it: the result line, the rows, the ratio tables and the lines under them.
void PrintStatsText(const TStatisticsResult& run, const std::vector<TViTriRow>& visible,
                    const TSelectionSummary& summary, const TRatioChance& chance)
{
    std::cout << run.ResultLabel << '\n';
    std::cout << "Ngày cơ sở: " << FormatDateDMY(run.BaseDate) << " (chỉ số " << run.BaseIndex << ")\n\n";
    TTextTable table({"STT", "Vị Trí", "Số", "Xuất Hiện", "Ra", "Số Lần"}, {true, true, true, true, false, true});
    for (const TViTriRow& row : visible) {
        table.AddRow({std::to_string(row.STT), std::to_string(row.ViTri), std::to_string(row.So),
                      std::to_string(row.XuatHien), row.Ra, std::to_string(row.SoLan)});
    }
    std::cout << table.ToString() << '\n' << RatioTablesText(summary.Ratios) << '\n' << summary.Line << '\n';
    if (!run.MissingDays.empty()) {
        std::cout << FormatMissingLine(run.MissingDays) << '\n';
    }
    std::cout << FormatRatioChanceLine(chance);
    if (chance.Sample > 0) {
        std::cout << ' ' << ChanceTopSourceText(chance.Top[KindHead]);
    }
    std::cout << '\n';
}

void RunStats(const TCliContext& context, const TStatsOptions& options)
{
    const TDateValue date = ParseDrawDayOption("--date", options.Date);
    const auto store = context.LoadStore(TLoadScope::DigitRowsOnly);
    const auto rows = store->OptimizedRows();
    // A window counts a look-back that is not a number as 30 and says so; a command line refuses it, since a script
    // has nobody to read such a note.
    int lookBack = 0;
    if (!TryParseInt(options.Days, lookBack)) {
        throw TCliFailure{"--days: \"" + options.Days + "\" is not a whole number"};
    }
    if (lookBack <= 0) {
        throw TCliFailure{"--days " + options.Days + ": " + std::string(kMsgLookBackNotPositive)};
    }
    const TStatisticsResult run = CalculateStatistics(rows, date, lookBack);
    if (!run.Ok) {
        throw TCliFailure{run.Refusal};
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
    const TRatioChance chance = RatioChanceOf(rows, run.BaseIndex, lookBack, visible, summary.Total);

    if (options.Json) {
        PrintStatsJson(run, visible, summary, chance);
    } else {
        PrintStatsText(run, visible, summary, chance);
    }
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
        json.Key("unread").BeginArray();
        for (const std::string& line : sets.Unread) {
            json.String(line);
        }
        json.EndArray();
        json.EndObject();
        std::cout << json.Text() << '\n';
        return;
    }
    std::cout << sets.DanLay << '\n' << sets.DanLoai << '\n';
    for (const std::string& line : sets.Unread) {
        std::cout << "Không đọc được " << line << '\n';
    }
}

} // namespace

void RegisterBackTestCommand(CLI::App& app, TCliContext& context); // CmdBackTest.cpp

void RegisterStatsCommands(CLI::App& app, TCliContext& context)
{
    auto statsOptions = std::make_shared<TStatsOptions>();
    auto* stats = app.add_subcommand("stats", "Memory-pattern statistics for a chosen date and look-back");
    context.AddDirOption(*stats);
    stats->add_option("--date", statsOptions->Date, "The chosen date, YYYY-MM-DD")->required();
    stats->add_option("--days", statsOptions->Days, "Look-back in stored days, a whole number")->capture_default_str();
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

    RegisterBackTestCommand(app, context);
}

} // namespace morvanel::cli
