#pragma once

// What the system tells of the machine: processors, the memory page and the cache line. Each answer
// is asked of the system at every call (callers keep what they need); 0 when the system does not
// say. Any thread may call.

#include <cstddef>
#include <cstdint>

namespace Vorn::Platform
{
uint32_t ProcessorCount() noexcept;
size_t PageSize() noexcept;
uint32_t CacheLineSize() noexcept;
} // namespace Vorn::Platform
