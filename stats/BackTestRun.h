#pragma once
// The back-test: for every day of a past range that has a result, ratios from the draws before that day over
// the chosen positions, a pick of the lowest or highest ranked digits of each kind, the play set (exclude or
// take), the day's gain and a running total. Plain functions of the store's digit rows; they only read them.
// RunBackTest splits the range across the oneTBB pool and may be called from any thread; the others are
// single-threaded.

#include "data/DigitRow.h"
#include "stats/Chance.h"
#include "stats/Kinds.h"
#include "stats/Positions.h"
#include "stats/Refusal.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

// The window shows this when the to-date has no result (the run then stops; see TBackTestStop).
inline constexpr std::string_view kMsgToDateHasNoResult = "Ngày kết thúc chưa có RODA, vui lòng chọn lại!";
// Title of the rule-text column by mode.
inline constexpr std::string_view kRuleTitleExclude = "Dàn Loại";
inline constexpr std::string_view kRuleTitleTake = "Dàn Lấy";

// The columns of a run's rows, in the order the window's grid, the CSV file and morvanel-cli backtest show them;
// the third holds the rule text, and its title is the run's rule title.
inline constexpr int kBackTestColumnCount = 6;
inline constexpr int kBackTestRuleColumn = 2;
constexpr std::array<std::string_view, kBackTestColumnCount> BackTestColumnTitles(std::string_view ruleTitle)
{
    return {"STT", "Ngày", ruleTitle, "RODA", "Win/Miss", "Tổng Cộng"};
}

// A count edit as the window reads it: the text's integer value, or 0 when it is not an integer.
int ParseCountText(std::string_view text);

// ---- The steps of one test day ----

struct TDayResult
{
    bool HasResult = false;       // a row of the day exists and neither digit is MissingDigit
    uint8_t Tens = MissingDigit;  // the row's position-4 digit (MissingDigit when no row of the day exists)
    uint8_t Units = MissingDigit; // the row's position-5 digit
};

// The first row (from the oldest) whose Ngay, cut to its day, equals the whole day of `day`.
TDayResult GetDayResult(std::span<const TKQXSOptimized> rows, TDateValue day);

struct TDayRatios
{
    TKindRatios Ratios{};     // [kind][digit], percent rounded to two decimals; all 0 when ValidMatches is 0
    TKindCounts Counts{};     // the kind counters before division
    int32_t ValidMatches = 0; // M, the denominator
    int BaseIndex = -1;       // the base day's index; -1 when no stored day is earlier than the test day
};

// The literal scan for one test day: base = the last row with Ngay earlier than the whole day of `day`; for
// each listed position in order (repetitions count again) and j = 1..N while base - j >= 0, a row whose digit
// at the position equals the base day's (MissingDigit equals MissingDigit) is a match, and it is valid when its
// following row has a result number. Ratios divide by valid matches only. N <= 0, no base day or no valid match
// leave every ratio 0. REQUIRES: positions in 1..107 (throws std::out_of_range otherwise).
TDayRatios ComputeDayRatios(std::span<const TKQXSOptimized> rows, int lookBack, std::span<const int> positions,
                            TDateValue day);

// The exchange ranking: digits 0..9 in order; for i = 0..8, j = i+1..9, entries i and j are exchanged when the
// ratio at i is greater (ascending) or smaller (descending) than the ratio at j; equal ratios never move. Returns
// the first min(count, 10) digits; empty when count <= 0.
std::vector<int> PickRankedDigits(const TRatioArray& ratios, int count, bool ascending);

struct TPlaySet
{
    std::array<bool, 100> Played{}; // indexed by number 10 * tens + units
    int Size = 0;                   // number of played numbers
    std::string RuleText; // "Đầu 3, Đuôi 5, Tổng 0, Chạm 7": every pick in kind and ranked order; "" if none
};

// The numbers matching the picks (head: tens, tail: units, sum: (tens+units) mod 10, touch: tens or units) are
// cleared from a full set in exclude mode, or set in an empty one in take mode. The rule text is never cut.
TPlaySet BuildPlaySet(std::span<const int> head, std::span<const int> tail, std::span<const int> sum,
                      std::span<const int> touch, bool excludeMode);

