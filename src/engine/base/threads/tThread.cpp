/*
 * Starts and pins engine threads through the platform layer and keeps the id of the main thread in
 * one atomic shared by all callers. fStart drops the old handle before fStartNative stores the new
 * one, and the thread-local functions pass straight through.
 */
#include "engine/base/threads/tThread.hpp"

#include "platform/thread/Thread.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
// 0 means that no main thread is known yet.
std::atomic<u32> gMainThreadId{0};
} // namespace

bool tThread::fStart(tProcedure procedure, const char* name, void* argument, s32 affinityMask) noexcept
{
    fCloseHandle();
    return fStartNative(procedure, name, argument, affinityMask);
}

bool tThread::fStartNative(tProcedure procedure, const char* name, void* argument, s32 affinityMask) noexcept
{
    // 0 and -1 both mean no pinning and reach the platform as 0.
    const bool pin = affinityMask != 0 && affinityMask != -1;
    mHandle =
        Platform::fBeginThread(procedure, argument, name, pin ? static_cast<u32>(affinityMask) : 0, mId);
    if (mHandle == nullptr)
    {
        mId = 0;
        return false;
    }
    if (pin)
    {
        mAffinityMask = affinityMask;
    }
    return true;
}

void tThread::fSetAffinity(s32 affinityMask) noexcept
{
    if (affinityMask == mAffinityMask)
    {
        return;
    }
    mAffinityMask = affinityMask;
    Platform::fSetThreadAffinity(mHandle, static_cast<u32>(affinityMask));
}

bool tThread::fIsRunning() const noexcept
{
    return Platform::fIsThreadRunning(mHandle);
}

void tThread::fCloseHandle() noexcept
{
    if (mHandle != nullptr)
    {
        Platform::fCloseThread(mHandle);
        // Cleared so that a second close, such as the destructor's after fDestroy, does nothing.
        mHandle = nullptr;
    }
}

u32 tThread::fAppliedAffinity() const noexcept
{
    return Platform::fThreadAffinity(mHandle);
}

u32 fProcessorCount() noexcept
{
    // Later changes to the process's affinity are not seen.
    static const u32 count = Platform::fAllowedProcessorCount();
    return count;
}

u32 fMainThreadId() noexcept
{
    u32 id = gMainThreadId.load(std::memory_order_acquire);
    if (id == 0)
    {
        const u32 current = Platform::fCurrentThreadId();
        // If two threads race here, one exchange succeeds; the loser's id is overwritten with the
        // stored one, so both return the same id.
        id = gMainThreadId.compare_exchange_strong(id, current, std::memory_order_acq_rel) ? current : id;
    }
    return id;
}

void fSetMainThreadId(u32 id) noexcept
{
    gMainThreadId.store(id, std::memory_order_release);
}

u32 fCurrentThreadId() noexcept
{
    return Platform::fCurrentThreadId();
}

u32 fTlsAlloc() noexcept
{
    return Platform::fTlsAlloc();
}

bool fTlsFree(u32 slot) noexcept
{
    return Platform::fTlsFree(slot);
}

bool fTlsSetValue(u32 slot, void* value) noexcept
{
    return Platform::fTlsSetValue(slot, value);
}

void* fTlsGetValue(u32 slot) noexcept
{
    return Platform::fTlsGetValue(slot);
}
} // namespace Ekr
