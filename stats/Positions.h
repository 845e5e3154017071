#pragma once
// Typed lists of digit positions 1..107. Two parsers, because the statistics window's filter and the back-test
// read their lists differently: the filter's empty list means "no filter", the back-test's means "every position".

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

// A piece of a position list that is not an integer 1..107. what() is "Vị trí %s không hợp lệ (1-107)" with the
// piece as it stood in the text (before trimming); Piece() gives that piece alone.
class TPositionError : public std::runtime_error
{
public:
    explicit TPositionError(std::string piece);
    const std::string& Piece() const { return FPiece; }

private:
    std::string FPiece;
};

// The position filter of the statistics window. Splits at ',', ';' and ' ' (no other character separates;
// '1-5' is one piece), drops empty pieces, trims each piece of characters up to and including the space (tabs,
// line breaks) and reads it as a decimal integer with an optional sign and leading zeros ('05' and '+5' are 5).
// Returns the positions in typed order, duplicates kept. Throws TPositionError on the first piece that is not an
// integer 1..107 (later pieces are not examined). A text with no pieces gives an empty list.
std::vector<int> ParsePositions(std::string_view text);

// The back-test's position list. Same splitting and reading as ParsePositions, with whitespace and control
// characters trimmed from each piece, and throws TPositionError the same way; but a text with no pieces at all
// (empty, separators only, or nothing but blanks and line breaks) gives every position 1..107 in order.
std::vector<int> ParseTestPositions(std::string_view text);

// True when the text names no position at all, so that the filter is switched off and every row shows: the text
// is empty or blank after trimming, or holds separators only (',;' gives no piece). Such a text never throws.
bool IsNoPositionList(std::string_view text);

// The valid positions a typed list names, in typed order without repeats; pieces that are not an integer 1..107
// are skipped instead of refused. What the result sheet marks as chosen while the text is being typed.
std::vector<int> ListedPositions(std::string_view text);

// The list with `position` toggled: every piece that reads as `position` is removed when there is one, otherwise
// `position` is appended. The other pieces keep their order and their text (trimmed, bad ones too, so that the
// filter still names them); pieces are joined by ", ", the form the filter reads. A position outside 1..107
// returns the text unchanged.
std::string TogglePosition(std::string_view text, int position);

// Positions 1..107 in order.
std::vector<int> AllPositions();

} // namespace morvanel
