/*
 * Counts bytes and packets per id and for the whole process, and times send and receive
 * operations. Received and Sent feed the entry's own counters first and then, when it has a table,
 * the table's totals. Timing results reach the table only when an entry closes, through the
 * running averages of its timers. The table owns its entries, while an entry holds a plain pointer
 * back to the table and borrows its clock from Open to Close.
 */
#include "nimbral/net/TrafficStats.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral
{
S64 RateCounter::TakeInterval(U32 now) noexcept
{
    const S64 sum = mIntervalSum;
    mIntervalStart = now;
    mIntervalSum = 0;
    return sum;
}

void RateCounter::Add(S32 value) noexcept
{
    Add64(value);
    // The extremes start at 0, so after adding 5 and 9 the smallest is still 0 and the largest 9;
    // only a negative value lowers the smallest.
    if (value < mSmallestAdded)
        mSmallestAdded = value;
    if (value > mLargestAdded)
        mLargestAdded = value;
}

void RateCounter::Remove(S32 value) noexcept
{
    // Widened before the sign changes, because negating the lowest S32 would overflow in 32 bits.
    Add64(-S64(value));
    if (value < mSmallestRemoved)
        mSmallestRemoved = value;
    if (value > mLargestRemoved)
        mLargestRemoved = value;
}

void RateCounter::Reset(U32 now) noexcept
{
    mIntervalSum = mTotal = 0;
    mSmallestAdded = mLargestAdded = mSmallestRemoved = mLargestRemoved = 0;
    mAverage = 0;
    mIntervalStart = mResetTime = now;
}

EResult RateCounter::Add64(S64 value) noexcept
{
    mTotal += value;
    mIntervalSum += value;
    return EResult::Ok;
}

S64 RateCounter::UpdateAverage(S64 divisor) noexcept
{
    if (mAveraging == 0 || divisor == 0)
        return mAverage;
    // The integer division drops its remainder first: total 100, divisor 30 and average 0 give (3
    // + 0) * 0.5 = 1.5, stored as 1.
    mAverage = S64((float(mTotal / divisor) + float(mAverage)) * 0.5f);
    return mAverage;
}

bool DurationTimer::Start() noexcept
{
    if (mStart != 0 || !mClock)
        return false;
    mStart = mClock->GetElapsedMilliseconds();
    return mStart != 0;
}

bool DurationTimer::Stop() noexcept
{
    if (!mClock || mStart == 0)
        return false;
    // Unsigned subtraction gives the right duration even when the clock has wrapped around since
    // Start.
    const U32 duration = mClock->GetElapsedMilliseconds() - mStart;
    // A duration of 0 leaves the average alone, and the first measured one is taken as it is: 10
    // and then 21 give 10 and then 15.
    if (duration != 0)
        mAverage = mAverage == 0 ? duration : U32((float(duration) + float(mAverage)) * 0.5f);
    mStart = 0;
    return true;
}

U32 DurationTimer::StopAndGetAverage() noexcept
{
    if (mStart != 0)
        Stop();
    return mAverage;
}

TrafficStats::TrafficStats(TrafficStatsTable* table) noexcept : mTable(table)
{
    Reset();
}

void TrafficStats::Reset() noexcept
{
    const U32 now = mTable && mTable->GetClock() ? mTable->GetClock()->GetElapsedMilliseconds() : 0;
    mReceivedBytes.Reset(now);
    mSentBytes.Reset(now);
    mReceivedPackets.Reset(now);
    mSentPackets.Reset(now);
    mReceiveTimer.Clear();
    mSendTimer.Clear();
}

void TrafficStats::Open() noexcept
{
    mState = OPEN;
    if (mTable)
    {
        mReceiveTimer.SetClock(mTable->GetClock());
        mSendTimer.SetClock(mTable->GetClock());
    }
}

void TrafficStats::Close() noexcept
{
    mState = CLOSED;
    if (!mTable)
        return;
    // Stop needs the clock, so running timers are stopped and averaged before the clocks are taken
    // away below.
    if (mReceiveTimer.IsRunning())
        mReceiveTimer.Stop();
    mTable->UpdateReceiveAverage(mReceiveTimer.GetAverage());
    if (mSendTimer.IsRunning())
        mSendTimer.Stop();
    mTable->UpdateSendAverage(mSendTimer.GetAverage());
    mReceiveTimer.SetClock(nullptr);
    mSendTimer.SetClock(nullptr);
}

void TrafficStats::Received(S32 length) noexcept
{
    mReceivedBytes.Add(length);
    mReceivedPackets.Add(1);
    if (mTable)
        mTable->AddReceived(length);
}

void TrafficStats::Sent(S32 length) noexcept
{
    mSentBytes.Add(length);
    mSentPackets.Add(1);
    if (mTable)
        mTable->AddSent(length);
}

TrafficStatsTable::~TrafficStatsTable()
{
    for (auto& entry : mEntries)
        DeleteObject(entry.second);
}

TrafficStats* TrafficStatsTable::Create(S32 id) noexcept
{
    if (TrafficStats* found = Find(id))
        return found;
    TrafficStats* stats = NewObject<TrafficStats>(this);
    // When the map refuses the pointer nobody owns the new object, so it is freed here.
    if (stats && !mEntries.Insert(id, stats).second)
    {
        DeleteObject(stats);
        return nullptr;
    }
    return stats;
}

TrafficStats* TrafficStatsTable::Find(S32 id) const noexcept
{
    auto found = mEntries.Find(id);
    return found == mEntries.End() ? nullptr : found->second;
}

bool TrafficStatsTable::IsOpen(S32 id) const noexcept
{
    const TrafficStats* stats = Find(id);
    return stats && stats->GetState() == TrafficStats::OPEN;
}

void TrafficStatsTable::Reset(S32 id) noexcept
{
    if (TrafficStats* stats = Find(id))
        stats->Reset();
}

void TrafficStatsTable::Close(S32 id) noexcept
{
    if (TrafficStats* stats = Find(id))
        stats->Close();
}

void TrafficStatsTable::ResetAll() noexcept
{
    mReceivedBytes = mSentBytes = mReceivedPackets = mSentPackets = 0;
    mReceiveAverage = mSendAverage = 0;
    for (auto it = mEntries.Begin(); it != mEntries.End();)
    {
        TrafficStats* stats = it->second;
        if (stats->GetState() == TrafficStats::OPEN)
        {
            stats->Close();
            // Pointers that Create or Find gave out for an open entry are dead from here on.
            DeleteObject(stats);
            it = mEntries.Erase(it);
        }
        else
        {
            stats->Reset();
            ++it;
        }
    }
}

void TrafficStatsTable::AddReceived(S32 length) noexcept
{
    mReceivedBytes += length;
    ++mReceivedPackets;
}

void TrafficStatsTable::AddSent(S32 length) noexcept
{
    mSentBytes += length;
    ++mSentPackets;
}
} // namespace nimbral
