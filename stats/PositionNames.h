#pragma once
// A digit position 1..107 named with its prize, as players read a result sheet: "37 · G3.4 số 2" is the second
// digit of the fourth third prize. Plain values; any thread.

#include <string>

namespace morvanel {

// The prize of a position: "ĐB", "G1", "G2.1" .. "G7.4". Empty for a position outside 1..107.
std::string PrizeNameOfPosition(int position);

// The digit's place inside its prize, 1-based; 0 for a position outside 1..107.
int DigitIndexOfPosition(int position);

// "37 · G3.4 số 2"; for a position outside 1..107, the number alone.
std::string PositionName(int position);

} // namespace morvanel
