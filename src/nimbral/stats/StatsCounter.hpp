#pragma once

// What the statistics file keeps of one counter between snapshots: water marks, performance
// counters and profiling sums. Counters without a lock, kept by the statistics controller on the
// main thread; the clock they read is their owner's.

#include "nimbral/base/Timer.hpp"
#include "nimbral/stats/CounterDescriptor.hpp"

#include "vorn/system/Time.hpp"

namespace nimbral
{
// What the statistics file keeps of one described counter between two snapshots. Every snapshot
// writes the counter's columns and starts it afresh; all arithmetic is unsigned 32-bit.
class StatsCounter
{
public:
    explicit StatsCounter(const char* kindName, const CounterDescriptor& descriptor) noexcept;
    virtual ~StatsCounter() = default;
    StatsCounter(const StatsCounter&) = delete;
    StatsCounter& operator=(const StatsCounter&) = delete;

    virtual void Reset() noexcept = 0;
    virtual void Sample(const CounterDataBase& sample) noexcept = 0;
    // Appends the kind's columns, each after a comma.
    virtual void WriteColumns(Vorn::String& line) const noexcept = 0;

    // The counter's StatsData line without its line end; then the counter starts afresh.
    Vorn::String WriteStatsDataLine(U32 frame, const Vorn::LocalDateTime& now) noexcept;

    const CounterId& GetIdentifier() const noexcept { return mIdentifier; }
    U32 GetSamplingPeriod() const noexcept { return mSamplingPeriod; }
    void SetSamplingPeriod(U32 seconds) noexcept { mSamplingPeriod = seconds; }
    bool IsFirstSample() const noexcept { return mFirstSample; }
    void ClearFirstSample() noexcept { mFirstSample = false; }

protected:
    Vorn::String mKindName;
    CounterId mIdentifier;
    Vorn::String mModule;
    Vorn::String mName;
    U32 mInstance;
    U32 mSamplingPeriod;
    bool mFirstSample = true;
};

// The highest, lowest and last value of the samples.
class WaterMark : public StatsCounter
{
public:
    explicit WaterMark(const CounterDescriptor& descriptor) noexcept : StatsCounter("WaterMark", descriptor)
    {
    }
    void Reset() noexcept override;
    void Sample(const CounterDataBase& sample) noexcept override;
    void WriteColumns(Vorn::String& line) const noexcept override;

private:
    U32 mMaximum = 0;
    U32 mMinimum = 0;
    U32 mCount = 0;
    U32 mSum = 0;
    U32 mLast = 0;
};

// The highest, lowest and total of the samples and the milliseconds they span. The clock is the
// counter's own timer unless one is given.
class PerfCounter : public StatsCounter
{
public:
    explicit PerfCounter(const CounterDescriptor& descriptor,
                         const MillisecondClock* clock = nullptr) noexcept;
    void Reset() noexcept override;
    void Sample(const CounterDataBase& sample) noexcept override;
    // A snapshot without a sample spans 0 milliseconds.
    void WriteColumns(Vorn::String& line) const noexcept override;

private:
    const MillisecondClock* mClock;
    Timer mTimer;
    U32 mCreatedAt;
    U32 mPeriod;
    U32 mMaximum = 0;
    U32 mMinimum = 0;
    U32 mTotal = 0;
    U32 mStartTime = 0;
    U32 mLastTime = 0;
    bool mSampled = false;
};

// The sum of the first values of dual samples; other samples are ignored.
class ProfilingUnit : public StatsCounter
{
public:
    explicit ProfilingUnit(const CounterDescriptor& descriptor) noexcept
        : StatsCounter("ProfilingUnit", descriptor)
    {
    }
    void Reset() noexcept override { mSum = 0; }
    void Sample(const CounterDataBase& sample) noexcept override;
    void WriteColumns(Vorn::String& line) const noexcept override;

private:
    U32 mSum = 0;
};

// The counter of the descriptor's kind, or null for an unknown kind.
StatsCounter* CreateStatsCounter(const CounterDescriptor& descriptor,
                                 const MillisecondClock* clock = nullptr) noexcept;
void DestroyStatsCounter(StatsCounter* counter) noexcept;
} // namespace nimbral
