// A downloaded result page, as any website could send it. The first byte picks the source whose reader gets the
// rest, so that a reader per website plugs in here without touching the corpus.

#include "update/DebugChannel.h"
#include "update/ResultPageReaders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace morvanel;

namespace {

TPageReadResult ReadPage(int source, std::string_view page, TDateValue day)
{
    return ParseResultPage(source, page, day);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const bool quiet = (SetDebugSink([](const std::string&) {}), true);
    (void)quiet;
    if (size < 1) {
        return 0;
    }
    const int source = 1 + data[0] % kResultSourceCount;
    const std::string_view page(reinterpret_cast<const char*>(data + 1), size - 1);
    const TDateValue day = EncodeDate(2024, 1, 5);
    const TPageReadResult result = ReadPage(source, page, day);
    // Whatever the page holds, only the day asked for comes back, and only whole; a refusal says why.
    if (result.Ok ? (result.Record.Ngay != "2024-01-05" || result.Record.NgayDate != day ||
                     !IsCompleteRecord(result.Record))
                  : result.Reason.empty()) {
        std::abort();
    }
    return 0;
}
