#pragma once

// An event that engine threads wait on. Every operation does nothing (or returns 0) while no
// event has been created.

#include "engine/base/core/Types.hpp"

namespace Platform
{
class tNativeEvent;
}

namespace Ekr
{
class tEvent
{
public:
    tEvent() noexcept = default;
    ~tEvent() { fClose(); }
    tEvent(const tEvent&) = delete;
    tEvent& operator=(const tEvent&) = delete;

    // An auto-reset event lets one waiter through and resets itself.
    bool fCreate(bool initialState, bool manualReset) noexcept;
    void fClose() noexcept;
    bool fSignal() noexcept;
    void fReset() noexcept;
    // Waits without a time-out.
    void fWait() noexcept;
    // Waits at most that long; false when the time ran out (or no event was created).
    bool fWait(u32 timeoutMs) noexcept;
    bool fIsCreated() const noexcept { return mHandle != nullptr; }

    static constexpr u32 cMaxWaitEvents = 16;
    static constexpr u32 cWaitFailed = 0xFFFFFFFF;
    static constexpr u32 cWaitTimeout = 0x102;
    static constexpr u32 cInfinite = 0xFFFFFFFF;
    // Waits for any (the index of the one that let the thread through) or all (0) of at most 16
    // events; cWaitTimeout when the milliseconds ran out first, cWaitFailed for more, none, or
    // one not created.
    static u32 fWaitForEvents(tEvent* const* events, u32 count, bool waitAll,
                              u32 timeoutMs = cInfinite) noexcept;

private:
    Platform::tNativeEvent* mHandle = nullptr;
};
} // namespace Ekr
