#pragma once
// TKQXSParser: cuts the 27 prize numbers out of a result page. The results table runs from the start marker
// <td class="giaidb"> to the end marker </table></tr></table>; it is split at every </div>, and the text after
// the last '>' of each piece, cleaned, is the next prize in draw order. Plain substring search only. Messages go
// to the debug channel with "[TKQXSParser] ".

#include "data/DateValue.h"
#include "data/KQXSRecord.h"
#include "data/ThreadAnnotations.h"

#include <array>
#include <string>
#include <string_view>

namespace morvanel {

class TKQXSParser
{
public:
    TKQXSParser();
    ~TKQXSParser();
    TKQXSParser(const TKQXSParser&) = delete;
    TKQXSParser& operator=(const TKQXSParser&) = delete;

    // The draw of ADate read from the page: Ngay, NgayDate and Thu from ADate, the prizes from the page (empty
    // where the page gave no number). Always returns a record, also one that fails validation; throws only when
    // the extraction itself fails (out of memory). Calls from several threads run one at a time.
    TKQXSRecord ParseHTML(std::string_view AHTML, TDateValue ADate);

    // Date and weekday present, GDB and G1_1 five digits, G4_1 four, G6_1 three, G7_1 two; the first failure is
    // logged and gives false. No other prize is checked. Never throws; takes no lock.
    bool ValidateRecord(const TKQXSRecord& ARecord);

    // The candidate text of one segment: the text after its last '>', every '+' made a blank, then trimmed of
    // characters up to and including the space.
    static std::string CleanNumberText(std::string_view ASegment);

private:
    std::array<std::string, kPrizeCount> ExtractNumbers(std::string_view AHTML);
    static bool IsValidPrize(const std::string& AText, std::size_t ADigits);
    void Log(const std::string& AMessage);

    TMutex FCriticalSection; // serialises ParseHTML
};

} // namespace morvanel
