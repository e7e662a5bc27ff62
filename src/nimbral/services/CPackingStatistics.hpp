#pragma once

// The stream packer's record of its runs and the sliding sums they feed. Plain counters the packer
// owns; network thread only.

#include "nimbral/base/Types.hpp"

#include "vorn/containers/Ring.hpp"

namespace nimbral::sonvel
{
class CBandwidthRegulator;

// Appends a sample to a window of the last `window` samples, keeping the running sum of what the
// window holds (when a sum is given).
template <class T>
void PushWindowSample(Vorn::CircularVector<T>& samples, T value, T* sum, U32 window) noexcept
{
    samples.PushBack(value);
    if (sum)
        *sum += value;
    while (samples.Count() > window)
    {
        if (sum)
            *sum -= samples[0];
        samples.PopFront();
    }
}

// The stream packer's record of its runs: when the last runs ended, which fixes the packing period
// (and so the regulator's columns per table), the loss samples of the runs, and four counters the
// packer adds to during a run, each averaged over the last five runs.
class CPackingStatistics
{
public:
    static constexpr U32 RUN_WINDOW = 5;
    static constexpr U32 RUN_END_WINDOW = 6;
    static constexpr U32 DEFAULT_PERIOD_MS = 100;

    CPackingStatistics() noexcept;

    // The regulator whose loss sample each run records (none: 0).
    void SetRegulator(const CBandwidthRegulator* regulator) noexcept { mRegulator = regulator; }
    void StartUp() noexcept {}
    void Shutdown() noexcept {}
    // Around every run of the packer, with the engine clock.
    void PreRun(U32 now) noexcept;
    void PostRun(U32 now) noexcept;
    // The mean interval between the last run ends in milliseconds: 100 until two runs have ended
    // or while they all ended in the same millisecond; 0 when runs end more often than once a
    // millisecond.
    U32 GetPackingPeriod() const noexcept;

    // Means and rates over the window: the loss samples' mean, counter 1 per run, counters 2 to 4
    // per second of the run-end span (0 without a span).
    float GetLossSampleMean() const noexcept;
    U32 GetRunCounter1Mean() const noexcept;
    float GetRunCounter2Rate() const noexcept;
    U32 GetRunCounter3Rate() const noexcept;
    U32 GetRunCounter4Rate() const noexcept;

    U32 runCounter1 = 0;
    U32 runCounter2 = 0;
    U32 runCounter3 = 0;
    U32 runCounter4 = 0;
    U32 runStartTime = 0;
    U32 lastRunEndTime = 0;

private:
    U32 GetRunEndSpan() const noexcept;

    const CBandwidthRegulator* mRegulator = nullptr;
    Vorn::CircularVector<U32> mRunCounter2Window;
    Vorn::CircularVector<U32> mRunEndTimes;
    Vorn::CircularVector<float> mLossSamples;
    Vorn::CircularVector<U32> mRunCounter1Window;
    Vorn::CircularVector<U32> mRunCounter3Window;
    Vorn::CircularVector<U32> mRunCounter4Window;
    U32 mRunCounter1Sum = 0;
    U32 mRunCounter2Sum = 0;
    U32 mRunCounter3Sum = 0;
    U32 mRunCounter4Sum = 0;
    float mLossSampleSum = 0.0f;
};
} // namespace nimbral::sonvel