// The gain of a day at a payout of 1 to `payout` ("1 ăn X"): payout - Size when the result number (0..99) is
// played, -Size otherwise. A win is a gain > 0.
int ScoreDay(const TPlaySet& playSet, int resultNumber, int payout = 100);

// ---- Settings beyond the rule ----

// The longest frame: a day's set is played on at most this many days.
inline constexpr int kMaxFrame = 3;
// What the dealer pays for a hit of one unit: 1 ăn X, X in 1..kMaxPayout.
inline constexpr int kMaxPayout = 100;
inline constexpr int kDefaultPayout = 100;
// Title of the frame-day column, shown only for frames of two or three days.
inline constexpr std::string_view kFrameDayTitle = "Khung";

// Where a rule was chosen: the days of the part that ranked it and how many rules it was the best of. Days of a
// run inside that part took part in the choice, so the figures against chance count only the other days.
struct TChosenOrigin
{
    bool Given = false;
    TDateValue From = 0; // first and last day of the part the rule was chosen on
    TDateValue To = 0;
    int64_t RulesTried = 0;
};

// Whether `day` lies in the part a rule was chosen on (false without a chosen origin).
bool InChosenPart(const TChosenOrigin& chosen, TDateValue day);

// The column that says which part a row belongs to, shown only for a rule with a chosen origin, and its two values.
inline constexpr std::string_view kPartTitle = "Phần";
inline constexpr std::string_view kPartChosenText = "Chọn";
inline constexpr std::string_view kPartOutsideText = "Ngoài";
constexpr std::string_view PartText(bool inChosenPart)
{
    return inChosenPart ? kPartChosenText : kPartOutsideText;
}

// The figures of one part of a run: its days, the days with a gain above 0, the summed gain, and its oldest and
// newest day (0 without days).
struct TPartFigures
{
    int32_t Days = 0;
    int32_t Wins = 0;
    int32_t Total = 0;
    TDateValue From = 0;
    TDateValue To = 0;
};

// A run of a rule with a chosen origin, split at the part it was chosen on. Days before and after that part are
// both outside it; only those say how the rule does, so the summary covers them and the chosen part gets a line of
// its own.
struct TChosenSplit
{
    TPartFigures Before;        // outside, older than the chosen part
    TPartFigures Chosen;        // inside the chosen part
    TPartFigures After;         // outside, newer than the chosen part
    std::string ChosenPartLine; // FormatChosenPartLine(Chosen)

    // Before and After together.
    TPartFigures Outside() const;
};

// ---- The run ----

struct TBackTestParams
{
    TDateValue FromDate = 0;                     // oldest day of the range (time of day dropped)
    TDateValue ToDate = 0;                       // newest day of the range; must have a result
    int LookBack = 30;                           // N; 0 or less leaves every day's ratios at 0
    std::vector<int> Positions = AllPositions(); // 1..107, order and repetitions as typed (ParseTestPositions)
    bool ExcludeMode = true; // "Loại": play the numbers that do not match the picks; false: "Lấy"
    bool Ascending = true;   // "Tăng": pick the lowest ratios; false: "Giảm"
    int HeadCount = 1;       // digits picked per kind; <= 0 picks none, above 10 picks ten
    int TailCount = 1;
    int SumCount = 1;
    int TouchCount = 1;
    int Frame = 1;               // 1..kMaxFrame: days a set is played on until a hit (1: every day a new set)
    int Payout = kDefaultPayout; // 1..kMaxPayout: a hit of one unit pays this many (1 ăn X)
    TChosenOrigin Chosen;        // empty: the rule was not chosen by a search
    // Rules the player ran by hand over this range (ranges that overlap it), this one included, at least 1: a player
    // who tries rule after rule searches too, so the chance line reads p against the best of that many.
    int64_t RulesTriedByHand = 1;
};

