#include "platform/thread/Event.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace Platform
{
namespace
{
// A waiting thread; every event it waits on links it in, and setting the event wakes it.
struct tWaiter
{
    std::mutex mLock;
    std::condition_variable mWake;
    bool mPoked = false;
};

struct tWaitLink
{
    tWaiter* mWaiter = nullptr;
    tWaitLink* mPrev = nullptr;
    tWaitLink* mNext = nullptr;
};
} // namespace

class tNativeEvent
{
public:
    std::mutex mLock;
    bool mSignalled = false;
    bool mManualReset = false;
    tWaitLink* mWaiters = nullptr;

    void fLink(tWaitLink& link) noexcept
    {
        link.mPrev = nullptr;
        link.mNext = mWaiters;
        if (mWaiters != nullptr)
        {
            mWaiters->mPrev = &link;
        }
        mWaiters = &link;
    }

    void fUnlink(tWaitLink& link) noexcept
    {
        (link.mPrev != nullptr ? link.mPrev->mNext : mWaiters) = link.mNext;
        if (link.mNext != nullptr)
        {
            link.mNext->mPrev = link.mPrev;
        }
    }
};

tNativeEvent* fCreateEvent(bool initialState, bool manualReset) noexcept
{
    auto* event = new (std::nothrow) tNativeEvent;
    if (event != nullptr)
    {
        event->mSignalled = initialState;
        event->mManualReset = manualReset;
    }
    return event;
}

void fDestroyEvent(tNativeEvent* event) noexcept
{
    delete event;
}

void fSetEvent(tNativeEvent* event) noexcept
{
    std::lock_guard lock(event->mLock);
    event->mSignalled = true;
    for (tWaitLink* link = event->mWaiters; link != nullptr; link = link->mNext)
    {
        std::lock_guard wake(link->mWaiter->mLock);
        link->mWaiter->mPoked = true;
        link->mWaiter->mWake.notify_one();
    }
}

void fResetEvent(tNativeEvent* event) noexcept
{
    std::lock_guard lock(event->mLock);
    event->mSignalled = false;
}

std::uint32_t fWaitForEvents(tNativeEvent* const* events, std::uint32_t count, bool waitAll,
                             std::uint32_t timeoutMs) noexcept
{
    if (count == 0 || count > cMaxWaitEvents)
    {
        return cWaitFailed;
    }
    // Events are locked in address order, so that waits over the same events never deadlock.
    tNativeEvent* ordered[cMaxWaitEvents];
    std::copy_n(events, count, ordered);
    std::sort(ordered, ordered + count);
    const std::uint32_t distinct =
        static_cast<std::uint32_t>(std::unique(ordered, ordered + count) - ordered);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    tWaiter waiter;
    tWaitLink links[cMaxWaitEvents];
    bool linked = false;
    for (;;)
    {
        for (std::uint32_t i = 0; i < distinct; ++i)
        {
            ordered[i]->mLock.lock();
        }
        std::uint32_t result = cWaitFailed;
        if (waitAll)
        {
            const bool all =
                std::all_of(ordered, ordered + distinct, [](tNativeEvent* e) { return e->mSignalled; });
            if (all)
            {
                for (std::uint32_t i = 0; i < distinct; ++i)
                {
                    ordered[i]->mSignalled = ordered[i]->mManualReset;
                }
                result = 0;
            }
        }
        else
        {
            for (std::uint32_t i = 0; i < count && result == cWaitFailed; ++i)
            {
                if (events[i]->mSignalled)
                {
                    events[i]->mSignalled = events[i]->mManualReset;
                    result = i;
                }
            }
        }
        if (result == cWaitFailed && timedOut)
        {
            result = cWaitTimeout;
        }
        if (result != cWaitFailed && linked)
        {
            for (std::uint32_t i = 0; i < distinct; ++i)
            {
                ordered[i]->fUnlink(links[i]);
            }
        }
        else if (result == cWaitFailed && !linked)
        {
            for (std::uint32_t i = 0; i < distinct; ++i)
            {
                links[i].mWaiter = &waiter;
                ordered[i]->fLink(links[i]);
            }
            linked = true;
        }
        if (result != cWaitFailed)
        {
            for (std::uint32_t i = distinct; i-- > 0;)
            {
                ordered[i]->mLock.unlock();
            }
            return result;
        }
        // Holding the waiter's lock while the events are let go: a setter that gets in between
        // waits for it, so its poke is never lost.
        std::unique_lock wait(waiter.mLock);
        waiter.mPoked = false;
        for (std::uint32_t i = distinct; i-- > 0;)
        {
            ordered[i]->mLock.unlock();
        }
        if (timeoutMs == cInfinite)
        {
            waiter.mWake.wait(wait, [&] { return waiter.mPoked; });
        }
        else
        {
            // One more look at the events after the deadline decides between them and the
            // time-out.
            timedOut = !waiter.mWake.wait_until(wait, deadline, [&] { return waiter.mPoked; });
        }
    }
}

static_assert(sizeof(std::atomic<std::uint32_t>) == 4 && std::atomic<std::uint32_t>::is_always_lock_free);

bool fWaitOnWord(const std::atomic<std::uint32_t>& word, std::uint32_t expected,
                 std::uint32_t timeoutMs) noexcept
{
    timespec limit{};
    timespec* timeout = nullptr;
    if (timeoutMs != cInfinite)
    {
        limit.tv_sec = static_cast<time_t>(timeoutMs / 1000);
        limit.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
        timeout = &limit;
    }
    const long result = ::syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, expected, timeout, nullptr, 0);
    return result == 0 || errno != ETIMEDOUT;
}

void fWakeWord(const std::atomic<std::uint32_t>& word, bool all) noexcept
{
    ::syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, all ? INT_MAX : 1, nullptr, nullptr, 0);
}
} // namespace Platform
