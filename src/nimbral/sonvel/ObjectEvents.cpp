#include "nimbral/sonvel/ObjectEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"

namespace nimbral::sonvel::object::inEvent
{
Create::Create(const Create& other) noexcept
    : Event(other), sessionRefId(other.sessionRefId), role(other.role), handlerRefId(other.handlerRefId)
{
    objectRefId = -1;
    // A class whose copy functions were never filed (OwnedDataContainer::FileClass) cannot be
    // copied through a base reference: the copy then points at the sender's container, which
    // outlives the request as it does for a request built on the stack.
    container = other.container && mCopy.SetCopy(*other.container) ? mCopy.Get() : other.container;
}

EResult PostCreate(S32 sessionRefId, U32 role, const ObjectDescriptor& descriptor, S32 handlerRefId, S32 replyTo,
                   U32 tag, U32 userData) noexcept
{
    if (sessionRefId == -1 || handlerRefId == -1 || descriptor.GetGuid().GetCount() == 0)
        return EResult::Failed;
    // The request carries a copy of its own, of the descriptor's class, freed after the posting.
    OwnedDataContainer copy;
    if (!copy.SetCopy(descriptor))
        return EResult::Failed;
    Create request;
    request.sessionRefId = sessionRefId;
    request.role = role;
    request.container = copy.Get();
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostActivate(S32 objectRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    Activate request;
    request.objectRefId = objectRefId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostDelete(S32 objectRefId, bool flag, S32 replyTo, U32 tag, U32 userData) noexcept
{
    Delete request;
    request.objectRefId = objectRefId;
    request.flag = flag;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostDeleteWithDescriptor(const DataContainer& descriptor, S32 sessionRefId, bool flag, S32 replyTo,
                                 U32 tag, U32 userData) noexcept
{
    DeleteWithDescriptor request;
    if (!request.descriptor.SetCopy(descriptor))
        return EResult::Failed;
    request.sessionRefId = sessionRefId;
    request.flag = flag;
    return SonvelPostEvent(request, replyTo, tag, userData);
}
} // namespace nimbral::sonvel::object::inEvent
