#pragma once
// Aligned text tables for the terminal.

#include <cstddef>
#include <string>
#include <vector>

namespace morvanel::cli {

// A table printed with its columns aligned (widths counted in characters, not bytes, so Vietnamese titles
// line up). Numeric columns are right-aligned.
class TTextTable
{
public:
    explicit TTextTable(std::vector<std::string> titles, std::vector<bool> rightAligned = {});
    void AddRow(std::vector<std::string> cells);
    std::string ToString() const;

private:
    std::vector<std::string> FTitles;
    std::vector<bool> FRight;
    std::vector<std::vector<std::string>> FRows;
};

// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(const std::string& text);

} // namespace morvanel::cli
