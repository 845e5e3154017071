// One data line of an imported history file.

#include "data/CsvImport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace morvanel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    TKQXSRecord record;
    std::string reason;
    if (ReadCsvRow(line, record, reason)) {
        // Only a whole day is accepted: a real date and every prize exactly its group's digits.
        if (record.NgayDate <= 0 || DateToNgayText(record.NgayDate) != record.Ngay || record.Thu.size() != 2) {
            std::abort();
        }
        for (const TPrizeInfo& prize : kPrizes) {
            const std::string& text = record.*prize.Field;
            if (text.size() != static_cast<std::size_t>(prize.DigitCount) || !IsDigitText(text)) {
                std::abort();
            }
        }
    } else if (reason.empty()) {
        std::abort();
    }
    return 0;
}
