#pragma once
// The back-test window's date range: how many stored draws lie in a range, and where a range of n stored draws
// ending on a day starts. Plain functions of the store's digit rows (oldest first), so they run without a window.

#include "data/DateValue.h"
#include "data/DigitRow.h"

#include <span>

namespace morvanel {

// The number of rows whose day (the date part of Ngay) lies between the date parts of `from` and `to`, both
// included. 0 for no rows or when `from` is later than `to`.
int CountDrawsInRange(std::span<const TKQXSOptimized> rows, TDateValue from, TDateValue to);

// Walking the rows from the newest back, skipping those later than `day` (date parts compared), the date of the
// n-th row found. With fewer than n such rows, the date of the earliest of them. With none, no rows, or n of 0 or
// less: `day` itself, unchanged.
TDateValue FindStartDate(std::span<const TKQXSOptimized> rows, int n, TDateValue day);

} // namespace morvanel
