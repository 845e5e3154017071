// The acquisition commands: update (missing days, one day or a range, from the result websites) and parse (what
// the page parser reads from a saved page).
#include "app/cli/CliCommon.h"
#include "data/DrawCalendar.h"
#include "update/DebugChannel.h"
#include "update/Dispatcher.h"
#include "update/KQXSAutoUpdater_u.h"
#include "update/ResultPageReaders.h"

#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <system_error>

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
            std::string("Invalid date \"") + text + "\" for " + option + ": expected yyyy-mm-dd or dd/mm/yyyy", 1};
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
    int DeadlineSeconds = -1; // -1: DeadlineSeconds of DAVARurezav.ini for a range or the owed days, none for one day
};

// Days as "dd/mm/yyyy, ..." (at most AMax, then how many more).
std::string DayList(const std::vector<TDateValue>& ADays, std::size_t AMax = 20)
{
    std::string text;
    for (std::size_t i = 0; i < ADays.size() && i < AMax; ++i) {
        text += (i ? ", " : "") + FormatDateDMY(ADays[i]);
    }
    if (ADays.size() > AMax) {
        text += " and " + std::to_string(ADays.size() - AMax) + " more";
    }
    return text;
}

// What was asked: one day, a range, or (neither) the days owed.
struct TUpdateAsked
{
    std::optional<TDateValue> Single;
    std::optional<std::pair<TDateValue, TDateValue>> Range;
};

TUpdateAsked ReadUpdateAsked(const TUpdateOptions& options)
{
    // Everything wrong in what was typed is exit 1, before anything is read or downloaded; exit 2 is for a run
    // that went out and did not get every day.
    if (!options.Date.empty() && (!options.From.empty() || !options.To.empty())) {
        throw TCliFailure{"--date cannot be combined with --from/--to", 1};
    }
    if (options.From.empty() != options.To.empty()) {
        throw TCliFailure{"--from and --to must be given together", 1};
    }
    TUpdateAsked asked;
    if (!options.Date.empty()) {
        asked.Single = RequireDate(options.Date, "--date");
        if (const TNoDrawReason noDraw = NoDrawReasonOf(*asked.Single); noDraw != TNoDrawReason::None) {
            throw TCliFailure{"--date " + options.Date + ": " + FormatDateDMY(*asked.Single) + " " +
                                  std::string(NoDrawText(noDraw)) + ", no draw that day; nothing to download",
                              1};
        }
    } else if (!options.From.empty()) {
        asked.Range = std::make_pair(RequireDate(options.From, "--from"), RequireDate(options.To, "--to"));
        if (asked.Range->first > asked.Range->second) {
            throw TCliFailure{"--from " + options.From + " is after --to " + options.To, 1};
        }
    }
    return asked;
}

// How the updater's run ended.
struct TUpdateEnd
{
    bool Success = false;
    std::string Message;
    TUpdateReport Report;
    int DeadlineSeconds = 0; // the run's deadline; 0: none
    bool DeadlinePassed = false;
};

// Runs the update asked for on RODA.db and the updater's files of the context's folder, delivering its callbacks on
// this thread until it completes.
TUpdateEnd RunUpdater(const TCliContext& context, const TUpdateAsked& asked, const TUpdateOptions& options)
{
    // Updating writes into the existing RODA.db; one that is missing is not created.
    const auto connection = context.OpenDatabase();
    const TQuietDebugChannel quiet(options.Verbose);
    auto dispatcher = std::make_shared<TQueueDispatcher>();
    TUpdaterEnvironment environment;
    environment.Directory = context.Dir();
    // The cancel only asks; this thread must go on delivering the task's callbacks until it completes.
    environment.CancelWait = std::chrono::milliseconds(50);
    // A range or the owed days stop at their deadline inside the updater (DeadlineSeconds unless --deadline is
    // given); one day has none unless --deadline gives one, and then this loop cancels it.
    const std::optional<int> givenDeadline =
        options.DeadlineSeconds >= 0 ? std::optional<int>(options.DeadlineSeconds) : std::nullopt;
    TUpdateEnd end;
    bool completed = false;
    try {
        TProgressBar bar("Updating", true);
        TKQXSAutoUpdater updater(connection, dispatcher, environment);
        updater.SetOnProgress([&](TDateValue, int32_t processed, int32_t total, const std::string& text) {
            bar.Update(processed, total, text);
        });
        updater.SetOnComplete([&](bool ok, int32_t, const std::string& text) {
            completed = true;
            end.Success = ok;
            end.Message = text;
            end.Report = updater.LastReport();
        });
        end.DeadlineSeconds = givenDeadline.value_or(asked.Single ? 0 : updater.DeadlineSeconds());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(end.DeadlineSeconds);
        if (asked.Single) {
            updater.UpdateSingleDate(*asked.Single);
        } else if (asked.Range) {
            updater.UpdateDateRange(asked.Range->first, asked.Range->second, givenDeadline);
        } else {
            updater.UpdateMissingDates(givenDeadline);
        }
        while (!completed) {
            dispatcher->WaitAndPump(std::chrono::milliseconds(100));
            if (asked.Single && !completed && !end.DeadlinePassed && end.DeadlineSeconds > 0 &&
                std::chrono::steady_clock::now() >= deadline) {
                end.DeadlinePassed = true;
                updater.CancelUpdate();
            }
        }
        bar.Finish();
    } catch (const std::system_error& e) {
        // A thread the updater needs could not be made (the system's limit on threads or memory).
        throw TCliFailure{std::string("The update could not start a thread: ") + e.what(), 2};
    } catch (const std::bad_alloc&) {
        throw TCliFailure{"The update could not start: out of memory", 2};
    } // the updater writes DAVARurezav.ini as it goes
    dispatcher->Shutdown();
    end.DeadlinePassed = end.DeadlinePassed || end.Report.DeadlinePassed;
    return end;
}

