#include "nimbral/sonvel/events/ObjectEvents.hpp"

#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/engine/EngineAccess.hpp"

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
using EngineAccess::PostInitialised;
// Object requests are handed to any engine: its server answers them before it has started.
constexpr EngineAccess::Reach ANY = EngineAccess::Reach::AnyEngine;

template <class T>
EResult PostAbout(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<T>(ANY, resultHandlerRefId, userValue, objectRefId);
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
    return PostInitialised<Create>(ANY, resultHandlerRefId, userValue, sessionRefId, S32(role), copy.Get(),
                                   handlerRefId);
}

EResult PostActivate(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostAbout<Activate>(objectRefId, resultHandlerRefId, userValue);
}

EResult PostDelete(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<Delete>(ANY, resultHandlerRefId, userValue, objectRefId, false);
}

EResult PostDeleteDissolving(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<Delete>(ANY, resultHandlerRefId, userValue, objectRefId, true);
}

EResult PostDeleteWithDescriptor(const DataContainer& descriptor, S32 sessionRefId, S32 resultHandlerRefId,
                                 U64 userValue) noexcept
{
    return PostInitialised<DeleteWithDescriptor>(ANY, resultHandlerRefId, userValue, false, &descriptor,
                                                 sessionRefId);
}

EResult PostDeleteWithDescriptorDissolving(const DataContainer& descriptor, S32 sessionRefId,
                                           S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<DeleteWithDescriptor>(ANY, resultHandlerRefId, userValue, true, &descriptor,
                                                 sessionRefId);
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
    return PostInitialised<AddReplica>(ANY, resultHandlerRefId, userValue, objectRefId, peer);
}

EResult PostRemoveReplica(S32 objectRefId, S32 peer, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<RemoveReplica>(ANY, resultHandlerRefId, userValue, objectRefId, peer);
}

EResult PostGiveMasterRole(S32 objectRefId, S32 peer, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<GiveMasterRole>(ANY, resultHandlerRefId, userValue, objectRefId, peer, nullptr);
}

EResult PostGiveMasterRole(S32 objectRefId, S32 peer, const DataContainer& userData, S32 resultHandlerRefId,
                           U64 userValue) noexcept
{
    // Refused here (the data's class cannot be copied) rather than left to the queued copy, which
    // would keep pointing at the caller's.
    return PostInitialised<GiveMasterRole>(ANY, resultHandlerRefId, userValue, objectRefId, peer, &userData);
}

EResult PostEnableReplication(S32 sessionRefId, S32 peer, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<EnableReplication>(ANY, resultHandlerRefId, userValue, sessionRefId, peer);
}

EResult PostScan(S32 sessionRefId, S32 requestWord, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<Scan>(ANY, resultHandlerRefId, userValue, sessionRefId, requestWord);
}

EResult PostMementoActivation(S32 objectRefId, const NameId& entryId, bool active, S32 resultHandlerRefId,
                              U64 userValue) noexcept
{
    return PostInitialised<MementoActivation>(ANY, resultHandlerRefId, userValue, objectRefId, &entryId,
                                              active);
}

EResult PostSetMigrationMode(S32 objectRefId, const MigrationSettings& mode, S32 resultHandlerRefId,
                             U64 userValue) noexcept
{
    return PostInitialised<SetMigrationMode>(ANY, resultHandlerRefId, userValue, objectRefId, &mode);
}

EResult PostSetRefreshRate(S32 objectRefId, S32 peer, const NameId& entryId, S32 rate0, S32 rate1, S32 rate2,
                           S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SetRefreshRate>(ANY, resultHandlerRefId, userValue, objectRefId, &peer, &entryId,
                                           rate0, rate1, rate2);
}

EResult PostSetRefreshRate(S32 objectRefId, const NameId& entryId, S32 rate0, S32 rate1, S32 rate2,
                           S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostSetRefreshRate(objectRefId, -1, entryId, rate0, rate1, rate2, resultHandlerRefId, userValue);
}

EResult PostSetReplicationMode(S32 objectRefId, const NameId& mode, S32 peer, S32 resultHandlerRefId,
                               U64 userValue) noexcept
{
    return PostInitialised<SetReplicationMode>(ANY, resultHandlerRefId, userValue, objectRefId, &mode, peer);
}

EResult PostSynchronizeMemento(S32 objectRefId, const NameId& entryId, S32 resultHandlerRefId,
                               U64 userValue) noexcept
{
    return PostInitialised<SynchronizeMemento>(ANY, resultHandlerRefId, userValue, objectRefId, &entryId);
}

EResult PostUpdateObjectDescriptor(S32 objectRefId, const DataContainer& descriptor, S32 resultHandlerRefId,
                                   U64 userValue) noexcept
{
    return PostInitialised<UpdateObjectDescriptor>(ANY, resultHandlerRefId, userValue, objectRefId,
                                                   &descriptor);
}

EResult PostSendMasterBroadcast(S32 objectRefId, const NameId& entryId, const DataContainer& message,
                                S32 option, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SendMasterBroadcast>(ANY, resultHandlerRefId, userValue, objectRefId, &entryId,
                                                &message, option);
}

EResult PostSendMasterUnicast(S32 objectRefId, S32 peer, const NameId& entryId, const DataContainer& message,
                              S32 option, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SendMasterUnicast>(ANY, resultHandlerRefId, userValue, objectRefId, peer, &entryId,
                                              &message, option);
}

EResult PostSendReplicaMessage(S32 objectRefId, const NameId& entryId, const DataContainer& message,
                               S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SendReplicaMessage>(ANY, resultHandlerRefId, userValue, objectRefId, &entryId,
                                               &message);
}
} // namespace nimbral::sonvel::object::inEvent
