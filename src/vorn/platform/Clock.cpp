/*
 * Reads the system clocks and sleeps through the POSIX time calls.
 */
#include "vorn/platform/Clock.hpp"

#include <time.h>

namespace Vorn::Platform
{
uint64_t MonotonicNanoseconds() noexcept
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

void SleepMilliseconds(uint32_t milliseconds) noexcept
{
    // 1500 ms become 1 s and 500000000 ns, as tv_nsec must stay below one billion.
    timespec wait{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep writes back the time left, so the retry sleeps only that.
    while (nanosleep(&wait, &wait) != 0)
    {
    }
}

void ReadLocalTime(std::tm& local, int32_t& millisecond) noexcept
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    local = std::tm{};
    localtime_r(&now.tv_sec, &local);
    millisecond = int32_t(now.tv_nsec / 1000000);
}
} // namespace Vorn::Platform
