#pragma once
// Fresh memory reaches a process one page at a time, on the first touch of each page, and on a virtual machine each
// of those faults costs several microseconds. A large buffer that is about to be filled whole is handed over in
// one call instead, for about half the cost. Nothing here changes what the buffer holds.

#include <cstddef>
#include <vector>

namespace morvanel {

// Asks the system to back [data, data + bytes) with memory now, for writing. Only whole pages inside the range are
// asked for, and only for ranges large enough to matter; where the system cannot do it (another system, an older
// kernel) the pages simply come on first touch as before.
void PrefaultForWriting(void* data, std::size_t bytes);

// Reserves room for `count` elements of `v` and backs all of it at once.
template <class T> void ReservePrefaulted(std::vector<T>& v, std::size_t count)
{
    v.reserve(count);
    PrefaultForWriting(v.data(), v.capacity() * sizeof(T));
}

} // namespace morvanel
