/*
 * Each timed run is measured against the last one that went ahead, and refused runs are counted
 * without moving that mark.
 */
#include "nimbral/product/NetworkUpdatePacer.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"

namespace nimbral::sonvel
{
bool NetworkUpdatePacer::BeginTimedRun(LogContext* log, U32 nowMs, bool ownThread,
                                       U32 minimumIntervalMs) noexcept
{
    if (mLastRunMs == 0)
        mLastRunMs = nowMs;
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const U32 elapsed = nowMs - mLastRunMs;
    if (elapsed > WATCHDOG_MS)
        WriteLogLine(log, LogChannel(LOG_ENGINE), LOG_INFO,
                     [&](Vorn::String& line)
                     { line << "NetworkUpdate has not run for " << elapsed << "ms"; });
    // Tested before the increment, so heartbeats show counts 0, 128, 256.
    if ((mRunCount & 0x7F) == 0)
        WriteLogLine(log, LogChannel(LOG_HEARTBEAT), LOG_INFO,
                     [&](Vorn::String& line) { line << "NetworkUpdate::Run (" << mRunCount << ")"; });
    ++mRunCount;
    if (ownThread && elapsed < minimumIntervalMs)
        return false;
    mLastRunMs = nowMs;
    ++mGoneAheadCount;
    return true;
}

U32 NetworkUpdatePacer::GetDelayMs(U32 nowMs, bool ownThread, U32 minimumIntervalMs) const noexcept
{
    const U32 elapsed = nowMs - mLastRunMs;
    // The elapsed test also keeps the subtraction from wrapping: minimum 20, elapsed 8 gives 12.
    return ownThread && mLastRunMs != 0 && elapsed < minimumIntervalMs ? minimumIntervalMs - elapsed : 0;
}
} // namespace nimbral::sonvel
