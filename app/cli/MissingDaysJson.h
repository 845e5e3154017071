#pragma once
// The "missing_days" list that the --json of every table over consecutive draws carries: the draw days the store
// lacks inside what the table reads (stats/Holes.h), as the store writes dates.

#include "app/cli/JsonWriter.h"
#include "data/KQXSRecord.h"

#include <span>
#include <string_view>

namespace morvanel::cli {

// ["2026-08-21", ...] under `key` of the open object; [] when there is none.
inline void WriteMissingDaysJson(TJsonWriter& json, std::span<const TDateValue> days,
                                 std::string_view key = "missing_days")
{
    json.Key(key).BeginArray();
    for (const TDateValue day : days) {
        json.String(DateToNgayText(day));
    }
    json.EndArray();
}

} // namespace morvanel::cli
