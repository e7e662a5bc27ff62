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

namespace
{
template <class T>
EResult PostAbout(S32 objectRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    T request;
    request.objectRefId = objectRefId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

template <class T>
EResult PostToPeer(S32 objectRefId, S32 peer, S32 replyTo, U32 tag, U32 userData) noexcept
{
    T request;
    request.objectRefId = objectRefId;
    request.peer = peer;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

// The three object messages: the entry and a copy of the message of their own.
template <class T>
EResult PostMessage(T& request, S32 objectRefId, const NameId& entryId, const DataContainer& message, S32 replyTo,
                    U32 tag, U32 userData) noexcept
{
    if (!request.container.SetCopy(message))
        return EResult::Failed;
    request.objectRefId = objectRefId;
    request.entryId = entryId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}
} // namespace

GiveMasterRole::GiveMasterRole(const GiveMasterRole& other) noexcept : ObjectEvent(other), peer(other.peer)
{
    userData = other.userData && mCopy.SetCopy(*other.userData) ? mCopy.Get() : other.userData;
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
    return PostAbout<Activate>(objectRefId, replyTo, tag, userData);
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

EResult PostAcquireMasterRole(S32 objectRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostAbout<AcquireMasterRole>(objectRefId, replyTo, tag, userData);
}

EResult PostAcceptGiveMasterRole(S32 objectRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostAbout<AcceptGiveMasterRole>(objectRefId, replyTo, tag, userData);
}

EResult PostRefuseGiveMasterRole(S32 objectRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostAbout<RefuseGiveMasterRole>(objectRefId, replyTo, tag, userData);
}

EResult PostAcceptReplaceGoneMasterCandidacy(S32 objectRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostAbout<AcceptReplaceGoneMasterCandidacy>(objectRefId, replyTo, tag, userData);
}

EResult PostRefuseReplaceGoneMasterCandidacy(S32 objectRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostAbout<RefuseReplaceGoneMasterCandidacy>(objectRefId, replyTo, tag, userData);
}

EResult PostRefresh(S32 objectRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostAbout<Refresh>(objectRefId, replyTo, tag, userData);
}

EResult PostAddReplica(S32 objectRefId, S32 peer, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostToPeer<AddReplica>(objectRefId, peer, replyTo, tag, userData);
}

EResult PostRemoveReplica(S32 objectRefId, S32 peer, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostToPeer<RemoveReplica>(objectRefId, peer, replyTo, tag, userData);
}

EResult PostGiveMasterRole(S32 objectRefId, S32 peer, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostToPeer<GiveMasterRole>(objectRefId, peer, replyTo, tag, userData);
}

EResult PostGiveMasterRole(S32 objectRefId, S32 peer, const DataContainer& userData, S32 replyTo, U32 tag,
                           U32 cookie) noexcept
{
    // Refused here rather than left to the queued copy, which would keep pointing at the caller's.
    OwnedDataContainer copy;
    if (!copy.SetCopy(userData))
        return EResult::Failed;
    GiveMasterRole request;
    request.objectRefId = objectRefId;
    request.peer = peer;
    request.userData = &userData;
    return SonvelPostEvent(request, replyTo, tag, cookie);
}

EResult PostEnableReplication(S32 sessionRefId, S32 peer, S32 replyTo, U32 tag, U32 userData) noexcept
{
    EnableReplication request;
    request.sessionRefId = sessionRefId;
    request.peer = peer;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostScan(S32 sessionRefId, S32 requestWord, S32 replyTo, U32 tag, U32 userData) noexcept
{
    Scan request;
    request.sessionRefId = sessionRefId;
    request.requestWord = requestWord;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostMementoActivation(S32 objectRefId, const NameId& entryId, bool active, S32 replyTo, U32 tag,
                              U32 userData) noexcept
{
    MementoActivation request;
    request.objectRefId = objectRefId;
    request.entryId = entryId;
    request.active = active;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostSetMigrationMode(S32 objectRefId, const MigrationSettings& mode, S32 replyTo, U32 tag,
                             U32 userData) noexcept
{
    SetMigrationMode request;
    request.objectRefId = objectRefId;
    request.mode = mode;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostSetRefreshRate(S32 objectRefId, S32 peer, const NameId& entryId, S32 rate0, S32 rate1, S32 rate2,
                           S32 replyTo, U32 tag, U32 userData) noexcept
{
    SetRefreshRate request;
    request.objectRefId = objectRefId;
    request.entryId = entryId;
    request.rates[0] = rate0;
    request.rates[1] = rate1;
    request.rates[2] = rate2;
    request.peer = peer;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostSetRefreshRate(S32 objectRefId, const NameId& entryId, S32 rate0, S32 rate1, S32 rate2, S32 replyTo,
                           U32 tag, U32 userData) noexcept
{
    return PostSetRefreshRate(objectRefId, -1, entryId, rate0, rate1, rate2, replyTo, tag, userData);
}

EResult PostSetReplicationMode(S32 objectRefId, const NameId& mode, S32 peer, S32 replyTo, U32 tag,
                               U32 userData) noexcept
{
    SetReplicationMode request;
    request.objectRefId = objectRefId;
    request.mode.mode = mode;
    request.mode.peer = peer;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostSynchronizeMemento(S32 objectRefId, const NameId& entryId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    SynchronizeMemento request;
    request.objectRefId = objectRefId;
    request.entryId = entryId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostUpdateObjectDescriptor(S32 objectRefId, const DataContainer& descriptor, S32 replyTo, U32 tag,
                                   U32 userData) noexcept
{
    UpdateObjectDescriptor request;
    if (!request.descriptor.SetCopy(descriptor))
        return EResult::Failed;
    request.objectRefId = objectRefId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostSendMasterBroadcast(S32 objectRefId, const NameId& entryId, const DataContainer& message, S32 option,
                                S32 replyTo, U32 tag, U32 userData) noexcept
{
    SendMasterBroadcast request;
    request.option = option;
    return PostMessage(request, objectRefId, entryId, message, replyTo, tag, userData);
}

EResult PostSendMasterUnicast(S32 objectRefId, S32 peer, const NameId& entryId, const DataContainer& message,
                              S32 option, S32 replyTo, U32 tag, U32 userData) noexcept
{
    SendMasterUnicast request;
    request.peer = peer;
    request.option = option;
    return PostMessage(request, objectRefId, entryId, message, replyTo, tag, userData);
}

EResult PostSendReplicaMessage(S32 objectRefId, const NameId& entryId, const DataContainer& message, S32 replyTo,
                               U32 tag, U32 userData) noexcept
{
    SendReplicaMessage request;
    return PostMessage(request, objectRefId, entryId, message, replyTo, tag, userData);
}
} // namespace nimbral::sonvel::object::inEvent
