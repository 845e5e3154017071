/*
 * Finds the dates that each website writes before its result tables, and cuts a page into dated
 * tables. ReadNumber and ReadDate read one day, month and year at a given spot, refusing digits
 * that run on at either side. LastDateIn tries every form its source uses and keeps the date that
 * starts furthest into the text. DatedTables walks the tags for tables of one class and dates each
 * one from the text between the previous such table and itself. Nothing is kept between calls.
 */
#include "update/PageDates.h"

#include "update/HtmlScan.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace morvanel::page {

namespace {

// Reads 1 or 2 digits (AMax of them) at APos; advances past them. False when there is no digit.
bool ReadNumber(std::string_view AText, std::size_t& APos, std::size_t AMin, std::size_t AMax, int& AValue)
{
    std::size_t p = APos;
    int value = 0;
    while (p < AText.size() && p - APos < AMax && IsAsciiDigit(AText[p])) {
        value = value * 10 + (AText[p] - '0');
        ++p;
    }
    // Fewer than AMin digits, or a digit right after the last one taken, refuses the spot. With
    // AMax 2, "123" reads "12", sees the '3' and fails, so a longer number is never read as a
    // shorter one. On failure APos and AValue are left untouched.
    if (p - APos < AMin || (p < AText.size() && IsAsciiDigit(AText[p]))) {
        return false;
    }
    APos = p;
    AValue = value;
    return true;
}

// "D<sep>M<sep>YYYY" at APos, day and month of AMinDigits to 2 digits (2: exactly two), not preceded by a digit.
bool ReadDate(std::string_view AText, std::size_t APos, char ASep, std::size_t AMinDigits, TDateValue& ADate)
{
    // A digit just before would make the day the tail of a longer number.
    if (APos > 0 && IsAsciiDigit(AText[APos - 1])) {
        return false;
    }
    int d = 0;
    int m = 0;
    int y = 0;
    std::size_t p = APos;
    if (!ReadNumber(AText, p, AMinDigits, 2, d) || p >= AText.size() || AText[p] != ASep) {
        return false;
    }
    ++p;
    if (!ReadNumber(AText, p, AMinDigits, 2, m) || p >= AText.size() || AText[p] != ASep) {
        return false;
    }
    ++p;
    // The year takes exactly four digits with no digit after it, and TryEncodeDate must then
    // accept the whole date.
    return ReadNumber(AText, p, 4, 4, y) && TryEncodeDate(y, m, d, ADate);
}

} // namespace

TDateValue LastDateIn(int ASource, std::string_view ARegion)
{
    TDateValue last = 0;
    TDateValue date = 0;
    // Reads a date right after every occurrence of the prefix and returns the last one that reads,
    // with its start plus one as its position; (0, 0) when none reads.
    auto afterEach = [&](std::string_view prefix, char sep, std::size_t minDigits) {
        TDateValue found = 0;
        std::size_t foundAt = 0;
        for (std::size_t at = ARegion.find(prefix); at != std::string_view::npos; at = ARegion.find(prefix, at + 1)) {
            if (ReadDate(ARegion, at + prefix.size(), sep, minDigits, date)) {
                found = date;
                foundAt = at + 1;
            }
        }
        return std::make_pair(found, foundAt);
    };
    std::size_t lastAt = 0;
    // Every form records its position as the date's start plus one, so the date that starts
    // furthest into ARegion wins across all forms. At an equal position, the one considered later
    // wins.
    auto consider = [&](std::pair<TDateValue, std::size_t> candidate) {
        if (candidate.first != 0 && candidate.second >= lastAt) {
            last = candidate.first;
            lastAt = candidate.second;
        }
    };
    if (ASource == 1) {
        consider(afterEach("/ket-qua-xo-so/", '-', 2));
        // A date written as text: "01/10/2005".
        for (std::size_t at = ARegion.find('/'); at != std::string_view::npos; at = ARegion.find('/', at + 1)) {
            // Starts two characters back, where a two-digit day would begin. After a match, the 8
            // more characters skipped carry the search past the date's second '/', so that slash
            // is not tried as the start of another date.
            if (at >= 2 && ReadDate(ARegion, at - 2, '/', 2, date)) {
                consider({date, at - 1});
                at += 8;
            }
        }
    } else if (ASource == 2) {
        consider(afterEach("/xsmb-", '-', 2));
        // id kqngay_DDMMYYYY_kq
        for (std::size_t at = ARegion.find("kqngay_"); at != std::string_view::npos;
             at = ARegion.find("kqngay_", at + 1)) {
            // The text after the 7 characters of "kqngay_" must be eight digits then "_kq". num
            // reads its first two digits as the day, the next two as the month and the last four
            // as the year.
            const std::string_view rest = ARegion.substr(at + 7);
            if (rest.size() >= 11 && rest.substr(8, 3) == "_kq" &&
                std::all_of(rest.begin(), rest.begin() + 8, IsAsciiDigit)) {
                const auto num = [&](std::size_t from, std::size_t len) {
                    int v = 0;
                    for (std::size_t i = from; i < from + len; ++i) {
                        v = v * 10 + (rest[i] - '0');
                    }
                    return v;
                };
                if (TryEncodeDate(num(4, 4), num(2, 2), num(0, 2), date)) {
                    consider({date, at + 1});
                }
            }
        }
    } else {
        consider(afterEach("/xsmb/ngay-", '-', 1));
        for (std::size_t at = ARegion.find('/'); at != std::string_view::npos; at = ARegion.find('/', at + 1)) {
            // Here a day may have one digit: the read starts two back when that character is a
            // digit, otherwise one back. A '/' at position 0 has no day before it and is skipped.
            const std::size_t from = at >= 2 && IsAsciiDigit(ARegion[at - 2]) ? at - 2 : at - (at >= 1 ? 1 : 0);
            if (at >= 1 && ReadDate(ARegion, from, '/', 1, date)) {
                consider({date, from + 1});
            }
        }
    }
    return last;
}

std::string ShowDate(TDateValue ADate)
{
    const TYmd d = DecodeDate(ADate);
    return fmt::format("{:02}/{:02}/{:04}", d.Day, d.Month, d.Year);
}

std::vector<TBlock> DatedTables(std::string_view APage, int ASource, std::string_view AClass,
                                std::string_view AMustHold)
{
    std::vector<TBlock> blocks;
    std::size_t pos = 0;
    std::size_t regionBegin = 0;
    TTag tag;
    while (NextTag(APage, pos, tag)) {
        if (tag.Closing || !EqualsNoCase(tag.Name, "table") || !HasClass(tag.Attributes, AClass)) {
            continue;
        }
        const std::size_t tableEnd = APage.find("</table", tag.End);
        TBlock block;
        block.Begin = tag.Begin;
        // A table that is never closed runs to the end of the page, which also ends the walk.
        block.End = tableEnd == std::string_view::npos ? APage.size() : tableEnd;
        const std::string_view body = APage.substr(block.Begin, block.End - block.Begin);
        if (AMustHold.empty() || body.find(AMustHold) != std::string_view::npos) {
            // Only the text after the previous table of the class dates this one, so a date
            // written before an earlier table is never given to a later table.
            block.Date = LastDateIn(ASource, APage.substr(regionBegin, block.Begin - regionBegin));
            blocks.push_back(block);
        }
        regionBegin = block.End;
        // Jumping past the table means no tag inside it, including a nested table, is taken as a
        // table of its own.
        pos = std::max(pos, block.End);
    }
    return blocks;
}

} // namespace morvanel::page
