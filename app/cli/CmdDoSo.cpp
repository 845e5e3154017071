// do-so: a stored day checked against a set of numbers — which came, how many nháy, what the set paid as lô and as
// đề.
#include "app/cli/CmdLo.h"
#include "data/DateValue.h"
#include "data/TextFormat.h"
#include "stats/DoSo.h"

#include <iostream>
#include <memory>

namespace morvanel::cli {

namespace {

// Raw option text for do-so. Payout starts as the text of the default đề payout, so the help can
// show it.
struct TDoSoOptions
{
    std::string Date;
    std::string Set;
    std::string Payout = std::to_string(DefaultPrices(TBetKind::De).Payout);
    bool Json = false;
};

void WriteBetJson(TJsonWriter& json, std::string_view key, const TBetPrices& prices, const TBetDay& day)
{
    json.Key(key).BeginObject();
    json.Key("stake").Int(prices.Stake);
    json.Key("payout").Int(prices.Payout);
    json.Key("cost").Int(day.Cost);
    json.Key("paid").Int(day.Paid);
    json.Key("gain").Int(day.Gain);
    json.EndObject();
}

void Run(const TCliContext& context, const TDoSoOptions& options)
{
    TDateValue day = 0;
    // The date only has to be a well-formed YYYY-MM-DD here; whether the day can be used is left
    // to DoSo, which refuses through r.Ok.
    if (!TryParseNgayText(options.Date, day)) {
        throw TCliFailure{"--date: \"" + options.Date + "\" is not a date YYYY-MM-DD"};
    }
    int payout = 0;
    // Text that does not parse and a value outside 1 to kMaxBetPayout get the same message.
    if (!TryParseInt(options.Payout, payout) || payout < 1 || payout > kMaxBetPayout) {
        throw TCliFailure{"--payout: \"" + options.Payout + "\" is not a whole number from 1 to " +
                          std::to_string(kMaxBetPayout)};
    }
    // The set text is turned into numbers before the store is loaded.
    const std::vector<int> set = SetOf(options.Set);
    const TLoStore store = LoadLoStore(context);
    const TDoSoResult r = DoSo(store.Rows, store.Lo, day, set, payout);
    if (!r.Ok) {
        throw TCliFailure{r.Refusal};
    }
    if (!options.Json) {
        std::cout << FormatDoSo(r, DateToThuCode(r.Ngay));
        return;
    }
    TJsonWriter json;
    json.BeginObject();
    json.Key("Ngay").String(DateToNgayText(r.Ngay));
    json.Key("set").BeginArray();
    for (const int n : r.Set) {
        json.String(TwoDigitText(n));
    }
    json.EndArray();
    json.Key("came").BeginArray();
    for (const TDoSoNumber& came : r.Came) {
        json.BeginObject().Key("number").String(TwoDigitText(came.Number)).Key("nhay").Int(came.Nhay).EndObject();
    }
    json.EndArray();
    json.Key("nhay").Int(r.Nhay);
    // A negative De is written as "--" instead of a two-digit number.
    json.Key("de").String(r.De >= 0 ? TwoDigitText(r.De) : "--");
    json.Key("de_in_set").Bool(r.DeInSet);
    // The lô and đề results share the object shape from WriteBetJson, under the keys "lo" and
    // "de_bet".
    WriteBetJson(json, "lo", r.LoPrices, r.Lo);
    WriteBetJson(json, "de_bet", r.DePrices, r.DeBet);
    json.EndObject();
    std::cout << json.Text() << '\n';
}

} // namespace

void RegisterDoSoCommand(CLI::App& app, TCliContext& context)
{
    auto options = std::make_shared<TDoSoOptions>();
    auto* command = app.add_subcommand("do-so", "Dò số: a stored day checked against a set of numbers");
    context.AddDirOption(*command);
    command->add_option("--date", options->Date, "The day, YYYY-MM-DD")->required();
    command->add_option("--set", options->Set, "The numbers, e.g. \"13 54 83\"")->required();
    command->add_option("--payout", options->Payout, "The đề's payout, 1 ăn X")->capture_default_str();
    command->add_flag("--json", options->Json, "Print JSON instead of the lines");
    command->callback([&context, options] { Run(context, *options); });
}

} // namespace morvanel::cli
