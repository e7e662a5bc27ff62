#pragma once

// The names and report thresholds of the library's typed pools, the rules that fix their sizes, and
// application lock hooks the library itself never takes. Plain values; any thread may read them.

#include "vorn/text/String.hpp"

namespace nimbral
{
class LogContext;

// A typed pool's name and the allocation count above which it reports once.
class MemoryPoolInfo
{
public:
    MemoryPoolInfo(Vorn::U32 threshold, const char* name) noexcept : mName(name), mThreshold(threshold) {}

    // The next count to watch. With threshold 0 nothing is watched (0). Exactly at threshold + 1 the
    // report goes to the "memory" channel at level 1.
    Vorn::U32 CheckThreshold(LogContext* context, Vorn::U32 count) const noexcept;
    const Vorn::String& GetName() const noexcept { return mName; }
    Vorn::U32 GetThreshold() const noexcept { return mThreshold; }

private:
    Vorn::String mName;
    Vorn::U32 mThreshold;
};

// The library's typed pools are unbounded and preallocate nothing: the fraction becomes 0, the
// maximum 0xFFFFFFFF, and a chunk of 0 blocks becomes 32.
void NormalizePoolParams(Vorn::U32& blocksPerChunk, Vorn::U32& maxBlocks, float& preallocated) noexcept;

// Application lock hooks; the library itself does not use them.
using LockHook = void (*)(Vorn::U32 id);
using ThirdHook = void (*)();
void SetLockHooks(LockHook lock, LockHook unlock, ThirdHook third) noexcept;
void RunThirdHook() noexcept;

class ScopedHookLock
{
public:
    explicit ScopedHookLock(Vorn::U32 id) noexcept;
    ~ScopedHookLock();
    ScopedHookLock(const ScopedHookLock&) = delete;
    ScopedHookLock& operator=(const ScopedHookLock&) = delete;

private:
    Vorn::U32 mId;
};
} // namespace nimbral
