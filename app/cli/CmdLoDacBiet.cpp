// dac-biet: the special prize's tables: its 3 càng and đề by week over a range of months (or by day over a year),
// the counts of the đề's đầu, đuôi and tổng over the window, and the gan of each đầu and đuôi over the series.
#include "app/cli/ChanceTopJson.h"
#include "app/cli/CmdLo.h"
#include "app/cli/MissingDaysJson.h"
#include "stats/DacBiet.h"
#include "stats/Index.h"
#include "stats/LoTextTables.h"

#include "data/TextFormat.h"

#include <iostream>

namespace morvanel::cli {

namespace {

// --from, --to and --year arrive as text and are read in RunDacBiet before the store is loaded.
struct TDacBietOptions : TLoOptions
{
    std::string From; // YYYY-MM
    std::string To;
    std::string Year;
};

// "YYYY-MM" (or a whole date YYYY-MM-DD, whose month is taken).
void ReadMonth(const std::string& option, const std::string& text, int& year, int& month)
{
    // Tries "YYYY-MM" first: "2024-11" splits into two pieces, giving year 2024 and month 11, and
    // must encode as the first of that month. Anything else, such as "2024-11-20" with three
    // pieces, is read as a whole date, and only its year and month are kept.
    const std::vector<std::string> pieces = SplitAt(text, '-');
    TDateValue day = 0;
    if (pieces.size() == 2 && TryParseInt(pieces[0], year) && TryParseInt(pieces[1], month) && month >= 1 &&
        month <= 12 && TryEncodeDate(year, month, 1, day)) {
        return;
    }
    if (TryParseNgayText(text, day)) {
        const TYmd ymd = DecodeDate(day);
        year = ymd.Year;
        month = ymd.Month;
        return;
    }
    throw TCliFailure{option + ": \"" + text + "\" is not a month YYYY-MM"};
}

// Every cell gets its kind and a date, which is null when 0. A Draw cell with a đề also gets the
// đề with its đầu, đuôi and tổng, plus the càng when one is known. A NoDraw cell gets its text
// instead.
void WriteCell(TJsonWriter& json, const TDeCell& cell)
{
    json.BeginObject();
    json.Key("date");
    cell.Date != 0 ? json.String(DateToNgayText(cell.Date)) : json.Null();
    json.Key("kind").String(DeCellKindName(cell.Kind));
    if (cell.Kind == TDeCellKind::Draw && cell.De >= 0) {
        json.Key("de").String(TwoDigitText(cell.De));
        if (cell.Cang >= 0) {
            json.Key("cang").String(CangText(cell.Cang));
        }
        json.Key("dau").Int(DauOf(cell.De));
        json.Key("duoi").Int(DuoiOf(cell.De));
        json.Key("tong").Int(TongOf(cell.De));
    }
    if (cell.Kind == TDeCellKind::NoDraw) {
        json.Key("text").String(DeCellText(cell));
    }
    json.EndObject();
}

// Writes ten counts in digit order, so the array index is the digit.
void WriteDigits(TJsonWriter& json, const std::array<int, 10>& counts)
{
    json.BeginArray();
    for (const int c : counts) {
        json.Int(c);
    }
    json.EndArray();
}

// Writes one object per digit, in digit order; last_seen is null when the digit has no last date.
void WriteDigitGans(TJsonWriter& json, const std::array<TDeDigitGan, 10>& gans)
{
    json.BeginArray();
    for (const TDeDigitGan& gan : gans) {
        json.BeginObject();
        json.Key("gan").Int(gan.Gan);
        json.Key("max_gan").Int(gan.MaxGan);
        json.Key("last_seen");
        gan.LastSeen != 0 ? json.String(DateToNgayText(gan.LastSeen)) : json.Null();
        json.EndObject();
    }
    json.EndArray();
}

// {"series_days", "dau": [10 × {"gan", "max_gan", "last_seen"}], "duoi": […], "missing_days", "chance_top":
// {"gan", "max_gan"}} under "gan".
void WriteGanJson(TJsonWriter& json, const TDeGanResult& gan, const TDeGanChanceTops& chance)
{
    json.Key("gan").BeginObject();
    json.Key("series_days").Int(gan.Series.Days);
    json.Key("dau");
    WriteDigitGans(json, gan.Dau);
    json.Key("duoi");
    WriteDigitGans(json, gan.Duoi);
    WriteMissingDaysJson(json, gan.MissingDays);
    json.Key("chance_top").BeginObject();
    WriteChanceTopJson(json, chance.Gan, "gan");
    WriteChanceTopJson(json, chance.MaxGan, "max_gan");
    json.EndObject();
    json.EndObject();
}

// The week grid, or the year table, as JSON with the series, the counts of the đề's digits and their gan.
void PrintDacBietJson(const TLoStore& store, const TLoQuery& query, const TDeCounts& counts, const TChanceTop& chance,
                      const TDeGanResult& gan, const TDeGanChanceTops& ganChance, const TDeWeekGrid& grid,
                      const TDeYearTable& table)
{
    TJsonWriter json;
    json.BeginObject();
    WriteSeriesKeys(json, counts.Series, store.Rows, query.Weekday);
    json.Key("draws").Int(counts.Draws);
    json.Key("dau");
    WriteDigits(json, counts.Dau);
    json.Key("duoi");
    WriteDigits(json, counts.Duoi);
    json.Key("tong");
    WriteDigits(json, counts.Tong);
    WriteChanceTopJson(json, chance);
    WriteGanJson(json, gan, ganChance);
    // grid.Ok chooses the layout, the same test the text output makes: the weeks when the grid is
    // Ok, otherwise the year table with one array per day of the month.
    if (grid.Ok) {
        json.Key("weeks").BeginArray();
        for (const auto& week : grid.Weeks) {
            json.BeginArray();
            for (const TDeCell& cell : week) {
                WriteCell(json, cell);
            }
            json.EndArray();
        }
        json.EndArray();
    } else {
        json.Key("year").Int(table.Year);
        json.Key("days_of_month").BeginArray();
        for (const auto& row : table.Days) {
            json.BeginArray();
            for (const TDeCell& cell : row) {
                WriteCell(json, cell);
            }
            json.EndArray();
        }
        json.EndArray();
    }
    json.EndObject();
    std::cout << json.Text() << '\n';
}

void PrintWeekGrid(const TDeWeekGrid& grid)
{
    std::cout << DeWeeksCaption(grid) << '\n';
    TTextTable text({"Tuần", "Thứ 2", "Thứ 3", "Thứ 4", "Thứ 5", "Thứ 6", "Thứ 7", "CN"});
    for (const auto& week : grid.Weeks) {
        // The first column names the week by its first and last cells, each cut to dd/mm:
        // "03/06/2024" gives "03/06". The cells after it go under the Thứ 2 .. CN headers.
        std::vector<std::string> cells{FormatDateDMY(week[0].Date).substr(0, 5) + "–" +
                                       FormatDateDMY(week[6].Date).substr(0, 5)};
        for (const TDeCell& cell : week) {
            cells.push_back(DeCellLongText(cell));
        }
        text.AddRow(std::move(cells));
    }
    std::cout << text.ToString() << '\n';
}

void PrintYearTable(const TDeYearTable& table)
{
    std::cout << DeYearCaption(table) << '\n';
    std::vector<std::string> titles{"Ngày"};
    for (int m = 1; m <= 12; ++m) {
        titles.push_back("T" + std::to_string(m));
    }
    TTextTable text(titles);
    // Prints thirty-one rows, one per day of the month, labelled d + 1. Each row of table.Days
    // gives that day's cell in each month, under T1 .. T12.
    for (int d = 0; d < 31; ++d) {
        std::vector<std::string> cells{std::to_string(d + 1)};
        for (const TDeCell& cell : table.Days[AsIndex(d)]) {
            cells.push_back(DeCellText(cell));
        }
        text.AddRow(std::move(cells));
    }
    std::cout << text.ToString() << '\n';
}

// The counts of the đề's đầu, đuôi and tổng over the window up to the base day, and the gan of each đầu and đuôi,
// each with what chance makes of it.
void PrintDeDigits(const TLoStore& store, const TLoQuery& query, const TDeCounts& counts, const TChanceTop& chance,
                   const TDeGanResult& gan, const TDeGanChanceTops& ganChance, const TKQXSOptimized& base)
{
    std::cout << "Đầu, đuôi, tổng của đề, " << WindowText(counts.Series, query.Weekday) << " đến " << DayText(base)
              << '\n';
    // true marks each column that holds counts, as in the other tables.
    TTextTable digits({"Số", "Đầu", "Đuôi", "Tổng"}, {true, true, true, true});
    for (std::size_t d = 0; d < 10; ++d) {
        digits.AddRow({std::to_string(d), std::to_string(counts.Dau[d]), std::to_string(counts.Duoi[d]),
                       std::to_string(counts.Tong[d])});
    }
    std::cout << digits.ToString();
    std::cout << ChanceLineText(DeCountsChanceLine(chance), chance);
    // The gan caption and table come after the counts and a blank line; each chance line prints
    // nothing when its text is empty.
    std::cout << '\n' << DeGanCaption(gan, store.Rows, query.Weekday) << '\n';
    TLoTextTable ganTable = DeGanTable(gan);
    TTextTable gans(ganTable.Columns, {true, true, true, true, true});
    // The text table takes the rows by move; ganTable is not read afterwards.
    for (std::vector<std::string>& row : ganTable.Rows) {
        gans.AddRow(std::move(row));
    }
    std::cout << gans.ToString();
    std::cout << ChanceLineText(DeGanChanceLine(ganChance.Gan), ganChance.Gan);
    std::cout << ChanceLineText(DeMaxGanChanceLine(ganChance.MaxGan), ganChance.MaxGan);
}

void RunDacBiet(const TCliContext& context, const TDacBietOptions& options)
{
    // All options are read before the store is loaded, so a bad --year, --from or --to fails
    // without loading it.
    int year = 0;
    if (!options.Year.empty() && !TryParseInt(options.Year, year)) {
        throw TCliFailure{"--year: \"" + options.Year + "\" is not a year"};
    }
    int fromYear = 0, fromMonth = 0, toYear = 0, toMonth = 0;
    if (!options.From.empty()) {
        ReadMonth("--from", options.From, fromYear, fromMonth);
    }
    if (!options.To.empty()) {
        ReadMonth("--to", options.To, toYear, toMonth);
    }
    const TLoStore store = LoadLoStore(context);
    const TLoQuery query = QueryOf(options, store.Rows);
    // The counts must succeed before anything else is computed; their refusal becomes the
    // command's message.
    const TDeCounts counts = ComputeDeCounts(store.Rows, store.Lo, query);
    if (!counts.Ok) {
        throw TCliFailure{counts.Refusal};
    }
    const TChanceTop chance = DeCountsChanceTop(counts);
    const TDeGanResult gan = ComputeDeGan(store.Rows, store.Lo, query);
    const TDeGanChanceTops ganChance = DeGanChanceTops(gan);
    // The base day is the last draw of the counts' window, the day the digit tables end at.
    const TKQXSOptimized& base = store.Rows[AsIndex(counts.Series.Index.back())];
    // Without --from, the grid starts in the base day's month; without --to, it ends at --from.
    // For example, a base day of 15/06/2024 with neither option gives June 2024 alone, and --from
    // 2024-01 alone gives January 2024 alone.
    if (options.From.empty()) {
        const TYmd ymd = DecodeDate(base.Ngay);
        fromYear = ymd.Year;
        fromMonth = ymd.Month;
    }
    if (options.To.empty()) {
        toYear = fromYear;
        toMonth = fromMonth;
    }
    // Both tables are computed before anything is written: a bad range prints nothing but its message.
    TDeWeekGrid grid;
    TDeYearTable table;
    // --year replaces the week grid: --from and --to are still read and checked but not used.
    if (options.Year.empty()) {
        grid = ComputeDeWeeks(store.Rows, store.Lo, fromYear, fromMonth, toYear, toMonth);
        if (!grid.Ok) {
            throw TCliFailure{grid.Refusal};
        }
    } else {
        table = ComputeDeYear(store.Rows, store.Lo, year);
        if (!table.Ok) {
            throw TCliFailure{table.Refusal};
        }
    }
    // The JSON writer receives both tables and writes the one that was computed.
    if (options.Json) {
        PrintDacBietJson(store, query, counts, chance, gan, ganChance, grid, table);
        return;
    }
    if (grid.Ok) {
        PrintWeekGrid(grid);
    } else {
        PrintYearTable(table);
    }
    PrintDeDigits(store, query, counts, chance, gan, ganChance, base);
}

} // namespace

void RegisterDacBiet(CLI::App& app, TCliContext& context)
{
    // The options live in a shared_ptr that the callback keeps, so the fields CLI11 writes into
    // outlive this function. The context is captured by reference and must outlive parsing.
    auto options = std::make_shared<TDacBietOptions>();
    auto* command = app.add_subcommand(
        "dac-biet",
        "The special prize's 3 càng by week or by year, its đầu/đuôi/tổng and the gan of each đầu and đuôi");
    context.AddDirOption(*command);
    options->AddTo(*command);
    command->add_option("--from", options->From, "First month of the week grid, YYYY-MM (default: the base day's)");
    command->add_option("--to", options->To, "Last month of the week grid, YYYY-MM (default: --from)");
    command->add_option("--year", options->Year, "Show the year table (rows = days, columns = months) instead");
    command->callback([&context, options] { RunDacBiet(context, *options); });
}

} // namespace morvanel::cli
