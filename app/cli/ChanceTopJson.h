#pragma once
// The "chance_top" object every ranked table's --json carries for its best row: what a fair draw makes of the top
// of that many candidates.

#include "app/cli/JsonWriter.h"
#include "stats/ChanceTop.h"

namespace morvanel::cli {

// {"candidates", "median", "low", "high" (the 5 % and 95 % points), "seed", "draws" (0 when exact)}, under the
// key "chance_top" of the open object.
inline void WriteChanceTopJson(TJsonWriter& json, const TChanceTop& top, std::string_view key = "chance_top")
{
    json.Key(key).BeginObject();
    json.Key("candidates").Int(top.Candidates);
    json.Key("median").Double(top.Best.Median);
    json.Key("low").Double(top.Best.Low);
    json.Key("high").Double(top.Best.High);
    json.Key("seed").Int(static_cast<long long>(top.Seed));
    json.Key("draws").Int(top.Draws);
    json.EndObject();
}

} // namespace morvanel::cli
