/*
 * Lays out rows under titles in columns. Each column is padded to its widest cell, counted in
 * UTF-8 characters, and columns are parted by two spaces.
 */
#include "app/cli/TextTable.h"

#include <sstream>

namespace morvanel::cli {

std::size_t Utf8Length(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char c : text) {
        // Counts every byte that is not a continuation byte (10xxxxxx). "Giải" is 6 bytes but
        // counts 4.
        if ((c & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

TTextTable::TTextTable(std::vector<std::string> titles, std::vector<bool> rightAligned)
    : FTitles(std::move(titles)), FRight(std::move(rightAligned))
{
    // Columns without a given alignment are left-aligned.
    FRight.resize(FTitles.size(), false);
}

void TTextTable::AddRow(std::vector<std::string> cells)
{
    // Short rows gain empty cells and long rows lose their extra cells, so the widths below can be
    // indexed by any cell's column.
    cells.resize(FTitles.size());
    FRows.push_back(std::move(cells));
}

std::string TTextTable::ToString() const
{
    std::vector<std::size_t> widths(FTitles.size());
    for (std::size_t c = 0; c < FTitles.size(); ++c) {
        widths[c] = Utf8Length(FTitles[c]);
    }
    for (const auto& row : FRows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], Utf8Length(row[c]));
        }
    }
    std::string out;
    auto emit = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // The widths pass makes `widths[c]` at least each cell's length, so the padding is
            // never negative.
            const std::string pad(widths[c] - Utf8Length(cells[c]), ' ');
            if (c > 0) {
                line += "  ";
            }
            // The last left-aligned cell gets no padding. The trim below also drops the spaces
            // left by empty cells at the end.
            line += FRight[c] ? pad + cells[c] : cells[c] + (c + 1 < cells.size() ? pad : std::string());
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out += line + '\n';
    };
    emit(FTitles);
    for (const auto& row : FRows) {
        emit(row);
    }
    return out;
}

} // namespace morvanel::cli
