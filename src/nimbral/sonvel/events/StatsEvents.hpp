#pragma once

// The statistics module's records and requests. Requests are posted from the game's thread (the
// controllers) to the engine, and answers and notifications come back to the game's handlers on
// that thread; an event built on the stack stays the caller's, and a queued clone belongs to the
// dispatcher that delivers it.

#include "nimbral/events/Event.hpp"
#include "nimbral/stats/FrameStats.hpp"

namespace nimbral::sonvel::stats
{
// The statistics module's records: one per network frame, or summed over an interval.
using FrameStatistics = FrameStats;
using PacketStatistics = PacketStats;

namespace inEvent
{
// The base of the statistics module's requests.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::stats::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }

protected:
    // Each request's initialiser: the header and its one field.
    template <class T>
    void InitField(T& field, LogContext* context, const T& value, S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        field = value;
    }
};

// Makes the given handler the receiver of the statistics module's out-events.
class SetStatsHandler : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetStatsHandler, "nimbral::sonvel::stats::inEvent::SetStatsHandler", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 handler, S32 replyTo, U64 cookie) noexcept
    {
        InitField(handlerRefId, context, handler, replyTo, cookie);
    }
    S32 handlerRefId = -1;
};

// The interval of summed records in milliseconds; 0 stops them.
class SetInterval : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetInterval, "nimbral::sonvel::stats::inEvent::SetInterval", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, U32 ms, S32 replyTo, U64 cookie) noexcept
    {
        InitField(interval, context, ms, replyTo, cookie);
    }
    U32 interval = 0;
};

// Switches the per-frame records on or off.
class EnableDetailedStats : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(EnableDetailedStats, "nimbral::sonvel::stats::inEvent::EnableDetailedStats", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, bool on, S32 replyTo, U64 cookie) noexcept
    {
        InitField(enable, context, on, replyTo, cookie);
    }
    bool enable = true;
};

// A filter value for the statistics module, passed on unchanged.
class SetFilter : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetFilter, "nimbral::sonvel::stats::inEvent::SetFilter", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, U32 value, S32 replyTo, U64 cookie) noexcept
    {
        InitField(filter, context, value, replyTo, cookie);
    }
    U32 filter = 0;
};

// Posting functions: each builds its request, posts it with the result handler and the
// 64-bit user value its answer carries back, and answers the posting's result (EngineNotCreated without an
// engine).
EResult PostSetStatsHandler(S32 statsHandler, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostSetInterval(U32 interval, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostEnableDetailedStats(bool enable, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostSetFilter(U32 filter, S32 resultHandlerRefId, U64 userValue) noexcept;
} // namespace inEvent

namespace outEvent
{
// The base of the statistics module's out-events.
class Event : public ::nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::stats::outEvent::Event", ::nimbral::Event)
    ::nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// Carries one record from the library allocator. The receiver takes it over; a record nobody took
// is freed with the event. A copy (the dispatcher's clone of a queued event) moves the record into
// itself, so that each record has exactly one owner.
class RecordEvent : public Event
{
public:
    explicit RecordEvent(FrameStatistics* record = nullptr) noexcept : mRecord(record) {}
    RecordEvent(const RecordEvent& other) noexcept;
    RecordEvent& operator=(const RecordEvent&) = delete;
    ~RecordEvent() override;

    const FrameStatistics* GetRecord() const noexcept { return mRecord; }
    // The record, now the caller's; the event holds none afterwards.
    FrameStatistics* TakeRecord() noexcept
    {
        FrameStatistics* record = mRecord;
        mRecord = nullptr;
        return record;
    }

private:
    mutable FrameStatistics* mRecord;
};

class DetailedStatistic : public RecordEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(DetailedStatistic, "DetailedStatistic", Event)
    using RecordEvent::RecordEvent;
    ::nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class IntervalStatistic : public RecordEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(IntervalStatistic, "IntervalStatistic", Event)
    using RecordEvent::RecordEvent;
    ::nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};
} // namespace outEvent
} // namespace nimbral::sonvel::stats
