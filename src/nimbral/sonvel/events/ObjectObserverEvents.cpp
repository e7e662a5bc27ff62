/*
 * Turns adding and removing a group observer into typed requests through one shared posting
 * template, keeping no state between calls.
 */
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"

#include "nimbral/sonvel/engine/EngineAccess.hpp"

namespace nimbral::sonvel::objectObserver::inEvent
{
namespace
{
using EngineAccess::PostInitialised;
constexpr EngineAccess::Reach ANY = EngineAccess::Reach::AnyEngine;
} // namespace

EResult PostAddGroupObserver(S32 sessionRefId, const NameId& groupType, U64 groupInstance,
                             S32 observerHandlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    // The result handler and user value go first here, though Init takes them last; both handler
    // ids are S32, so swapping them would still compile.
    return PostInitialised<AddGroupObserver>(ANY, resultHandlerRefId, userValue, sessionRefId, &groupType,
                                             groupInstance, observerHandlerRefId);
}

EResult PostRemoveGroupObserver(S32 sessionRefId, const NameId& groupType, U64 groupInstance,
                                S32 observerHandlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    // Init copies the name behind this pointer into the request's own groupType.
    return PostInitialised<RemoveGroupObserver>(ANY, resultHandlerRefId, userValue, sessionRefId, &groupType,
                                                groupInstance, observerHandlerRefId);
}
} // namespace nimbral::sonvel::objectObserver::inEvent
