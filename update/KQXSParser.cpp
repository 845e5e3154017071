#include "update/KQXSParser.h"

#include "update/HtmlScan.h"
#include "update/PageReaderParts.h"

#include <algorithm>

namespace morvanel {

using namespace page;

namespace {

// The group of a prize cell's classes, or -1 for another cell.
int GroupOfCell(std::string_view AAttributes)
{
    if (HasClass(AAttributes, "giaidb")) {
        return 0;
    }
    static constexpr std::array<std::string_view, 7> kClasses = {"giai1", "giai2", "giai3", "giai4",
                                                                 "giai5", "giai6", "giai7"};
    for (std::size_t g = 0; g < kClasses.size(); ++g) {
        if (HasClass(AAttributes, kClasses[g])) {
            return static_cast<int>(g) + 1;
        }
    }
    return -1;
}

// Every number of the block, by group. Where the cells name their prize (giai1 ... giai7), each number goes to
// the group of its cell, so a number too many or too few in any group is seen and refused instead of pushing a
// real number out of its place. An older page whose cells do not name their prize is read by position: the
// numbers in order fill the groups' counts, and any number past the 27th is counted in G7.
TPrizeGroups GroupsOfBlock(std::string_view APage, const TBlock& ABlock)
{
    const std::string_view section = APage.substr(0, ABlock.End);
    TPrizeGroups byCell;
    std::vector<std::string> inOrder; // every number div from the special prize on, empty ones included
    bool cellsNamed = false;
    int group = -1;
    std::size_t textStart = ABlock.Begin;
    std::size_t pos = ABlock.Begin;
    TTag tag;
    const auto take = [&](std::string text) {
        if (group >= 0 && !text.empty()) {
            byCell[static_cast<std::size_t>(group)].push_back(text);
        }
        inOrder.push_back(std::move(text));
    };
    while (NextTag(section, pos, tag)) {
        if (EqualsNoCase(tag.Name, "td")) {
            group = tag.Closing ? -1 : GroupOfCell(tag.Attributes);
            cellsNamed = cellsNamed || group > 0;
        } else if (!tag.Closing && EqualsNoCase(tag.Name, "div") &&
                   Attribute(tag.Attributes, "class").find("loaive") != std::string_view::npos) {
            // A ticket-code box: its divs hold no prize; skip to its own end.
            int depth = 1;
            while (depth > 0 && NextTag(section, pos, tag)) {
                if (EqualsNoCase(tag.Name, "div")) {
                    depth += tag.Closing ? -1 : 1;
                }
            }
        } else if (tag.Closing && EqualsNoCase(tag.Name, "div")) {
            take(CleanText(section.substr(textStart, tag.Begin - textStart)));
        }
        textStart = tag.End;
    }
    if (ABlock.End == APage.size() && textStart < section.size()) {
        // A page cut off inside the table: the text after the last tag may still be a number.
        std::string tail = CleanText(section.substr(textStart));
        if (!tail.empty()) {
            take(std::move(tail));
        }
    }
    if (cellsNamed) {
        return byCell;
    }
    TPrizeGroups byPosition;
    std::size_t g = 0;
    int inGroup = 0;
    for (std::string& text : inOrder) {
        if (!text.empty()) {
            byPosition[g].push_back(std::move(text));
        }
        if (g + 1 < byPosition.size() && ++inGroup == kPrizeGroupCounts[g]) {
            ++g;
            inGroup = 0;
        }
    }
    return byPosition;
}

} // namespace

TPageReadResult TKQXSParser::ParseHTML(std::string_view AHTML, TDateValue ADate)
{
    std::vector<TBlock> blocks;
    std::size_t pos = 0;
    std::size_t regionBegin = 0;
    TTag tag;
    while (NextTag(AHTML, pos, tag)) {
        if (!tag.Closing && EqualsNoCase(tag.Name, "td") && HasClass(tag.Attributes, "giaidb")) {
            TBlock block;
            block.Begin = tag.Begin;
            block.Date = LastDateIn(1, AHTML.substr(regionBegin, tag.Begin - regionBegin));
            const std::size_t tableEnd = AHTML.find("</table", tag.End);
            block.End = tableEnd == std::string_view::npos ? AHTML.size() : tableEnd;
            blocks.push_back(block);
            regionBegin = block.End;
            pos = std::max(pos, block.End);
        }
    }
    return ReadDayFromBlocks(blocks, ADate, "special prize cell",
                             [&](const TBlock& block) { return GroupsOfBlock(AHTML, block); });
}

} // namespace morvanel
