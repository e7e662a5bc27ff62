#include "engine/base/core/Time.hpp"

#include "engine/base/core/NumberConversion.hpp"

#include "platform/kernel/PerformanceCounter.hpp"

namespace Ekr::Time
{
namespace
{
// Written once by fInit on the start-up thread, read by any thread afterwards.
f32 gTicksPerSecond = 0.0f;
f32 gSecondsPerTick = 0.0f;
f32 gMsPerTick = 0.0f;

// Among the start-up registrations: the factors are ready before the entry point.
const bool gInitialised = (fInit(), true);
} // namespace

void fInit() noexcept
{
    const u64 frequency = Platform::fQueryPerformanceFrequency();
    if (frequency == 0)
    {
        return;
    }
    gTicksPerSecond = static_cast<f32>(frequency);
    gSecondsPerTick = 1.0f / gTicksPerSecond;
    gMsPerTick = gSecondsPerTick * 1000.0f;
}

tStamp fGetStamp() noexcept
{
    return Platform::fQueryPerformanceCounter();
}

tStamp fAddSeconds(tStamp stamp, f32 seconds) noexcept
{
    const f64 ticks = static_cast<f64>(gTicksPerSecond) * static_cast<f64>(seconds);
    // Past the signed range the product is taken as unsigned; a negative one moves back. Both
    // saturate (NaN moves nothing): callers pass far times such as -1e10 s for "long ago".
    const u64 delta = ticks >= 9223372036854775808.0 ? fTruncateSaturated<u64>(ticks)
                                                     : static_cast<u64>(fTruncateSaturated<s64>(ticks));
    return stamp + delta;
}

f32 fStampDeltaSeconds(tStamp earlier, tStamp later) noexcept
{
    return static_cast<f32>(later - earlier) * gSecondsPerTick;
}

f32 fStampDeltaMs(tStamp earlier, tStamp later) noexcept
{
    return static_cast<f32>(later - earlier) * gMsPerTick;
}
} // namespace Ekr::Time
