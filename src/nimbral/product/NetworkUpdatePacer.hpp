#pragma once

// The bookkeeping of the network half's timed runs: gap warnings, heartbeats and the minimum
// interval. A plain record the network half keeps, on its thread.

#include "nimbral/log/Logger.hpp"

namespace nimbral::sonvel
{
// The bookkeeping of the network half's timed runs: a warning when runs are more than 100 ms apart,
// a heartbeat line every 128 runs, and, when the network thread runs the update on its own, no
// run sooner than the minimum interval after the last one.
class NetworkUpdatePacer
{
public:
    static constexpr U32 WATCHDOG_MS = 100;

    // Counts the run and answers whether it goes ahead; a run that goes ahead becomes the last.
    bool BeginTimedRun(LogContext* log, U32 nowMs, bool ownThread, U32 minimumIntervalMs) noexcept;
    U32 GetRunCount() const noexcept { return mRunCount; }
    // How many of the counted runs went ahead.
    U32 GetGoneAheadCount() const noexcept { return mGoneAheadCount; }
    U32 GetLastRunMs() const noexcept { return mLastRunMs; }
    // How long after `nowMs` the next run goes ahead: 0 when it would now, or without pacing.
    U32 GetDelayMs(U32 nowMs, bool ownThread, U32 minimumIntervalMs) const noexcept;

private:
    // 0 before the first run.
    U32 mLastRunMs = 0;
    U32 mRunCount = 0;
    U32 mGoneAheadCount = 0;
};
} // namespace nimbral::sonvel