// One scored day.
struct TBackTestRow
{
    int32_t STT = 0;           // 1 for the newest scored day
    TDateValue Ngay = 0;       // the day
    std::string DanLoai;       // the rule text of the day (whole; may exceed 120 characters)
    std::string RODA;          // the result number as two digits, tens first ("07")
    int32_t ThangThua = 0;     // the day's gain
    int32_t TongCong = 0;      // running total after this day, accumulated from the newest day
    int32_t Played = 0;        // k: how many numbers the day played (0..100)
    int32_t FrameDay = 1;      // the day's place in its frame, 1..Frame ("N1", "N2", "N3")
    bool Hit = false;          // the day's result number was played (a gain above 0 only when k is below the payout)
    bool InChosenPart = false; // the day lies in the part the rule was chosen on (never without a chosen origin)
    // The draw days the store lacks between this day and the row before it (older; for the oldest row, since the
    // range's first day): its look-back's base day is then not the day before it, and inside a frame the frame spans
    // them. Ascending; empty for almost every row. Shown as MissingDaysText under kMissingTitle.
    std::vector<TDateValue> Missing;
};

// Title of the column that names a row's missing draw days, shown only for a run that has some.
inline constexpr std::string_view kMissingTitle = "Ghi chú";

// A run played in frames: the hits on each frame day (a frame ends on its hit), the frames whose result number never
// came, and the longest run of such missed frames (oldest first). A frame cut short by the end of the range without a
// hit is open: neither hit nor missed.
struct TFrameFigures
{
    std::array<int32_t, kMaxFrame> HitsOnDay{}; // [0]: hits on N1, ...
    int32_t Frames = 0;                         // frames started
    int32_t MissedFrames = 0;
    int32_t LongestMissedRun = 0;
    bool LastFrameOpen = false;
};

// Counts the frames of a run from its played days, oldest first: each day's place in its frame (1..frame) and
// whether it hit, which ends its frame. The back-test and the replays count them this way.
class TFrameTally
{
public:
    explicit TFrameTally(int frame) : FFrame(frame) {}
    void Add(int frameDay, bool hit);
    const TFrameFigures& Figures() const { return F; }

private:
    int FFrame;
    int32_t FMissedRun = 0;
    TFrameFigures F;
};

enum class TBackTestStop {
    None,              // the run completed
    ToDateHasNoResult, // kMsgToDateHasNoResult: no row of the to-date, or its position-4/5 digit missing (a day
                       // without a draw has a message naming why instead)
    BadSetting,        // a frame, payout or chosen part out of range: Refusal names the value
};

struct TBackTestResult : TRefusable
{
    TBackTestStop Stop = TBackTestStop::None;
    std::string RuleTitle;          // "Dàn Loại" or "Dàn Lấy" by mode
    std::vector<TBackTestRow> Rows; // newest day first; days without a result write no row
    int32_t Wins = 0;               // rows whose gain is > 0
    int32_t TongCong = 0;           // the final running total
    // "Win: %d/%d - Tổng Cộng: %s%s" over every row; with a chosen origin over the days outside the chosen part only,
    // followed by FormatOutsideNote.
    std::string Summary;
    TChanceFigures Chance;  // the run against a fair draw (days with k = 0 or 100 counted apart)
    std::string ChanceLine; // FormatChanceLine(Chance): the line under the summary; "" when not Judged
    int Frame = 1;
    int Payout = kDefaultPayout;
    TFrameFigures Frames;
    std::string FrameLine; // FormatFrameLine(Frames): "" for frames of one day
    // With a chosen part: Chance counts only the days outside it (JudgedFrom..JudgedTo, JudgedDays of them);
    // without such a day Judged is false, Chance is empty and ChanceLine "". ChosenLine says which case holds.
    bool Judged = true;
    int32_t JudgedDays = 0;
    TDateValue JudgedFrom = 0, JudgedTo = 0; // oldest and newest judged day (they enclose the chosen part when
                                             // judged days lie on both sides of it)
    std::string ChosenLine;                  // FormatChosenLine: "" without a chosen part
    TChosenOrigin Chosen;                    // as given
    TChosenSplit Parts;                      // filled only with a chosen origin
    // The draw days the store lacks in what the run reads (the look-back of its oldest test day through the to-date),
    // ascending. Such a day writes no row and its neighbours read across it: this names it.
    std::vector<TDateValue> MissingDays;
    std::string MissingLine; // FormatMissingLine(MissingDays): "" without
    TDateValue FromDate = 0; // the range's first day, as asked (whole)
};

