#pragma once
// One day's draw as text, the 27-prize table that every layer walks, and the text forms of a draw date.

#include "data/DateValue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvanel {

inline constexpr int kPrizeCount = 27;
inline constexpr int kDigitCount = 107;

// One day's draw. A value type; prizes are always text so that leading zeros survive (0457, 07).
// A cleared record has ID 0, NgayDate 0 and every text empty.
struct TKQXSRecord
{
    int32_t ID = 0;          // the row's ID column; 0 for a record built from a downloaded page
    std::string Ngay;        // 'yyyy-mm-dd'
    TDateValue NgayDate = 0; // 0 when Ngay could not be read
    std::string Thu;         // "CN", "T2" ... "T7"
    std::string GDB, G1_1, G2_1, G2_2;
    std::string G3_1, G3_2, G3_3, G3_4, G3_5, G3_6;
    std::string G4_1, G4_2, G4_3, G4_4;
    std::string G5_1, G5_2, G5_3, G5_4, G5_5, G5_6;
    std::string G6_1, G6_2, G6_3;
    std::string G7_1, G7_2, G7_3, G7_4;

    void Clear() { *this = TKQXSRecord{}; }
    bool operator==(const TKQXSRecord&) const = default;
};

// One prize: its column and field name, its digit count, its field in the record and its first digit position
// (1-based). The order is the draw order: the order of the record's fields, the table's columns, the numbers on
// a result page and the 107 digit positions.
struct TPrizeInfo
{
    std::string_view Column;
    int DigitCount;
    std::string TKQXSRecord::*Field;
    int FirstPosition;
};

inline constexpr std::array<TPrizeInfo, kPrizeCount> kPrizes{{
    {"GDB", 5, &TKQXSRecord::GDB, 1},     {"G1_1", 5, &TKQXSRecord::G1_1, 6},   {"G2_1", 5, &TKQXSRecord::G2_1, 11},
    {"G2_2", 5, &TKQXSRecord::G2_2, 16},  {"G3_1", 5, &TKQXSRecord::G3_1, 21},  {"G3_2", 5, &TKQXSRecord::G3_2, 26},
    {"G3_3", 5, &TKQXSRecord::G3_3, 31},  {"G3_4", 5, &TKQXSRecord::G3_4, 36},  {"G3_5", 5, &TKQXSRecord::G3_5, 41},
    {"G3_6", 5, &TKQXSRecord::G3_6, 46},  {"G4_1", 4, &TKQXSRecord::G4_1, 51},  {"G4_2", 4, &TKQXSRecord::G4_2, 55},
    {"G4_3", 4, &TKQXSRecord::G4_3, 59},  {"G4_4", 4, &TKQXSRecord::G4_4, 63},  {"G5_1", 4, &TKQXSRecord::G5_1, 67},
    {"G5_2", 4, &TKQXSRecord::G5_2, 71},  {"G5_3", 4, &TKQXSRecord::G5_3, 75},  {"G5_4", 4, &TKQXSRecord::G5_4, 79},
    {"G5_5", 4, &TKQXSRecord::G5_5, 83},  {"G5_6", 4, &TKQXSRecord::G5_6, 87},  {"G6_1", 3, &TKQXSRecord::G6_1, 91},
    {"G6_2", 3, &TKQXSRecord::G6_2, 94},  {"G6_3", 3, &TKQXSRecord::G6_3, 97},  {"G7_1", 2, &TKQXSRecord::G7_1, 100},
    {"G7_2", 2, &TKQXSRecord::G7_2, 102}, {"G7_3", 2, &TKQXSRecord::G7_3, 104}, {"G7_4", 2, &TKQXSRecord::G7_4, 106},
}};

// The positions must follow one another without a gap and end at 107.
constexpr bool PrizeTableIsContiguous()
{
    int next = 1;
    for (const TPrizeInfo& p : kPrizes) {
        if (p.FirstPosition != next) {
            return false;
        }
        next += p.DigitCount;
    }
    return next == kDigitCount + 1;
}
static_assert(PrizeTableIsContiguous(), "prize table positions must run 1..107 without gaps");

// The prizes come in 8 groups: the special prize, then the first to the seventh prizes.
inline constexpr int kPrizeGroupCount = 8;

// The group of a prize by its column: 0 for the special prize "GDB", n for the n-th prizes "Gn_k".
constexpr int PrizeGroupOf(const TPrizeInfo& prize)
{
    return prize.Column[1] == 'D' ? 0 : prize.Column[1] - '0';
}

// Numbers per prize group (special, first, ... seventh), counted in the prize table.
inline constexpr std::array<int, kPrizeGroupCount> kPrizeGroupCounts = [] {
    std::array<int, kPrizeGroupCount> counts{};
    for (const TPrizeInfo& p : kPrizes) {
        ++counts[static_cast<std::size_t>(PrizeGroupOf(p))];
    }
    return counts;
}();

// Digits per number of each prize group, as the prize table gives them.
inline constexpr std::array<int, kPrizeGroupCount> kPrizeGroupWidths = [] {
    std::array<int, kPrizeGroupCount> widths{};
    for (const TPrizeInfo& p : kPrizes) {
        widths[static_cast<std::size_t>(PrizeGroupOf(p))] = p.DigitCount;
    }
    return widths;
}();

// A page lists the groups in draw order, each group's numbers together and of one width: the table must agree.
constexpr bool PrizeGroupsFollowTheTable()
{
    int group = 0;
    for (const TPrizeInfo& p : kPrizes) {
        const int g = PrizeGroupOf(p);
        if (g != group && g != group + 1) {
            return false;
        }
        if (p.DigitCount != kPrizeGroupWidths[static_cast<std::size_t>(g)]) {
            return false;
        }
        group = g;
    }
    return group == kPrizeGroupCount - 1;
}
static_assert(PrizeGroupsFollowTheTable(), "prize groups must run 0..7 in draw order, one width each");

// 'yyyy-mm-dd' of the value's day; the time of day is ignored.
std::string DateToNgayText(TDateValue date);

// "CN" for Sunday, "T2".."T7" for Monday..Saturday, "T?" when no weekday 1..7 can be computed.
std::string DateToThuCode(TDateValue date);

// Maps a weekday counted 1 = Sunday .. 7 = Saturday to its code; any other number gives "T?".
std::string ThuCodeOfDayNumber(int dayOfWeek);

// True when the text is 1 to 10 characters long, every one of them '0'..'9' (ASCII only).
bool IsDigitText(std::string_view text);

} // namespace morvanel
