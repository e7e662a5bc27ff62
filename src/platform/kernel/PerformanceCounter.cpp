#include "platform/kernel/PerformanceCounter.hpp"

#include <time.h>

namespace Platform
{
namespace
{
constexpr std::uint64_t cNanosecondsPerSecond = 1000000000ull;
}

std::uint64_t fQueryPerformanceCounter() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * cNanosecondsPerSecond +
           static_cast<std::uint64_t>(now.tv_nsec);
}

std::uint64_t fQueryPerformanceFrequency() noexcept
{
    return cNanosecondsPerSecond;
}
} // namespace Platform