// One scored day without its texts: the picks stand in for the rule text (RuleTextOf builds it) and the digits
// for the result text. A whole-history run of these takes under half the memory of its rows and no allocation
// per day, which is what a program that writes the run out once and exits wants.
struct TScoredDay
{
    TDateValue Ngay = 0;
    std::array<std::array<uint8_t, 10>, kKindCount> Picks{}; // per kind, the picked digits in ranked order
    std::array<uint8_t, kKindCount> PickCount{};             // how many of Picks[kind] are picks (0..10)
    uint8_t Tens = 0;
    uint8_t Units = 0;
    int16_t Played = 0;    // k: how many numbers the day played (0..100)
    int32_t ThangThua = 0; // the day's gain
    uint8_t FrameDay = 1;  // the day's place in its frame (1..3)
    bool Hit = false;      // the day's result number was played
};

// A run as scored days, with the same figures as TBackTestResult.
struct TBackTestScores : TRefusable
{
    TBackTestStop Stop = TBackTestStop::None;
    std::string RuleTitle;
    std::vector<TScoredDay> Days; // newest day first; what TBackTestResult::Rows holds, one for one
    int32_t Wins = 0;
    int32_t TongCong = 0;
    std::string Summary;
    TChanceFigures Chance;
    std::string ChanceLine;
    int Frame = 1;
    int Payout = kDefaultPayout;
    TFrameFigures Frames;
    std::string FrameLine;
    bool Judged = true;
    int32_t JudgedDays = 0;
    TDateValue JudgedFrom = 0, JudgedTo = 0;
    std::string ChosenLine;
    TChosenOrigin Chosen;
    TChosenSplit Parts;
    std::vector<TDateValue> MissingDays;
    std::string MissingLine;
    TDateValue FromDate = 0;
};

// The draw days the store lacks that the scored day days[i] (newest first) reads across: those after the next older
// day of the run, or for the oldest day those since the range's first day. What TBackTestRow::Missing holds.
std::vector<TDateValue> MissingBeforeDay(const TBackTestScores& scores, std::size_t i);

// The rule text of a scored day, as the row's DanLoai holds it; AppendRuleText adds it to `out` without a
// string of its own.
std::string RuleTextOf(const TScoredDay& day);
void AppendRuleText(std::string& out, const TScoredDay& day);

// A run's rows from its scored days: STT from 1 and TongCong accumulated from the newest day.
TBackTestResult RowsOfScores(TBackTestScores&& scores);

// "Win: %d/%d - Tổng Cộng: %s%s": wins, rows, "+" when total >= 0 else "-", |total| grouped ("#,##0").
std::string FormatBackTestSummary(int wins, int rows, long long total);

// "Nuôi khung 3 ngày: 120 khung - trúng N1: 50, N2: 30, N3: 20 - trượt cả khung: 20 - chuỗi khung trượt dài
// nhất: 3", with " (khung cuối chưa hết)" when the last frame is open. A run whose frames span draw days the store
// lacks follows it with FormatFrameMissingNote.
std::string FormatFrameLine(int frame, const TFrameFigures& frames);

// "Quy tắc chọn từ 58,564 quy tắc trên 01/01/2023–20/07/2025: chỉ tính phần mới (21/07/2025 – 22/08/2026)" when
// the days outside the chosen part all come after it; "…: chỉ tính những ngày ngoài phần chọn (01/01/2022 –
// 31/12/2022 và 21/07/2025 – 22/08/2026)" when some come before it; "…: không đánh giá được: quy tắc được chọn trên
// chính những ngày này" when there are none.
std::string FormatChosenLine(const TChosenOrigin& chosen, const TChosenSplit& parts);

