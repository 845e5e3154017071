#include "stats/Selection.h"

#include "data/TextFormat.h"
#include "stats/Index.h"

#include <algorithm>
#include <set>

namespace morvanel {

// ---- Position filter ----

std::vector<TViTriRow> VisibleRows(std::span<const TViTriRow> rows, std::span<const int> positions)
{
    if (positions.empty()) {
        return {rows.begin(), rows.end()};
    }
    std::array<bool, kDigitCount + 1> listed{};
    for (int p : positions) {
        if (p >= 1 && p <= kDigitCount) {
            listed[p] = true;
        }
    }
    std::vector<TViTriRow> out;
    for (const TViTriRow& row : rows) {
        if (row.ViTri >= 1 && row.ViTri <= kDigitCount && listed[row.ViTri]) {
            out.push_back(row);
        }
    }
    return out;
}

// ---- Selection summary ----

bool ParseRaText(std::string_view ra, int& kind, int& digit)
{
    if (ra.empty()) {
        return false;
    }
    const char last = ra.back();
    if (last < '0' || last > '9') {
        return false;
    }
    int k = -1;
    if (ra.front() == 'C') {
        k = KindTouch;
    } else if (ra.front() == 'T') {
        k = KindSum;
    } else if (ra.starts_with("Đ")) {
        k = ra.starts_with(kKindNames[KindHead]) ? KindHead : KindTail;
    } else {
        return false;
    }
    kind = k;
    digit = last - '0';
    return true;
}

TSelectionSummary UpdateSelectionSummary(std::span<const TViTriRow> visibleRows)
{
    TSelectionSummary summary;
    std::array<bool, kDigitCount + 1> counted{};
    std::set<int32_t> countedElsewhere; // positions outside 1..107 never come from a run, but count them once too
    for (const TViTriRow& row : visibleRows) {
        bool first = false;
        if (row.ViTri >= 1 && row.ViTri <= kDigitCount) {
            first = !counted[row.ViTri];
            counted[row.ViTri] = true;
        } else {
            first = countedElsewhere.insert(row.ViTri).second;
        }
        if (first) {
            summary.Total += row.XuatHien;
            ++summary.PositionCount;
        }
        int kind = 0;
        int digit = 0;
        if (row.SoLan > 0 && ParseRaText(row.Ra, kind, digit)) {
            summary.Counts[kind][digit] += row.SoLan;
        }
    }
    summary.Line = "Hoàn thành! " + std::to_string(summary.PositionCount) + " vị trí, tổng " +
                   std::to_string(summary.Total) + " lần về";
    const int32_t denominator = summary.Total == 0 ? 1 : summary.Total;
    summary.Ratios = RatioTablesOf(RatiosOf(summary.Counts, denominator));
    return summary;
}

// ---- Picks and the pick memo ----

namespace {

// Length of the UTF-8 sequence that starts with byte b; 1 for a stray byte, so that any text splits.
std::size_t SequenceLength(unsigned char b)
{
    if (b >= 0xF0 && b <= 0xF7) {
        return 4;
    }
    if (b >= 0xE0) {
        return b <= 0xEF ? 3 : 1;
    }
    if (b >= 0xC2) {
        return 2;
    }
    return 1;
}

// The characters of a UTF-8 text, each as its byte sequence. A sequence cut short by the end stays whole.
std::vector<std::string_view> SplitCharacters(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = SequenceLength(static_cast<unsigned char>(text[i]));
        for (std::size_t k = 1; k < n; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                n = 1; // malformed: take the lead byte alone
                break;
            }
        }
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

char32_t DecodeCharacter(std::string_view c)
{
    const auto b0 = static_cast<unsigned char>(c[0]);
    if (c.size() == 1) {
        return b0;
    }
    char32_t cp = c.size() == 2 ? (b0 & 0x1F) : c.size() == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < c.size(); ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(c[k]) & 0x3F);
    }
    return cp;
}

