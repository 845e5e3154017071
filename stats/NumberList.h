#pragma once
// A set of two-digit numbers as a player pastes it into a results site or a message: "05,15,25", or one number
// per line.

#include <span>
#include <string>

namespace morvanel {

// The numbers (0..99) as two digits each, in the order given, joined by "," or, with onePerLine, by "\n".
// An empty list gives "".
std::string NumberListText(std::span<const int> numbers, bool onePerLine);

} // namespace morvanel
