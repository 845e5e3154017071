#pragma once
// What the user acts on after a statistics run: the rows a position list leaves visible, the selection summary
// over them, the picks of head/tail/sum/touch digits, the pick memo and the take/exclude number sets.
// Plain functions of their inputs; no state; callable from any thread.

#include "stats/Kinds.h"
#include "stats/Statistics.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

// ---- Position filter over the per-position rows ----

// The rows whose ViTri is in `positions`, in their original order (the list's order and repetitions do not
// reorder or repeat rows; STT is kept). An empty list gives every row (a list that names nothing is no filter).
std::vector<TViTriRow> VisibleRows(std::span<const TViTriRow> rows, std::span<const int> positions);

// ---- Selection summary ----

struct TSelectionSummary
{
    TKindCounts Counts{};      // SoLan summed per kind and digit over the visible rows
    int32_t PositionCount = 0; // distinct positions among the visible rows
    int32_t Total = 0;         // XuatHien summed once per distinct position (0 when there were no matches)
    TKindRatioTables Ratios{}; // each table in digit order 0..9; Counts * 100 / max(Total, 1), rounded
    std::string Line;          // "Hoàn thành! %d vị trí, tổng %d lần về" with PositionCount and Total
};

// Recomputes the four ratio tables and the summary line over the visible rows. Each position's XuatHien enters
// the total once however many of its rows are visible; a row's kind and digit are read from its Ra text (see
// ParseRaText), and rows whose SoLan is 0 or below, or whose Ra cannot be read, add nothing. With every row of a
// run visible the ratios equal the run's own. Never throws.
TSelectionSummary UpdateSelectionSummary(std::span<const TViTriRow> visibleRows);

// Reads the kind and digit of a Ra text as the run writes it: first character 'C' touch, 'T' sum, "Đầu" head,
// any other text beginning with 'Đ' tail; the digit is the last character. False (outputs untouched) when the
// text fits none of these or its last character is not '0'..'9'.
bool ParseRaText(std::string_view ra, int& kind, int& digit);

// ---- Picks and the pick memo ----

// "Đầu:", "Đuôi:", "Tổng:", "Chạm:" (UTF-8), indexed by TKind.
inline constexpr std::array<std::string_view, kKindCount> kPickLabels{"Đầu:", "Đuôi:", "Tổng:", "Chạm:"};

// FSelected: per kind the picked digits as distinct characters '0'..'9' in ascending order ("" = no pick).
using TPicks = std::array<std::string, kKindCount>;

// The characters of the text in ascending order (by code point; a UTF-8 text stays valid UTF-8).
std::string SortDigits(std::string_view text);

// A double-click on digit character c of a kind's grid: removes c from the pick when present, otherwise adds
// it, and returns the result sorted.
std::string TogglePick(std::string_view pick, char c);

// The memo the picks write: eight lines, each label followed by its kind's pick (possibly empty), joined by "\n"
// (so with an empty touch pick the text ends in a line break).
std::string BuildPickMemo(const TPicks& picks);

// The memo's lines as a text edit shows them: split at "\r\n", "\n" or "\r"; a text ending in a line break has
// an empty last line; an empty text has no line.
std::vector<std::string> SplitMemoLines(std::string_view text);

// The line following the first line equal to `label` (letter case ignored, Vietnamese letters included, so
// "ĐẦU:" finds "Đầu:"; the compared line is not trimmed), trimmed at both ends. Empty when no line equals the
// label or that line is the last one.
std::string ReadPickLine(std::span<const std::string> lines, std::string_view label);
std::string ReadPickLine(std::string_view memoText, std::string_view label);

// Set of digits, indexed by digit.
using TDigitSet = std::array<bool, 10>;

// The digits '0'..'9' that occur anywhere in the text; every other character is ignored.
TDigitSet CollectDigitChars(std::string_view text);

// ---- Number sets ----

struct TNumberSets
{
    std::array<TDigitSet, kKindCount> Picks{}; // the four digit sets read (head, tail, sum, touch)
    std::array<bool, 100> Take{};              // true: the number meets at least one pick
    std::vector<int> TakeNumbers;              // ascending
    std::vector<int> ExcludeNumbers;           // ascending; together with TakeNumbers every number 0..99 once
    std::string DanLay;                        // "Dàn Lấy (%d Số): %s", numbers as "%.2d" joined by ","
    std::string DanLoai;                       // "Dàn Loại (%d Số): %s"
    std::vector<std::string> Unread;           // the memo's lines that were not read (ReadPickMemo)
};

// True when n (0..99) has its head in head, its tail in tail, its sum in sum, or its head or tail in touch.
bool NumberMatchesPicks(int n, const std::array<TDigitSet, kKindCount>& picks);

// Splits 00..99 by the four digit sets.
TNumberSets BuildNumberSets(const std::array<TDigitSet, kKindCount>& picks);

// The picks a memo holds, in the forms players type: the memo the picks write (a label line, its digits on the
// next line), a label and its digits on one line ("Đầu: 5 7", "dau 57"), labels without diacritics or in any case,
// and the back-test's rule text ("Đầu 3, Đuôi 5, Tổng 0, Chạm 7", a kind named once per pick). A kind named on
// several lines takes the digits of the first. A line that is none of these is named in Unread ("dòng 3:
// \"xyz\""), and adds nothing.
struct TPickMemo
{
    std::array<TDigitSet, kKindCount> Picks{};
    std::vector<std::string> Unread;
};
TPickMemo ReadPickMemo(std::string_view memoText);

// Reads the four sets from the memo text (ReadPickMemo) and splits 00..99. A memo without the labels gives empty
// sets: nothing taken, all 100 numbers excluded; Unread names the lines that were not read.
TNumberSets BuildNumberSets(std::string_view memoText);

} // namespace morvanel
