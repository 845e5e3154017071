// lo-kep: the ten doubles 00 .. 99 over the window: the draws each came out on, its last draw and its gan.
#include "app/cli/ChanceTopJson.h"
#include "app/cli/CmdLo.h"
#include "app/cli/MissingDaysJson.h"
#include "stats/Holes.h"
#include "stats/LoKep.h"
#include "stats/LoTextTables.h"

#include <iostream>

namespace morvanel::cli {

namespace {

// Each double lists its hits as objects of date and times, with last_seen null for a double that
// has not come out.
void WriteJson(const TLoKepResult& r, const TChanceTop& chance, const TLoStore& store, TWeekday weekday)
{
    TJsonWriter json;
    json.BeginObject();
    // The common keys come first, naming the base day from the series' last index.
    WriteSeriesKeys(json, r.Series, store.Rows, weekday);
    json.Key("doubles").BeginArray();
    for (const TLoKepRow& row : r.Rows) {
        json.BeginObject();
        json.Key("number").String(TwoDigitText(row.Number));
        json.Key("days").Int(row.Days);
        json.Key("times").Int(row.Times);
        json.Key("last_seen");
        row.LastSeen != 0 ? json.String(DateToNgayText(row.LastSeen)) : json.Null();
        json.Key("gan").Int(row.Gan);
        json.Key("hits").BeginArray();
        for (const TLoKepHit& hit : row.Hits) {
            json.BeginObject().Key("date").String(DateToNgayText(hit.Date)).Key("times").Int(hit.Times).EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    WriteMissingDaysJson(json, r.MissingDays);
    WriteChanceTopJson(json, chance);
    json.EndObject();
    std::cout << json.Text() << '\n';
}

void WriteText(const TLoKepResult& r, const TChanceTop& chance, const TLoStore& store, TWeekday weekday)
{
    std::cout << "Lô kép " << WindowText(r.Series, weekday) << " đến "
              << DayText(store.Rows[static_cast<std::size_t>(r.Series.Index.back())]) << MissingDaysNote(r.MissingDays)
              << '\n';
    TTextTable text({"Số", "Ngày về", "Lần", "Về gần nhất", "Gan", "Các ngày về"},
                    {false, true, true, false, true, false});
    for (const TLoKepRow& row : r.Rows) {
        // Joins the hit dates with commas and adds the nháy count only when it is above one. Hits
        // on 01/03/2024 once and 05/03/2024 twice give "01/03/2024, 05/03/2024 (2 nháy)".
        std::string hits;
        for (const TLoKepHit& hit : row.Hits) {
            hits += (hits.empty() ? "" : ", ") + FormatDateDMY(hit.Date) +
                    (hit.Times > 1 ? " (" + std::to_string(hit.Times) + " nháy)" : "");
        }
        // A last date of 0 is shown as "chưa về".
        text.AddRow({TwoDigitText(row.Number), std::to_string(row.Days), std::to_string(row.Times),
                     row.LastSeen != 0 ? FormatDateDMY(row.LastSeen) : "chưa về", std::to_string(row.Gan), hits});
    }
    std::cout << text.ToString();
    std::cout << ChanceLineText(LoKepChanceLine(chance), chance);
}

} // namespace

void RegisterLoKep(CLI::App& app, TCliContext& context)
{
    auto options = std::make_shared<TLoOptions>();
    auto* command = app.add_subcommand("lo-kep", "Lô kép: the doubles 00, 11 .. 99 over the window");
    context.AddDirOption(*command);
    options->AddTo(*command);
    command->callback([&context, options] {
        // Loads, builds the query, then computes. A refusal is thrown before the chance is worked
        // out, so nothing is printed.
        const TLoStore store = LoadLoStore(context);
        const TLoQuery query = QueryOf(*options, store.Rows);
        const TLoKepResult r = ComputeLoKep(store.Rows, store.Lo, query);
        if (!r.Ok) {
            throw TCliFailure{r.Refusal};
        }
        const TChanceTop chance = LoKepChanceTop(r);
        // Both outputs take the same result and chance; --json chooses which one is written.
        options->Json ? WriteJson(r, chance, store, query.Weekday) : WriteText(r, chance, store, query.Weekday);
    });
}

} // namespace morvanel::cli
