/*
 * Builds a set of two-digit numbers by testing each of 0..99 against one filter and folding the
 * filters of a query into one bitset by union or intersection before removing numbers; it also
 * parses a filter from its typed text and writes a set out as text. ParseDanFilter turns typed
 * text into the values DanFilterSet reads, so for kép, chẵn/lẻ and to/nhỏ a spelling's position in
 * its names list must match the value numbering DanFilterSet tests.
 */
#include "stats/DanBuilder.h"

#include "data/TextFormat.h"
#include "stats/Index.h"

#include <algorithm>

namespace morvanel {

// Adding 5 mod 10 pairs each digit with one other and is its own inverse: 3 gives 8, and 8 gives
// 3.
int ShadowDigit(int digit)
{
    return (digit + 5) % 10;
}

namespace {

// Bóng âm: 0↔7, 1↔4, 2↔9, 3↔6, 5↔8.
int NegativeShadowDigit(int digit)
{
    // Each entry holds its digit's partner, so the table is its own inverse: kShadow[kShadow[d]]
    // == d for every d in 0..9.
    static constexpr std::array<int, 10> kShadow{7, 4, 9, 6, 1, 8, 3, 0, 5, 2};
    return kShadow[AsIndex(digit)];
}

// A linear scan; a filter's list holds at most 100 distinct values, since ParseDanFilter drops
// repeats.
bool Contains(const std::vector<int>& values, int v)
{
    return std::find(values.begin(), values.end(), v) != values.end();
}

// The index of a piece among named values, each value with its spellings; -1 when none matches.
int NamedValue(std::string_view piece, const std::vector<std::vector<std::string_view>>& names)
{
    // Matching is exact and case-sensitive; the first value whose spellings include the piece
    // wins.
    for (std::size_t v = 0; v < names.size(); ++v) {
        if (std::find(names[v].begin(), names[v].end(), piece) != names[v].end()) {
            return static_cast<int>(v);
        }
    }
    return -1;
}

} // namespace

TDanSet DanFilterSet(const TDanFilter& filter)
{
    TDanSet set;
    // a is the tens digit and b the units digit of n, so 7 is tested as 07 with a = 0.
    for (int n = 0; n < 100; ++n) {
        const int a = n / 10;
        const int b = n % 10;
        bool in = false;
        switch (filter.Kind) {
        case TDanFilterKind::Dau:
            in = Contains(filter.Values, a);
            break;
        case TDanFilterKind::Duoi:
            in = Contains(filter.Values, b);
            break;
        // Mod 10, so 58 has tổng (5 + 8) % 10 = 3.
        case TDanFilterKind::Tong:
            in = Contains(filter.Values, (a + b) % 10);
            break;
        // Without the mod, 58 has tổng mới 13, which is why these values run to 18.
        case TDanFilterKind::TongMoi:
            in = Contains(filter.Values, a + b);
            break;
        case TDanFilterKind::Cham:
            in = Contains(filter.Values, a) || Contains(filter.Values, b);
            break;
        // A value xy admits a tens digit of x or its shadow and a units digit of y or its shadow:
        // 27 gives 22, 27, 72, 77. Since no digit is its own shadow, each bộ holds four distinct
        // numbers.
        case TDanFilterKind::Bo:
            in = std::any_of(filter.Values.begin(), filter.Values.end(), [&](int v) {
                const int x = v / 10;
                const int y = v % 10;
                return (a == x || a == ShadowDigit(x)) && (b == y || b == ShadowDigit(y));
            });
            break;
        // Each listed value switches on one rule: 0 needs equal digits (44), 1 a units digit that
        // is the tens digit's shadow (16), 2 its negative shadow (07).
        case TDanFilterKind::Kep:
            in = (Contains(filter.Values, 0) && a == b) || (Contains(filter.Values, 1) && b == ShadowDigit(a)) ||
                 (Contains(filter.Values, 2) && b == NegativeShadowDigit(a));
            break;
        // Encodes parity as tens * 2 + units: 47 gives 0 * 2 + 1 = 1, chẵn-lẻ.
        case TDanFilterKind::ChanLe:
            in = Contains(filter.Values, (a % 2) * 2 + b % 2);
            break;
        // A nhỏ tens digit adds 2 and a nhỏ units digit adds 1: 72 gives 0 + 1 = 1, to-nhỏ, while
        // 99 gives 0 and 00 gives 3.
        case TDanFilterKind::ToNho:
            in = Contains(filter.Values, (a < 5 ? 2 : 0) + (b < 5 ? 1 : 0));
            break;
        case TDanFilterKind::Set:
            in = Contains(filter.Values, n);
            break;
        }
        set.set(AsIndex(n), in);
    }
    return set;
}

TDanSet BuildDan(const TDanQuery& query)
{
    TDanSet set;
    for (std::size_t f = 0; f < query.Filters.size(); ++f) {
        const TDanSet one = DanFilterSet(query.Filters[f]);
        // The first filter's set seeds the result, and later ones are joined by union when Or is
        // set, otherwise by intersection. With no filters the loop never runs and the set stays
        // empty.
        set = f == 0 ? one : query.Or ? set | one : set & one;
    }
    // Removal comes after the filters are combined, so a removed number is out whatever the
    // filters admit; numbers outside 0..99 are skipped.
    for (const int n : query.Removed) {
        if (n >= 0 && n < 100) {
            set.reset(AsIndex(n));
        }
    }
    return set;
}

std::vector<int> DanNumbers(const TDanSet& set)
{
    std::vector<int> out;
    for (int n = 0; n < 100; ++n) {
        if (set.test(AsIndex(n))) {
            out.push_back(n);
        }
    }
    return out;
}

// Each number is written as two digits, so 5 becomes "05"; the separator goes only between
// numbers, and an empty set gives "".
std::string DanText(const TDanSet& set, std::string_view separator)
{
    std::string text;
    for (const int n : DanNumbers(set)) {
        if (!text.empty()) {
            text += separator;
        }
        text += static_cast<char>('0' + n / 10);
        text += static_cast<char>('0' + n % 10);
    }
    return text;
}

std::string_view DanFilterLabel(TDanFilterKind kind)
{
    switch (kind) {
    case TDanFilterKind::Dau:
        return "Đầu";
    case TDanFilterKind::Duoi:
        return "Đuôi";
    case TDanFilterKind::Tong:
        return "Tổng";
    case TDanFilterKind::TongMoi:
        return "Tổng mới";
    case TDanFilterKind::Cham:
        return "Chạm";
    case TDanFilterKind::Bo:
        return "Bộ";
    case TDanFilterKind::Kep:
        return "Kép";
    case TDanFilterKind::ChanLe:
        return "Chẵn/lẻ";
    case TDanFilterKind::ToNho:
        return "To/nhỏ";
    case TDanFilterKind::Set:
        return "Dàn nhập";
    }
    // A value outside the enumerators gets an empty label.
    return {};
}

TDanParse ParseDanFilter(TDanFilterKind kind, std::string_view text)
{
    TDanParse out;
    out.Filter.Kind = kind;
    // The label starts every refusal message, so the user sees which filter failed.
    const std::string label(DanFilterLabel(kind));
    const std::vector<std::string_view> pieces = SplitListPieces(text);
    // Text that yields no pieces is refused at once.
    if (pieces.empty()) {
        out.Refusal = label + ": chưa nhập giá trị nào";
        return out;
    }
    std::vector<std::vector<std::string_view>> names;
    std::string expected;
    switch (kind) {
    case TDanFilterKind::Kep:
        names = {{"bang", "bằng"}, {"lech", "lệch"}, {"am", "âm"}};
        expected = "bang, lech hoặc am";
        break;
    case TDanFilterKind::ChanLe:
        names = {{"cc", "chan-chan", "chẵn-chẵn"},
                 {"cl", "chan-le", "chẵn-lẻ"},
                 {"lc", "le-chan", "lẻ-chẵn"},
                 {"ll", "le-le", "lẻ-lẻ"}};
        expected = "cc, cl, lc hoặc ll";
        break;
    case TDanFilterKind::ToNho:
        names = {{"tt", "to-to"}, {"tn", "to-nho", "to-nhỏ"}, {"nt", "nho-to", "nhỏ-to"}, {"nn", "nho-nho", "nhỏ-nhỏ"}};
        expected = "tt, tn, nt hoặc nn";
        break;
    // The other kinds leave names empty and take the numeric path below.
    default:
        break;
    }
    for (const std::string_view piece : pieces) {
        int value = -1;
        if (!names.empty()) {
            value = NamedValue(piece, names);
        } else {
            // Bộ, the typed list and tổng mới take up to two digits and the rest one: "7" as bộ is
            // accepted as 07, "12" as đầu is refused, and "19" as tổng mới fails the 18 limit.
            const int digits =
                kind == TDanFilterKind::Bo || kind == TDanFilterKind::Set || kind == TDanFilterKind::TongMoi ? 2 : 1;
            const int maxValue = kind == TDanFilterKind::TongMoi ? 18 : digits == 2 ? 99 : 9;
            expected = kind == TDanFilterKind::TongMoi ? "0–18" : digits == 2 ? "00–99" : "một chữ số 0–9";
            int v = 0;
            // Checking for digits first refuses signs and other characters before TryParseInt sees
            // the piece.
            const bool allDigits = std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (allDigits && static_cast<int>(piece.size()) <= digits && TryParseInt(piece, v) && v <= maxValue) {
                value = v;
            }
        }
        // The first bad piece ends the parse and returns before Ok is set, so no partial filter is
        // accepted.
        if (value < 0) {
            out.Refusal = label + ": \"" + std::string(piece) + "\" không hợp lệ (cần " + expected + ")";
            return out;
        }
        // Repeats are dropped and the values keep the order in which they were typed.
        if (!Contains(out.Filter.Values, value)) {
            out.Filter.Values.push_back(value);
        }
    }
    out.Ok = true;
    return out;
}

} // namespace morvanel
