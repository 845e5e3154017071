#pragma once
// Position bridges ("soi cầu"). A bridge is an ordered pair of digit positions (i, j), i != j; on a draw day t it
// points to the number d_i(t)·10 + d_j(t) for the next day of its series (the next stored day, or with "theo thứ"
// the next stored day of the same weekday). What counts as a hit on that next day depends on the kind. A bridge's
// length at day D is the number of consecutive days of its series ending at D on which it hit (for the exclusion
// kind: missed); it is live at D when that length is at least the chosen minimum.
//
// Everything here is bit tests and counts over the days' lô (LoDays.h) and the digit rows; plain functions, no
// state, callable from any thread. A bridge whose day lacks one of its two digits points to nothing that day: the
// day is no test of it, and its run starts again from 0 on the next day. A run cannot continue across a draw day
// the store lacks (Holes.h): the step from the day before such a hole to the day after it is no test, and every run
// starts again from 0 after it.

#include "data/DigitRow.h"
#include "stats/LoDays.h"
#include "stats/Refusal.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

enum class TBridgeKind {
    BachThu, // its number is among the next day's lô at least once
    Lon,     // its number or its reverse is among the lô; (i, j) and (j, i) are one bridge, listed with i < j
    HaiNhay, // its number is among the lô at least twice
    CaCap,   // both ab and ba are among the lô (a double: at least twice)
    De,      // its number is the next day's đề
    Loai,    // BachThu counted by its misses: a long run of misses excludes the number
};

inline constexpr std::array<TBridgeKind, 6> kBridgeKinds{TBridgeKind::BachThu, TBridgeKind::Lon, TBridgeKind::HaiNhay,
                                                         TBridgeKind::CaCap,   TBridgeKind::De,  TBridgeKind::Loai};

// "bach-thu", "lon", "hai-nhay", "ca-cap", "de", "loai".
std::string_view BridgeKindName(TBridgeKind kind);
// The name above back to its kind; nullopt for any other text.
std::optional<TBridgeKind> ParseBridgeKind(std::string_view name);
// The Vietnamese label: "Bạch thủ lô", "Lộn", "2 nháy", "Về cả cặp", "Bạch thủ đề", "Cầu loại".
std::string_view BridgeKindLabel(TBridgeKind kind);

inline constexpr int kMinBridgeDays = 1;
inline constexpr int kMaxBridgeDays = 99;
inline constexpr int kDefaultBridgeDays = 3;

// One bridge: its two positions, 1..107.
struct TBridgePair
{
    uint8_t Pos1 = 0;
    uint8_t Pos2 = 0;
};

// Every bridge of a kind, in the engine's scan order (Pos1, then Pos2): 11,342 ordered pairs, or 5,671 pairs with
// Pos1 < Pos2 for Lon.
const std::vector<TBridgePair>& BridgePairs(TBridgeKind kind);

// The number a bridge points to on a day: 0..99, or -1 when the day lacks one of its digits.
inline int BridgeNumber(const TKQXSDigits& digits, TBridgePair pair)
{
    const uint8_t a = digits[pair.Pos1 - 1];
    const uint8_t b = digits[pair.Pos2 - 1];
    return a > 9 || b > 9 ? -1 : a * 10 + b;
}

// For each number 00..99, whether a bridge of the kind pointing to it hits on a day with this lô. For Loai this is
// the BachThu hit (the number came); its runs count the days without one.
using TDayHits = std::array<uint8_t, 100>;
TDayHits DayHits(const TLoDay& day, TBridgeKind kind);
// DayHits of every stored day, in store order.
std::vector<TDayHits> DayHitsOfAll(std::span<const TLoDay> lo, TBridgeKind kind);

// Why a bridge scan cannot run on these inputs: the minimum run length outside 1..99, or lô days that do not match
// the stored rows (a message for the player); empty when it can.
std::string BridgeInputProblem(std::size_t rowCount, std::size_t loCount, int minDays);

// Whether a day with or without a hit continues a run of the kind: a hit does, for Loai a miss does.
inline bool ContinuesRun(TBridgeKind kind, bool hit)
{
    return kind == TBridgeKind::Loai ? !hit : hit;
}

// The length of a bridge's run ending at series[last]: how many consecutive steps back from it continue the run
// (series[k - 1] points, series[k] hits or not; `hits` is indexed by stored day). 0 when the last step does not.
// The steps are taken as they come: a caller whose series crosses a hole passes the part after it.
int BridgeRunLength(std::span<const TKQXSOptimized> rows, std::span<const TDayHits> hits, std::span<const int> series,
                    std::size_t last, TBridgeKind kind, TBridgePair pair);

// The days of a series up to and including `lastIndex`, oldest first: every stored day, or with `weekday` only the
// stored days of lastIndex's weekday. Empty when lastIndex is outside the rows.
std::vector<int> BridgeSeries(std::span<const TKQXSOptimized> rows, int lastIndex, bool weekday);