// Lower case of the Latin letters (Vietnamese included), Greek and Cyrillic capitals; others unchanged.
char32_t FoldCase(char32_t c)
{
    auto evenUpper = [c](char32_t first, char32_t last) { return c >= first && c <= last && (c - first) % 2 == 0; };
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    if (c == 0x178) {
        return 0xFF;
    }
    if (evenUpper(0x100, 0x12F) || evenUpper(0x132, 0x137) || evenUpper(0x14A, 0x177) || evenUpper(0x1E00, 0x1E95) ||
        evenUpper(0x1EA0, 0x1EFF) || c == 0x1A0 || c == 0x1AF) {
        return c + 1;
    }
    if ((c >= 0x139 && c <= 0x148 && (c - 0x139) % 2 == 0) || (c >= 0x179 && c <= 0x17E && (c - 0x179) % 2 == 0)) {
        return c + 1;
    }
    return c;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b)
{
    if (a == b) {
        return true;
    }
    const auto ca = SplitCharacters(a);
    const auto cb = SplitCharacters(b);
    if (ca.size() != cb.size()) {
        return false;
    }
    for (std::size_t i = 0; i < ca.size(); ++i) {
        if (ca[i] != cb[i] && FoldCase(DecodeCharacter(ca[i])) != FoldCase(DecodeCharacter(cb[i]))) {
            return false;
        }
    }
    return true;
}

std::string TwoDigits(int n)
{
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

std::string JoinNumbers(const std::vector<int>& numbers)
{
    std::string out;
    out.reserve(numbers.size() * 3);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += TwoDigits(numbers[i]);
    }
    return out;
}

} // namespace

std::string SortDigits(std::string_view text)
{
    // For well-formed UTF-8 the byte order of two sequences is the order of their code points.
    auto chars = SplitCharacters(text);
    std::sort(chars.begin(), chars.end());
    std::string out;
    out.reserve(text.size());
    for (std::string_view c : chars) {
        out += c;
    }
    return out;
}

std::string TogglePick(std::string_view pick, char c)
{
    std::string out(pick);
    const std::size_t at = out.find(c);
    if (at != std::string::npos) {
        out.erase(at, 1);
    } else {
        out += c;
    }
    return SortDigits(out);
}

std::string BuildPickMemo(const TPicks& picks)
{
    std::string out;
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        if (kind > 0) {
            out += '\n';
        }
        out += kPickLabels[kind];
        out += '\n';
        out += picks[kind];
    }
    return out;
}

std::vector<std::string> SplitMemoLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // As a text edit shows it: a final line break starts one more (empty) line; an empty text has no line.
    if (!text.empty()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

std::string ReadPickLine(std::span<const std::string> lines, std::string_view label)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (SameTextIgnoringCase(lines[i], label)) {
            return i + 1 < lines.size() ? std::string(TrimControl(lines[i + 1])) : std::string();
        }
    }
    return {};
}

std::string ReadPickLine(std::string_view memoText, std::string_view label)
{
    const auto lines = SplitMemoLines(memoText);
    return ReadPickLine(std::span<const std::string>(lines), label);
}

TDigitSet CollectDigitChars(std::string_view text)
{
    TDigitSet set{};
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            set[c - '0'] = true;
        }
    }
    return set;
}

// ---- Number sets ----

bool NumberMatchesPicks(int n, const std::array<TDigitSet, kKindCount>& picks)
{
    const int head = n / 10;
    const int tail = n % 10;
    const int sum = (head + tail) % 10;
    return picks[KindHead][head] || picks[KindTail][tail] || picks[KindSum][sum] || picks[KindTouch][head] ||
           picks[KindTouch][tail];
}

TNumberSets BuildNumberSets(const std::array<TDigitSet, kKindCount>& picks)
{
    TNumberSets sets;
    sets.Picks = picks;
    for (int n = 0; n < 100; ++n) {
        const bool take = NumberMatchesPicks(n, picks);
        sets.Take[n] = take;
        (take ? sets.TakeNumbers : sets.ExcludeNumbers).push_back(n);
    }
    sets.DanLay = "Dàn Lấy (" + std::to_string(sets.TakeNumbers.size()) + " Số): " + JoinNumbers(sets.TakeNumbers);
    sets.DanLoai =
        "Dàn Loại (" + std::to_string(sets.ExcludeNumbers.size()) + " Số): " + JoinNumbers(sets.ExcludeNumbers);
    return sets;
}

