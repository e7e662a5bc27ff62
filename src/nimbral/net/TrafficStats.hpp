#pragma once

// Traffic statistics: rate counters, operation timers and the traffic of each socket or peer, by id
// with the process totals. Plain counters without a lock, kept by the network thread that sends and
// receives; the clock they read is their owner's.

#include "nimbral/base/EResult.hpp"
#include "nimbral/base/Timer.hpp"

#include "vorn/containers/Map.hpp"

namespace nimbral
{
// One 64-bit quantity: its total, the sum of the current interval, and extremes of what was added
// and removed. The extremes start at 0 at every reset, as the statistics files expect.
class RateCounter
{
public:
    explicit RateCounter(U32 now) noexcept { Reset(now); }
    // Reset with a freshly started millisecond timer's reading.
    RateCounter() noexcept : RateCounter(Timer().GetElapsedMilliseconds()) {}
    virtual ~RateCounter() = default;

    virtual S64 GetTotal() const noexcept { return mTotal; }
    // The interval's sum; a new interval starts now.
    virtual S64 TakeInterval(U32 now) noexcept;
    virtual U32 GetIntervalStart() const noexcept { return mIntervalStart; }
    virtual void Add(S32 value) noexcept;
    virtual void Remove(S32 value) noexcept;
    virtual void Reset(U32 now) noexcept;
    virtual S64 GetSmallestAdded() const noexcept { return mSmallestAdded; }
    virtual S64 GetLargestAdded() const noexcept { return mLargestAdded; }
    virtual S64 GetSmallestRemoved() const noexcept { return mSmallestRemoved; }
    virtual S64 GetLargestRemoved() const noexcept { return mLargestRemoved; }
    virtual EResult Add64(S64 value) noexcept;

    // (total / divisor + average) / 2 in single precision, while averaging is switched on.
    S64 UpdateAverage(S64 divisor) noexcept;
    void SetAveraging(bool on) noexcept { mAveraging = on ? 1 : 0; }
    U32 GetResetTime() const noexcept { return mResetTime; }

private:
    U32 mIntervalStart = 0;
    S64 mIntervalSum = 0;
    S64 mTotal = 0;
    S64 mSmallestAdded = 0;
    S64 mLargestAdded = 0;
    S64 mSmallestRemoved = 0;
    S64 mLargestRemoved = 0;
    S64 mAverage = 0;
    U32 mResetTime = 0;
    U32 mAveraging = 0;
};

// Times operations on a clock, keeping a running average in milliseconds.
class DurationTimer
{
public:
    virtual ~DurationTimer() = default;

    // False when running or without a clock; else true when the start reading is not 0.
    bool Start() noexcept;
    bool Stop() noexcept;
    U32 StopAndGetAverage() noexcept;
    bool IsRunning() const noexcept { return mStart != 0; }
    U32 GetAverage() const noexcept { return mAverage; }
    void SetClock(const MillisecondClock* clock) noexcept { mClock = clock; }
    const MillisecondClock* GetClock() const noexcept { return mClock; }
    void Clear() noexcept { mStart = mAverage = 0; }

private:
    U32 mStart = 0;
    U32 mAverage = 0;
    const MillisecondClock* mClock = nullptr;
};

class TrafficStatsTable;

// The traffic of one socket or peer.
class TrafficStats
{
public:
    enum State : U32
    {
        CREATED = 0,
        OPEN = 1,
        CLOSED = 2,
    };

    explicit TrafficStats(TrafficStatsTable* table = nullptr) noexcept;
    virtual ~TrafficStats() = default;

    void Reset() noexcept;
    void Open() noexcept;
    void Close() noexcept;
    void Received(S32 length) noexcept;
    void Sent(S32 length) noexcept;

    RateCounter& ReceivedBytes() noexcept { return mReceivedBytes; }
    RateCounter& SentBytes() noexcept { return mSentBytes; }
    RateCounter& ReceivedPackets() noexcept { return mReceivedPackets; }
    RateCounter& SentPackets() noexcept { return mSentPackets; }
    DurationTimer& ReceiveTimer() noexcept { return mReceiveTimer; }
    DurationTimer& SendTimer() noexcept { return mSendTimer; }
    State GetState() const noexcept { return mState; }

private:
    TrafficStatsTable* mTable;
    RateCounter mReceivedBytes;
    RateCounter mSentBytes;
    RateCounter mReceivedPackets;
    RateCounter mSentPackets;
    DurationTimer mReceiveTimer;
    DurationTimer mSendTimer;
    State mState = CREATED;
};

// Traffic statistics per 32-bit id with the process totals.
class TrafficStatsTable
{
public:
    explicit TrafficStatsTable(const MillisecondClock* clock = nullptr) noexcept : mClock(clock) {}
    ~TrafficStatsTable();
    TrafficStatsTable(const TrafficStatsTable&) = delete;
    TrafficStatsTable& operator=(const TrafficStatsTable&) = delete;

    // The id's statistics, made when absent (null when memory runs out).
    TrafficStats* Create(S32 id) noexcept;
    // Null for an id without an entry.
    TrafficStats* Find(S32 id) const noexcept;
    bool IsOpen(S32 id) const noexcept;
    void Reset(S32 id) noexcept;
    void Close(S32 id) noexcept;
    // Totals and averages to 0; open entries are closed and removed, the others reset.
    void ResetAll() noexcept;

    void AddReceived(S32 length) noexcept;
    void AddSent(S32 length) noexcept;
    U32 UpdateReceiveAverage(U32 value) noexcept { return mReceiveAverage = (value + mReceiveAverage) / 2; }
    U32 UpdateSendAverage(U32 value) noexcept { return mSendAverage = (value + mSendAverage) / 2; }

    const MillisecondClock* GetClock() const noexcept { return mClock; }
    S64 GetReceivedBytes() const noexcept { return mReceivedBytes; }
    S64 GetSentBytes() const noexcept { return mSentBytes; }
    S64 GetReceivedPackets() const noexcept { return mReceivedPackets; }
    S64 GetSentPackets() const noexcept { return mSentPackets; }
    U32 GetReceiveAverage() const noexcept { return mReceiveAverage; }
    U32 GetSendAverage() const noexcept { return mSendAverage; }

private:
    const MillisecondClock* mClock;
    Vorn::Map<S32, TrafficStats*> mEntries;
    S64 mReceivedBytes = 0;
    S64 mSentBytes = 0;
    S64 mReceivedPackets = 0;
    S64 mSentPackets = 0;
    U32 mReceiveAverage = 0;
    U32 mSendAverage = 0;
};
} // namespace nimbral
