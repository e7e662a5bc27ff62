/*
 * Posts the statistics requests through PostInitialised and manages the record a statistics
 * out-event carries. The request's value goes last in each call, after the routing, although the
 * requests' own Init takes it before the routing.
 */
#include "nimbral/sonvel/events/StatsEvents.hpp"

#include "nimbral/sonvel/engine/EngineAccess.hpp"

namespace nimbral::sonvel::stats
{
namespace inEvent
{
namespace
{
using EngineAccess::PostInitialised;
constexpr EngineAccess::Reach ANY = EngineAccess::Reach::AnyEngine;
} // namespace

EResult PostSetStatsHandler(S32 statsHandler, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SetStatsHandler>(ANY, resultHandlerRefId, userValue, statsHandler);
}

EResult PostSetInterval(U32 interval, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SetInterval>(ANY, resultHandlerRefId, userValue, interval);
}

EResult PostEnableDetailedStats(bool enable, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<EnableDetailedStats>(ANY, resultHandlerRefId, userValue, enable);
}

EResult PostSetFilter(U32 filter, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SetFilter>(ANY, resultHandlerRefId, userValue, filter);
}
} // namespace inEvent

namespace outEvent
{
RecordEvent::RecordEvent(const RecordEvent& other) noexcept : Event(other), mRecord(other.mRecord)
{
    // Possible on a const source because mRecord is mutable. Without this reset both destructors
    // would delete the same record, and the source's GetRecord answers null from here on.
    other.mRecord = nullptr;
}

RecordEvent::~RecordEvent()
{
    DeleteObject(mRecord);
}
} // namespace outEvent
} // namespace nimbral::sonvel::stats