// Prints what the update did: its message, the days stored, failed, not done and still owed; throws the failure
// that gives the command its exit code when not every day asked for was stored.
void ReportUpdate(const TUpdateEnd& end)
{
    const TUpdateReport& report = end.Report;
    if (!report.DaysAfterToday.empty()) {
        std::cerr << "Warning: RODA holds " << report.DaysAfterToday.size() << " day(s) after today ("
                  << DayList(report.DaysAfterToday) << "), a wrong date; the missing days are counted from the newest "
                  << "day not after today\n";
    }
    if (report.NoNetwork) {
        std::cout << end.Message << '\n';
        throw TCliFailure{std::to_string(report.NotDone.size()) + " day(s) missing, none downloaded", 2};
    }
    if (report.Sought == 0 && !end.Success) {
        // The update could not run at all (the store could not be read, the task could not start).
        throw TCliFailure{end.Message, report.Error.empty() ? 1 : 2};
    }
    std::cout << end.Message << '\n';
    std::cout << "Stored " << report.Stored << " of " << report.Sought << " days\n";
    if (!report.Failed.empty()) {
        std::cout << "Failed days (reasons also in DAVARurezav.log):\n";
        for (const auto& [day, why] : report.Failed) {
            std::cout << "  " << FormatDateDMY(day) << "  " << why << '\n';
        }
    }
    if (!report.NotDone.empty()) {
        std::cout << "Not done"
                  << (end.DeadlinePassed ? " (the deadline of " + std::to_string(end.DeadlineSeconds) + " s passed)"
                                         : "")
                  << ": " << DayList(report.NotDone) << '\n';
    }
    if (report.Owed > 0) {
        std::cout << "Still owed: " << report.Owed << " draw day(s), the oldest " << FormatDateDMY(report.OldestOwed);
        if (report.LeftForLater > 0) {
            std::cout << " (" << report.LeftForLater << " not asked for in this run: MaxDaysPerRun)";
        }
        std::cout << '\n';
    }
    if (!report.Error.empty()) {
        throw TCliFailure{"The update stopped: " + report.Error, 2};
    }
    if (end.DeadlinePassed) {
        throw TCliFailure{"Deadline of " + std::to_string(end.DeadlineSeconds) + " s passed; " +
                              std::to_string(report.NotDone.size()) + " day(s) not done",
                          2};
    }
    if (!report.Failed.empty() || !report.NotDone.empty()) {
        throw TCliFailure{"Not every day was stored", 2};
    }
    if (!end.Success) {
        throw TCliFailure{end.Message, 1};
    }
}

void RunUpdate(const TCliContext& context, const TUpdateOptions& options)
{
    const TUpdateAsked asked = ReadUpdateAsked(options);
    ReportUpdate(RunUpdater(context, asked, options));
}

struct TParseOptions
{
    std::string File;
    std::string Date;
    int Source = 0; // 0: try the three readers in order
    bool Json = false;
};

