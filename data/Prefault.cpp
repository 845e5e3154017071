#include "data/Prefault.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace morvanel {

#if defined(__linux__)

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

void PrefaultForWriting(void* data, std::size_t bytes)
{
    // Below this a buffer is a few pages, often already touched, and the call would cost more than it saves.
    constexpr std::size_t kWorthIt = 64 * 1024;
    if (data == nullptr || bytes < kWorthIt) {
        return;
    }
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t last = (start + bytes) & ~(page - 1);
    if (last > first) {
        // EINVAL on kernels without the advice, ENOMEM if memory is short: either way first touch does the work.
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    }
}

#else

void PrefaultForWriting(void*, std::size_t) {}

#endif

} // namespace morvanel
