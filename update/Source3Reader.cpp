// Source 3's pages: table.result blocks, rows named by their first cell.

#include "update/HtmlScan.h"
#include "update/PageReaderParts.h"

#include <algorithm>

namespace morvanel::page {

namespace {

// Gives 0 for a special-prize row in four spellings (with Đ or a plain D, with or without a
// leading G). It gives 1..7 for "G1".."G7" or lowercase "g1".."g7", and -1 for any other row. The
// comparison is bytewise, so "ĐB" matches only when the page text is UTF-8.
int GroupOfRowName(std::string_view AName)
{
    if (AName == "ĐB" || AName == "DB" || AName == "GĐB" || AName == "GDB") {
        return 0;
    }
    if (AName.size() == 2 && (AName[0] == 'G' || AName[0] == 'g') && AName[1] >= '1' && AName[1] <= '7') {
        return AName[1] - '0';
    }
    return -1;
}

// Blanks and commas both separate numbers, and runs of them yield no empty entries. For example,
// "12, 34  56" gives "12", "34" and "56".
std::vector<std::string> SplitNumbers(std::string_view AText)
{
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < AText.size()) {
        while (p < AText.size() && (IsBlank(AText[p]) || AText[p] == ',')) {
            ++p;
        }
        const std::size_t begin = p;
        while (p < AText.size() && !IsBlank(AText[p]) && AText[p] != ',') {
            ++p;
        }
        if (p > begin) {
            out.emplace_back(AText.substr(begin, p - begin));
        }
    }
    return out;
}

} // namespace

TPageReadResult ReadSource3(std::string_view APage, TDateValue ADate)
{
    const std::vector<TBlock> blocks = DatedTables(APage, 3, "result");
    return ReadDayFromBlocks(blocks, ADate, "result table", [&](const TBlock& block) {
        struct TCell
        {
            bool Header = false;
            std::string Text;
        };
        std::vector<std::vector<TCell>> rows;
        // Points into rows.back(). It is set to null before each push that could move the cells,
        // and set again right after, so it never points at a moved cell.
        TCell* cell = nullptr;
        const std::string_view section = APage.substr(0, block.End);
        std::size_t pos = block.Begin;
        TTag tag;
        std::size_t textStart = pos;
        // Appends the text between the previous tag and the current one to the open cell, with
        // entities decoded. Text that lies outside any cell is dropped.
        auto addText = [&](std::size_t end) {
            if (cell && end > textStart) {
                cell->Text += DecodeHtmlEntities(section.substr(textStart, end - textStart));
            }
        };
        while (NextTag(section, pos, tag)) {
            addText(tag.Begin);
            textStart = tag.End;
            // Any tr, opening or closing, ends the current cell. A closing td or th ends it too,
            // because cell is cleared before the check for an opening tag.
            if (EqualsNoCase(tag.Name, "tr")) {
                cell = nullptr;
                if (!tag.Closing) {
                    rows.emplace_back();
                }
            } else if (EqualsNoCase(tag.Name, "td") || EqualsNoCase(tag.Name, "th")) {
                cell = nullptr;
                if (!tag.Closing && !rows.empty()) {
                    rows.back().push_back({EqualsNoCase(tag.Name, "th"), {}});
                    cell = &rows.back().back();
                }
            } else if (EqualsNoCase(tag.Name, "br") && cell) {
                // A line break becomes a blank, so numbers on separate lines of one cell still
                // split apart.
                cell->Text += ' ';
            }
        }
        // Picks up the text after the last tag, up to the end of the block.
        addText(section.size());

        TPrizeGroups groups;
        for (const auto& row : rows) {
            // Header rows, and rows with no second cell, carry no prizes.
            if (row.size() < 2 || row[0].Header) {
                continue;
            }
            const int group = GroupOfRowName(TrimText(row[0].Text));
            if (group >= 0) {
                // Only the second cell is read. Its numbers go into the group in page order, which
                // is the draw order the record needs.
                for (std::string& number : SplitNumbers(row[1].Text)) {
                    groups[static_cast<std::size_t>(group)].push_back(std::string(TrimText(number)));
                }
            }
        }
        return groups;
    });
}

} // namespace morvanel::page
