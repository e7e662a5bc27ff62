#include "nimbral/sonvel/ObjectObserverEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"

namespace nimbral::sonvel::objectObserver::inEvent
{
namespace
{
template <class T>
EResult PostObserverRequest(S32 sessionRefId, const NameId& groupType, U64 groupInstance,
                            S32 observerHandlerRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    T request;
    request.sessionRefId = sessionRefId;
    request.groupType = groupType;
    request.groupInstance = groupInstance;
    request.observerHandlerRefId = observerHandlerRefId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}
} // namespace

EResult PostAddGroupObserver(S32 sessionRefId, const NameId& groupType, U64 groupInstance,
                             S32 observerHandlerRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostObserverRequest<AddGroupObserver>(sessionRefId, groupType, groupInstance, observerHandlerRefId,
                                                 replyTo, tag, userData);
}

EResult PostRemoveGroupObserver(S32 sessionRefId, const NameId& groupType, U64 groupInstance,
                                S32 observerHandlerRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostObserverRequest<RemoveGroupObserver>(sessionRefId, groupType, groupInstance,
                                                    observerHandlerRefId, replyTo, tag, userData);
}
} // namespace nimbral::sonvel::objectObserver::inEvent
