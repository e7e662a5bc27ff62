#pragma once

// The time base: a monotonic tick counter, its frequency and integer conversion to microseconds,
// sleeping, the local calendar and the machine's facts, over the system's clocks (vorn/platform).
// Any thread may read them; tests replace the counter and frequency while no other thread reads
// them. The machine's facts are filled once, on first use, and then only read.

#include "vorn/base/Types.hpp"

namespace Vorn
{
using TickSource = U64 (*)();

// Replaces the counter and its frequency (ticks per second); a null source restores the system's
// monotonic clock at 1 GHz.
void SetTimeSource(TickSource source, U64 frequency) noexcept;

U64 GetTicks() noexcept;
U64 GetTickFrequency() noexcept;
// The frequency divided by 1000, the remainder dropped.
U64 GetTicksPerMillisecond() noexcept;
// ticks x 1000 / ticks per millisecond.
U64 TicksToMicroseconds(U64 ticks) noexcept;
U64 GetTimeMicroseconds() noexcept;

constexpr F64 MILLISECONDS_TO_SECONDS = 0.001;

void Sleep(U32 milliseconds) noexcept;

struct LocalDateTime
{
    S32 second;
    S32 minute;
    S32 hour;
    S32 day;
    S32 month; // 1..12
    S32 year;
    S32 dayOfWeek; // 0 Sunday
    S32 millisecond;
    S32 reserved; // always -1
};

// The local date and time now; always succeeds.
void GetLocalDateTime(LocalDateTime& out) noexcept;

struct SystemInfo
{
    U32 processorCount;
    U32 allocationGranularity;
    uintptr_t lowestAddress;
    uintptr_t highestAddress;
    uintptr_t addressRange;
    U32 cacheLineSize;
    char driveStrings[8];
};

// Filled once, on first use.
const SystemInfo& GetSystemInfo() noexcept;
U32 GetAllocationGranularity() noexcept;
} // namespace Vorn
