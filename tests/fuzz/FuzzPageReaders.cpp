// A downloaded result page, as any website could send it. The first byte picks the source whose reader gets the
// rest, so that a reader per website plugs in here without touching the corpus.

#include "DebugChannel.h"
#include "KQXSParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace morvanel;

namespace {

constexpr int kSources = 3;

// Today one reader serves every source.
TKQXSRecord ReadPage(int /*source*/, std::string_view page, TDateValue day)
{
    static TKQXSParser parser;
    return parser.ParseHTML(page, day);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const bool quiet = (SetDebugSink([](const std::string&) {}), true);
    (void)quiet;
    if (size < 1) {
        return 0;
    }
    const int source = data[0] % kSources;
    const std::string_view page(reinterpret_cast<const char*>(data + 1), size - 1);
    const TDateValue day = EncodeDate(2024, 1, 5);
    const TKQXSRecord record = ReadPage(source, page, day);
    // Whatever the page holds, the day is the one asked for and no prize text is longer than the page.
    if (record.Ngay != "2024-01-05" || record.NgayDate != day) {
        std::abort();
    }
    for (const TPrizeInfo& prize : kPrizes) {
        if ((record.*prize.Field).size() > page.size()) {
            std::abort();
        }
    }
    return 0;
}
