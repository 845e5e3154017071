// A typed position list, as the statistics window's filter and the back-test read it.

#include "stats/Positions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace morvanel;

namespace {

void CheckRange(const std::vector<int>& positions)
{
    for (int p : positions) {
        if (p < 1 || p > 107) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool none = IsNoPositionList(text);
    try {
        const std::vector<int> positions = ParsePositions(text);
        CheckRange(positions);
        // A list that the filter reads as naming something is never taken for "no filter".
        if (none && !positions.empty()) {
            std::abort();
        }
    } catch (const TPositionError& e) {
        // The window never parses a text that names nothing, so only the piece named is checked.
        if (text.find(e.Piece()) == std::string_view::npos) {
            std::abort();
        }
    }
    try {
        const std::vector<int> positions = ParseTestPositions(text);
        CheckRange(positions);
        if (positions.empty()) {
            std::abort();
        }
    } catch (const TPositionError&) {
    }
    return 0;
}
