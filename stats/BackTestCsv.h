#pragma once
// The back-test rows as CSV, as the window's "Xuất CSV" and morvanel-cli backtest --csv save them.

#include "stats/BackTestRun.h"

#include <span>
#include <string>
#include <string_view>

namespace morvanel {

// UTF-8 with a byte-order mark (so spreadsheet programs read the Vietnamese titles right), lines ended by CR LF,
// fields separated by ','. The first line holds the grid's column titles with `ruleTitle` as the third
// ("STT,Ngày,Dàn Loại,RODA,Win/Miss,Tổng Cộng"); then one line per row in the order given, the day in the stored
// form yyyy-mm-dd (unambiguous in every locale, and the form morvanel-cli backtest --csv writes), RODA as its two
// digits. A field holding ',', '"', CR or LF is quoted with '"' doubled inside. A run in frames of two or three
// days (`frame` > 1) adds a column "Khung" with each row's frame day ("N1", "N2", "N3"); a rule with a chosen origin
// (`parts`) adds a last column "Phần" with each row's part ("Chọn" inside the part the rule was chosen on, "Ngoài"
// before or after it).
std::string BackTestRowsToCsv(std::span<const TBackTestRow> rows, std::string_view ruleTitle, int frame = 1,
                              bool parts = false);

// A CSV field, quoted only when it has to be.
std::string CsvField(std::string_view text);

} // namespace morvanel
