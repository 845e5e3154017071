// Date texts as they come from the stored Ngay column, an imported file or the command line.

#include "data/KQXSMemoryManager_u.h"
#include "data/KQXSRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace morvanel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TDateValue date = 0;
    const bool ok = TryParseNgayText(text, date);
    const TDateValue stored = TKQXSMemoryManager::ParseNgayText(text);
    // 0 is "no date" in the store, so 1899-12-30 reads as unreadable there.
    if ((ok && date != 0) != (stored != 0) || (stored != 0 && stored != date)) {
        std::abort();
    }
    if (ok) {
        // A date that was read is a real day and its stored form reads back as the same day.
        TDateValue again = 0;
        if (date != DateOf(date) || !TryParseNgayText(DateToNgayText(date), again) || again != date) {
            std::abort();
        }
        (void)DateToThuCode(date);
        (void)FormatDateDMY(date);
    }
    return 0;
}
