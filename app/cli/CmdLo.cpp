// What the lô commands share, and their registration.
#include "app/cli/CmdLo.h"

#include "stats/Statistics.h"

#include "data/TextFormat.h"

#include <stdexcept>

namespace morvanel::cli {

// Declared here rather than in the header, so other code adds these subcommands through
// RegisterLoCommands.
void RegisterLoRoi(CLI::App& app, TCliContext& context);
void RegisterLoKep(CLI::App& app, TCliContext& context);
void RegisterLoXien(CLI::App& app, TCliContext& context);
void RegisterGanDan(CLI::App& app, TCliContext& context);
void RegisterDacBiet(CLI::App& app, TCliContext& context);
void RegisterDoSoCommand(CLI::App& app, TCliContext& context);

// Adds the six subcommands one after another, all sharing the same context.
void RegisterLoCommands(CLI::App& app, TCliContext& context)
{
    RegisterLoRoi(app, context);
    RegisterLoKep(app, context);
    RegisterLoXien(app, context);
    RegisterGanDan(app, context);
    RegisterDacBiet(app, context);
    RegisterDoSoCommand(app, context);
}

// The options are bound to this object's fields, so the object must live until the command's
// callback has run. With withDays false, Days keeps its default text, which QueryOf still parses.
void TLoOptions::AddTo(CLI::App& command, bool withDays)
{
    command
        .add_option("--date", Date,
                    "The chosen date, YYYY-MM-DD: the base day is the latest draw before it (default: the latest "
                    "stored draw)")
        ->check(NotAnEmptyDay());
    if (withDays) {
        command.add_option("--days", Days, "How many draws the window holds")->capture_default_str();
    }
    command.add_option("--weekday", Weekday, "Only this weekday's draws: T2..T7 or CN");
    command.add_flag("--json", Json, "Print one JSON object instead of the tables");
}

TLoStore LoadLoStore(const TCliContext& context)
{
    TLoStore store;
    // The rows come from the loaded store and the lô are built from those rows, so keep the three
    // fields together.
    store.Store = context.LoadStore(TLoadScope::DigitRowsOnly);
    store.Rows = store.Store->OptimizedRows();
    store.Lo = BuildLoDays(store.Rows);
    return store;
}

TLoQuery QueryOf(const TLoOptions& options, std::span<const TKQXSOptimized> rows)
{
    TLoQuery query;
    // Without --date, the chosen date is one past the last stored day, so the latest draw before
    // it is that last day. With no rows, the chosen date is 0.
    if (options.Date.empty()) {
        query.ChosenDate = rows.empty() ? 0 : DateOf(rows.back().Ngay) + 1;
    } else if (!TryParseNgayText(options.Date, query.ChosenDate)) {
        throw TCliFailure{"--date: \"" + options.Date + "\" is not a date YYYY-MM-DD"};
    }
    // Days is kept as text so that text that is not a number and a number at or below zero get
    // different messages: "abc" fails here and "0" fails below.
    if (!TryParseInt(options.Days, query.Days)) {
        throw TCliFailure{"--days: \"" + options.Days + "\" is not a whole number"};
    }
    if (query.Days <= 0) {
        throw TCliFailure{"--days " + options.Days + ": " + std::string(kMsgLookBackNotPositive)};
    }
    query.Weekday = ParseWeekday(options.Weekday);
    // A negative result marks text that is not a weekday; 0 stands for every day.
    if (query.Weekday < 0) {
        throw TCliFailure{"--weekday: \"" + options.Weekday + "\" is not a weekday T2..T7 or CN"};
    }
    return query;
}

std::vector<int> SetOf(const std::string& text)
{
    // Only std::invalid_argument becomes a TCliFailure, with "--set: " before its message; any
    // other exception passes through.
    try {
        return ParseNumberSet(text);
    } catch (const std::invalid_argument& e) {
        throw TCliFailure{std::string("--set: ") + e.what()};
    }
}

void WriteSeriesKeys(TJsonWriter& json, const TLoSeries& series, std::span<const TKQXSOptimized> rows, TWeekday weekday)
{
    // The base day is the row at the series' last index, so the series must hold at least one
    // index.
    json.Key("base").String(DateToNgayText(rows[static_cast<std::size_t>(series.Index.back())].Ngay));
    json.Key("days").Int(series.Days);
    json.Key("days_requested").Int(series.RequestedDays);
    json.Key("weekday").String(WeekdayCode(weekday));
}

std::string ChanceLineText(const std::string& line, const TChanceTop& top)
{
    // Returns an empty string for an empty line, so callers can print the result without checking.
    return line.empty() ? std::string() : line + " " + ChanceTopSourceText(top) + "\n";
}

std::string DayText(const TKQXSOptimized& row)
{
    return FormatDateDMY(row.Ngay) + " (" + std::string(row.ThuText()) + ")";
}

std::string DayText(TDateValue day)
{
    return FormatDateDMY(day) + " (" + DateToThuCode(day) + ")";
}

} // namespace morvanel::cli
