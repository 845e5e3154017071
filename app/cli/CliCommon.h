#pragma once
// What every command of the command-line tool uses: its context (files, database, store), aligned tables, the
// JSON writer and the progress bar, and the registration of the command groups.

#include "app/cli/CliContext.h"
#include "app/cli/JsonWriter.h"
#include "app/cli/ProgressBar.h"
#include "app/cli/TextTable.h"
#include "data/DrawCalendar.h"
#include "data/TextFormat.h"

#include <CLI/CLI.hpp>

namespace morvanel::cli {

// The check of an option that names a day: a day typed as nothing (`--date "$DAY"` with DAY unset) is a mistake,
// never the option's default day.
inline CLI::Validator NotAnEmptyDay()
{
    return CLI::Validator(
        [](std::string& AValue) { return AValue.empty() ? std::string("a day is needed, not an empty value") : ""; },
        "DATE");
}

// The date typed for `option` ("2026-08-22"); refused, naming the option and the text, when it is no date.
inline TDateValue ParseDateOption(const std::string& option, const std::string& text)
{
    TDateValue date = 0;
    if (!TryParseNgayText(text, date)) {
        throw TCliFailure{option + ": \"" + text + "\" is not a date YYYY-MM-DD"};
    }
    return date;
}

// A day whose draw a command looks at or predicts: also refused, by name, when no draw is held that day (Tết, the
// April 2020 pause), rather than quietly read as the draw before it.
inline TDateValue ParseDrawDayOption(const std::string& option, const std::string& text)
{
    const TDateValue date = ParseDateOption(option, text);
    if (const TNoDrawReason noDraw = NoDrawReasonOf(date); noDraw != TNoDrawReason::None) {
        throw TCliFailure{option + " " + text + ": " + FormatDateDMY(date) + " " + std::string(NoDrawText(noDraw)) +
                          ", no draw that day"};
    }
    return date;
}

// The command groups; each adds its subcommands to the app.
void RegisterDataCommands(CLI::App& app, TCliContext& context);
void RegisterStatsCommands(CLI::App& app, TCliContext& context);
void RegisterSearchCommands(CLI::App& app, TCliContext& context);
void RegisterUpdateCommands(CLI::App& app, TCliContext& context);
void RegisterResultCommands(CLI::App& app, TCliContext& context);
void RegisterGanCommands(CLI::App& app, TCliContext& context);
void RegisterCauCommands(CLI::App& app, TCliContext& context);
void RegisterDanCommands(CLI::App& app, TCliContext& context);

} // namespace morvanel::cli
