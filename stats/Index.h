#pragma once
// Counts, days and positions are ints here, as the rows and the tables give them, while a container is indexed and
// sized by std::size_t. AsIndex says that conversion in one word instead of a cast at every subscript. An enum that
// picks a table's entry keeps its cast, so that a reader sees the kind turned into a position.

#include <concepts>
#include <cstddef>

namespace morvanel {

// The value as an index or a size. REQUIRES: i >= 0.
template <std::integral T> constexpr std::size_t AsIndex(T i) noexcept
{
    return static_cast<std::size_t>(i);
}

} // namespace morvanel
