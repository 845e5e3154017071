// The data commands: init, import, info.
#include "app/cli/CliCommon.h"
#include "data/CsvImport.h"
#include "data/DrawCalendar.h"
#include "data/DrawClock.h"
#include "data/RodaTable.h"
#include "data/TextFormat.h"
#include "update/KQXSAutoUpdater_u.h"
#include "update/KQXSDao.h"

#include <fstream>
#include <iostream>

namespace morvanel::cli {

namespace {

void RunInit(const TCliContext& context)
{
    const TDataFolder folder = context.Folder();
    // Only the user data folder is created here. A failure to create it is left in ec and surfaces
    // as the error from CreateNew that follows.
    if (folder.Layout == TDataLayout::UserData) {
        std::error_code ec;
        std::filesystem::create_directories(folder.Folder, ec);
    }
    try {
        // Database errors become a TCliFailure that carries the same message.
        TDBConnection::CreateNew(context.DatabasePath());
    } catch (const TDatabaseError& e) {
        throw TCliFailure{e.what()};
    }
    std::cout << "Created " << PathToUtf8(context.DatabasePath()) << " with an empty table RODA\n";
}

void RunImport(const TCliContext& context, const std::string& csvPath)
{
    // Opened in binary mode so the bytes reach ImportCsv unchanged, with no line-ending
    // translation.
    std::ifstream in(PathFromUtf8(csvPath), std::ios::binary);
    if (!in) {
        throw TCliFailure{"Cannot read \"" + csvPath + "\""};
    }
    const auto dbPath = context.DatabasePath();
    std::shared_ptr<TDBConnection> connection;
    std::error_code ec;
    try {
        // In the user's data folder the days are added to the bundled history, made there first when missing.
        const bool open = std::filesystem::exists(dbPath, ec) || context.Folder().Layout == TDataLayout::UserData;
        // A missing file outside the user data folder is created empty with CreateNew; in every
        // other case OpenDatabase is used.
        connection = open ? context.OpenDatabase() : TDBConnection::CreateNew(dbPath);
    } catch (const TDatabaseError& e) {
        throw TCliFailure{e.what()};
    }
    TProgressBar bar("Importing");
    TImportReport report;
    try {
        // The lambda passes each progress report (done out of total) on to the bar.
        report = ImportCsv(*connection, in, [&](int done, int total) { bar.Update(done, total); });
    } catch (const std::exception& e) {
        // The bar is finished on the failure path as well as after a normal import.
        bar.Finish();
        throw TCliFailure{"\"" + csvPath + "\": " + e.what() + "; nothing was imported"};
    }
    bar.Finish();
    // Each refused row goes to stderr as "path:line: refused: reason".
    for (const TRefusedRow& row : report.Refused) {
        std::cerr << csvPath << ":" << row.Line << ": refused: " << row.Reason << '\n';
    }
    std::cout << "Imported " << report.Imported << " of " << report.RowsRead << " rows into " << PathToUtf8(dbPath)
              << '\n';
    // The summary prints first; then any refused row makes the command fail with the count, such
    // as "3 row(s) refused", and 1 as the failure's second value.
    if (!report.Refused.empty()) {
        throw TCliFailure{std::to_string(report.Refused.size()) + " row(s) refused", 1};
    }
}

// The draw days the updater will ask for: every one from the first stored day up to the latest result.
void PrintOwedDays(const TCliContext& context)
{
    // Any exception here becomes a warning line, so info still goes on to the store warnings and
    // the newest day.
    try {
        const TDateValue latest = TKQXSAutoUpdater::LatestResultDateIn(context.Dir(), VietnamNow());
        // Stored days are read as of today in Vietnam and compared with the latest result date
        // found in the data folder.
        const std::vector<TDateValue> owed = OwedDays(ReadStoredDays(*context.OpenDatabase(), VietnamToday()), latest);
        std::cout << "Owed draw days up to " << FormatDateDMY(latest) << ": ";
        if (owed.empty()) {
            std::cout << "none\n";
        } else {
            std::cout << FormatGrouped(static_cast<long long>(owed.size())) << ", the oldest "
                      << FormatDateDMY(owed.front()) << '\n';
        }
    } catch (const std::exception& e) {
        std::cout << "Warning: the owed days could not be counted: " << e.what() << '\n';
    }
}

// Warnings about rows no draw can have given: days without a draw, a day stored twice, days after today.
void PrintStoreWarnings(const TCliContext& context, const TKQXSMemoryManager& store)
{
    // The first check works on the rows already loaded. Each row whose date NoDrawReasonOf marks
    // is listed as "Ngay (reason)".
    std::vector<std::string> noDrawRows;
    for (const TKQXSRecord& record : store.OriginalData()) {
        if (const TNoDrawReason noDraw = NoDrawReasonOf(record.NgayDate); noDraw != TNoDrawReason::None) {
            noDrawRows.push_back(record.Ngay + " (" + std::string(NoDrawText(noDraw)) + ")");
        }
    }
    if (!noDrawRows.empty()) {
        std::string days;
        for (const std::string& day : noDrawRows) {
            days += (days.empty() ? "" : ", ") + day;
        }
        std::cout << "Warning: RODA holds " << noDrawRows.size() << " row(s) on days without a draw: " << days
                  << "; no result exists for such a day\n";
    }
    // The second check opens the database again. It has its own try, so a failure prints one
    // warning instead of stopping info.
    try {
        const TDateValue today = VietnamToday();
        const TRodaHealth health = InspectRoda(*context.OpenDatabase(), today);
        if (!health.UniqueDay) {
            std::cout << "Warning: table RODA does not keep one row per day (no unique index on Ngay); "
                      << health.RepeatedDays << " day(s) stored more than once, each counted once\n";
        }
        if (!health.DaysAfter.empty()) {
            std::string days;
            for (const TDateValue day : health.DaysAfter) {
                days += (days.empty() ? "" : ", ") + DateToNgayText(day);
            }
            std::cout << "Warning: RODA holds " << health.DaysAfter.size() << " day(s) after today ("
                      << DateToNgayText(today) << " in Vietnam): " << days
                      << "; a wrong date, passed over when the missing days are counted\n";
        }
    } catch (const std::exception& e) {
        std::cout << "Warning: the table could not be checked: " << e.what() << '\n';
    }
}

// The newest stored day's prizes, one line per prize group in draw order.
void PrintNewestDay(const TKQXSRecord& last)
{
    std::cout << "Newest day: " << last.Ngay << " (" << last.Thu << ")\n";
    // One title per group, indexed by group number, so kTitles must follow the group order used by
    // PrizeGroupOf.
    static constexpr std::array<const char*, kPrizeGroupCount> kTitles = {
        "Đặc biệt", "Giải nhất", "Giải nhì", "Giải ba", "Giải tư", "Giải năm", "Giải sáu", "Giải bảy",
    };
    TTextTable table({"Giải", "Số"});
    for (int group = 0; group < kPrizeGroupCount; ++group) {
        std::string numbers;
        // For each group, every entry of kPrizes is scanned, and the numbers of that group are
        // joined with two spaces. last.*prize.Field reads the record member that each entry points
        // to.
        for (const TPrizeInfo& prize : kPrizes) {
            if (PrizeGroupOf(prize) == group) {
                numbers += (numbers.empty() ? "" : "  ") + last.*prize.Field;
            }
        }
        table.AddRow({kTitles[static_cast<std::size_t>(group)], numbers});
    }
    std::cout << table.ToString();
}

void RunInfo(const TCliContext& context)
{
    const TDataFolder folder = context.Folder();
    const auto store = context.LoadStore();
    std::cout << "Data folder: " << PathToUtf8(folder.Folder) << " (" << DataLayoutName(folder.Layout) << ")\n";
    std::cout << store->GetStatusText() << '\n';
    std::cout << "Rows read: " << FormatGrouped(store->GetOriginalCount())
              << ", valid rows: " << FormatGrouped(store->GetOptimizedCount()) << '\n';
    // Counts rows that were read but not kept as valid; only these are listed below.
    const int invalid = store->GetOriginalCount() - store->GetOptimizedCount();
    if (invalid > 0) {
        // At most 10 dates are listed, and "(first 10)" is added only when more than 10 rows are
        // invalid. A row without a date shows as "(no date)".
        constexpr std::size_t kListed = 10;
        std::string dates;
        for (const std::string& ngay : store->InvalidDates(kListed)) {
            dates += (dates.empty() ? "" : ", ") + (ngay.empty() ? std::string("(no date)") : ngay);
        }
        std::cout << "Invalid rows" << (invalid > static_cast<int>(kListed) ? " (first 10)" : "") << ": " << dates
                  << '\n';
    }
    PrintOwedDays(context);
    PrintStoreWarnings(context, *store);
    // With no rows there is no newest record, and GetOriginalCount() - 1 would be -1.
    if (store->GetOriginalCount() == 0) {
        return;
    }
    // The newest day is taken to be the last original record.
    PrintNewestDay(store->GetOriginalRecord(store->GetOriginalCount() - 1));
}

} // namespace

void RegisterDataCommands(CLI::App& app, TCliContext& context)
{
    auto* init = app.add_subcommand("init", "Create a new empty RODA.db (refuses to touch an existing file)");
    context.AddDirOption(*init);
    init->callback([&context] { RunInit(context); });

    auto* importCommand = app.add_subcommand("import", "Upsert the days of a CSV file (header Ngay,GDB,G1_1,...,G7_4)");
    context.AddDirOption(*importCommand);
    // static gives csvPath a lifetime beyond this function, so CLI11 can write into it and the
    // callback can read it without capturing it.
    static std::string csvPath;
    importCommand->add_option("CSV", csvPath, "The CSV file to import")->required();
    importCommand->callback([&context] { RunImport(context, csvPath); });

    auto* info = app.add_subcommand("info", "Load the store and show its status line and the newest day");
    context.AddDirOption(*info);
    info->callback([&context] { RunInfo(context); });
}

} // namespace morvanel::cli
