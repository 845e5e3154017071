#pragma once
// The lô tables on the command line: lo-roi, lo-kep, lo-xien, gan-dan and dac-biet, and what they share: reading
// --date, --days and --weekday into a query, and the store's rows with their lô.

#include "app/cli/CliCommon.h"
#include "stats/ChanceTop.h"
#include "stats/LoSeries.h"

#include <span>
#include <string>
#include <vector>

namespace morvanel::cli {

void RegisterLoCommands(CLI::App& app, TCliContext& context);

struct TLoOptions
{
    std::string Date; // empty: the base day is the latest stored day
    std::string Days = "30";
    std::string Weekday;
    bool Json = false;

    // Adds --date, --days (unless withDays is false), --weekday and --json.
    void AddTo(CLI::App& command, bool withDays = true);
};

// The loaded store with each day's lô.
struct TLoStore
{
    std::unique_ptr<TKQXSMemoryManager> Store;
    std::span<const TKQXSOptimized> Rows;
    std::vector<TLoDay> Lo;
};
TLoStore LoadLoStore(const TCliContext& context);

// The query the options name; throws TCliFailure naming the option and its value when one does not read. Without
// --date the chosen date is the day after the last stored day.
TLoQuery QueryOf(const TLoOptions& options, std::span<const TKQXSOptimized> rows);

// The set of --set; throws TCliFailure with the piece that is not a number.
std::vector<int> SetOf(const std::string& text);

// Writes the window's common keys: "base", "days", "days_requested", "weekday" ("" for every day).
void WriteSeriesKeys(TJsonWriter& json, const TLoSeries& series, std::span<const TKQXSOptimized> rows,
                     TWeekday weekday);

// A ranked table's chance line with where its range came from, as the text output prints it under the table:
// "May rủi: … (trung vị 11) (mô phỏng 1,000 lần, hạt giống 20050101)". Nothing for an empty line.
std::string ChanceLineText(const std::string& line, const TChanceTop& top);

// "dd/mm/yyyy (T2)".
std::string DayText(const TKQXSOptimized& row);
std::string DayText(TDateValue day);

} // namespace morvanel::cli
