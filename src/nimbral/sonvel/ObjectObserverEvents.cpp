#include "nimbral/sonvel/ObjectObserverEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"

namespace nimbral::sonvel::objectObserver::inEvent
{
namespace
{
template <class T>
EResult PostObserverRequest(S32 sessionRefId, const NameId& groupType, U64 groupInstance,
                            S32 observerHandlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    T request;
    request.sessionRefId = sessionRefId;
    request.groupType = groupType;
    request.groupInstance = groupInstance;
    request.observerHandlerRefId = observerHandlerRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}
} // namespace

EResult PostAddGroupObserver(S32 sessionRefId, const NameId& groupType, U64 groupInstance,
                             S32 observerHandlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostObserverRequest<AddGroupObserver>(sessionRefId, groupType, groupInstance, observerHandlerRefId,
                                                 resultHandlerRefId, userValue);
}

EResult PostRemoveGroupObserver(S32 sessionRefId, const NameId& groupType, U64 groupInstance,
                                S32 observerHandlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostObserverRequest<RemoveGroupObserver>(sessionRefId, groupType, groupInstance,
                                                    observerHandlerRefId, resultHandlerRefId, userValue);
}
} // namespace nimbral::sonvel::objectObserver::inEvent
