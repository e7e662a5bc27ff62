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
EResult PostDeleteRequest(S32 objectRefId, bool flag, S32 resultHandlerRefId, U64 userValue) noexcept
{
    Delete request;
    request.objectRefId = objectRefId;
    request.flag = flag;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostDeleteRequest(const DataContainer& descriptor, S32 sessionRefId, bool flag,
                          S32 resultHandlerRefId, U64 userValue) noexcept
{
    DeleteWithDescriptor request;
    if (!request.descriptor.SetCopy(descriptor))
        return EResult::Failed;
    request.sessionRefId = sessionRefId;
    request.flag = flag;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

template <class T>
EResult PostAbout(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    T request;
    request.objectRefId = objectRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

template <class T>
EResult PostToPeer(S32 objectRefId, S32 peer, S32 resultHandlerRefId, U64 userValue) noexcept
{
    T request;
    request.objectRefId = objectRefId;
    request.peer = peer;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

// The three object messages: the entry and a copy of the message of their own.
template <class T>
EResult PostMessage(T& request, S32 objectRefId, const NameId& entryId, const DataContainer& message,
                    S32 resultHandlerRefId, U64 userValue) noexcept
{
    if (!request.container.SetCopy(message))
        return EResult::Failed;
    request.objectRefId = objectRefId;
    request.entryId = entryId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}
} // namespace

GiveMasterRole::GiveMasterRole(const GiveMasterRole& other) noexcept : ObjectEvent(other), peer(other.peer)
{
    userData = other.userData && mCopy.SetCopy(*other.userData) ? mCopy.Get() : other.userData;
}

EResult PostCreate(S32 sessionRefId, U32 role, const ObjectDescriptor& descriptor, S32 handlerRefId,
                   S32 resultHandlerRefId, U64 userValue) noexcept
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
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostActivate(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostAbout<Activate>(objectRefId, resultHandlerRefId, userValue);
}

EResult PostDelete(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostDeleteRequest(objectRefId, false, resultHandlerRefId, userValue);
}

EResult PostDeleteDissolving(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostDeleteRequest(objectRefId, true, resultHandlerRefId, userValue);
}

EResult PostDeleteWithDescriptor(const DataContainer& descriptor, S32 sessionRefId, S32 resultHandlerRefId,
                                 U64 userValue) noexcept
{
    return PostDeleteRequest(descriptor, sessionRefId, false, resultHandlerRefId, userValue);
}

EResult PostDeleteWithDescriptorDissolving(const DataContainer& descriptor, S32 sessionRefId,
                                           S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostDeleteRequest(descriptor, sessionRefId, true, resultHandlerRefId, userValue);
}

EResult PostAcquireMasterRole(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostAbout<AcquireMasterRole>(objectRefId, resultHandlerRefId, userValue);
}

EResult PostAcceptGiveMasterRole(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostAbout<AcceptGiveMasterRole>(objectRefId, resultHandlerRefId, userValue);
}

EResult PostRefuseGiveMasterRole(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostAbout<RefuseGiveMasterRole>(objectRefId, resultHandlerRefId, userValue);
}

EResult PostAcceptReplaceGoneMasterCandidacy(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostAbout<AcceptReplaceGoneMasterCandidacy>(objectRefId, resultHandlerRefId, userValue);
}

EResult PostRefuseReplaceGoneMasterCandidacy(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostAbout<RefuseReplaceGoneMasterCandidacy>(objectRefId, resultHandlerRefId, userValue);
}

EResult PostRefresh(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostAbout<Refresh>(objectRefId, resultHandlerRefId, userValue);
}

EResult PostAddReplica(S32 objectRefId, S32 peer, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostToPeer<AddReplica>(objectRefId, peer, resultHandlerRefId, userValue);
}

EResult PostRemoveReplica(S32 objectRefId, S32 peer, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostToPeer<RemoveReplica>(objectRefId, peer, resultHandlerRefId, userValue);
}

EResult PostGiveMasterRole(S32 objectRefId, S32 peer, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostToPeer<GiveMasterRole>(objectRefId, peer, resultHandlerRefId, userValue);
}

EResult PostGiveMasterRole(S32 objectRefId, S32 peer, const DataContainer& userData, S32 resultHandlerRefId,
                           U64 userValue) noexcept
{
    // Refused here rather than left to the queued copy, which would keep pointing at the caller's.
    OwnedDataContainer copy;
    if (!copy.SetCopy(userData))
        return EResult::Failed;
    GiveMasterRole request;
    request.objectRefId = objectRefId;
    request.peer = peer;
    request.userData = &userData;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostEnableReplication(S32 sessionRefId, S32 peer, S32 resultHandlerRefId, U64 userValue) noexcept
{
    EnableReplication request;
    request.sessionRefId = sessionRefId;
    request.peer = peer;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostScan(S32 sessionRefId, S32 requestWord, S32 resultHandlerRefId, U64 userValue) noexcept
{
    Scan request;
    request.sessionRefId = sessionRefId;
    request.requestWord = requestWord;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostMementoActivation(S32 objectRefId, const NameId& entryId, bool active, S32 resultHandlerRefId,
                              U64 userValue) noexcept
{
    MementoActivation request;
    request.objectRefId = objectRefId;
    request.entryId = entryId;
    request.active = active;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostSetMigrationMode(S32 objectRefId, const MigrationSettings& mode, S32 resultHandlerRefId,
                             U64 userValue) noexcept
{
    SetMigrationMode request;
    request.objectRefId = objectRefId;
    request.mode = mode;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostSetRefreshRate(S32 objectRefId, S32 peer, const NameId& entryId, S32 rate0, S32 rate1, S32 rate2,
                           S32 resultHandlerRefId, U64 userValue) noexcept
{
    SetRefreshRate request;
    request.objectRefId = objectRefId;
    request.entryId = entryId;
    request.rates[0] = rate0;
    request.rates[1] = rate1;
    request.rates[2] = rate2;
    request.peer = peer;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostSetRefreshRate(S32 objectRefId, const NameId& entryId, S32 rate0, S32 rate1, S32 rate2,
                           S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostSetRefreshRate(objectRefId, -1, entryId, rate0, rate1, rate2, resultHandlerRefId, userValue);
}

EResult PostSetReplicationMode(S32 objectRefId, const NameId& mode, S32 peer, S32 resultHandlerRefId,
                               U64 userValue) noexcept
{
    SetReplicationMode request;
    request.objectRefId = objectRefId;
    request.mode.mode = mode;
    request.mode.peer = peer;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostSynchronizeMemento(S32 objectRefId, const NameId& entryId, S32 resultHandlerRefId,
                               U64 userValue) noexcept
{
    SynchronizeMemento request;
    request.objectRefId = objectRefId;
    request.entryId = entryId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostUpdateObjectDescriptor(S32 objectRefId, const DataContainer& descriptor, S32 resultHandlerRefId,
                                   U64 userValue) noexcept
{
    UpdateObjectDescriptor request;
    if (!request.descriptor.SetCopy(descriptor))
        return EResult::Failed;
    request.objectRefId = objectRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostSendMasterBroadcast(S32 objectRefId, const NameId& entryId, const DataContainer& message,
                                S32 option, S32 resultHandlerRefId, U64 userValue) noexcept
{
    SendMasterBroadcast request;
    request.option = option;
    return PostMessage(request, objectRefId, entryId, message, resultHandlerRefId, userValue);
}

EResult PostSendMasterUnicast(S32 objectRefId, S32 peer, const NameId& entryId, const DataContainer& message,
                              S32 option, S32 resultHandlerRefId, U64 userValue) noexcept
{
    SendMasterUnicast request;
    request.peer = peer;
    request.option = option;
    return PostMessage(request, objectRefId, entryId, message, resultHandlerRefId, userValue);
}

EResult PostSendReplicaMessage(S32 objectRefId, const NameId& entryId, const DataContainer& message,
                               S32 resultHandlerRefId, U64 userValue) noexcept
{
    SendReplicaMessage request;
    return PostMessage(request, objectRefId, entryId, message, resultHandlerRefId, userValue);
}
} // namespace nimbral::sonvel::object::inEvent
