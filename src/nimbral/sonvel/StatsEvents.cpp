#include "nimbral/sonvel/StatsEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"

namespace nimbral::sonvel::stats
{
namespace inEvent
{
EResult SetStatsHandler::Post(S32 statsHandler, S32 replyTo, U32 tag, U32 userData) noexcept
{
    SetStatsHandler request;
    request.handlerRefId = statsHandler;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult SetInterval::Post(U32 interval, S32 replyTo, U32 tag, U32 userData) noexcept
{
    SetInterval request;
    request.interval = interval;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult EnableDetailedStats::Post(bool enable, S32 replyTo, U32 tag, U32 userData) noexcept
{
    EnableDetailedStats request;
    request.enable = enable;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult SetFilter::Post(U32 filter, S32 replyTo, U32 tag, U32 userData) noexcept
{
    SetFilter request;
    request.filter = filter;
    return SonvelPostEvent(request, replyTo, tag, userData);
}
} // namespace inEvent

namespace outEvent
{
RecordEvent::RecordEvent(const RecordEvent& other) noexcept : Event(other), mRecord(other.mRecord)
{
    other.mRecord = nullptr;
}

RecordEvent::~RecordEvent()
{
    DeleteObject(mRecord);
}
} // namespace outEvent
} // namespace nimbral::sonvel::stats
