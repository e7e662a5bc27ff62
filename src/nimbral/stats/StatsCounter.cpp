/*
 * Condenses the samples of one counter into the columns of a comma-separated StatsData line, in a
 * way that depends on the counter's kind. The caller passes each sample to Sample and then calls
 * ClearFirstSample, because the kinds read that flag but leave clearing it to the caller.
 * WriteStatsDataLine writes the shared columns, lets the kind append its own and then prepares the
 * counter for the next interval.
 */
#include "nimbral/stats/StatsCounter.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral
{
namespace
{
void AppendColumn(Vorn::String& line, U32 value) noexcept
{
    line.Append(',');
    line.AppendInt(value);
}

void AppendTwoDigits(Vorn::String& line, S32 value) noexcept
{
    if (value < 10)
        line.Append('0');
    line.AppendInt(value);
}

// Widens the range to hold the value.
void KeepInRange(U32& maximum, U32& minimum, U32 value) noexcept
{
    if (value > maximum)
        maximum = value;
    if (value < minimum)
        minimum = value;
}

// The value of a single sample, or the first value of a dual one.
bool SampleValue(const CounterDataBase& sample, U32& value) noexcept
{
    // For any other sample type the output stays untouched and the result is false, so callers
    // return before changing their state.
    if (IsA<CounterDataDual>(sample))
        value = static_cast<const CounterDataDual&>(sample).firstValue;
    else if (IsA<CounterDataSingle>(sample))
        value = static_cast<const CounterDataSingle&>(sample).value;
    else
        return false;
    return true;
}
} // namespace

StatsCounter::StatsCounter(const char* kindName, const CounterDescriptor& descriptor) noexcept
    : mIdentifier(descriptor.identifier), mModule(descriptor.module), mName(descriptor.name),
      mInstance(descriptor.instance), mSamplingPeriod(descriptor.samplingPeriod)
{
    mKindName.Assign(kindName);
}

Vorn::String StatsCounter::WriteStatsDataLine(U32 frame, const Vorn::LocalDateTime& now) noexcept
{
    Vorn::String line;
    line.Append("StatsData,");
    line.AppendInt(frame);
    line.Append(',');
    line.AppendInt(now.year);
    line.Append('-');
    AppendTwoDigits(line, now.month);
    line.Append('-');
    AppendTwoDigits(line, now.day);
    line.Append(' ');
    AppendTwoDigits(line, now.hour);
    line.Append(':');
    AppendTwoDigits(line, now.minute);
    line.Append(':');
    AppendTwoDigits(line, now.second);
    line.Append(",\"");
    line.Append(mKindName);
    line.Append("\",\"");
    line.Append(mModule);
    line.Append('.');
    line.Append(mName);
    line.Append("\",");
    // Only the low 16 bits are written: instance 65537 appears as 1.
    line.AppendInt(U16(mInstance));
    WriteColumns(line);
    Reset();
    // Reset leaves this flag alone. Unless it is raised here, the next sample would be compared
    // with a minimum of 0, which no unsigned value can go below.
    mFirstSample = true;
    return line;
}

void WaterMark::Reset() noexcept
{
    mMaximum = mMinimum = mCount = mSum = mLast = 0;
}

void WaterMark::Sample(const CounterDataBase& sample) noexcept
{
    U32 value = 0;
    if (!SampleValue(sample, value))
        return;
    ++mCount;
    mLast = value;
    if (mFirstSample)
    {
        mMaximum = mMinimum = mSum = value;
        return;
    }
    mSum += value;
    KeepInRange(mMaximum, mMinimum, value);
}

void WaterMark::WriteColumns(Vorn::String& line) const noexcept
{
    AppendColumn(line, mMaximum);
    AppendColumn(line, mMinimum);
    AppendColumn(line, mLast);
}

// mTimer is declared after mClock but before mCreatedAt, so its address may be taken first and it
// is constructed by the time the clock is read. Keep that member order.
PerfCounter::PerfCounter(const CounterDescriptor& descriptor, const MillisecondClock* clock) noexcept
    : StatsCounter("PerfCounter", descriptor), mClock(clock ? clock : &mTimer),
      mCreatedAt(mClock->GetElapsedMilliseconds()), mPeriod(descriptor.samplingPeriod)
{
}

void PerfCounter::Reset() noexcept
{
    // The next span starts at the last sample of this one, so this must precede the clearing of
    // mLastTime. After an interval without samples the start becomes 0, which makes Sample choose
    // a new one.
    mStartTime = mLastTime;
    mMaximum = mMinimum = mTotal = mLastTime = 0;
    mSampled = false;
}

void PerfCounter::Sample(const CounterDataBase& sample) noexcept
{
    U32 value = 0;
    if (!SampleValue(sample, value))
        return;
    mTotal += value;
    const U32 now = mClock->GetElapsedMilliseconds() - mCreatedAt;
    mLastTime = now;
    mSampled = true;
    if (mFirstSample)
    {
        // With no earlier sample to start from, the span begins two periods back: at time 1000
        // with period 5 it starts at 990, and a last sample at 1500 gives 510.
        if (mStartTime == 0)
            mStartTime = now - 2 * mPeriod;
        mMaximum = mMinimum = value;
        return;
    }
    KeepInRange(mMaximum, mMinimum, value);
}

void PerfCounter::WriteColumns(Vorn::String& line) const noexcept
{
    AppendColumn(line, mMaximum);
    AppendColumn(line, mMinimum);
    AppendColumn(line, mTotal);
    // Without a sample mLastTime is 0, and subtracting a start of 1500 would wrap to a huge
    // number.
    AppendColumn(line, mSampled ? mLastTime - mStartTime : 0);
}

void ProfilingUnit::Sample(const CounterDataBase& sample) noexcept
{
    if (IsA<CounterDataDual>(sample))
        mSum += static_cast<const CounterDataDual&>(sample).firstValue;
}

void ProfilingUnit::WriteColumns(Vorn::String& line) const noexcept
{
    AppendColumn(line, mSum);
}

// The caller owns the result and releases it with DestroyStatsCounter. Only the performance
// counter uses the clock, and null makes it use its own timer.
StatsCounter* CreateStatsCounter(const CounterDescriptor& descriptor, const MillisecondClock* clock) noexcept
{
    switch (descriptor.kind)
    {
        case COUNTER_WATER_MARK:
            return NewObject<WaterMark>(descriptor);
        case COUNTER_PERF:
            return NewObject<PerfCounter>(descriptor, clock);
        case COUNTER_PROFILING:
            return NewObject<ProfilingUnit>(descriptor);
        default:
            return nullptr;
    }
}

void DestroyStatsCounter(StatsCounter* counter) noexcept
{
    DeleteObject(counter);
}
} // namespace nimbral
