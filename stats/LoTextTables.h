#pragma once
// The lô tables as the window shows, copies and exports them: titled columns and rows of text, numbers
// zero-padded, dates dd/mm/yyyy. One builder per table, so the window only shows rows; CSV and clipboard text of
// any of them. Plain values; any thread.

#include "stats/DacBiet.h"
#include "stats/GanDan.h"
#include "stats/LoKep.h"
#include "stats/LoRoi.h"
#include "stats/LoXien.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvanel {

// What a cell holds beside its text, so that a window colours it without reading the text: a day without a draw,
// and a day the store lacks (a "Thiếu" cell, or a cell that names one: "15/02/2024 (T5) · thiếu 16/02/2024").
enum class TLoCellKind : uint8_t { Plain, NoDraw, Missing };

struct TLoTextTable
{
    std::vector<std::string> Columns;
    std::vector<std::vector<std::string>> Rows; // each as long as Columns
    // Kinds[r][c]: only the rows (and the first cells of a row) up to its last cell that is not Plain; the rest Plain.
    std::vector<std::vector<TLoCellKind>> Kinds;

    TLoCellKind KindAt(std::size_t row, std::size_t column) const;
    void SetKind(std::size_t row, std::size_t column, TLoCellKind kind);
};

// The caption over a table: what it counts, its window and base day, or the error when the result is not Ok. A
// table over consecutive draws names the draw days its window lacks after the window (" · thiếu 21/08/2026", as
// MissingDaysNote writes it), and so does the line a hole affects: lô rơi's day before, gan dàn's gap.
std::string LoRoiCaption(const TLoRoiResult& r, TWeekday weekday);
std::string LoKepCaption(const TLoKepResult& r, std::span<const TKQXSOptimized> rows, TWeekday weekday);
std::string LoXienCaption(const TLoXienResult& r, std::span<const TKQXSOptimized> rows, TWeekday weekday);
std::string GanDanCaption(const TGanDanResult& r, std::span<const TKQXSOptimized> rows, const TGanDanQuery& q);
std::string DeCountsCaption(const TDeCounts& r, std::span<const TKQXSOptimized> rows, TWeekday weekday);
// What the special prize's grids show, or the error when the grid is not Ok: "3 càng theo tuần, 01/2026 – 02/2026
// (đề là hai số cuối; trong ngoặc: đầu, đuôi, tổng của đề)", "3 càng năm 2026 theo ngày (đề là hai số cuối)".
std::string DeWeeksCaption(const TDeWeekGrid& g);
std::string DeYearCaption(const TDeYearTable& t);
// "Gan đầu, đuôi của đề đến 17/02/2024 (T7), toàn bộ 7 ngày · thiếu 16/02/2024" (" · Thứ 3" before "đến").
std::string DeGanCaption(const TDeGanResult& r, std::span<const TKQXSOptimized> rows, TWeekday weekday);

// The plain line under a ranked table: what a fair draw makes of its top row, as FormatChanceTopLine words it
// ("May rủi: cặp đứng đầu trong 4,950 cặp thường cùng về 9–13 ngày (trung vị 11)"); empty when `top` has no
// candidates (a result that is not Ok).
std::string LoRoiChanceLine(const TChanceTop& top); // the window's draw with the most fallen numbers
std::string LoKepChanceLine(const TChanceTop& top); // the double on the most draws
std::string LoXienChanceLine(const TLoXienResult& r, const TChanceTop& top); // the pair or triple on the most draws
std::string DeCountsChanceLine(const TChanceTop& top); // the most frequent digit of each of Đầu, Đuôi, Tổng
// The digit of the longest gan, then of the longest gan max, each of the đầu and of the đuôi: two lines.
std::string DeGanChanceLine(const TChanceTop& gan);
std::string DeMaxGanChanceLine(const TChanceTop& maxGan);

TLoTextTable LoRoiNumbersTable(const TLoRoiResult& r); // Số, Hôm trước, Hôm nay
TLoTextTable LoRoiDaysTable(const TLoRoiResult& r); // Ngày, Ngày trước, Số rơi, Số ngày trước, May rủi, Rơi từ đề
TLoTextTable LoKepTable(const TLoKepResult& r); // Số, Ngày về, Lần, Về gần nhất, Gan, Các ngày về
// Cặp/Bộ ba, Ngày cùng về, Về gần nhất, May rủi cùng hạng: the k-th row's range is what a fair draw makes of the
// k-th best (top.Ranks[k − 1]; empty where `top` has no such rank).
TLoTextTable LoXienTable(const TLoXienResult& r, const TChanceTop& top);
TLoTextTable LoXienSetTable(const TLoXienResult& r);  // the player's set: Ngày
TLoTextTable GanDanGapsTable(const TGanDanResult& r); // newest first: Gan, Từ, Đến, Ghi chú
// The grids' cells carry the kind of their day (NoDraw, Missing); the lô rơi "Ngày trước" cell and the gan dàn note
// that name a draw day the store lacks are Missing.
TLoTextTable DeWeeksTable(const TDeWeekGrid& g);      // Tuần, Thứ 2 .. CN; cells as DeCellLongText
TLoTextTable DeYearTable(const TDeYearTable& t);      // Ngày, T1 .. T12; cells as DeCellText
TLoTextTable DeCountsTable(const TDeCounts& r);       // Số, Đầu, Đuôi, Tổng
TLoTextTable DeGanTable(const TDeGanResult& r);       // Chữ số, Gan đầu, Gan max đầu, Gan đuôi, Gan max đuôi

// A chance as shown: four decimals, and "< 0.0001" below that (in the program's decimal mark), so a rare figure
// never reads as 0 and no player meets an exponent.
std::string ChanceText(double value);

// CSV as the back-test's export writes it: UTF-8 with a byte-order mark, CR LF, ',' between fields, quoted only
// where needed.
std::string LoTableCsv(const TLoTextTable& table);
// Tab-separated lines with the titles first, as spreadsheets paste them.
std::string LoTableTsv(const TLoTextTable& table);

} // namespace morvanel
