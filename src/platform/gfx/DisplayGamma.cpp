/*
 * Keeps one process-wide record of the gamma ramp, made on first use with the identity ramp. A set
 * either replaces the ramp and is counted, or uses up one injected failure and changes nothing
 * else. Setting, injecting and resetting take the same lock.
 */
#include "platform/gfx/DisplayGamma.hpp"

#include <mutex>

namespace Platform
{
namespace DisplayGamma
{
namespace
{
struct tState
{
    std::mutex mLock;
    tRamp mRamp{};
    std::uint32_t mSets = 0;
    std::uint32_t mFailures = 0;
};

tRamp fIdentity() noexcept
{
    tRamp ramp{};
    for (auto& channel : ramp)
    {
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            // Spreads 0 to 255 over the full 16 bits: 255 x 257 = 65535.
            channel[i] = static_cast<std::uint16_t>(i * 257);
        }
    }
    return ramp;
}

tState& fState() noexcept
{
    // Never destroyed: the display outlives every caller.
    static tState* const state = []
    {
        auto* made = new tState();
        made->mRamp = fIdentity();
        return made;
    }();
    return *state;
}
} // namespace

bool fSetDeviceGammaRamp(const tRamp& ramp) noexcept
{
    tState& state = fState();
    const std::lock_guard lock(state.mLock);
    if (state.mFailures != 0)
    {
        --state.mFailures;
        return false;
    }
    state.mRamp = ramp;
    ++state.mSets;
    return true;
}

const tRamp& fDeviceGammaRamp() noexcept
{
    return fState().mRamp;
}

std::uint32_t fSetCount() noexcept
{
    return fState().mSets;
}

void fInjectFailures(std::uint32_t count) noexcept
{
    tState& state = fState();
    const std::lock_guard lock(state.mLock);
    // Replaces the pending count instead of adding to it, so 0 cancels failures not yet used.
    state.mFailures = count;
}

void fReset() noexcept
{
    tState& state = fState();
    const std::lock_guard lock(state.mLock);
    state.mRamp = fIdentity();
    state.mSets = 0;
    state.mFailures = 0;
}
} // namespace DisplayGamma
} // namespace Platform
