#include "KQXSRecord.h"

#include <cstdio>

namespace morvanel {

std::string DateToNgayText(TDateValue date)
{
    const TYmd d = DecodeDate(date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
    return buf;
}

std::string ThuCodeOfDayNumber(int dayOfWeek)
{
    if (dayOfWeek == 1) {
        return "CN";
    }
    if (dayOfWeek >= 2 && dayOfWeek <= 7) {
        return "T" + std::to_string(dayOfWeek);
    }
    return "T?";
}

std::string DateToThuCode(TDateValue date)
{
    return ThuCodeOfDayNumber(DayOfWeek(date));
}

bool IsDigitText(std::string_view text)
{
    if (text.empty() || text.size() > 10) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace morvanel
