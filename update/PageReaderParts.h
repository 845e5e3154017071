#pragma once
// What the three page readers share: each finds its website's dated result tables and reads the prize groups of
// one table; choosing the asked day's table, refusing a page with two different tables for it, and checking the
// groups is common. Plain functions of the text; safe from any thread.

#include "update/PageDates.h"
#include "update/ResultPageReaders.h"

#include <functional>
#include <string_view>
#include <vector>

namespace morvanel::page {

TPageReadResult Failure(std::string AReason);

// The record of ADate from the blocks dated ADate: the groups AGroupsOf reads from the first of them, checked;
// a failure when no block has that date (AWhat names the kind of table in the reason), when the groups fail the
// check, or when another block of the same date gives other numbers.
TPageReadResult ReadDayFromBlocks(const std::vector<TBlock>& ABlocks, TDateValue ADate, std::string_view AWhat,
                                  const std::function<TPrizeGroups(const TBlock&)>& AGroupsOf);

TPageReadResult ReadSource2(std::string_view APage, TDateValue ADate);
TPageReadResult ReadSource3(std::string_view APage, TDateValue ADate);

} // namespace morvanel::page