void RunParse(const TParseOptions& options)
{
    const TDateValue date = RequireDate(options.Date, "--date");
    std::ifstream in(PathFromUtf8(options.File), std::ios::binary);
    if (!in) {
        throw TCliFailure{"Cannot read \"" + options.File + "\""};
    }
    std::ostringstream content;
    content << in.rdbuf();
    const std::string page = content.str();

    std::vector<int> sources;
    if (options.Source != 0) {
        sources.push_back(options.Source);
    } else {
        sources = {1, 2, 3};
    }
    TPageReadResult read;
    int reader = 0;
    std::vector<std::string> reasons;
    for (int source : sources) {
        read = ParseResultPage(source, page, date);
        if (read.Ok) {
            reader = source;
            break;
        }
        reasons.push_back("source " + std::to_string(source) + ": " + read.Reason);
    }
    std::string why;
    for (const std::string& reason : reasons) {
        why += (why.empty() ? "" : "; ") + reason;
    }

    if (options.Json) {
        TJsonWriter json;
        json.BeginObject().Key("Ngay").String(DateToNgayText(date)).Key("Thu").String(DateToThuCode(date));
        json.Key("Valid").Bool(read.Ok).Key("Source").Int(reader);
        if (read.Ok) {
            json.Key("Prizes").BeginObject();
            for (const TPrizeInfo& prize : kPrizes) {
                json.Key(std::string(prize.Column)).String(read.Record.*prize.Field);
            }
            json.EndObject();
        }
        json.Key("Reasons").BeginArray();
        for (const std::string& reason : reasons) {
            json.String(reason);
        }
        json.EndArray().EndObject();
        std::cout << json.Text() << '\n';
    } else if (read.Ok) {
        std::cout << "Ngay: " << read.Record.Ngay << " (" << read.Record.Thu << "), read by source " << reader << '\n';
        TTextTable table({"Giải", "Số"});
        for (const TPrizeInfo& prize : kPrizes) {
            table.AddRow({std::string(prize.Column), read.Record.*prize.Field});
        }
        std::cout << table.ToString();
    }
    if (!read.Ok) {
        throw TCliFailure{"\"" + options.File + "\", " + DateToNgayText(date) + ": no whole day read (" + why + ")", 1};
    }
}

} // namespace

void RegisterUpdateCommands(CLI::App& app, TCliContext& context)
{
    static TUpdateOptions updateOptions;
    auto* update = app.add_subcommand(
        "update", "Download missing days into the existing RODA.db (all missing days, one day, or a range)");
    context.AddDirOption(*update);
    update->add_option("--date", updateOptions.Date, "Update this one day (yyyy-mm-dd or dd/mm/yyyy)")
        ->check(NotAnEmptyDay());
    update->add_option("--from", updateOptions.From, "First day of a range whose missing days are updated")
        ->check(NotAnEmptyDay());
    update->add_option("--to", updateOptions.To, "Last day of that range (included)")->check(NotAnEmptyDay());
    update->add_flag("--verbose,-v", updateOptions.Verbose, "Show the diagnostic lines on standard error");
    update
        ->add_option("--deadline", updateOptions.DeadlineSeconds,
                     "Cancel the update after this many seconds (default: DeadlineSeconds of DAVARurezav.ini, 600, "
                     "for a range or the owed days; none for one day; 0: none)")
        ->check(CLI::NonNegativeNumber);
    update->footer(
        "Without --date or --from/--to: the draw days RODA owes (every draw day from its first day up to the "
        "latest result without a whole row), the newest first, at most MaxDaysPerRun of DAVARurezav.ini. "
        "Prints \"Stored N of M days\", the days that failed or were not done and how many draw days "
        "are still owed; exit code 0 when every day sought was stored (or none was missing), 2 when some "
        "failed, the deadline passed, no website answered (\"No network: nothing downloaded\") or a "
        "thread or memory ran out, 1 when the update could not run (a bad option, RODA.db that cannot be "
        "read).");
    update->callback([&context] { RunUpdate(context, updateOptions); });

    static TParseOptions parseOptions;
    auto* parse = app.add_subcommand("parse", "Show the draw record that a saved result page gives for a day");
    parse->add_option("FILE", parseOptions.File, "The saved result page")->required();
    parse->add_option("--date", parseOptions.Date, "The day of the page (yyyy-mm-dd or dd/mm/yyyy)")->required();
    parse->add_option("--source", parseOptions.Source, "Read with this source's reader only (1, 2 or 3)")
        ->check(CLI::Range(1, 3));
    parse->add_flag("--json", parseOptions.Json, "Print the record as JSON");
    context.AddDirOption(*parse); // accepted like everywhere; the page is the file given
    parse->callback([] { RunParse(parseOptions); });
}

} // namespace morvanel::cli
