// lo-roi: which of the day before's numbers came out again, on the base day and over the window.
#include "app/cli/ChanceTopJson.h"
#include "app/cli/CmdLo.h"
#include "app/cli/MissingDaysJson.h"
#include "stats/Holes.h"
#include "stats/LoRoi.h"
#include "stats/LoTextTables.h"

#include "data/TextFormat.h"

#include <iostream>

namespace morvanel::cli {

namespace {

void WriteJson(const TLoRoiResult& r, const TChanceTop& chance, const TLoStore& store, TWeekday weekday)
{
    TJsonWriter json;
    json.BeginObject();
    WriteSeriesKeys(json, r.Series, store.Rows, weekday);
    // The base's day before is always named; the per-day rows below name theirs only when days are
    // missing in between.
    json.Key("day_before").String(DateToNgayText(r.Base.DayBefore));
    json.Key("fallen").BeginArray();
    // Each fallen number carries how often it came out on the day before and on the base day.
    for (const TLoRoiNumber& n : r.Numbers) {
        json.BeginObject();
        json.Key("number").String(TwoDigitText(n.Number));
        json.Key("times_before").Int(n.TimesBefore);
        json.Key("times").Int(n.TimesToday);
        json.EndObject();
    }
    json.EndArray();
    json.Key("de_before");
    // A negative DeBefore means there is no đề for the day before, and it is written as null.
    r.Base.DeBefore >= 0 ? json.String(TwoDigitText(r.Base.DeBefore)) : json.Null();
    json.Key("de_fell_times").Int(r.Base.DeFellTimes);
    json.Key("window").BeginArray();
    // Writes one object per day of the window, with its fallen count, the number of distinct
    // numbers on the day before, and the count chance expects.
    for (const TLoRoiDay& d : r.Window) {
        json.BeginObject();
        json.Key("date").String(DateToNgayText(d.Date));
        json.Key("fallen").Int(d.Fallen);
        json.Key("distinct_before").Int(d.Distinct);
        json.Key("expected").Double(d.Expected);
        json.Key("de_fell_times").Int(d.DeFellTimes);
        // A day before across a draw day the store lacks is not the day before: the row names what lies between.
        if (const auto missing = MissingBetween(r.MissingDays, d.DayBefore, d.Date); !missing.empty()) {
            json.Key("day_before").String(DateToNgayText(d.DayBefore));
            WriteMissingDaysJson(json, missing, "missing");
        }
        json.EndObject();
    }
    json.EndArray();
    json.Key("mean_fallen").Double(r.MeanFallen);
    json.Key("mean_expected").Double(r.MeanExpected);
    WriteMissingDaysJson(json, r.MissingDays);
    WriteChanceTopJson(json, chance);
    json.EndObject();
    std::cout << json.Text() << '\n';
}

// Needs no store: the base day comes from r.Base.Date.
void WriteText(const TLoRoiResult& r, const TChanceTop& chance, TWeekday weekday)
{
    std::cout << "Lô rơi " << WindowText(r.Series, weekday) << " đến " << DayText(r.Base.Date)
              << MissingDaysNote(r.MissingDays) << '\n';
    // The day-before line notes any missing draw days between it and the base day, and shows "--"
    // when there is no đề.
    std::cout << "Ngày trước: " << DayText(r.Base.DayBefore)
              << MissingDaysNote(MissingBetween(r.MissingDays, r.Base.DayBefore, r.Base.Date)) << ", đề "
              << (r.Base.DeBefore >= 0 ? TwoDigitText(r.Base.DeBefore) : "--") << ", rơi từ đề: "
              << (r.Base.DeFellTimes > 0 ? "có (" + std::to_string(r.Base.DeFellTimes) + " lần)" : "không") << '\n';
    TTextTable fallen({"Số", "Hôm trước", "Hôm nay"}, {false, true, true});
    for (const TLoRoiNumber& n : r.Numbers) {
        fallen.AddRow({TwoDigitText(n.Number), std::to_string(n.TimesBefore), std::to_string(n.TimesToday)});
    }
    std::cout << fallen.ToString() << '\n';
    TTextTable days({"Ngày", "Số rơi", "Số ngày trước", "May rủi", "Rơi từ đề"}, {false, true, true, true, true});
    for (const TLoRoiDay& d : r.Window) {
        // Each day's label notes the missing days between its day before and itself, so a day
        // whose comparison crosses a gap shows that gap.
        days.AddRow({DayText(d.Date) + MissingDaysNote(MissingBetween(r.MissingDays, d.DayBefore, d.Date)),
                     std::to_string(d.Fallen), std::to_string(d.Distinct), FormatFixed(d.Expected, 2),
                     d.DeFellTimes > 0 ? std::to_string(d.DeFellTimes) : ""});
    }
    std::cout << days.ToString();
    // Shows the window's mean fallen count beside the count chance expects, both to two decimals.
    std::cout << "Trung bình: " << FormatFixed(r.MeanFallen, 2)
              << " số rơi mỗi ngày; may rủi: " << FormatFixed(r.MeanExpected, 2) << '\n';
    std::cout << ChanceLineText(LoRoiChanceLine(chance), chance);
}

} // namespace

void RegisterLoRoi(CLI::App& app, TCliContext& context)
{
    auto options = std::make_shared<TLoOptions>();
    auto* command = app.add_subcommand("lo-roi", "Lô rơi: the day before's numbers that came out again");
    context.AddDirOption(*command);
    options->AddTo(*command);
    // Loads, builds the query and computes; a refusal is thrown, otherwise the chance is worked
    // out and the chosen output is written.
    command->callback([&context, options] {
        const TLoStore store = LoadLoStore(context);
        const TLoQuery query = QueryOf(*options, store.Rows);
        const TLoRoiResult r = ComputeLoRoi(store.Rows, store.Lo, query);
        if (!r.Ok) {
            throw TCliFailure{r.Refusal};
        }
        const TChanceTop chance = LoRoiChanceTop(r);
        options->Json ? WriteJson(r, chance, store, query.Weekday) : WriteText(r, chance, query.Weekday);
    });
}

} // namespace morvanel::cli
