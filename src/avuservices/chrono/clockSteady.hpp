#pragma once

// Time points and durations are unsigned 64-bit nanoseconds. The steady clock reads
// CLOCK_MONOTONIC unless a test installs its own source.

#include <cstdint>

namespace avuservices
{

using TimePoint = uint64_t;
constexpr uint64_t kNanosecondsPerSecond = 1000000000ull;
constexpr uint64_t kNanosecondsPerMillisecond = 1000000ull;

class ClockSteady
{
public:
    using Source = uint64_t (*)();

    static TimePoint getTime() noexcept;
    static uint64_t getTimeMs() noexcept { return getTime() / kNanosecondsPerMillisecond; }
    // Null restores the monotonic clock.
    static void setSource(Source source) noexcept;
};

class ClockSystem
{
public:
    // Calendar seconds since 1970 (platform layer) times 1,000,000,000.
    static TimePoint getTime() noexcept;
};

// Microseconds since a start reading of the steady clock.
class ElapsedTimer
{
public:
    ElapsedTimer() noexcept : m_start(ClockSteady::getTime()) {}
    uint64_t getElapsedMicroseconds(bool restart) noexcept;

private:
    TimePoint m_start;
};

// True when now (steady milliseconds) is strictly past the deadline.
inline bool isDeadlinePassed(uint64_t deadlineMs) noexcept
{
    return ClockSteady::getTimeMs() > deadlineMs;
}

} // namespace avuservices
