#pragma once

// An engine thread: its handle, id and the affinity mask last applied (-1 for none). A thread
// given a mask other than 0 and -1 is pinned (to the mask's processors that the process may
// use) before it runs. Beside it: the processor count, the main thread's id, thread-local
// slots and the exit code of engine threads.

#include "engine/base/core/Types.hpp"

namespace Platform
{
class tNativeThread;
}

namespace Ekr
{
class tThread
{
public:
    using tProcedure = u32 (*)(void* argument);

    tThread() noexcept = default;
    ~tThread() { fCloseHandle(); }
    tThread(const tThread&) = delete;
    tThread& operator=(const tThread&) = delete;

    // Closes a previous handle (that thread runs on), then begins the new thread; false when
    // it could not be made.
    bool fStart(tProcedure procedure, const char* name, void* argument, s32 affinityMask) noexcept;
    bool fStartNative(tProcedure procedure, const char* name, void* argument, s32 affinityMask) noexcept;
    // Nothing when the mask is the one applied last.
    void fSetAffinity(s32 affinityMask) noexcept;
    // Until the procedure has returned.
    bool fIsRunning() const noexcept;
    void fCloseHandle() noexcept;
    void fDestroy() noexcept { fCloseHandle(); }

    bool fHasHandle() const noexcept { return mHandle != nullptr; }
    u32 fId() const noexcept { return mId; }
    s32 fAffinityMask() const noexcept { return mAffinityMask; }
    // The processors the thread may run on now.
    u32 fAppliedAffinity() const noexcept;

private:
    Platform::tNativeThread* mHandle = nullptr;
    u32 mId = 0;
    s32 mAffinityMask = -1;
};

// The processors of the process's affinity, counted once; 1 when unknown.
u32 fProcessorCount() noexcept;

// The main thread's id; the first caller becomes the main thread.
u32 fMainThreadId() noexcept;
void fSetMainThreadId(u32 id) noexcept;
u32 fCurrentThreadId() noexcept;

u32 fTlsAlloc() noexcept;
bool fTlsFree(u32 slot) noexcept;
bool fTlsSetValue(u32 slot, void* value) noexcept;
void* fTlsGetValue(u32 slot) noexcept;

// Every engine thread procedure ends by returning fThreadExit(0).
inline u32 fThreadExit(u32 code) noexcept
{
    return code;
}
} // namespace Ekr
