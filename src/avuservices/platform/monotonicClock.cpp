/*
 * Folds seconds and nanoseconds into one 64-bit count: 2 s and 5 ns give 2000000005.
 */
#include "avuservices/platform/monotonicClock.hpp"

#include <time.h>

namespace avuservices
{

uint64_t readMonotonicNanoseconds() noexcept
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

} // namespace avuservices
