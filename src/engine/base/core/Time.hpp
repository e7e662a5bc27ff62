#pragma once

// Time stamps: counts of the high-resolution counter, meaningful only relative to each
// other, and their arithmetic in seconds and milliseconds.

#include "engine/base/core/Types.hpp"

namespace Ekr::Time
{
using tStamp = u64;

// Reads the counter frequency once; the start-up registrations call it before any stamp
// arithmetic. Until then every conversion yields 0. With no counter (frequency 0) the
// factors are left as they were.
void fInit() noexcept;

tStamp fGetStamp() noexcept;

// The stamp moved by a number of seconds (negative moves it back).
tStamp fAddSeconds(tStamp stamp, f32 seconds) noexcept;

// The time from `earlier` to `later`. The tick difference is taken as unsigned, so stamps
// passed in the wrong order give an enormous duration, never a negative one.
f32 fStampDeltaSeconds(tStamp earlier, tStamp later) noexcept;
f32 fStampDeltaMs(tStamp earlier, tStamp later) noexcept;
} // namespace Ekr::Time
