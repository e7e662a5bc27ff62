/*
 * Keeps sliding windows over the packer's latest runs and derives averages and rates from them.
 * PreRun zeroes the public counters, the packer adds to them during the run, and PostRun moves the
 * totals into the windows, so the two calls must bracket each run. The getters divide running sums
 * by a sample count or by the span of recorded run ends.
 */
#include "nimbral/services/CPackingStatistics.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/services/CBandwidthRegulator.hpp"

namespace nimbral::sonvel
{
CPackingStatistics::CPackingStatistics() noexcept
    : mRunCounter2Window(GetAllocator()), mRunEndTimes(GetAllocator()), mLossSamples(GetAllocator()),
      mRunCounter1Window(GetAllocator()), mRunCounter3Window(GetAllocator()),
      mRunCounter4Window(GetAllocator())
{
}

void CPackingStatistics::PreRun(U32 now) noexcept
{
    runCounter1 = runCounter2 = runCounter3 = runCounter4 = 0;
    runStartTime = now;
    // Seeds the window with the first start time, so one finished run already has a span: start
    // 1000, end 1040 gives a period of 40.
    if (mRunEndTimes.IsEmpty())
        mRunEndTimes.PushBack(runStartTime);
}

void CPackingStatistics::PostRun(U32 now) noexcept
{
    PushWindowSample(mRunCounter2Window, runCounter2, &mRunCounter2Sum, RUN_WINDOW);
    PushWindowSample(mLossSamples, mRegulator ? mRegulator->ComputeLossSample() : 0.0f, &mLossSampleSum,
                     RUN_WINDOW);
    // Six time stamps enclose five intervals, matching the five samples in the other windows.
    PushWindowSample<U32>(mRunEndTimes, now, nullptr, RUN_END_WINDOW);
    PushWindowSample(mRunCounter1Window, runCounter1, &mRunCounter1Sum, RUN_WINDOW);
    PushWindowSample(mRunCounter3Window, runCounter3, &mRunCounter3Sum, RUN_WINDOW);
    PushWindowSample(mRunCounter4Window, runCounter4, &mRunCounter4Sum, RUN_WINDOW);
    lastRunEndTime = now;
}

U32 CPackingStatistics::GetRunEndSpan() const noexcept
{
    const U32 count = mRunEndTimes.Count();
    return count < 2 ? 0 : mRunEndTimes[count - 1] - mRunEndTimes[0];
}

U32 CPackingStatistics::GetPackingPeriod() const noexcept
{
    const U32 span = GetRunEndSpan();
    if (span == 0)
        return DEFAULT_PERIOD_MS;
    // A nonzero span implies at least two entries, so the divisor cannot be zero.
    return span / (mRunEndTimes.Count() - 1);
}

float CPackingStatistics::GetLossSampleMean() const noexcept
{
    return mLossSamples.IsEmpty() ? 0.0f : mLossSampleSum / float(mLossSamples.Count());
}

U32 CPackingStatistics::GetRunCounter1Mean() const noexcept
{
    return mRunCounter1Window.IsEmpty() ? 0 : mRunCounter1Sum / mRunCounter1Window.Count();
}

float CPackingStatistics::GetRunCounter2Rate() const noexcept
{
    const U32 span = GetRunEndSpan();
    // The span is in milliseconds: a sum of 500 over 250 ms gives 2000 per second.
    return span == 0 ? 0.0f : float(mRunCounter2Sum) * 1000.0f / float(span);
}

U32 CPackingStatistics::GetRunCounter3Rate() const noexcept
{
    const U32 span = GetRunEndSpan();
    return span == 0 ? 0 : mRunCounter3Sum * 1000 / span;
}

U32 CPackingStatistics::GetRunCounter4Rate() const noexcept
{
    const U32 span = GetRunEndSpan();
    return span == 0 ? 0 : mRunCounter4Sum * 1000 / span;
}
} // namespace nimbral::sonvel
