#pragma once
// The search over every rule: for each look-back of a list and one position list, every mode (Loại, Lấy), order
// (Tăng, Giảm) and count of Đầu, Đuôi, Tổng, Chạm in 0..10 (2 x 2 x 11^4 = 58,564 rules per look-back). The tested
// days of the range are split in time: rules are ranked by their total on the older part only, and the top rules
// are then scored on the newer part, which took no part in the choice. The best of many rules looks good on the
// days it was chosen on by chance alone, so only the newer part's figures say anything about a rule.
//
// RunSearch uses the oneTBB pool and may be called from any thread; it only reads the rows.

#include "data/DigitRow.h"
#include "stats/BackTestRun.h"
#include "stats/Chance.h"
#include "stats/Positions.h"
#include "stats/Refusal.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

inline constexpr int kSearchMaxCount = 10;
// Rules per look-back: two modes, two orders, counts 0..10 of four kinds.
inline constexpr int64_t kSearchRulesPerLookBack = 2 * 2 * 11 * 11 * 11 * 11;
// The largest look-back a search accepts (the whole history is far shorter).
inline constexpr int kSearchMaxLookBack = 100000;

// The one line every search result carries.
inline constexpr std::string_view kSearchCaution =
    "Quy tắc tốt nhất trong hàng vạn quy tắc luôn trông tốt trên những ngày đã dùng để chọn nó, dù chỉ do may rủi: "
    "chỉ số liệu của phần mới (không dùng để chọn) mới đáng tin.";

struct TSearchRule
{
    bool ExcludeMode = true;              // "Loại"; false: "Lấy"
    bool Ascending = true;                // "Tăng"; false: "Giảm"
    std::array<int, kKindCount> Counts{}; // head, tail, sum, touch: 0..10
    int LookBack = 30;
};

// A rule's run on one part of the range.
struct TSearchPartFigures
{
    int32_t Total = 0;  // Tổng Cộng over the part
    int32_t Wins = 0;   // days with a gain above 0
    int32_t Tested = 0; // days scored
    TChanceFigures Chance;
};

struct TSearchRow
{
    TSearchRule Rule;
    TSearchPartFigures Older; // the part the rule was chosen on
    TSearchPartFigures Newer; // the part it was not
};

struct TSearchParams
{
    TDateValue FromDate = 0;
    TDateValue ToDate = 0;
    std::vector<int> LookBacks{30};              // each 1..kSearchMaxLookBack
    std::vector<int> Positions = AllPositions(); // 1..107, as RunBackTest takes them
    double Split = 0.7;          // share of the tested days, oldest first, in the older part (rounded to whole days)
    int Top = 20;                // rules listed
    int Payout = kDefaultPayout; // 1..kMaxPayout: a hit of one unit pays this many (1 ăn X)
};

struct TSearchResult : TRefusable
{
    bool Cancelled = false;                // the search was stopped before it ended
    TDateValue OlderFrom = 0, OlderTo = 0; // first and last tested day of each part
    TDateValue NewerFrom = 0, NewerTo = 0;
    int32_t OlderDays = 0, NewerDays = 0;
    int64_t RulesTried = 0;
    std::vector<TSearchRow> Rows; // best older total first; equal totals keep the order rules are tried in
    std::string Caution;          // kSearchCaution
    // The draw days the store lacks that the longest look-back reads across, from its first day to the last tested.
    std::vector<TDateValue> MissingDays;
};

// Progress in look-back days done out of all (look-backs x tested days). Called from the pool's threads, one
// call at a time, at most about a hundred times per search.
using TSearchProgress = std::function<void(int64_t done, int64_t total)>;

// The search. Bad input (an empty range or one without a tested day, a split that leaves either part without a
// tested day, a look-back out of range, Top below 1, a position outside 1..107, a payout outside 1..kMaxPayout)
// returns Ok false with a message
// naming the value, before any work. Once `cancelled` reads true the search stops within a day's work per thread
// and returns Ok false, Cancelled true, and no rows.
TSearchResult RunSearch(std::span<const TKQXSOptimized> rows, const TSearchParams& params,
                        const TSearchProgress& progress = {}, const std::atomic<bool>* cancelled = nullptr);

// The back-test settings that replay a rule over [fromDate, toDate] with the given positions (frame 1, full
// payout, no chosen part: the caller sets those).
TBackTestParams BackTestParamsOf(const TSearchRule& rule, TDateValue fromDate, TDateValue toDate,
                                 std::vector<int> positions);

// A look-back list as typed: pieces separated by ',', ';' or blanks, each an integer 1..kSearchMaxLookBack;
// repetitions dropped, order kept. Throws std::invalid_argument with a Vietnamese message naming the first bad
// piece, or saying the list is empty.
std::vector<int> ParseLookBackList(std::string_view text);

// "Loại"/"Lấy", "Tăng"/"Giảm".
std::string_view ModeText(bool excludeMode);
std::string_view OrderText(bool ascending);

} // namespace morvanel
