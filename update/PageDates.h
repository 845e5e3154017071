#pragma once
// The dates a result page gives its tables: each website writes a table's day in its heading or in the links
// before it. Plain functions of the text; safe from any thread.

#include "data/DateValue.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel::page {

// One day's result table on a page, with the date its heading gives.
struct TBlock
{
    std::size_t Begin = 0; // where reading starts
    std::size_t End = 0;   // one past the block's last character
    TDateValue Date = 0;   // 0: no date before it
};

// The last date that ARegion names in one of the forms of source ASource (1..3), or 0.
TDateValue LastDateIn(int ASource, std::string_view ARegion);

// "DD/MM/YYYY".
std::string ShowDate(TDateValue ADate);

// The page's tables of the class, each dated by the last date between the table before it and itself. A table
// whose text lacks AMustHold (when given) is passed over, though it still ends the stretch the next date is read from.
std::vector<TBlock> DatedTables(std::string_view APage, int ASource, std::string_view AClass,
                                std::string_view AMustHold = {});

} // namespace morvanel::page
