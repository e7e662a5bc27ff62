/*
 * Reads machine figures through sysconf, turning unknown ones into 0.
 */
#include "vorn/platform/SystemInfo.hpp"

#include <unistd.h>

namespace Vorn::Platform
{
namespace
{
// sysconf answers -1 on failure, which a cast to unsigned would make huge.
long PositiveOrZero(long value) noexcept
{
    return value > 0 ? value : 0;
}
} // namespace

uint32_t ProcessorCount() noexcept
{
    return uint32_t(PositiveOrZero(sysconf(_SC_NPROCESSORS_ONLN)));
}

size_t PageSize() noexcept
{
    return size_t(PositiveOrZero(sysconf(_SC_PAGESIZE)));
}

uint32_t CacheLineSize() noexcept
{
    return uint32_t(PositiveOrZero(sysconf(_SC_LEVEL1_DCACHE_LINESIZE)));
}
} // namespace Vorn::Platform
