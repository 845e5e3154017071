// cau and cau-stats: the live position bridges of a day to predict, and the next-day hit rates of bridges by their
// length and by how many point to a number, each beside what chance alone gives.
#include "app/cli/ChanceTopJson.h"
#include "app/cli/CliCommon.h"
#include "app/cli/MissingDaysJson.h"
#include "data/TextFormat.h"
#include "stats/BridgeRates.h"
#include "stats/Bridges.h"
#include "stats/Holes.h"
#include "stats/LiveBridgesChance.h"
#include "stats/LoDays.h"
#include "stats/PositionNames.h"

#include <cmath>
#include <cstdio>
#include <iostream>

namespace morvanel::cli {

namespace {

// Holds the raw option text for both cau and cau-stats. RegisterCauCommands makes a separate
// instance for each command: cau reads only Date, and cau-stats reads only From and To. Numbers
// stay as strings so the Run functions parse them and fail with their own message. MinDays starts
// as the text of kDefaultBridgeDays so the help shows that default.
struct TCauOptions
{
    std::string Date;
    std::string From;
    std::string To;
    std::string Kind = "bach-thu";
    std::string MinDays = std::to_string(kDefaultBridgeDays);
    bool Weekday = false;
    bool Json = false;
};

// Expects n from 0 to 99 and gives the tens digit, then the units digit, so 7 gives "07" and 42
// gives "42".
std::string TwoDigits(int n)
{
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// Rounds to a set number of decimals for the JSON. Rounded(0.123456, 4) scales by 10000 to
// 1234.56, rounds that to 1235 and divides back to 0.1235.
double Rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// The precision comes from the argument list, so Fixed(1.8456, 2) gives "1.85". snprintf cuts text
// that is longer than the 64-byte buffer rather than writing past it.
std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Turns the optional from ParseBridgeKind into a kind, or stops the command with a TCliFailure
// that lists the accepted spellings.
TBridgeKind ParseKind(const std::string& text)
{
    if (const auto kind = ParseBridgeKind(text)) {
        return *kind;
    }
    throw TCliFailure{"--kind: \"" + text + "\" is not one of bach-thu, lon, hai-nhay, ca-cap, de, loai"};
}

int ParseMinDays(const std::string& text)
{
    int days = 0;
    // The bounds come from kMinBridgeDays and kMaxBridgeDays, but the message spells the range as
    // 1 to 99, so the text must change together with those constants. Text that TryParseInt cannot
    // read fails the same way as a value out of range.
    if (!TryParseInt(text, days) || days < kMinBridgeDays || days > kMaxBridgeDays) {
        throw TCliFailure{"--min-days: \"" + text + "\" is not a whole number from 1 to 99"};
    }
    return days;
}

// The live bridges as JSON: the base day and settings, the chance figures, each bridge and each number's count.
void PrintCauJson(const TLiveBridges& live, const TLiveBridgesChance& chance, TBridgeKind kind, int minDays,
                  bool weekday)
{
    TJsonWriter json;
    json.BeginObject();
    json.Key("base").String(DateToNgayText(live.BaseDate));
    json.Key("kind").String(BridgeKindName(kind));
    json.Key("min_days").Int(minDays);
    json.Key("weekday").Bool(weekday);
    json.Key("pairs").Int(live.Pairs);
    // P is rounded to 4 decimals and the expected live count to 1. The three live_* band values
    // from the simulation are written as they come.
    json.Key("p").Double(Rounded(live.P, 4));
    json.Key("expected_live").Double(Rounded(live.ExpectedLive, 1));
    json.Key("live_low").Double(chance.Live.Best.Low);
    json.Key("live_median").Double(chance.Live.Best.Median);
    json.Key("live_high").Double(chance.Live.Best.High);
    WriteChanceTopJson(json, chance.Numbers);
    json.Key("live").BeginArray();
    for (const TLiveBridge& bridge : live.Live) {
        json.BeginObject();
        json.Key("number").String(TwoDigits(bridge.Number));
        json.Key("pos1").Int(bridge.Pos1);
        json.Key("pos2").Int(bridge.Pos2);
        json.Key("length").Int(bridge.Length);
        json.Key("pos1_name").String(PositionName(bridge.Pos1));
        json.Key("pos2_name").String(PositionName(bridge.Pos2));
        json.EndObject();
        // Called after each bridge with 1 << 16 (65536) as its size argument, so the text of a
        // long bridge list can be written out during the loop. The FlushTo after the closing
        // EndObject writes whatever remains.
        json.FlushTo(std::cout, 1 << 16);
    }
    json.EndArray();
    json.Key("per_number").BeginArray();
    // Writes all 100 numbers from 00 to 99, zero counts included, so PerNumber is read at every
    // index from 0 to 99.
    for (int n = 0; n < 100; ++n) {
        json.BeginObject();
        json.Key("number").String(TwoDigits(n));
        json.Key("bridges").Int(live.PerNumber[n]);
        json.EndObject();
    }
    json.EndArray();
    WriteMissingDaysJson(json, live.MissingDays);
    json.EndObject();
    json.FlushTo(std::cout);
    std::cout << '\n';
}

// The live bridges as the window shows them: the settings and chance lines, the bridges, each number's count and
// the best numbers.
void PrintCauText(const TLiveBridges& live, const TLiveBridgesChance& chance, TBridgeKind kind, int minDays,
                  bool weekday)
{
    std::cout << "Kiểu cầu: " << BridgeKindLabel(kind) << ", chạy từ " << minDays << " ngày"
              << (weekday ? ", theo thứ" : "") << "; ngày cơ sở " << FormatDateDMY(live.BaseDate) << " ("
              << DateToThuCode(live.BaseDate) << ")\n";
    // The hole line is printed only when FormatLiveHoleLine returns non-empty text.
    if (const std::string holes = FormatLiveHoleLine(live); !holes.empty()) {
        std::cout << holes << '\n';
    }
    // P is a fraction shown as a percent with two decimals, so 0.0185 prints as "1.85 %".
    std::cout << FormatLiveCountLine(live, chance) << "\np = " << Fixed(live.P * 100, 2) << " %, " << live.Pairs
              << " cặp vị trí; khoảng may rủi " << ChanceTopSourceText(chance.Live) << "\n\n";
    TTextTable table({"Số", "Vị trí 1", "Vị trí 2", "Chạy"}, {false, false, false, true});
    for (const TLiveBridge& bridge : live.Live) {
        table.AddRow({TwoDigits(bridge.Number), PositionName(bridge.Pos1), PositionName(bridge.Pos2),
                      std::to_string(bridge.Length)});
    }
    std::cout << table.ToString() << "\nSố cầu trỏ tới mỗi số:\n";
    // Prints the counts as a 10 by 10 grid, with one row per tens digit and one column per units
    // digit. Each cell is the number, a colon and the count left-aligned in four places, so 07
    // with 3 bridges prints "07:3   ".
    for (int tens = 0; tens < 10; ++tens) {
        for (int units = 0; units < 10; ++units) {
            char cell[16];
            std::snprintf(cell, sizeof cell, "%s:%-4d", TwoDigits(tens * 10 + units).c_str(),
                          live.PerNumber[tens * 10 + units]);
            std::cout << cell;
        }
        std::cout << '\n';
    }
    std::cout << '\n' << FormatBestNumberLine(live, chance) << '\n';
    // The ranked table appears only when RankNumbers, asked for kLiveBridgesRanks places, returns
    // at least one rank.
    const std::vector<TNumberRank> ranks = RankNumbers(live, chance, kLiveBridgesRanks);
    if (!ranks.empty()) {
        TTextTable top({"Hạng", "Số", "Số cầu", "May rủi ở hạng này"}, {true, false, true, true});
        for (const TNumberRank& rank : ranks) {
            top.AddRow({std::to_string(rank.Rank), TwoDigits(rank.Number), std::to_string(rank.Bridges),
                        RangeText(rank.Range)});
        }
        std::cout << top.ToString();
    }
}

void RunCau(const TCliContext& context, const TCauOptions& options)
{
    // All options are parsed before the store is loaded, so a bad option fails without reading any
    // data.
    const TDateValue date = ParseDrawDayOption("--date", options.Date);
    const TBridgeKind kind = ParseKind(options.Kind);
    const int minDays = ParseMinDays(options.MinDays);
    // Only the digit rows are loaded. BuildLoDays then derives the per-day loto data that
    // FindLiveBridges reads alongside the rows.
    const auto store = context.LoadStore(TLoadScope::DigitRowsOnly);
    const auto rows = store->OptimizedRows();
    const std::vector<TLoDay> lo = BuildLoDays(rows);
    const TLiveBridges live = FindLiveBridges(rows, lo, date, kind, minDays, options.Weekday);
    // A refused day ends the command, with the Refusal text as the failure message.
    if (!live.Ok) {
        throw TCliFailure{live.Refusal};
    }
    // The chance figures depend only on the kind and the minimum run, not on the store. They are
    // simulated only after the day has been accepted.
    const TLiveBridgesChance chance = SimulateLiveBridgesChance(kind, minDays);
    if (options.Json) {
        PrintCauJson(live, chance, kind, minDays, options.Weekday);
    } else {
        PrintCauText(live, chance, kind, minDays, options.Weekday);
    }
}

void WriteRateRows(TJsonWriter& json, const char* key, const TRateRow* rows, int count, bool byLength)
{
    // Writes one object per row. Every row but the last carries its index as a number under
    // "length" or "bridges". The last row carries the label text instead, so with count 5, rows 0
    // to 3 give the numbers 0 to 3 and row 4 gives a string.
    json.Key(key).BeginArray();
    for (int r = 0; r < count; ++r) {
        json.BeginObject();
        json.Key(byLength ? "length" : "bridges");
        if (r == count - 1) {
            json.String(byLength ? LengthRowLabel(r) : BridgesRowLabel(r));
        } else {
            json.Int(r);
        }
        json.Key("tests").Int(rows[r].Tests);
        json.Key("hits").Int(rows[r].Hits);
        json.Key("rate").Double(Rounded(rows[r].Rate, 4));
        json.EndObject();
    }
    json.EndArray();
}

void PrintRateTable(const char* title, const TRateRow* rows, int count, bool byLength, double p)
{
    // Every row repeats the same p in its last column, so each observed rate sits beside what
    // chance alone gives. Rates and p print as percents with two decimals, so 0.0512 shows as
    // "5.12 %".
    TTextTable table({title, "Lần thử", "Trúng", "Tỷ lệ", "May rủi"}, {true, true, true, true, true});
    for (int r = 0; r < count; ++r) {
        table.AddRow({byLength ? LengthRowLabel(r) : BridgesRowLabel(r), std::to_string(rows[r].Tests),
                      std::to_string(rows[r].Hits), Fixed(rows[r].Rate * 100, 2) + " %", Fixed(p * 100, 2) + " %"});
    }
    std::cout << table.ToString();
}

void RunCauStats(const TCliContext& context, const TCauOptions& options)
{
    // An empty --from or --to becomes 0 and is handed to ComputeBridgeRates in place of a date.
    // The range actually used comes back in rates.From and rates.To, and those are what get
    // printed.
    const TDateValue from = options.From.empty() ? 0 : ParseDateOption("--from", options.From);
    const TDateValue to = options.To.empty() ? 0 : ParseDateOption("--to", options.To);
    const TBridgeKind kind = ParseKind(options.Kind);
    const int minDays = ParseMinDays(options.MinDays);
    const auto store = context.LoadStore(TLoadScope::DigitRowsOnly);
    const auto rows = store->OptimizedRows();
    const std::vector<TLoDay> lo = BuildLoDays(rows);
    const TBridgeRates rates = ComputeBridgeRates(rows, lo, kind, from, to, options.Weekday, minDays);
    if (!rates.Ok) {
        throw TCliFailure{rates.Refusal};
    }
    // The JSON path writes the whole object at once with Text() and returns before any table
    // output.
    if (options.Json) {
        TJsonWriter json;
        json.BeginObject();
        json.Key("kind").String(BridgeKindName(kind));
        json.Key("from").String(DateToNgayText(rates.From));
        json.Key("to").String(DateToNgayText(rates.To));
        json.Key("p").Double(Rounded(rates.P, 4));
        WriteRateRows(json, "by_length", rates.ByLength.data(), kLengthRows, true);
        WriteRateRows(json, "by_bridges", rates.ByBridges.data(), kBridgesRows, false);
        WriteMissingDaysJson(json, rates.MissingDays);
        json.EndObject();
        std::cout << json.Text() << '\n';
        return;
    }
    std::cout << "Kiểu cầu: " << BridgeKindLabel(kind) << (options.Weekday ? ", theo thứ" : "") << ", từ "
              << FormatDateDMY(rates.From) << " đến " << FormatDateDMY(rates.To) << " (" << rates.Days << " ngày)"
              << MissingDaysNote(rates.MissingDays) << "; may rủi p = " << Fixed(rates.P * 100, 2) << " %\n";
    if (const std::string holes = FormatBridgeRatesHoleLine(rates); !holes.empty()) {
        std::cout << holes << '\n';
    }
    std::cout << "\nTheo số ngày cầu đang chạy:\n";
    // The two tables print in a fixed order, each followed by its summary line from
    // FormatBridgeRatesLine or FormatBridgeCountRatesLine.
    PrintRateTable("Chạy", rates.ByLength.data(), kLengthRows, true, rates.P);
    std::cout << FormatBridgeRatesLine(rates) << "\n\nTheo số cầu (chạy từ " << minDays << " ngày) trỏ tới một số:\n";
    PrintRateTable("Số cầu", rates.ByBridges.data(), kBridgesRows, false, rates.P);
    std::cout << FormatBridgeCountRatesLine(rates) << '\n';
}

void AddKindOptions(CLI::App& command, TCauOptions& options)
{
    // Both commands get these four options. capture_default_str makes CLI11 show the starting
    // values of Kind and MinDays in the help.
    command.add_option("--kind", options.Kind, "bach-thu, lon, hai-nhay, ca-cap, de or loai")->capture_default_str();
    command.add_option("--min-days", options.MinDays, "A bridge is live from this many days of its run (1-99)")
        ->capture_default_str();
    command.add_flag("--weekday", options.Weekday, "Run each bridge over the days of one weekday (theo thứ)");
    command.add_flag("--json", options.Json, "Print JSON instead of the table");
}

} // namespace

void RegisterCauCommands(CLI::App& app, TCliContext& context)
{
    // The options live in a shared_ptr held by the callback, so the struct that CLI11 writes into
    // stays alive after this function returns. context is captured by reference and must outlive
    // the app. cau-stats gets its own struct below, so values given to one command never reach the
    // other.
    auto options = std::make_shared<TCauOptions>();
    auto* cau = app.add_subcommand("cau", "Live position bridges for a day to predict, with what chance makes of them");
    context.AddDirOption(*cau);
    cau->add_option("--date", options->Date, "The day to predict, YYYY-MM-DD; bridges run up to the stored day before")
        ->required();
    AddKindOptions(*cau, *options);
    cau->callback([&context, options] { RunCau(context, *options); });

    auto statsOptions = std::make_shared<TCauOptions>();
    auto* stats = app.add_subcommand("cau-stats", "Next-day hit rates of bridges by length and by bridges per number");
    context.AddDirOption(*stats);
    stats->add_option("--from", statsOptions->From, "First day of the range, YYYY-MM-DD (default: the first stored)");
    stats->add_option("--to", statsOptions->To, "Last day of the range, YYYY-MM-DD (default: the last stored)");
    AddKindOptions(*stats, *statsOptions);
    stats->callback([&context, statsOptions] { RunCauStats(context, *statsOptions); });
}

} // namespace morvanel::cli
