/*
 * Turns the engine's notifications about one object into local state, and calls on the object into
 * engine requests. Notifications come in through the adapter and change the role, the ready flag,
 * the master peer and the replica map. Requests leave in two main ways: PostOwn has the reply come
 * to the adapter, for steps the handler takes by itself, while PostArmed has it go to the caller's
 * relayer. OnCreated must see a successful result first, since it supplies the object reference
 * those requests carry.
 */
#include "nimbral/controllers/DefaultObjectHandler.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"

namespace nimbral
{
namespace objectHandlerRequests = sonvel::object::inEvent;

DefaultObjectHandler::DefaultObjectHandler(Core& core, S32 sessionRefId, S32 word,
                                           const sonvel::ObjectDescriptor& descriptor, U32 role) noexcept
    : mAdapter(this), mCore(core), mSessionRefId(sessionRefId), mWord(word), mRole(role)
{
    // The key is copied byte by byte, so it can still be compared after the caller's descriptor is
    // gone.
    for (U32 i = 0; i < descriptor.GetGuid().GetCount(); ++i)
        mDescriptorKey.PushBack(descriptor.GetGuid().GetData()[i]);
    if (sonvel::Engine* engine = sonvel::GetEngineInstance())
    {
        // The lookup goes by the most derived type, so a game's own descriptor class is copied
        // whole and not cut down to the base. A class without a factory entry leaves mContainer
        // null.
        TypedObject* product = engine->GetFactory().Create(GetMostDerivedTypeId(descriptor));
        // The factory can make other kinds of objects too. The cast below relies on this check,
        // and a product of another kind goes back to the factory.
        if (product && IsA<sonvel::ObjectDescriptor>(*product))
        {
            mContainer = static_cast<DataContainer*>(product);
            mContainer->AssignFrom(descriptor);
        }
        else if (product)
            engine->GetFactory().Destroy(product);
    }
    // Registration happens with or without a container. The adapter's reference id is the reply
    // address that PostOwn uses.
    mCore.AddHandler(&mAdapter, __FILE__, __LINE__);
}

DefaultObjectHandler::~DefaultObjectHandler()
{
    // A reference id of -1 means the core does not hold the adapter, so there is nothing to
    // remove.
    if (mAdapter.GetRefId() != -1)
        mCore.RemoveHandler(&mAdapter);
    if (mContainer)
    {
        // The engine that made the container frees it; without one it went with the factory.
        if (sonvel::Engine* engine = sonvel::GetEngineInstance())
            engine->GetFactory().Destroy(mContainer);
    }
}

EResult DefaultObjectHandler::OnReady(const ObjectEvent&) noexcept
{
    mReady = true;
    return EResult::Ok;
}

EResult DefaultObjectHandler::OnReplicaResolved(const ObjectEvent& event) noexcept
{
    // A peer resolved a second time keeps its one entry but falls back to not ready. If no entry
    // can be made, the event is still answered Ok.
    if (Replica* replica = mReplicas.FindOrInsert(event.peer))
    {
        replica->peer = event.peer;
        replica->ready = false;
    }
    return EResult::Ok;
}

EResult DefaultObjectHandler::OnResolvedReplicaReady(const ObjectEvent& event) noexcept
{
    // Ready for a peer that was never resolved, or is already gone, is ignored and adds no entry.
    auto found = mReplicas.Find(event.peer);
    if (found != mReplicas.End())
        found->second.ready = true;
    return EResult::Ok;
}

EResult DefaultObjectHandler::OnReplicaGone(const ObjectEvent& event) noexcept
{
    mReplicas.EraseKey(event.peer);
    return EResult::Ok;
}

EResult DefaultObjectHandler::OnMasterResolved(const ObjectEvent& event) noexcept
{
    mMasterPeer = event.peer;
    return EResult::Ok;
}

EResult DefaultObjectHandler::OnMasterGone(const ObjectEvent&) noexcept
{
    // Only the flag changes: mMasterPeer keeps the old peer until another event names a new one or
    // resets it.
    mReady = false;
    return EResult::Ok;
}

EResult DefaultObjectHandler::OnMasterRoleAcquired(const ObjectEvent&) noexcept
{
    // The replica map is left as it is, so peers resolved earlier stay known to the new master.
    mRole = ROLE_MASTER;
    mReady = false;
    // The local peer's id is not known to the least-form engine: 0, as when it cannot be read.
    mMasterPeer = 0;
    return EResult::Ok;
}

EResult DefaultObjectHandler::OnMasterRoleLost(const ObjectEvent&) noexcept
{
    mRole = ROLE_REPLICA;
    mReady = false;
    // The map is a master's view of its replicas, so it ends with the role. The master peer is
    // unknown (-1) until MasterResolved or MasterRoleMigrated names it.
    mReplicas.Clear();
    mMasterPeer = -1;
    return EResult::Ok;
}

EResult DefaultObjectHandler::OnMasterRoleMigrated(const ObjectEvent& event) noexcept
{
    mReady = false;
    mMasterPeer = event.peer;
    return EResult::Ok;
}

EResult DefaultObjectHandler::OnGiveMasterRole(const ObjectEvent&) noexcept
{
    // The flag falls before the post, so the object counts as not ready even when the post fails.
    // A derived class that wants to refuse the role overrides this method.
    mReady = false;
    objectHandlerRequests::AcceptGiveMasterRole request;
    return PostOwn(request);
}

EResult DefaultObjectHandler::OnReplaceGoneMaster(const ObjectEvent&) noexcept
{
    mReady = false;
    objectHandlerRequests::AcceptReplaceGoneMasterCandidacy request;
    return PostOwn(request);
}

EResult DefaultObjectHandler::OnCreated(const sonvel::object::resultEvent::Create& result) noexcept
{
    // A failed creation is answered Ok, as the event itself was handled. The object reference
    // stays -1 and nothing is posted.
    if (result.GetResult().GetCode() < EResult::Ok)
        return EResult::Ok;
    // This must come before the posts below, because PostOwn copies mObjectRefId into each
    // request.
    mObjectRefId = result.objectRefId;
    if (mRole == ROLE_MASTER)
    {
        mMasterPeer = 0;
        objectHandlerRequests::SetReplicationMode replication;
        // Both mode getters are virtual, so a derived class changes the modes without overriding
        // OnCreated.
        replication.mode = GetReplicationMode();
        PostOwn(replication);
        objectHandlerRequests::SetMigrationMode migration;
        migration.mode = GetMigrationMode();
        PostOwn(migration);
    }
    // Activation comes after the modes, so a master has asked for both before it goes active. A
    // replica posts this request alone.
    objectHandlerRequests::Activate activate;
    PostOwn(activate);
    return EResult::Ok;
}

sonvel::ReplicationMode DefaultObjectHandler::GetReplicationMode() const noexcept
{
    return sonvel::ReplicationMode();
}

sonvel::MigrationSettings DefaultObjectHandler::GetMigrationMode() const noexcept
{
    const NameId& active = sonvel::MigrationSettings::Active();
    sonvel::MigrationSettings migration;
    migration.SetGiveMasterRole(active, true);
    migration.SetAcquireMasterRole(active);
    migration.SetReplaceGoneMaster(active, false);
    migration.SetResolveMasterConflict(active);
    return migration;
}

EResult DefaultObjectHandler::PostOwn(sonvel::object::ObjectEvent& request) noexcept
{
    request.objectRefId = mObjectRefId;
    // As unsigned values the cookie's halves are 4294967294 and 4294967295, far above the small
    // ids that creations use as tags.
    return SonvelPostEvent(request, mAdapter.GetRefId(), MakeCookie(U32(-2), U32(-1)));
}

EResult DefaultObjectHandler::PostArmed(ResultRelayer& relayer, sonvel::object::ObjectEvent& request) noexcept
{
    // The relayer is armed before the post, so its target is in place whenever the answer comes. A
    // failed post leaves it armed.
    relayer.Arm(&mAdapter);
    request.objectRefId = mObjectRefId;
    return SonvelPostEvent(request, relayer.GetRefId(), 0);
}

EResult DefaultObjectHandler::AcquireMasterRole(ResultRelayer& relayer) noexcept
{
    objectHandlerRequests::AcquireMasterRole request;
    return PostArmed(relayer, request);
}

EResult DefaultObjectHandler::GiveMasterRole(ResultRelayer& relayer, S32 peer,
                                             const DataContainer* userData) noexcept
{
    objectHandlerRequests::GiveMasterRole request;
    request.peer = peer;
    request.userData = userData;
    return PostArmed(relayer, request);
}

EResult DefaultObjectHandler::MementoActivation(ResultRelayer& relayer, U32 memento, bool active) noexcept
{
    objectHandlerRequests::MementoActivation request;
    request.entryId = NameId::FromId(memento);
    request.active = active;
    return PostArmed(relayer, request);
}

EResult DefaultObjectHandler::Refresh(ResultRelayer& relayer) noexcept
{
    objectHandlerRequests::Refresh request;
    return PostArmed(relayer, request);
}

EResult DefaultObjectHandler::SetRefreshRate(ResultRelayer& relayer, S32 peer, U32 memento, S32 a, S32 b,
                                             S32 c) noexcept
{
    objectHandlerRequests::SetRefreshRate request;
    // The plain number becomes the entry's name id, as in the other requests that name a memento
    // or a message.
    request.entryId = NameId::FromId(memento);
    request.rates[0] = a;
    request.rates[1] = b;
    request.rates[2] = c;
    request.peer = peer;
    return PostArmed(relayer, request);
}

EResult DefaultObjectHandler::SendReplicaMessage(ResultRelayer& relayer, U32 message,
                                                 const DataContainer* container) noexcept
{
    objectHandlerRequests::SendReplicaMessage request;
    request.entryId = NameId::FromId(message);
    // The request takes its own copy, so the caller's container need not outlive this call. Null
    // sends the message without data.
    if (container)
        request.container.SetCopy(*container);
    return PostArmed(relayer, request);
}

EResult DefaultObjectHandler::SendMasterBroadcast(ResultRelayer& relayer, U32 message,
                                                  const DataContainer* container) noexcept
{
    objectHandlerRequests::SendMasterBroadcast request;
    request.entryId = NameId::FromId(message);
    if (container)
        request.container.SetCopy(*container);
    return PostArmed(relayer, request);
}

EResult DefaultObjectHandler::SendMasterUnicast(ResultRelayer& relayer, S32 peer, U32 message,
                                                const DataContainer* container) noexcept
{
    objectHandlerRequests::SendMasterUnicast request;
    request.peer = peer;
    request.entryId = NameId::FromId(message);
    if (container)
        request.container.SetCopy(*container);
    return PostArmed(relayer, request);
}

EResult DefaultObjectHandler::SynchronizeMemento(ResultRelayer& relayer, U32 memento) noexcept
{
    objectHandlerRequests::SynchronizeMemento request;
    request.entryId = NameId::FromId(memento);
    return PostArmed(relayer, request);
}

// No relayer is armed here. The caller gives the reply address and user value directly, so the
// handler can be destroyed once the request is posted.
EResult DefaultObjectHandler::Delete(S32 resultHandlerRefId, U64 userValue, bool withDescriptor) noexcept
{
    if (withDescriptor)
    {
        // The descriptor names the object (by its GUID); the request names no object reference.
        objectHandlerRequests::DeleteWithDescriptor request;
        if (mContainer)
            request.descriptor.SetCopy(*mContainer);
        // The object reference is left unset in this form, so the request carries the session
        // along with the descriptor.
        request.sessionRefId = mSessionRefId;
        return SonvelPostEvent(request, resultHandlerRefId, userValue);
    }
    objectHandlerRequests::Delete request;
    request.objectRefId = mObjectRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}
} // namespace nimbral
