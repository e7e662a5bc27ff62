#pragma once

// The high-resolution counter the engine's time stamps are read from: a monotonic clock
// that never goes backwards, counted in ticks of a fixed frequency.

#include <cstdint>

namespace Platform
{
// The current tick count; meaningful only relative to other readings.
std::uint64_t fQueryPerformanceCounter() noexcept;

// Ticks per second; 0 would mean that there is no high-resolution counter.
std::uint64_t fQueryPerformanceFrequency() noexcept;
} // namespace Platform
