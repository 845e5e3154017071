/*
 * Cuts typed position lists at ',', ';' and ' ' and reads each trimmed piece as an integer.
 * ReadPieces refuses the whole list on the first bad piece and serves both parsers.
 * ListedPositions and TogglePosition skip bad pieces instead. SplitPieces and PositionOfPiece are
 * shared by all of them, so every function cuts and reads pieces the same way.
 */
#include "stats/Positions.h"

#include "data/KQXSRecord.h"
#include "data/TextFormat.h"

#include <algorithm>

namespace morvanel {

TPositionError::TPositionError(std::string piece)
    : std::runtime_error("Vị trí " + piece + " không hợp lệ (1-107)"), FPiece(std::move(piece))
{
}

namespace {

bool IsSeparator(char c)
{
    return c == ',' || c == ';' || c == ' ';
}

// The non-empty pieces between separators, untrimmed.
std::vector<std::string_view> SplitPieces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Runs one step past the end so that a last piece with no separator after it is still kept;
    // runs of separators give no empty piece because i > start fails.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || IsSeparator(text[i])) {
            if (i > start) {
                pieces.push_back(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return pieces;
}

// The piece's position, or -1 when it is not an integer 1..107.
int PositionOfPiece(std::string_view piece)
{
    int value = -1;
    if (!TryParseInt(TrimControl(piece), value) || value < 1 || value > kDigitCount) {
        return -1;
    }
    return value;
}

std::vector<int> ReadPieces(std::string_view text)
{
    std::vector<int> out;
    for (std::string_view piece : SplitPieces(text)) {
        int value = -1;
        // A piece that does not parse is set to -1, so the one range check below refuses it as
        // well.
        if (!TryParseInt(TrimControl(piece), value)) {
            value = -1;
        }
        if (value < 1 || value > kDigitCount) {
            throw TPositionError(std::string(piece));
        }
        out.push_back(value);
    }
    return out;
}

} // namespace

std::vector<int> ParsePositions(std::string_view text)
{
    return ReadPieces(text);
}

std::vector<int> ParseTestPositions(std::string_view text)
{
    // The list comes from a memo: a memo left with only a blank line holds a line break, which is not a
    // separator; it still lists nothing.
    if (TrimControl(text).empty()) {
        return AllPositions();
    }
    std::vector<int> out = ReadPieces(text);
    // Separators only, such as ",;", pass the trim test but give no pieces, so they also mean
    // every position.
    if (out.empty()) {
        return AllPositions();
    }
    return out;
}

bool IsNoPositionList(std::string_view text)
{
    return TrimControl(text).empty() || SplitPieces(text).empty();
}

std::vector<int> ListedPositions(std::string_view text)
{
    std::vector<int> out;
    for (std::string_view piece : SplitPieces(text)) {
        const int value = PositionOfPiece(piece);
        // Skips refused pieces (-1) and repeats, so each position stays where it was first typed.
        if (value > 0 && std::find(out.begin(), out.end(), value) == out.end()) {
            out.push_back(value);
        }
    }
    return out;
}

std::string TogglePosition(std::string_view text, int position)
{
    if (position < 1 || position > kDigitCount) {
        return std::string(text);
    }
    std::vector<std::string_view> kept;
    bool removed = false;
    for (std::string_view piece : SplitPieces(text)) {
        // Every piece that reads as the position is dropped, so toggling 5 on "5, 05" removes both
        // and appends nothing.
        if (PositionOfPiece(piece) == position) {
            removed = true;
        } else if (!TrimControl(piece).empty()) {
            kept.push_back(TrimControl(piece));
        }
    }
    std::string out;
    for (std::string_view piece : kept) {
        out += out.empty() ? "" : ", ";
        out += piece;
    }
    if (!removed) {
        out += out.empty() ? "" : ", ";
        out += std::to_string(position);
    }
    return out;
}

std::vector<int> AllPositions()
{
    std::vector<int> out(kDigitCount);
    for (int p = 1; p <= kDigitCount; ++p) {
        out[p - 1] = p;
    }
    return out;
}

} // namespace morvanel
