#pragma once

// A short spin before a sleep. Waits that usually end within microseconds (a worker between
// two run lists of one frame, the driving thread waiting for the last share of a list) look at
// their word for a bounded time first, so that the common case costs neither side a system
// call; past the bound the waiter sleeps as before. Each round pauses the processor a moment.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/ProcessorPause.hpp"

#include <chrono>

namespace Ekr
{
class tSpinWait
{
public:
    explicit tSpinWait(u32 microseconds) noexcept
        : mUntil(std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds))
    {
    }

    // Pauses; false once the time is spent (the clock is read every 32 rounds).
    bool fSpin() noexcept
    {
        fPauseProcessor();
        if ((++mRounds & 31u) != 0)
        {
            return true;
        }
        return std::chrono::steady_clock::now() < mUntil;
    }

private:
    std::chrono::steady_clock::time_point mUntil;
    u32 mRounds = 0;
};
} // namespace Ekr