// For each day of a series, whether the step into it from the day before it in the series crosses a draw day the
// store lacks (HoleBetween); false for the first day. `weekday`: the series is one weekday's draws.
std::vector<uint8_t> HoleSteps(std::span<const TKQXSOptimized> rows, std::span<const int> series, bool weekday);

// The share of (bridge, day) tests that hit over the given series (consecutive elements are the steps, but not
// those across a hole: see HoleSteps), counted from the days' digit counts rather than bridge by bridge. For Loai
// the BachThu share. 0 when there is no test.
struct TChanceShare
{
    int64_t Tests = 0;
    int64_t Hits = 0;
    double P = 0;
};
TChanceShare BridgeChance(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, std::span<const int> series,
                          TBridgeKind kind, bool weekday);

// How many live bridges chance alone makes at minimum length L: pairs · p^L, for Loai pairs · (1 − p)^L.
double ExpectedLiveBridges(TBridgeKind kind, int pairs, double p, int minDays);

struct TLiveBridge
{
    int Number = 0; // what it points to for the day after the base day, 0..99
    int Pos1 = 0;
    int Pos2 = 0;
    int Length = 0;
};

struct TLiveBridges : TRefusable
{
    int BaseIndex = -1;
    TDateValue BaseDate = 0;
    TBridgeKind Kind = TBridgeKind::BachThu;
    int MinDays = kDefaultBridgeDays;
    bool Weekday = false;
    int Pairs = 0;
    double P = 0;                     // over the whole store's series (of the weekday, with Weekday)
    double ExpectedLive = 0;          // ExpectedLiveBridges at MinDays
    std::vector<TLiveBridge> Live;    // longest first, then by number, then by Pos1, Pos2
    std::array<int, 100> PerNumber{}; // live bridges pointing to each number
    TDateValue ChosenDate = 0;        // the day to predict, as asked
    // The steps the runs could take back from the base day before the newest hole stops them; -1 when no hole does.
    int RunSteps = -1;
    // A hole lies within the last MinDays steps: no bridge can be live, and the count says nothing about chance.
    bool RunsCutShort() const { return RunSteps >= 0 && RunSteps < MinDays; }
    // The draw days of the series the store lacks that the table reads across, ascending: the newest one before the
    // base day when a run reached it (it stopped that run; none before it counts), and any between the base day and
    // the day to predict (the bridges then point to that missing day, not to the day asked).
    std::vector<TDateValue> MissingDays;
};

// What a hole does to bridges, as the lines that name one say it.
inline constexpr std::string_view kBridgeHoleWords = "Cầu không chạy qua ngày quay không có trong dữ liệu";

// The line that names the holes of a live table, "" without: "Cầu không chạy qua ngày quay không có trong dữ liệu:
// thiếu 16/02/2024" for one before the base day; "Ngày cơ sở 20/08/2026 không liền trước ngày cần soi 22/08/2026:
// thiếu 21/08/2026" for one after it; both joined by ". ".
std::string FormatLiveHoleLine(const TLiveBridges& live);

// The live bridges at the last day of the series, in BridgePairs order: every bridge of the kind whose run ending
// there is at least minDays, with the number it points to from that day (`hits` is indexed by stored day). Empty
// for an empty series. What FindLiveBridges lists, and what a fair draw's days are scanned with.
std::vector<TLiveBridge> LiveBridgesAt(std::span<const TKQXSOptimized> rows, std::span<const TDayHits> hits,
                                       std::span<const int> series, TBridgeKind kind, int minDays);

// The live bridges for the chosen date: the base is the newest stored day before it (with `weekday`, the newest
// of the chosen date's weekday); runs stop at the newest hole before it. `lo` holds one TLoDay per row. Stops, with
// Ok false and a message: a minimum outside 1..99, no stored day before the date (of its weekday), `lo` not
// matching the rows.
TLiveBridges FindLiveBridges(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, TDateValue chosenDate,
                             TBridgeKind kind, int minDays, bool weekday);

// One day of a bridge's road, oldest first.
struct TBridgeRoadDay
{
    int Index = -1;       // the day's row
    int Number = -1;      // what the bridge points to from this day; -1 when a digit is missing
    bool HasNext = false; // the series has a next day within the road (false for the base day)
    bool Hit = false;     // that next day hit (the kind's hit; for Loai, the number came); false across a hole
    std::vector<TDateValue> MissingAfter; // the draw days the store lacks before that next day: no test then
};

// The last `days` days of the bridge's series up to the base day (fewer when the series is shorter). When the day
// to predict is given and stored as the series' next day after the base day (a past day looked at again), the base
// day's row says whether the bridge hit on it.
std::vector<TBridgeRoadDay> BridgeRoad(std::span<const TKQXSOptimized> rows, std::span<const TLoDay> lo, int baseIndex,
                                       bool weekday, TBridgeKind kind, TBridgePair pair, int days,
                                       TDateValue dayToPredict = 0);

} // namespace morvanel
