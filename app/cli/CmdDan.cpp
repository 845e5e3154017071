// dan: a set of two-digit numbers from the players' filters ("Tạo dàn"), combined by --and (the default) or --or,
// with --bo-ra taking numbers out. Reads no store.
#include "app/cli/CliCommon.h"
#include "stats/DanBuilder.h"

#include <iostream>
#include <memory>

namespace morvanel::cli {

namespace {

// Raw option text for dan. Or and And are separate flags, and Run rejects them together. Only Or
// is copied into the query, so leaving both unset gives the --and behaviour.
struct TDanOptions
{
    // One text per filter kind, in TDanFilterKind order; empty when the option was not given.
    std::array<std::string, 10> Filters;
    bool Or = false;
    bool And = false;
    std::string Removed;
    bool Json = false;
};

// Pairs each option name with its filter kind. Index k here matches Filters[k] in TDanOptions and
// kHelp[k], so all three must keep the same order.
constexpr std::array<std::pair<const char*, TDanFilterKind>, 10> kOptions{{
    {"--dau", TDanFilterKind::Dau},
    {"--duoi", TDanFilterKind::Duoi},
    {"--tong", TDanFilterKind::Tong},
    {"--tong-moi", TDanFilterKind::TongMoi},
    {"--cham", TDanFilterKind::Cham},
    {"--bo", TDanFilterKind::Bo},
    {"--kep", TDanFilterKind::Kep},
    {"--chan-le", TDanFilterKind::ChanLe},
    {"--to-nho", TDanFilterKind::ToNho},
    {"--set", TDanFilterKind::Set},
}};

constexpr std::array<const char*, 10> kHelp{
    "Tens digits, e.g. \"1,3\"",
    "Units digits",
    "Sums mod 10",
    "Sums 0-18 (tổng mới)",
    "Digits either place (chạm)",
    "Numbers whose bộ (the number with its shadows 0-5, 1-6, 2-7, 3-8, 4-9) is taken",
    "bang, lech or am",
    "cc, cl, lc or ll (tens then units: chẵn/lẻ)",
    "tt, tn, nt or nn (tens then units: to 5-9, nhỏ 0-4)",
    "A list of numbers",
};

void Run(const TDanOptions& options)
{
    if (options.Or && options.And) {
        throw TCliFailure{"--and and --or: give one of them"};
    }
    TDanQuery query;
    query.Or = options.Or;
    // Goes through the filters in kOptions order and skips any option left empty. A parse refusal
    // is prefixed with its option name, for example "--tong: " followed by the reason.
    for (std::size_t k = 0; k < kOptions.size(); ++k) {
        if (options.Filters[k].empty()) {
            continue;
        }
        const TDanParse parse = ParseDanFilter(kOptions[k].second, options.Filters[k]);
        if (!parse.Ok) {
            throw TCliFailure{std::string(kOptions[k].first) + ": " + parse.Refusal};
        }
        query.Filters.push_back(parse.Filter);
    }
    // Without at least one filter there is nothing to combine, so the command stops; --bo-ra on
    // its own does not count as a filter.
    if (query.Filters.empty()) {
        throw TCliFailure{"dan: give at least one filter (--dau, --duoi, --tong, --tong-moi, --cham, --bo, --kep, "
                          "--chan-le, --to-nho, --set)"};
    }
    if (!options.Removed.empty()) {
        // --bo-ra is read with the same parser as --set, and only its Values are kept, to be taken
        // out after the filters are combined.
        const TDanParse removed = ParseDanFilter(TDanFilterKind::Set, options.Removed);
        if (!removed.Ok) {
            throw TCliFailure{"--bo-ra: " + removed.Refusal};
        }
        query.Removed = removed.Filter.Values;
    }
    const TDanSet set = BuildDan(query);
    if (options.Json) {
        TJsonWriter json;
        json.BeginObject();
        json.Key("count").Int(static_cast<long long>(set.count()));
        json.Key("numbers").BeginArray();
        // Each number goes out as two digit characters, so 5 is written as "05".
        for (const int n : DanNumbers(set)) {
            json.String(std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)});
        }
        json.EndArray();
        json.EndObject();
        std::cout << json.Text() << '\n';
        return;
    }
    std::cout << "Dàn " << set.count() << " số: " << DanText(set, ",") << '\n';
}

} // namespace

void RegisterDanCommands(CLI::App& app, TCliContext& context)
{
    auto options = std::make_shared<TDanOptions>();
    auto* command = app.add_subcommand("dan", "Tạo dàn: a set of numbers from the players' filters");
    context.AddDirOption(*command); // accepted like everywhere, so a script can give it to every command; unused
    for (std::size_t k = 0; k < kOptions.size(); ++k) {
        command->add_option(kOptions[k].first, options->Filters[k], kHelp[k]);
    }
    command->add_flag("--and", options->And, "A number must meet every filter (the default)");
    command->add_flag("--or", options->Or, "A number meets any one filter");
    command->add_option("--bo-ra", options->Removed, "Numbers taken out at the end");
    command->add_flag("--json", options->Json, "JSON: {\"count\", \"numbers\"}");
    // The callback captures only options, since this command reads no store.
    command->callback([options] { Run(*options); });
}

} // namespace morvanel::cli
