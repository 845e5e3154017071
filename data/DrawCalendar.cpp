#include "data/DrawCalendar.h"

#include <array>
#include <cmath>
#include <numbers>

namespace morvanel {
namespace {

// The lunar calendar in use in Vietnam: months start on the day (at UTC+7) of the astronomical new moon, and
// month 11 is the month holding the winter solstice. The new moon and sun longitude series are the usual
// truncated ones (Meeus), accurate to well under an hour over 1900–2100.
constexpr double kTimeZone = 7.0;
constexpr double kPi = std::numbers::pi;
constexpr double kRad = kPi / 180.0;
// Julian day number of 1899-12-30, the date value's day 0.
constexpr long kJulianDayOfDateZero = 2415019;

long JulianDayOf(int year, int month, int day)
{
    const long a = (14 - month) / 12;
    const long y = year + 4800 - a;
    const long m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The Julian day (with fraction, UT) of the k-th new moon after the one of 1900-01-01.
double NewMoon(long k)
{
    const double t = static_cast<double>(k) / 1236.85;
    const double t2 = t * t;
    const double t3 = t2 * t;
    double jd = 2415020.75933 + 29.53058868 * static_cast<double>(k) + 0.0001178 * t2 - 0.000000155 * t3;
    jd += 0.00033 * std::sin((166.56 + 132.87 * t - 0.009173 * t2) * kRad);
    const double m = 359.2242 + 29.10535608 * static_cast<double>(k) - 0.0000333 * t2 - 0.00000347 * t3;
    const double mpr = 306.0253 + 385.81691806 * static_cast<double>(k) + 0.0107306 * t2 + 0.00001236 * t3;
    const double f = 21.2964 + 390.67050646 * static_cast<double>(k) - 0.0016528 * t2 - 0.00000239 * t3;
    double c = (0.1734 - 0.000393 * t) * std::sin(m * kRad) + 0.0021 * std::sin(2 * kRad * m);
    c = c - 0.4068 * std::sin(mpr * kRad) + 0.0161 * std::sin(kRad * 2 * mpr);
    c = c - 0.0004 * std::sin(kRad * 3 * mpr);
    c = c + 0.0104 * std::sin(kRad * 2 * f) - 0.0051 * std::sin(kRad * (m + mpr));
    c = c - 0.0074 * std::sin(kRad * (m - mpr)) + 0.0004 * std::sin(kRad * (2 * f + m));
    c = c - 0.0004 * std::sin(kRad * (2 * f - m)) - 0.0006 * std::sin(kRad * (2 * f + mpr));
    c = c + 0.0010 * std::sin(kRad * (2 * f - mpr)) + 0.0005 * std::sin(kRad * (2 * mpr + m));
    const double deltaT = t < -11 ? 0.001 + 0.000839 * t + 0.0002261 * t2 - 0.00000845 * t3 - 0.000000081 * t * t3
                                  : -0.000278 + 0.000265 * t + 0.000262 * t2;
    return jd + c - deltaT;
}

// The Julian day number of the local day of the k-th new moon.
long NewMoonDay(long k)
{
    return static_cast<long>(std::floor(NewMoon(k) + 0.5 + kTimeZone / 24.0));
}

// The sun's longitude at the start of a local day, as its sector 0..11 of 30 degrees.
int SunSectorOfDay(long julianDay)
{
    const double jd = static_cast<double>(julianDay) - 0.5 - kTimeZone / 24.0;
    const double t = (jd - 2451545.0) / 36525.0;
    const double t2 = t * t;
    const double m = 357.52910 + 35999.05030 * t - 0.0001559 * t2 - 0.00000048 * t * t2;
    const double l0 = 280.46645 + 36000.76983 * t + 0.0003032 * t2;
    double dl = (1.914600 - 0.004817 * t - 0.000014 * t2) * std::sin(kRad * m);
    dl += (0.019993 - 0.000101 * t) * std::sin(kRad * 2 * m) + 0.000290 * std::sin(kRad * 3 * m);
    double l = (l0 + dl) * kRad;
    l -= 2 * kPi * std::floor(l / (2 * kPi));
    return static_cast<int>(std::floor(l / kPi * 6));
}

// The first day of lunar month 11 (the month of the winter solstice) of the given Gregorian year.
long Month11Of(int year)
{
    const long off = JulianDayOf(year, 12, 31) - 2415021;
    const long k = static_cast<long>(std::floor(static_cast<double>(off) / 29.530588853));
    const long nm = NewMoonDay(k);
    return SunSectorOfDay(nm) >= 9 ? NewMoonDay(k - 1) : nm;
}

// Index of the new moon that starts a month.
long NewMoonIndexOf(long monthStart)
{
    return static_cast<long>(std::floor((static_cast<double>(monthStart) - 2415021.076998695) / 29.530588853 + 0.5));
}

// In a year of 13 months, the month after month 11 (1, 2, ...) that is the leap month: the first month in which
// the sun enters no new sector.
int LeapMonthOffset(long month11)
{
    const long k = NewMoonIndexOf(month11);
    int i = 1;
    int arc = SunSectorOfDay(NewMoonDay(k + i));
    int last = 0;
    do {
        last = arc;
        ++i;
        arc = SunSectorOfDay(NewMoonDay(k + i));
    } while (arc != last && i < 14);
    return i - 1;
}

} // namespace

TDateValue LunarNewYearOf(int year)
{
    const long a11 = Month11Of(year - 1);
    const long b11 = Month11Of(year);
    const long k = NewMoonIndexOf(a11);
    // Month 1 is the second month after month 11, or the third when month 11 or 12 is doubled by a leap month.
    long months = 2;
    if (b11 - a11 > 365 && LeapMonthOffset(a11) <= 2) {
        months = 3;
    }
    return static_cast<TDateValue>(NewMoonDay(k + months) - kJulianDayOfDateZero);
}

namespace {

// Tết of every year the calendar knows, reckoned once: the tables that look up the days between their stored draws
// ask about every Tết day of the history, and the moon's reckoning costs about a microsecond a time.
constexpr int kFirstKnownYear = 1900;
constexpr int kLastKnownYear = 2050;

TDateValue KnownLunarNewYearOf(int year)
{
    static const auto days = [] {
        std::array<TDateValue, kLastKnownYear - kFirstKnownYear + 1> out{};
        for (int y = kFirstKnownYear; y <= kLastKnownYear; ++y) {
            out[static_cast<std::size_t>(y - kFirstKnownYear)] = LunarNewYearOf(y);
        }
        return out;
    }();
    return days[static_cast<std::size_t>(year - kFirstKnownYear)];
}

} // namespace

TNoDrawReason NoDrawReasonOf(TDateValue day)
{
    const TDateValue whole = DateOf(day);
    const TYmd ymd = DecodeDate(whole);
    if (ymd.Year < kFirstKnownYear || ymd.Year > kLastKnownYear) {
        return TNoDrawReason::None;
    }
    if (ymd.Year == 2020 && ymd.Month == 4 && ymd.Day <= 22) {
        return TNoDrawReason::Pause;
    }
    // Tết falls between 21 January and 20 February, so only the new year of the day's own year can cover it, and
    // only a day of January or February; the months after need no reckoning of the moon.
    if (ymd.Month > 2) {
        return TNoDrawReason::None;
    }
    const TDateValue tet = KnownLunarNewYearOf(ymd.Year);
    const int lastDay = ymd.Year >= 2010 ? 2 : 0;
    if (whole >= tet - 1 && whole <= tet + lastDay) {
        return TNoDrawReason::Tet;
    }
    return TNoDrawReason::None;
}

std::vector<TDateValue> DrawDaysNotIn(TDateValue AFirst, TDateValue ALast, std::span<const TDateValue> AStored)
{
    std::vector<TDateValue> owed;
    auto stored = AStored.begin();
    for (TDateValue day = DateOf(AFirst); day <= DateOf(ALast); day += 1) {
        while (stored != AStored.end() && DateOf(*stored) < day) {
            ++stored;
        }
        if ((stored == AStored.end() || DateOf(*stored) != day) && IsDrawDay(day)) {
            owed.push_back(day);
        }
    }
    return owed;
}

std::string_view NoDrawText(TNoDrawReason reason)
{
    switch (reason) {
    case TNoDrawReason::Tet:
        return "Không quay (Tết)";
    case TNoDrawReason::Pause:
        return "Không quay";
    case TNoDrawReason::None:
        break;
    }
    return {};
}

} // namespace morvanel
