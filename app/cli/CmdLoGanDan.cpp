// gan-dan: how long a whole set of numbers has been absent from the lô (or the đề), its longest absence, every
// absence, and the chance a fair draw gives them.
#include "app/cli/CmdLo.h"
#include "app/cli/MissingDaysJson.h"
#include "stats/GanDan.h"
#include "stats/Holes.h"
#include "stats/LoTextTables.h"
#include "stats/NumberList.h"

#include <iostream>

namespace morvanel::cli {

namespace {

// Adds the required --set and the --de flag to the common options; gan-dan registers no --days.
struct TGanDanOptions : TLoOptions
{
    std::string Set;
    bool De = false;
};

void WriteGap(TJsonWriter& json, const TGanDanGap& gap)
{
    json.BeginObject();
    json.Key("length").Int(gap.Length);
    json.Key("from").String(DateToNgayText(gap.From));
    json.Key("to").String(DateToNgayText(gap.To));
    json.Key("from_start").Bool(gap.FromStart);
    json.Key("open").Bool(gap.Open);
    // "missing" is written only when the gap has missing days.
    if (!gap.Missing.empty()) {
        WriteMissingDaysJson(json, gap.Missing, "missing");
    }
    json.EndObject();
}

void WriteJson(const TGanDanResult& r, const TLoStore& store, const TLoQuery& query, const TGanDanQuery& q)
{
    TJsonWriter json;
    json.BeginObject();
    WriteSeriesKeys(json, r.Series, store.Rows, query.Weekday);
    json.Key("set").BeginArray();
    // The set is echoed in the order SetOf returned it, each number as two digits.
    for (const int n : q.Set) {
        json.String(TwoDigitText(n));
    }
    json.EndArray();
    json.Key("de").Bool(q.De);
    json.Key("current").Int(r.Current);
    json.Key("last_hit");
    r.LastHit != 0 ? json.String(DateToNgayText(r.LastHit)) : json.Null();
    json.Key("hit_days").Int(r.HitDays);
    json.Key("longest");
    // void(...) gives both branches of the conditional the type void, which WriteGap returns.
    // "longest" is null when no gap has positive length.
    r.Longest.Length > 0 ? WriteGap(json, r.Longest) : void(json.Null());
    json.Key("miss_chance").Double(r.MissChance);
    json.Key("chance_current").Double(r.ChanceCurrent);
    json.Key("chance_longest").Double(r.ChanceLongest);
    json.Key("chance_longest_in_series").Double(r.ChanceLongestInSeries);
    json.Key("gaps").BeginArray();
    for (const TGanDanGap& gap : r.Gaps) {
        WriteGap(json, gap);
    }
    json.EndArray();
    WriteMissingDaysJson(json, r.MissingDays);
    json.EndObject();
    std::cout << json.Text() << '\n';
}

// For example "5 ngày, từ 01/02/2024 đến 05/02/2024". It uses "từ đầu dữ liệu" when the gap starts
// with the data, and adds "(đang gan)" when the gap is still open.
std::string GapText(const TGanDanGap& gap)
{
    return std::to_string(gap.Length) + " ngày, " + (gap.FromStart ? "từ đầu dữ liệu " : "từ ") +
           FormatDateDMY(gap.From) + " đến " + FormatDateDMY(gap.To) + (gap.Open ? " (đang gan)" : "") +
           MissingDaysNote(gap.Missing);
}

void WriteText(const TGanDanResult& r, const TLoStore& store, const TLoQuery& query, const TGanDanQuery& q)
{
    // The weekday appears only when one was chosen; 0 means every day.
    std::cout << "Gan dàn " << NumberListText(q.Set, false) << (q.De ? " (đề)" : " (lô)")
              << (query.Weekday != 0 ? " · " + WeekdayName(query.Weekday) : "") << " đến "
              << DayText(store.Rows[static_cast<std::size_t>(r.Series.Index.back())]) << ", " << r.Series.Days
              << " ngày" << MissingDaysNote(r.MissingDays) << '\n';
    std::cout << "Gan hiện tại: " << r.Current << " ngày"
              << (r.LastHit != 0 ? ", về gần nhất " + DayText(r.LastHit) : ", chưa về lần nào")
              << "; may rủi: " << ChanceText(r.ChanceCurrent) << '\n';
    // The longest gap and its chances are printed only when such a gap exists.
    if (r.Longest.Length > 0) {
        std::cout << "Gan dài nhất: " << GapText(r.Longest) << "; may rủi một lần: " << ChanceText(r.ChanceLongest)
                  << ", trong " << r.Series.Days << " ngày: " << ChanceText(r.ChanceLongestInSeries) << '\n';
    }
    std::cout << "Về " << r.HitDays << " ngày; " << r.Gaps.size() << " lần gan:\n";
    TTextTable gaps({"Gan", "Từ", "Đến", ""}, {true, false, false, false});
    TLoTextTable table = GanDanGapsTable(r);
    for (std::vector<std::string>& row : table.Rows) {
        gaps.AddRow(std::move(row));
    }
    std::cout << gaps.ToString();
}

} // namespace

void RegisterGanDan(CLI::App& app, TCliContext& context)
{
    auto options = std::make_shared<TGanDanOptions>();
    auto* command = app.add_subcommand("gan-dan", "Gan of a set: draws since any of its numbers came out");
    context.AddDirOption(*command);
    // With withDays false there is no --days option. QueryOf still parses the default, but only
    // the chosen date and weekday are passed to ComputeGanDan.
    options->AddTo(*command, false);
    command->add_option("--set", options->Set, "The set, e.g. \"00,11,22\"")->required();
    command->add_flag("--de", options->De, "The đề (the special prize's last two digits) instead of the lô");
    command->callback([&context, options] {
        TGanDanQuery q;
        // The set is read before the store is loaded, so a bad --set fails first.
        q.Set = SetOf(options->Set);
        q.De = options->De;
        const TLoStore store = LoadLoStore(context);
        const TLoQuery query = QueryOf(*options, store.Rows);
        q.ChosenDate = query.ChosenDate;
        q.Weekday = query.Weekday;
        const TGanDanResult r = ComputeGanDan(store.Rows, store.Lo, q);
        // A refusal from ComputeGanDan becomes the command's message before anything is printed.
        if (!r.Ok) {
            throw TCliFailure{r.Refusal};
        }
        options->Json ? WriteJson(r, store, query, q) : WriteText(r, store, query, q);
    });
}

} // namespace morvanel::cli
