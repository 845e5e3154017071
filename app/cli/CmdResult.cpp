// result: a stored day's full result, the table the main window's result panel shows.
#include "app/cli/CliCommon.h"
#include "data/DrawCalendar.h"
#include "stats/FullResult.h"

#include <iostream>

namespace morvanel::cli {

namespace {

// Filled by CLI11 from --date and --json.
struct TResultOptions
{
    std::string Date;
    bool Json = false;
};

void RunResult(const TCliContext& context, const TResultOptions& options)
{
    TDateValue date = 0;
    // A date that does not parse throws before anything is loaded.
    if (!TryParseNgayText(options.Date, date)) {
        throw TCliFailure{"--date: \"" + options.Date + "\" is not a date YYYY-MM-DD"};
    }
    // A day with no draw is answered from the calendar alone, before any store is read, as
    // {"Ngay": …, "noDraw": …} or as one text line.
    const TNoDrawReason noDraw = NoDrawReasonOf(date);
    if (noDraw != TNoDrawReason::None) {
        // No website publishes such a day: it is shown as what it is, not as a day missing from RODA.
        const std::string text(NoDrawText(noDraw));
        if (options.Json) {
            TJsonWriter json;
            json.BeginObject().Key("Ngay").String(DateToNgayText(date)).Key("noDraw").String(text).EndObject();
            std::cout << json.Text() << '\n';
        } else {
            std::cout << FormatDateDMY(date) << ": " << text << '\n';
        }
        return;
    }
    // Only the digit rows are loaded, since a full result needs nothing else.
    const auto store = context.LoadStore(TLoadScope::DigitRowsOnly);
    const auto rows = store->OptimizedRows();
    const int index = FindDayIndex(rows, date);
    // A negative index means the day is not stored, and the command fails with that message.
    if (index < 0) {
        throw TCliFailure{"Không có kết quả ngày " + FormatDateDMY(date) + " trong RODA"};
    }
    const TFullResult result = FullResultOf(rows[static_cast<std::size_t>(index)]);
    if (options.Json) {
        TJsonWriter json;
        json.BeginObject();
        json.Key("Ngay").String(DateToNgayText(result.Ngay));
        json.Key("title").String(result.Title);
        json.Key("prizes").BeginObject();
        for (const TPrizeLine& line : result.Lines) {
            json.Key(line.Label).BeginArray();
            for (const std::string& number : line.Numbers) {
                json.String(number);
            }
            json.EndArray();
        }
        json.EndObject();
        json.Key("loto").BeginArray();
        for (const int n : result.Loto) {
            json.Int(n);
        }
        json.EndArray();
        // The same numbers by their tens digit, as two-digit texts with repeats: {"0": ["01", "05", "05"], …}.
        json.Key("loto_by_dau").BeginObject();
        // Each of the ten keys 0-9 is always written, with an empty array when no number has that
        // tens digit.
        for (int dau = 0; dau < 10; ++dau) {
            json.Key(std::to_string(dau)).BeginArray();
            for (const int n : result.Loto) {
                // Each pass scans all the numbers, keeping their order; 5 goes under key 0 as
                // "05".
                if (n / 10 == dau) {
                    json.String(std::string{static_cast<char>('0' + dau), static_cast<char>('0' + n % 10)});
                }
            }
            json.EndArray();
        }
        json.EndObject();
        json.EndObject();
        std::cout << json.Text() << '\n';
        return;
    }
    std::cout << FormatFullResult(result);
}

} // namespace

void RegisterResultCommands(CLI::App& app, TCliContext& context)
{
    auto options = std::make_shared<TResultOptions>();
    auto* result = app.add_subcommand("result", "A stored day's full result: the 27 prizes and the day's loto");
    context.AddDirOption(*result);
    result->add_option("--date", options->Date, "The day, YYYY-MM-DD")->required();
    result->add_flag("--json", options->Json, "Print JSON instead of the table");
    // The shared options keep the bound fields alive until the callback reads them.
    result->callback([&context, options] { RunResult(context, *options); });
}

} // namespace morvanel::cli
