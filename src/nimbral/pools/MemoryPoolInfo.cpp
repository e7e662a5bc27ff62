/*
 * Logs when a pool's allocation count steps past its threshold, fixes pool sizes and runs optional
 * application hooks. The hooks are plain globals without synchronisation, so they must be set
 * before other threads use them and not changed while a ScopedHookLock lives.
 */
#include "nimbral/pools/MemoryPoolInfo.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"

namespace nimbral
{
namespace
{
LockHook gLock = nullptr;
LockHook gUnlock = nullptr;
ThirdHook gThird = nullptr;
} // namespace

Vorn::U32 MemoryPoolInfo::CheckThreshold(LogContext* context, Vorn::U32 count) const noexcept
{
    if (mThreshold == 0)
        return 0;
    // Testing for equality keeps a climbing count from repeating the report: with threshold 10, 11
    // logs and 12 does not. A count that falls and climbs back to 11 logs again.
    if (count != mThreshold + 1 || !context)
        return mThreshold + 1;
    const NameId& channel = LogChannel(LOG_MEMORY);
    if (Logger::IsEnabled(context, channel, LOG_ERROR))
    {
        LogLine line(context);
        if (line)
        {
            *line << "Memory pool exceeded ThresholdPoolSize. "
                  << "Memory pool " << (mName.IsEmpty() ? "Unknown" : mName.CStr()) << " - AllocCount("
                  << count << ") exceeded ThresholdPoolSize(" << mThreshold << ").";
            line.Write(channel, LOG_ERROR);
        }
    }
    return mThreshold + 1;
}

void NormalizePoolParams(Vorn::U32& blocksPerChunk, Vorn::U32& maxBlocks, float& preallocated) noexcept
{
    preallocated = 0.0f;
    maxBlocks = 0xFFFFFFFF;
    if (blocksPerChunk == 0)
        blocksPerChunk = 32;
}

void SetLockHooks(LockHook lock, LockHook unlock, ThirdHook third) noexcept
{
    gLock = lock;
    gUnlock = unlock;
    gThird = third;
}

void RunThirdHook() noexcept
{
    if (gThird)
        gThird();
}

ScopedHookLock::ScopedHookLock(Vorn::U32 id) noexcept : mId(id)
{
    if (gLock)
        gLock(mId);
}

ScopedHookLock::~ScopedHookLock()
{
    if (gUnlock)
        gUnlock(mId);
}
} // namespace nimbral
