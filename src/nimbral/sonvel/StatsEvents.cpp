#include "nimbral/sonvel/StatsEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"

namespace nimbral::sonvel::stats
{
namespace inEvent
{
EResult PostSetStatsHandler(S32 statsHandler, S32 resultHandlerRefId, U64 userValue) noexcept
{
    SetStatsHandler request;
    request.handlerRefId = statsHandler;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostSetInterval(U32 interval, S32 resultHandlerRefId, U64 userValue) noexcept
{
    SetInterval request;
    request.interval = interval;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostEnableDetailedStats(bool enable, S32 resultHandlerRefId, U64 userValue) noexcept
{
    EnableDetailedStats request;
    request.enable = enable;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostSetFilter(U32 filter, S32 resultHandlerRefId, U64 userValue) noexcept
{
    SetFilter request;
    request.filter = filter;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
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
