// Source 2's pages: the northern table, prizes found by their element ids.

#include "update/HtmlScan.h"
#include "update/PageReaderParts.h"

#include <algorithm>

namespace morvanel::page {

namespace {

// The group of an id "mb_prize_DB_itemN", "mb_prizeDB_itemN" or "mb_prize_K_itemN", or -1.
int GroupOfPrizeId(std::string_view AId)
{
    constexpr std::string_view prefix = "mb_prize";
    if (AId.substr(0, prefix.size()) != prefix) {
        return -1;
    }
    std::string_view rest = AId.substr(prefix.size());
    if (!rest.empty() && rest.front() == '_') {
        rest.remove_prefix(1);
    }
    int group = -1;
    if (rest.substr(0, 2) == "DB") {
        group = 0;
        rest.remove_prefix(2);
    } else if (!rest.empty() && rest.front() >= '1' && rest.front() <= '7') {
        group = rest.front() - '0';
        rest.remove_prefix(1);
    } else {
        return -1;
    }
    if (rest.substr(0, 5) != "_item" || rest.size() == 5 || !std::all_of(rest.begin() + 5, rest.end(), IsAsciiDigit)) {
        return -1;
    }
    return group;
}

} // namespace

TPageReadResult ReadSource2(std::string_view APage, TDateValue ADate)
{
    // Only the northern tables carry the mb_ prize ids; the other regions' tables are passed over.
    const std::vector<TBlock> blocks = DatedTables(APage, 2, "table-result", "mb_prize");
    return ReadDayFromBlocks(blocks, ADate, "northern result table", [&](const TBlock& block) {
        TPrizeGroups groups;
        const std::string_view section = APage.substr(0, block.End);
        std::size_t pos = block.Begin;
        TTag tag;
        while (NextTag(section, pos, tag)) {
            if (tag.Closing) {
                continue;
            }
            const int group = GroupOfPrizeId(Attribute(tag.Attributes, "id"));
            if (group >= 0) {
                const std::size_t lt = section.find('<', tag.End);
                const std::size_t end = lt == std::string_view::npos ? section.size() : lt;
                groups[static_cast<std::size_t>(group)].push_back(CleanText(section.substr(tag.End, end - tag.End)));
            }
        }
        return groups;
    });
}

} // namespace morvanel::page