namespace {

// The kind a word names, in any case, with or without its diacritics ("Đầu", "ĐẦU", "Dau"); -1 for any other word.
int KindOfWord(std::string_view word)
{
    static constexpr std::array<std::string_view, kKindCount> kPlain{"dau", "duoi", "tong", "cham"};
    for (std::size_t k = 0; k < kKindCount; ++k) {
        if (SameTextIgnoringCase(word, kKindNames[k]) || SameTextIgnoringCase(word, kPlain[k])) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// One "label digits" piece: the kind its first word names, and the text after the word and an optional ':'.
// False when the first word names no kind.
bool ReadLabelled(std::string_view piece, int& kind, std::string_view& rest)
{
    piece = TrimControl(piece);
    std::size_t end = 0;
    while (end < piece.size() && piece[end] != ':' && piece[end] != ' ' && piece[end] != '\t' &&
           !(piece[end] >= '0' && piece[end] <= '9')) {
        ++end;
    }
    kind = KindOfWord(piece.substr(0, end));
    if (kind < 0) {
        return false;
    }
    rest = TrimControl(piece.substr(end));
    if (!rest.empty() && rest.front() == ':') {
        rest = TrimControl(rest.substr(1));
    }
    return true;
}

// The pieces of a line that each name a kind (a rule text has several, separated by ','), or none when any piece
// does not.
std::vector<std::pair<int, std::string_view>> LabelledPieces(std::string_view line)
{
    std::vector<std::pair<int, std::string_view>> pieces;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t comma = line.find(',', start);
        const std::string_view piece = line.substr(start, comma == std::string_view::npos ? line.npos : comma - start);
        int kind = -1;
        std::string_view rest;
        if (!ReadLabelled(piece, kind, rest)) {
            return {};
        }
        pieces.emplace_back(kind, rest);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return pieces;
}

void AddDigits(TDigitSet& set, std::string_view text)
{
    const TDigitSet digits = CollectDigitChars(text);
    for (std::size_t d = 0; d < 10; ++d) {
        set[d] = set[d] || digits[d];
    }
}

} // namespace

TPickMemo ReadPickMemo(std::string_view memoText)
{
    TPickMemo memo;
    std::array<bool, kKindCount> named{};
    const auto lines = SplitMemoLines(memoText);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = TrimControl(lines[i]);
        if (line.empty()) {
            continue;
        }
        const auto pieces = LabelledPieces(line);
        if (pieces.empty()) {
            memo.Unread.push_back("dòng " + std::to_string(i + 1) + ": \"" + std::string(line) + "\"");
            continue;
        }
        // The first line that names a kind gives its digits, as when the memo the picks write is edited by hand and
        // a label is left twice; a rule text may name a kind several times on its one line.
        std::array<bool, kKindCount> onThisLine{};
        for (const auto& [kind, rest] : pieces) {
            const auto k = AsIndex(kind);
            if (named[k] && !onThisLine[k]) {
                continue;
            }
            named[k] = onThisLine[k] = true;
            AddDigits(memo.Picks[k], rest);
        }
        // A label alone takes its digits from the next line, as the memo the picks write has them, unless that line
        // is a label of its own (an empty pick).
        if (pieces.size() == 1 && pieces.front().second.empty() && i + 1 < lines.size() &&
            LabelledPieces(TrimControl(lines[i + 1])).empty()) {
            const std::string_view next = TrimControl(lines[i + 1]);
            // A line without letters is a line of digits, however they are separated.
            const bool noLetters = std::none_of(next.begin(), next.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
            });
            if (noLetters) {
                if (onThisLine[AsIndex(pieces.front().first)]) {
                    AddDigits(memo.Picks[AsIndex(pieces.front().first)], next);
                }
                ++i;
            }
        }
    }
    return memo;
}

TNumberSets BuildNumberSets(std::string_view memoText)
{
    TPickMemo memo = ReadPickMemo(memoText);
    TNumberSets sets = BuildNumberSets(memo.Picks);
    sets.Unread = std::move(memo.Unread);
    return sets;
}

} // namespace morvanel
