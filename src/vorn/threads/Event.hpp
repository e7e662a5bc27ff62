#pragma once

// A signal that threads wait on, set and reset from any thread, manual or automatic. It owns its
// mutex and condition; waiters must be gone before it is destroyed.

#include "vorn/base/Types.hpp"

#include <condition_variable>
#include <mutex>

namespace Vorn
{
// A signal threads wait on. A manual-reset event stays set until Reset; an automatic one lets one
// waiter through and clears itself.
class Event
{
public:
    explicit Event(bool initiallySet = false, bool manualReset = true) noexcept
        : mSet(initiallySet), mManualReset(manualReset)
    {
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set() noexcept;
    void Reset() noexcept;
    bool IsSet() noexcept;
    // Waits up to the given milliseconds (-1 without limit); false on a time-out.
    bool Wait(S32 milliseconds = -1) noexcept;

private:
    std::mutex mMutex;
    std::condition_variable mSignal;
    bool mSet;
    bool mManualReset;
};
} // namespace Vorn
