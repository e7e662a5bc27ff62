/*
 * Guards one flag with a mutex and wakes waiters through a condition variable; each waiter rereads
 * the flag, so an early Set is not lost.
 */
#include "vorn/threads/Event.hpp"

#include <chrono>

namespace Vorn
{
void Event::Set() noexcept
{
    {
        std::lock_guard<std::mutex> hold(mMutex);
        mSet = true;
    }
    if (mManualReset)
        mSignal.notify_all();
    else
        mSignal.notify_one();
}

void Event::Reset() noexcept
{
    std::lock_guard<std::mutex> hold(mMutex);
    mSet = false;
}

bool Event::IsSet() noexcept
{
    std::lock_guard<std::mutex> hold(mMutex);
    return mSet;
}

bool Event::Wait(S32 milliseconds) noexcept
{
    std::unique_lock<std::mutex> hold(mMutex);
    const auto ready = [this] { return mSet; };
    if (milliseconds < 0)
        mSignal.wait(hold, ready);
    else if (!mSignal.wait_for(hold, std::chrono::milliseconds(milliseconds), ready))
        return false;
    // The mutex is still held, so one Set lets a single automatic waiter through.
    if (!mManualReset)
        mSet = false;
    return true;
}
} // namespace Vorn
