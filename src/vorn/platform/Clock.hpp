#pragma once

// The system's clocks and sleeping: the monotonic counter behind Vorn's time base, the calendar in
// local time, and the calling thread's sleep. Every function may be called from any thread and
// keeps no state.

#include <cstdint>
#include <ctime>

namespace Vorn::Platform
{
// Nanoseconds of the monotonic clock (its start is unspecified; it never goes back).
uint64_t MonotonicNanoseconds() noexcept;

// Sleeps the whole time, resuming after interruptions.
void SleepMilliseconds(uint32_t milliseconds) noexcept;

// The local date and time now, and the milliseconds into its second.
void ReadLocalTime(std::tm& local, int32_t& millisecond) noexcept;
} // namespace Vorn::Platform
