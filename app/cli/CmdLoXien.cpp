// lo-xien: the pairs or triples that came out together most often in the window, and a player's own pair or
// triple's shared draws.
#include "app/cli/ChanceTopJson.h"
#include "app/cli/CmdLo.h"
#include "stats/LoTextTables.h"
#include "stats/LoXien.h"
#include "stats/NumberList.h"

#include "data/TextFormat.h"

#include <iostream>

namespace morvanel::cli {

namespace {

// Size, Top and Set stay as typed text and are parsed in the callback, so a value that is not a
// whole number throws a TCliFailure naming its option; the window options and the Json flag come
// from TLoOptions.
struct TXienOptions : TLoOptions
{
    // Only 2 is worded as a pair by the text output; any other size is printed as "bộ ba".
    std::string Size = "2";
    std::string Top = "20";
    std::string Set;
};

void WriteJson(const TLoXienResult& r, const TChanceTop& chance, const TLoStore& store, TWeekday weekday,
               const std::vector<int>& set)
{
    // Builds one JSON object: the window's series keys, the size, the expected days, the ranked
    // rows, the chance block and, only when a set was typed, the set and its shared days.
    TJsonWriter json;
    json.BeginObject();
    WriteSeriesKeys(json, r.Series, store.Rows, weekday);
    json.Key("size").Int(r.Size);
    json.Key("expected_days").Double(r.ExpectedDays);
    json.Key("top").BeginArray();
    for (const TLoXienRow& row : r.Top) {
        json.BeginObject();
        json.Key("numbers").BeginArray();
        // Only the first r.Size entries of Numbers are written, so a pair prints two numbers
        // whatever else the row holds.
        for (int i = 0; i < r.Size; ++i) {
            json.String(TwoDigitText(row.Numbers[static_cast<std::size_t>(i)]));
        }
        json.EndArray();
        json.Key("days").Int(row.Days);
        json.Key("last_day").String(DateToNgayText(row.LastDay));
        json.EndObject();
    }
    json.EndArray();
    WriteChanceTopJson(json, chance);
    // An empty set means --set was not given, and then neither "set" nor "set_days" appears.
    if (!set.empty()) {
        json.Key("set").BeginArray();
        for (const int n : set) {
            json.String(TwoDigitText(n));
        }
        json.EndArray();
        json.Key("set_days").BeginArray();
        for (const TDateValue day : r.SetDays) {
            json.String(DateToNgayText(day));
        }
        json.EndArray();
    }
    json.EndObject();
    std::cout << json.Text() << '\n';
}

void WriteText(const TLoXienResult& r, const TChanceTop& chance, const TLoStore& store, TWeekday weekday,
               const std::vector<int>& set)
{
    // The closing day is the stored row at the last entry of r.Series.Index.
    std::cout << "Lô xiên " << r.Size << ", " << WindowText(r.Series, weekday) << " đến "
              << DayText(store.Rows[static_cast<std::size_t>(r.Series.Index.back())]) << '\n';
    const TLoTextTable table = LoXienTable(r, chance);
    // The second and fourth columns are right-aligned, the first and third left.
    TTextTable text(table.Columns, {false, true, false, true});
    for (const std::vector<std::string>& row : table.Rows) {
        text.AddRow(row);
    }
    std::cout << text.ToString();
    std::cout << "Một " << (r.Size == 2 ? "cặp" : "bộ ba") << " cho trước cùng về trung bình "
              << FormatFixed(r.ExpectedDays, 2) << " ngày\n";
    std::cout << ChanceLineText(LoXienChanceLine(r, chance), chance);
    if (!set.empty()) {
        // The count printed is the size of SetDays, followed by each of those days on its own
        // indented line.
        std::cout << "Dàn " << NumberListText(set, false) << ": cùng về " << r.SetDays.size() << " ngày\n";
        for (const TDateValue day : r.SetDays) {
            std::cout << "  " << DayText(day) << '\n';
        }
    }
}

} // namespace

void RegisterLoXien(CLI::App& app, TCliContext& context)
{
    // The options live on the heap and are shared with the callback, so the fields CLI11 binds to
    // stay valid until the callback runs.
    auto options = std::make_shared<TXienOptions>();
    auto* command = app.add_subcommand("lo-xien", "Lô xiên 2 and 3: numbers that came out on the same draw");
    context.AddDirOption(*command);
    options->AddTo(*command);
    command->add_option("--size", options->Size, "2 for pairs, 3 for triples")->capture_default_str();
    command->add_option("--top", options->Top, "How many pairs or triples are ranked")->capture_default_str();
    command->add_option("--set", options->Set, "A pair or triple, e.g. \"12,21\": every draw it came out together");
    // The context is captured by reference and must outlive the parsed app.
    command->callback([&context, options] {
        TLoXienQuery query;
        // Size, top and set are all checked before the store is loaded, so bad input fails without
        // reading any file.
        if (!TryParseInt(options->Size, query.Size)) {
            throw TCliFailure{"--size: \"" + options->Size + "\" is not a whole number"};
        }
        if (!TryParseInt(options->Top, query.Top)) {
            throw TCliFailure{"--top: \"" + options->Top + "\" is not a whole number"};
        }
        // An empty --set leaves query.Set empty, which later skips the set output in both formats.
        if (!options->Set.empty()) {
            query.Set = SetOf(options->Set);
        }
        const TLoStore store = LoadLoStore(context);
        // The window is built from the loaded rows, so it must come after LoadLoStore.
        query.Window = QueryOf(*options, store.Rows);
        const TLoXienResult r = ComputeLoXien(store.Rows, store.Lo, query);
        if (!r.Ok) {
            throw TCliFailure{r.Refusal};
        }
        const TChanceTop chance = LoXienChanceTop(r);
        options->Json ? WriteJson(r, chance, store, query.Window.Weekday, query.Set)
                      : WriteText(r, chance, store, query.Window.Weekday, query.Set);
    });
}

} // namespace morvanel::cli
