#pragma once
// The page readers of the three result websites. Each finds the requested day's northern block in its website's
// page and fills the 27 prizes in draw order; a record comes back only when the block's own date is the
// requested day and every group has its count of numbers of its width, digits only. Anything else is a failure
// with a reason that says what was wrong ("date on page 28/05/2024, asked 29/05/2024", "G5 has 5 numbers,
// expected 6"). Plain functions of the text: no lock, no state, no logging; safe from any thread.

#include "data/DateValue.h"
#include "data/KQXSRecord.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

inline constexpr int kResultSourceCount = 3;

// What reading a page gave: a whole, valid record, or the reason there is none.
struct TPageReadResult
{
    bool Ok = false;
    TKQXSRecord Record; // Ngay, NgayDate, Thu and the 27 prizes; filled only when Ok
    std::string Reason; // empty when Ok
};

// Reads the day ADate from a page of source ASource (1: minhngoc.net.vn layout, 2: xoso.com.vn, 3: xskt.com.vn).
// Never throws for any page text; an ASource outside 1..3 gives a failure naming it.
TPageReadResult ParseResultPage(int ASource, std::string_view APage, TDateValue ADate);

// The prizes of one day by group (special, first, ... seventh), as the page gave them.
using TPrizeGroups = std::array<std::vector<std::string>, kPrizeGroupCount>;

// "GDB", "G1" ... "G7".
std::string_view GroupName(int AGroup);

// Checks that every group has its count of numbers of its width, digits only, and that the day is not all
// zeros (what some pages show for a day without a draw). Empty when valid, else the first fault found.
std::string CheckPrizeGroups(const TPrizeGroups& AGroups);

// The record of ADate with the groups' numbers in draw order. REQUIRES: CheckPrizeGroups(AGroups) is empty.
TKQXSRecord RecordFromGroups(const TPrizeGroups& AGroups, TDateValue ADate);

// The prizes of a record by group, empty texts left out.
TPrizeGroups GroupsOfRecord(const TKQXSRecord& ARecord);

// True when the record's 27 prizes pass CheckPrizeGroups (a stored day that needs nothing more).
bool IsCompleteRecord(const TKQXSRecord& ARecord);

// "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&nbsp;" (as a blank) and numeric references decoded; other text
// kept as it is.
std::string DecodeHtmlEntities(std::string_view AText);

} // namespace morvanel
