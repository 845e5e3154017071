// The acquisition commands: update (missing days, one day or a range, from the result websites) and parse (what
// the page parser reads from a saved page).
#include "CliCommon.h"
#include "DebugChannel.h"
#include "Dispatcher.h"
#include "KQXSAutoUpdater_u.h"
#include "KQXSParser.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace morvanel::cli {

namespace {

// 'yyyy-mm-dd' (the stored form) or dd/mm/yyyy (the shown form).
bool TryParseCliDate(const std::string& text, TDateValue& out)
{
    if (TryParseNgayText(text, out)) {
        return true;
    }
    int d = 0;
    int m = 0;
    int y = 0;
    char tail = 0;
    return std::sscanf(text.c_str(), "%2d/%2d/%4d%c", &d, &m, &y, &tail) == 3 && TryEncodeDate(y, m, d, out);
}

TDateValue RequireDate(const std::string& text, const char* option)
{
    TDateValue value = 0;
    if (!TryParseCliDate(text, value)) {
        throw TCliFailure{
            std::string("Invalid date \"") + text + "\" for " + option + ": expected yyyy-mm-dd or dd/mm/yyyy", 2};
    }
    return value;
}

// Keeps the debug channel quiet for the life of the object unless asked to show it.
class TQuietDebugChannel
{
public:
    explicit TQuietDebugChannel(bool AShow)
    {
        if (!AShow) {
            FPrevious = SetDebugSink([](const std::string&) {});
            FInstalled = true;
        }
    }
    ~TQuietDebugChannel()
    {
        if (FInstalled) {
            SetDebugSink(std::move(FPrevious));
        }
    }

private:
    TDebugSink FPrevious;
    bool FInstalled = false;
};

struct TUpdateOptions
{
    std::string Date;
    std::string From;
    std::string To;
    bool Verbose = false;
};

void RunUpdate(const TCliContext& context, const TUpdateOptions& options)
{
    if (!options.Date.empty() && (!options.From.empty() || !options.To.empty())) {
        throw TCliFailure{"--date cannot be combined with --from/--to", 2};
    }
    if (options.From.empty() != options.To.empty()) {
        throw TCliFailure{"--from and --to must be given together", 2};
    }
    std::optional<TDateValue> single;
    std::optional<std::pair<TDateValue, TDateValue>> range;
    if (!options.Date.empty()) {
        single = RequireDate(options.Date, "--date");
    } else if (!options.From.empty()) {
        range = std::make_pair(RequireDate(options.From, "--from"), RequireDate(options.To, "--to"));
        if (range->first > range->second) {
            throw TCliFailure{"--from " + options.From + " is after --to " + options.To, 2};
        }
    }

    // Updating writes into the existing RODA.db; one that is missing is not created.
    const auto connection = context.OpenDatabase();
    const TQuietDebugChannel quiet(options.Verbose);
    auto dispatcher = std::make_shared<TQueueDispatcher>();
    TUpdaterEnvironment environment;
    environment.Directory = context.Dir();

    bool completed = false;
    bool success = false;
    std::string message;
    {
        TProgressBar bar("Updating", true);
        TKQXSAutoUpdater updater(connection, dispatcher, environment);
        updater.SetOnProgress([&](TDateValue, int32_t processed, int32_t total, const std::string& text) {
            bar.Update(processed, total, text);
        });
        updater.SetOnComplete([&](bool ok, int32_t, const std::string& text) {
            completed = true;
            success = ok;
            message = text;
        });
        if (single) {
            updater.UpdateSingleDate(*single);
        } else if (range) {
            updater.UpdateDateRange(range->first, range->second);
        } else {
            updater.UpdateMissingDates();
        }
        while (!completed) {
            dispatcher->WaitAndPump(std::chrono::milliseconds(100));
        }
        bar.Finish();
    } // the updater writes DAVARurezav.ini as it goes
    dispatcher->Shutdown();
    if (!success) {
        throw TCliFailure{message, 1};
    }
    std::cout << message << '\n';
}

struct TParseOptions
{
    std::string File;
    std::string Date;
    bool Json = false;
};

void RunParse(const TParseOptions& options)
{
    const TDateValue date = RequireDate(options.Date, "--date");
    std::ifstream in(options.File, std::ios::binary);
    if (!in) {
        throw TCliFailure{"Cannot read \"" + options.File + "\""};
    }
    std::ostringstream content;
    content << in.rdbuf();

    TDebugRecorder recorder; // the parser's own lines say why a page or a record fell short
    TKQXSParser parser;
    const TKQXSRecord record = parser.ParseHTML(content.str(), date);
    recorder.Clear();
    const bool valid = parser.ValidateRecord(record);
    const auto verdictLines = recorder.Lines();
    const std::string prefix = "[TKQXSParser] ";
    std::string verdict = verdictLines.empty() ? std::string() : verdictLines.back();
    if (verdict.rfind(prefix, 0) == 0) {
        verdict.erase(0, prefix.size());
    }

    if (options.Json) {
        TJsonWriter json;
        json.BeginObject().Key("Ngay").String(record.Ngay).Key("Thu").String(record.Thu).Key("Prizes").BeginObject();
        for (const TPrizeInfo& prize : kPrizes) {
            json.Key(std::string(prize.Column)).String(record.*prize.Field);
        }
        json.EndObject().Key("Valid").Bool(valid).Key("Validation").String(verdict).EndObject();
        std::cout << json.Text() << '\n';
    } else {
        std::cout << "Ngay: " << record.Ngay << " (" << record.Thu << ")\n";
        TTextTable table({"Giải", "Số"});
        for (const TPrizeInfo& prize : kPrizes) {
            table.AddRow({std::string(prize.Column), record.*prize.Field});
        }
        std::cout << table.ToString();
        std::cout << "Validation: " << (valid ? "passed" : "failed") << " (" << verdict << ")\n";
    }
    if (!valid) {
        throw TCliFailure{"\"" + options.File + "\", " + record.Ngay + ": " + verdict, 1};
    }
}

} // namespace

void RegisterUpdateCommands(CLI::App& app, TCliContext& context)
{
    static TUpdateOptions updateOptions;
    auto* update = app.add_subcommand(
        "update", "Download missing days into the existing RODA.db (all missing days, one day, or a range)");
    context.AddDirOption(*update);
    update->add_option("--date", updateOptions.Date, "Update this one day (yyyy-mm-dd or dd/mm/yyyy)");
    update->add_option("--from", updateOptions.From, "First day of a range whose missing days are updated");
    update->add_option("--to", updateOptions.To, "Last day of that range (included)");
    update->add_flag("--verbose,-v", updateOptions.Verbose, "Show the diagnostic lines on standard error");
    update->callback([&context] { RunUpdate(context, updateOptions); });

    static TParseOptions parseOptions;
    auto* parse = app.add_subcommand("parse", "Show the draw record that a saved result page gives for a day");
    parse->add_option("FILE", parseOptions.File, "The saved result page")->required();
    parse->add_option("--date", parseOptions.Date, "The day of the page (yyyy-mm-dd or dd/mm/yyyy)")->required();
    parse->add_flag("--json", parseOptions.Json, "Print the record as JSON");
    parse->callback([] { RunParse(parseOptions); });
}

} // namespace morvanel::cli