// "Phần dùng để chọn: Win: 20/40 - Tổng Cộng: +1,095 (15/11/2023 – 22/10/2025)": the chosen part's figures with the
// first and last of its days; "Phần dùng để chọn: không có ngày nào trong khoảng test" when it has none.
std::string FormatChosenPartLine(const TPartFigures& chosenPart);

// What the summary of a rule with a chosen origin adds to say which days it covers: " (ngoài phần chọn: trước
// 15/11/2023 và sau 22/10/2025)", " (ngoài phần chọn: sau 22/10/2025)", " (ngoài phần chọn: trước 15/11/2023)" by the
// sides that hold days, or " (không có ngày nào ngoài phần chọn)".
std::string FormatOutsideNote(const TChosenOrigin& chosen, const TChosenSplit& parts);

// "N1", "N2", "N3".
std::string FrameDayText(int frameDay);

// What the frame line adds for frames that span draw days the store lacks: " - khung nuôi qua ngày quay không có
// trong dữ liệu: thiếu 16/02/2024"; "" for none.
std::string FormatFrameMissingNote(std::span<const TDateValue> inFrames);

// The line under the summary that names the draw days the store lacks in what a run reads: "Số ngày TK tính qua ngày
// quay không có trong dữ liệu: thiếu 16/02/2024"; "" for none.
std::string FormatMissingLine(std::span<const TDateValue> missing);

// The run over every calendar day from ToDate back to FromDate (none when FromDate is later). Its cost does not
// grow with LookBack: running counts per position and digit follow the look-back window as the test day moves,
// and the range is split across the oneTBB pool. Gives exactly what RunBackTestLiteral gives.
// Stop: the to-date has no result -> Ok false, ToDateHasNoResult; a frame outside 1..kMaxFrame, a payout outside
// 1..kMaxPayout, a chosen part whose first day is later than its last, or fewer than one rule tried -> Ok false,
// BadSetting. REQUIRES: positions in 1..107 (throws std::out_of_range otherwise, before any work).
TBackTestResult RunBackTest(std::span<const TKQXSOptimized> rows, const TBackTestParams& params);
// The same run as scored days (RunBackTest is RowsOfScores of it).
TBackTestScores ScoreBackTest(std::span<const TKQXSOptimized> rows, const TBackTestParams& params);

// The same run done literally, day by day with GetDayResult and ComputeDayRatios (cost grows with the range times
// LookBack times the positions). The reference the fast run is checked against.
TBackTestResult RunBackTestLiteral(std::span<const TKQXSOptimized> rows, const TBackTestParams& params);

// ---- What the run sees of each test day, for callers that replay many rules over the same days ----

// One test day: its date, its result digits and, per kind, the digits 0..9 in ranked order (ascending and
// descending, by the exchange ranking of PickRankedDigits over that day's ratios). The first c digits of a
// ranking are the picks of a count c.
struct TRankedTestDay
{
    TDateValue Day = 0;
    uint8_t Tens = 0;
    uint8_t Units = 0;
    std::array<std::array<uint8_t, 10>, kKindCount> Ascending{};
    std::array<std::array<uint8_t, 10>, kKindCount> Descending{};
};

// The test days of RunBackTest over [fromDate, toDate] for this look-back and position list, newest first, with
// their rankings; no check of the to-date. Scoring a day's picks from these rankings gives exactly RunBackTest's
// row of that day. `cancelled`, when given, is polled while the days are computed; once it reads true the call
// returns an empty list. REQUIRES: positions in 1..107 (throws std::out_of_range otherwise).
std::vector<TRankedTestDay> RankTestDays(std::span<const TKQXSOptimized> rows, TDateValue fromDate, TDateValue toDate,
                                         int lookBack, std::span<const int> positions,
                                         const std::atomic<bool>* cancelled = nullptr);

} // namespace morvanel
