#pragma once

// The object sizes of the pool-based heaps' twelve pools, and the pool that serves a request
// of each size. The heap interface's inline paths share them with the heaps.

#include "engine/base/core/Types.hpp"

#include <array>

namespace Ekr
{
namespace PoolSizes
{
inline constexpr u32 cPoolCount = 12;
inline constexpr u32 cObjectSizes[cPoolCount] = {8, 16, 32, 64, 128, 256, 512, 1024, 1280, 1536, 1792, 2048};
inline constexpr u32 cLargestPooledSize = cObjectSizes[cPoolCount - 1];
inline constexpr u32 cSizeStep = 8;
// The serving pool of each size, in steps of 8 bytes: the first pool at least as large.
inline constexpr auto cPoolOfStep = []
{
    std::array<u8, cLargestPooledSize / cSizeStep + 1> table{};
    u32 pool = 0;
    for (u32 step = 0; step < table.size(); ++step)
    {
        while (cObjectSizes[pool] < step * cSizeStep)
        {
            ++pool;
        }
        table[step] = static_cast<u8>(pool);
    }
    return table;
}();

// The pool that serves a request of at most cLargestPooledSize bytes.
inline u32 fPoolForSize(u32 size) noexcept
{
    return cPoolOfStep[(size + cSizeStep - 1) / cSizeStep];
}
} // namespace PoolSizes
} // namespace Ekr
