#pragma once
// "Tạo dàn": a set of two-digit numbers built from the filters players use — đầu, đuôi, tổng (mod 10), tổng mới
// (0–18), chạm, bộ (a number with its shadows), kép, chẵn/lẻ and to/nhỏ of each digit, a typed list — combined by
// "and" or "or", with a list of numbers removed. Plain functions; any thread.

#include "stats/Refusal.h"
#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

using TDanSet = std::bitset<100>;

enum class TDanFilterKind {
    Dau,     // tens digit among the values 0..9
    Duoi,    // units digit among 0..9
    Tong,    // (tens + units) mod 10 among 0..9
    TongMoi, // tens + units among 0..18
    Cham,    // either digit among 0..9
    Bo, // the bộ of each value 00..99: its digits and their shadows (0↔5, 1↔6, 2↔7, 3↔8, 4↔9), four numbers
    Kep,    // values: 0 bằng (00, 11 …), 1 lệch (05, 50, 16 …: a digit and its shadow), 2 âm (07, 70, 14 …)
    ChanLe, // values: 0 chẵn-chẵn, 1 chẵn-lẻ, 2 lẻ-chẵn, 3 lẻ-lẻ (tens, then units)
    ToNho,  // values: 0 to-to, 1 to-nhỏ, 2 nhỏ-to, 3 nhỏ-nhỏ (a digit 5–9 is to, 0–4 nhỏ)
    Set,    // the numbers themselves, 00..99
};

struct TDanFilter
{
    TDanFilterKind Kind = TDanFilterKind::Set;
    std::vector<int> Values;
};

struct TDanQuery
{
    std::vector<TDanFilter> Filters;
    bool Or = false;          // false: a number must meet every filter; true: any one
    std::vector<int> Removed; // numbers taken out at the end ("bỏ")
};

// The numbers of one filter.
TDanSet DanFilterSet(const TDanFilter& filter);

// The set of the query: the filters combined, the removed numbers taken out. No filter gives the empty set.
TDanSet BuildDan(const TDanQuery& query);

// The shadow of a digit (bóng dương): 0↔5, 1↔6, 2↔7, 3↔8, 4↔9.
int ShadowDigit(int digit);

// The numbers, ascending, as players write them: "01,13,55" (with ", " or "\n" as the caller asks).
std::string DanText(const TDanSet& set, std::string_view separator = ",");
std::vector<int> DanNumbers(const TDanSet& set);

struct TDanParse : TRefusable
{
    TDanFilter Filter;
};

// A filter from its text as typed: digits "1,3 5" for đầu, đuôi, tổng, chạm; values 0–18 for tổng mới; numbers
// for bộ and the list; "bang", "lech", "am" (or "bằng", "lệch", "âm") for kép; "cc", "cl", "lc", "ll" (or "chan-le"
// forms "chẵn lẻ") for chẵn/lẻ; "tt", "tn", "nt", "nn" for to/nhỏ. Several values are separated by ',', ';' or
// blanks.
TDanParse ParseDanFilter(TDanFilterKind kind, std::string_view text);

// "Đầu", "Đuôi", "Tổng", "Tổng mới", "Chạm", "Bộ", "Kép", "Chẵn/lẻ", "To/nhỏ", "Dàn nhập".
std::string_view DanFilterLabel(TDanFilterKind kind);

} // namespace morvanel
