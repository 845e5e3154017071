// gan: the "Lô Gan / Tần Suất" table of the loto numbers and the special prize for a chosen date and look-back.
#include "app/cli/ChanceTopJson.h"
#include "app/cli/CliCommon.h"
#include "app/cli/CmdLo.h"
#include "app/cli/MissingDaysJson.h"
#include "data/TextFormat.h"
#include "stats/Gan.h"
#include "stats/LoSeries.h"
#include "stats/Statistics.h"

#include <iostream>

namespace morvanel::cli {

namespace {

// Raw option text for gan. Days defaults to 30, and an empty Weekday goes to ParseWeekday like any
// other text.
struct TGanOptions
{
    std::string Date;
    std::string Days = "30";
    std::string Weekday;
    bool Json = false;
};

// The JSON names of the ranked columns, in TGanColumn's order.
constexpr const char* kColumnKeys[] = {"seen", "gan", "max_gan"};

// Writes the rows as an array, each number as two digits with its seen, gan and max_gan counts;
// the caller writes the key first.
void WriteRows(TJsonWriter& json, const TGanRows& rows)
{
    json.BeginArray();
    for (const TGanRow& row : rows) {
        json.BeginObject();
        json.Key("number").String(TwoDigitText(row.Number));
        json.Key("seen").Int(row.Seen);
        json.Key("gan").Int(row.Gan);
        json.Key("max_gan").Int(row.MaxGan);
        json.EndObject();
    }
    json.EndArray();
}

void RunGan(const TCliContext& context, const TGanOptions& options)
{
    const TDateValue date = ParseDrawDayOption("--date", options.Date);
    int days = 0;
    // Text that is not a number and a number that is zero or negative get different messages.
    if (!TryParseInt(options.Days, days)) {
        throw TCliFailure{"--days: \"" + options.Days + "\" is not a whole number"};
    }
    if (days <= 0) {
        throw TCliFailure{"--days " + options.Days + ": " + std::string(kMsgLookBackNotPositive)};
    }
    // A negative result from ParseWeekday means the text could not be read. A result of 0 leaves
    // out the weekday key in the JSON below.
    const int weekday = ParseWeekday(options.Weekday);
    if (weekday < 0) {
        throw TCliFailure{"--weekday: \"" + options.Weekday + "\" is not a weekday T2..T7 or CN"};
    }
    const auto store = context.LoadStore(TLoadScope::DigitRowsOnly);
    const auto rows = store->OptimizedRows();
    const TGanTable table = ComputeGan(rows, date, days, weekday);
    if (!table.Ok) {
        throw TCliFailure{table.Refusal};
    }
    // The chance tops are derived from the table once, and both output paths use them.
    const std::vector<TGanChanceTop> chance = GanChanceTops(table);
    if (options.Json) {
        TJsonWriter json;
        json.BeginObject();
        json.Key("base").String(DateToNgayText(table.BaseDate));
        if (weekday != 0) {
            json.Key("weekday").String(WeekdayCode(weekday));
        }
        // The window of each column: "seen" counts the last `days`; "gan" and "max_gan" the whole series.
        json.Key("days").Int(table.Days);
        // days comes from table.Days and days_requested from table.RequestedDays, so a reader can
        // compare what was asked for with what was counted.
        json.Key("days_requested").Int(table.RequestedDays);
        json.Key("series_days").Int(table.SeriesDays);
        WriteMissingDaysJson(json, table.MissingDays);
        json.Key("loto");
        WriteRows(json, table.Loto);
        json.Key("special");
        WriteRows(json, table.Special);
        json.Key("chance_top").BeginObject();
        // The same list of chance tops is walked twice, first for loto and then for special. Each
        // top is written under its column's key through kColumnKeys.
        for (const bool special : {false, true}) {
            json.Key(special ? "special" : "loto").BeginObject();
            for (const TGanChanceTop& top : chance) {
                if (top.Special == special) {
                    WriteChanceTopJson(json, top.Top, kColumnKeys[static_cast<std::size_t>(top.Column)]);
                }
            }
            json.EndObject();
        }
        json.EndObject();
        json.EndObject();
        std::cout << json.Text() << '\n';
        return;
    }
    std::cout << GanTitle(table, rows) << '\n';
    TTextTable text({"Số", "Lô: Lần", "Gan", "Gan Max", "ĐB: Lần", "Gan", "Gan Max", ""},
                    {true, true, true, true, true, true, true, false});
    // Puts loto and special side by side for each number 00 to 99, so both row lists are read at
    // indices 0 to 99. A loto row with Marked set gets "* gan" in the last column.
    for (int n = 0; n < 100; ++n) {
        const TGanRow& loto = table.Loto[static_cast<std::size_t>(n)];
        const TGanRow& special = table.Special[static_cast<std::size_t>(n)];
        text.AddRow({TwoDigitText(n), std::to_string(loto.Seen), std::to_string(loto.Gan), std::to_string(loto.MaxGan),
                     std::to_string(special.Seen), std::to_string(special.Gan), std::to_string(special.MaxGan),
                     loto.Marked ? "* gan" : ""});
    }
    std::cout << text.ToString();
    // The chance lines print after the table, in the order GanChanceTops gave them.
    for (const TGanChanceTop& top : chance) {
        std::cout << ChanceLineText(top.Line, top.Top);
    }
}

} // namespace

void RegisterGanCommands(CLI::App& app, TCliContext& context)
{
    auto options = std::make_shared<TGanOptions>();
    auto* gan = app.add_subcommand("gan", "Gan and frequency of the loto numbers 00-99 and of the special prize");
    context.AddDirOption(*gan);
    gan->add_option("--date", options->Date, "The chosen date, YYYY-MM-DD; counts the stored days before it")
        ->required();
    // capture_default_str shows the default of 30 in the help.
    gan->add_option("--days", options->Days, "How many stored days are counted")->capture_default_str();
    gan->add_option("--weekday", options->Weekday, "Only this weekday's draws: T2..T7 or CN");
    gan->add_flag("--json", options->Json, "Print JSON instead of the table");
    gan->callback([&context, options] { RunGan(context, *options); });
}

} // namespace morvanel::cli
