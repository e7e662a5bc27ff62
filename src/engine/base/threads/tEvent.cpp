/*
 * Wraps one native event handle and checks it for null before using it, so an event not created is
 * inert.
 */
#include "engine/base/threads/tEvent.hpp"

#include "platform/thread/Event.hpp"

namespace Ekr
{
bool tEvent::fCreate(bool initialState, bool manualReset) noexcept
{
    // A second fCreate replaces the first event instead of leaking it.
    fClose();
    mHandle = Platform::fCreateEvent(initialState, manualReset);
    return mHandle != nullptr;
}

void tEvent::fClose() noexcept
{
    if (mHandle != nullptr)
    {
        Platform::fDestroyEvent(mHandle);
        mHandle = nullptr;
    }
}

bool tEvent::fSignal() noexcept
{
    if (mHandle == nullptr)
    {
        return false;
    }
    Platform::fSetEvent(mHandle);
    return true;
}

void tEvent::fReset() noexcept
{
    if (mHandle != nullptr)
    {
        Platform::fResetEvent(mHandle);
    }
}

void tEvent::fWait() noexcept
{
    if (mHandle != nullptr)
    {
        Platform::fWaitForEvents(&mHandle, 1, true);
    }
}

bool tEvent::fWait(u32 timeoutMs) noexcept
{
    // 0 is the index of the only event; a time-out gives another value and so false.
    return mHandle != nullptr && Platform::fWaitForEvents(&mHandle, 1, true, timeoutMs) == 0;
}

u32 tEvent::fWaitForEvents(tEvent* const* events, u32 count, bool waitAll, u32 timeoutMs) noexcept
{
    // Keeps the copies within the fixed array below.
    if (count > cMaxWaitEvents)
    {
        return cWaitFailed;
    }
    Platform::tNativeEvent* handles[cMaxWaitEvents];
    for (u32 i = 0; i < count; ++i)
    {
        handles[i] = events[i]->mHandle;
        // One missing event fails the whole wait before it begins.
        if (handles[i] == nullptr)
        {
            return cWaitFailed;
        }
    }
    return Platform::fWaitForEvents(handles, count, waitAll, timeoutMs);
}
} // namespace Ekr
