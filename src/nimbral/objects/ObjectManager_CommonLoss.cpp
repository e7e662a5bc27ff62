// The session table's side of losing objects: retirement and the dead list, delayed deletion,
// the decisions when a master's peer leaves or a master is deleted, taking over a gone master's
// role with a new master object, and the teardown at the session's end.
#include "nimbral/objects/ObjectManager_Common.hpp"

#include "nimbral/base/Timer.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/objects/ObjectManager_Network.hpp"
#include "nimbral/objects/ObjectProxy.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"

namespace nimbral::sonvel
{
namespace
{
void IdsLine(Vorn::String& line, S32 objectRefId, const ObjectGUID& guid) noexcept
{
    line << "(ObjectRefId " << U32(objectRefId) << ")(" << guid.ToString() << ")";
}

// Frees a net object that no table, proxy or list holds any more.
void DestroyObject(LogContext* engine, NetObject* object) noexcept
{
    object->Destroy(engine);
    DeleteObject(object);
}
} // namespace

// Deadlines and activation times come from this clock, or stay at 0 with neither source.
// ObjectManager_Main::Ticks picks its source in the same order, so a host migration measured there
// shares the time base of the deadlines set here.
U32 ObjectManager_Common::SessionTime(LogContext* engine) const noexcept
{
    if (sessionClock)
        return sessionClock->GetElapsedMilliseconds();
    return engine ? engine->GetClockMilliseconds() : 0;
}

// Starts the object's waiting time anew: at session time 10000 the deadline is 10000 plus
// kDelayedDeleteMs. The list stores the GUID instead of a pointer, so an entry can outlast its
// object without referring to freed memory.
void ObjectManager_Common::DelayDelete(LogContext* engine, NetObject& object) noexcept
{
    object.SetState(NetObject::DELAYED_DELETE);
    const U32 deadline = SessionTime(engine) + ObjectManager_Network::kDelayedDeleteMs;
    OptionalLockScope held(mObjectTableLock);
    // Older entries for this GUID go first, leaving just the new deadline. Counting down keeps the
    // indices still to be visited valid after EraseAt: with three entries i runs 2, 1, 0, and with
    // none the body is skipped.
    for (U32 i = mDelayedDeletes.Count(); i-- > 0;)
        if (mDelayedDeletes[i].guid == object.GetGuid())
            mDelayedDeletes.EraseAt(i);
    mDelayedDeletes.PushBack({object.GetGuid(), deadline});
}

// Takes the object out of use without freeing it. The memory stays valid until DestroyDeadObjects
// or OnShutdown, so callers may still read the object afterwards. A failure means that the GUID
// index did not hold this object or would not release it; the other steps are done by then.
EResult ObjectManager_Common::RetireNetObject(LogContext* engine, NetObject& object) noexcept
{
    ObjectLog(engine, [&](Vorn::String& line)
              { line << "ObjectManager_Network::DeleteNetObject " << object.Describe(); });
    {
        // This lock is let go before the table lock is taken. HandlePeerGone nests them with the
        // table lock outside, so nesting them the other way round here could deadlock.
        OptionalLockScope held(object.GetLock());
        object.SetState(NetObject::DELETED);
        object.deletedMark = 1;
        object.SetProxy(nullptr);
    }
    OptionalLockScope held(mObjectTableLock);
    // The flag keeps a second call from listing the object twice, which would free it twice.
    if (!object.retired)
    {
        object.retired = 1;
        mDeadObjects.PushBack(&object);
    }
    // The ready list holds bare pointers, so a retired object must leave it before its memory is
    // freed.
    for (U32 i = mReadyReplicas.Count(); i-- > 0;)
        if (mReadyReplicas[i] == &object)
            mReadyReplicas.EraseAt(i);
    for (U32 peer = 0; peer < mParameters.maxPeers; ++peer)
    {
        const U16 netId = object.GetNetId(peer);
        // Zero means no net id toward this peer. The lookup confirms that the id still leads to
        // this object; otherwise the removal would cut off whichever object holds it now.
        if (netId == 0 || FindByNetId(peer, netId) != &object)
            continue;
        const EResult removed = RemovePeerNetId(engine, peer, netId);
        if (removed.HasFailed())
            ObjectLog(engine, [&](Vorn::String& line)
                      { line << "ObjectManager_Network::DeleteNetObject - " << removed.ToString(); });
    }
    if (FindByGuid(object.GetGuid()) != &object || !RemoveFromGuidIndex(object))
        return LogFailure(engine);
    return EResult::Ok;
}

// Queues a replica for TakeReadyReplicas at most once, since replicaReadySent is tested and set
// under one hold of the object lock. A replica that is not ready yet leaves the flag alone, so a
// later call can still queue it.
void ObjectManager_Common::NoteReadyReplica(NetObject& object) noexcept
{
    {
        OptionalLockScope locked(object.GetLock());
        if (object.GetRole() != NetObject::ROLE_REPLICA || object.GetState() != NetObject::INITIALIZED ||
            !object.IsReady() || object.replicaReadySent)
            return;
        object.replicaReadySent = 1;
    }
    OptionalLockScope held(mObjectTableLock);
    mReadyReplicas.PushBack(&object);
}

// Swapping with an empty vector hands over the whole list in one step, so the caller can work
// through it without the table lock.
Vorn::Vector<NetObject*> ObjectManager_Common::TakeReadyReplicas() noexcept
{
    OptionalLockScope held(mObjectTableLock);
    Vorn::Vector<NetObject*> taken;
    taken.Swap(mReadyReplicas);
    return taken;
}

// Frees from the back of the list, so objects retired as A, B, C go as C, B, A. No lock is taken
// in here, while RetireNetObject fills the list under mObjectTableLock, so the caller has to hold
// that lock.
U32 ObjectManager_Common::DestroyDeadObjects(LogContext* engine) noexcept
{
    U32 destroyed = 0;
    // ObjectManager_Main::Update raises this flag while it works on the objects. It is read again
    // before each one, so a pass can stop halfway and leave the rest for a later call.
    while (mDeadObjects.Count() != 0 && !updating.load(std::memory_order_acquire))
    {
        NetObject* object = mDeadObjects.Back();
        mDeadObjects.PopBack();
        ObjectLog(engine,
                  [&](Vorn::String& line) {
                      line << "ObjectManager_Network::RunUpdate - Delete object("
                           << object->GetGuid().ToString() << ")";
                  });
        DestroyObject(engine, object);
        ++destroyed;
    }
    return destroyed;
}

void ObjectManager_Common::ReportGone(LogContext* engine, const NetObject& object) noexcept
{
    S32 observer = -1;
    const ObjectDescriptor& descriptor = object.GetDescriptor();
    if (mGroupObservers.Resolve(engine, observer, descriptor.GetGroup(), descriptor.GetValue())
            .HasSucceeded())
        ObjectGroupObservers::Invoke(engine, GetPoster(GetCore(engine) == mNetworkCore), sessionRefId,
                                     observer, object.objectRefId, false,
                                     S32(object.GetRoles().masterPeerId.Get()), descriptor,
                                     object.replicationMode, object.migrationSettings);
}

// Works from the proxy alone, because HandleMasterGone has already parted it from the object. A
// handler of -1 means that there is no receiver and counts as success.
EResult ObjectManager_Common::NotifyMasterGone(LogContext* engine, const ObjectProxy& proxy,
                                               U32 gonePeer) noexcept
{
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Common::NotifyMasterGone (ObjectRefId " << U32(proxy.handle) << ") ("
                       << proxy.guid.ToString() << ")";
              });
    if (proxy.handler == -1)
        return EResult::Ok;
    ObjectLog(engine, [&](Vorn::String& line)
              { line << "[[E_OUT]] object::outEvent::MasterGone" << NetworkGuidDetails(proxy.guid); });
    object::outEvent::MasterGone gone;
    gone.objectRefId = proxy.handle;
    gone.peer = S32(gonePeer);
    Post(engine, gone, proxy.handler, 1);
    return EResult::Ok;
}

// Decides what becomes of an object when gonePeer left or deleted its master. True comes back in
// one case: the object qualifies to replace the master and accepts automatically, and the caller
// must then call AcceptReplaceGoneMaster. A replica set to Active without automatic acceptance is
// asked through ReplaceGoneMaster and waits for the answer in the delayed state.
bool ObjectManager_Common::HandleMasterGone(LogContext* engine, NetObject& object, U32 gonePeer,
                                            bool dissolve, bool fromPeerGone, bool deferDelete) noexcept
{
    if (object.HasRoute(gonePeer))
    {
        OptionalLockScope held(object.GetLock());
        object.RemoveRoute(gonePeer, engine);
    }
    // With gonePeer 3, a replica whose master is 3 matches and one whose master is 2 does not. An
    // object that is no replica needs a migrationTarget too, which CreateMigrationNetObject sets.
    const bool masterGone = object.GetRoles().masterPeerId.Get() == gonePeer &&
                            (object.GetRole() == NetObject::ROLE_REPLICA || object.migrationTarget != -1);
    // HandlePeerGone sets fromPeerGone and so acts only on objects that lost their master.
    // HandleMasterDeleted does not, which lets an object already in the delayed state go on
    // although its recorded master is another peer.
    if (!masterGone && fromPeerGone)
        return false;
    const bool delayed = object.GetState() == NetObject::DELAYED_DELETE;
    const NameId& replace = object.migrationSettings.GetReplaceGoneMaster();
    // With dissolve the object goes at once. Without it, Disable deletes now if deferDelete is
    // false and waits if it is true, while the other settings lead to the waiting branch either
    // way.
    const bool deleteNow = dissolve || (replace == MigrationSettings::Disable() && !deferDelete);
    if (!delayed && !masterGone)
        return false;
    const ObjectGUID guid = object.GetGuid();
    if (!deleteNow)
    {
        const ObjectProxy* proxy = object.GetProxy();
        // The takeover goes through the proxy and the question to the handler, so a candidate
        // needs both. An object that is already delayed is not asked again.
        const bool candidate = masterGone && !delayed && proxy && proxy->bound && object.handlerRefId != -1 &&
                               (replace == MigrationSettings::Active() ||
                                (replace == MigrationSettings::SessionHostOnly() && IsLocalHost()));
        if (candidate)
        {
            if (object.migrationSettings.GetAutoAcceptReplaceGoneMasterStatus())
                return true;
            ObjectLog(engine,
                      [&](Vorn::String& line) {
                          line << "[[E_OUT]] object::outEvent::ReplaceGoneMaster" << NetworkGuidDetails(guid);
                      });
            object::outEvent::ReplaceGoneMaster ask;
            ask.objectRefId = object.objectRefId;
            ask.peer = S32(gonePeer);
            const EResult posted = Post(engine, ask, object.handlerRefId, 1);
            if (posted.GetCode() <= 0)
                ObjectLog(
                    engine,
                    [&](Vorn::String& line)
                    {
                        line
                            << "ObjectManager_Common::HandleMasterGone - Failed to send ReplaceGoneMaster to "
                               "game.  The ReplaceGoneMaster candidacy is refused."
                            << posted.ToString();
                        IdsLine(line, proxy->handle, proxy->guid);
                    });
        }
        // An object already waiting keeps its first deadline; another DelayDelete would push it
        // back.
        if (object.GetState() != NetObject::DELETED && !delayed)
        {
            ObjectLog(engine,
                      [&](Vorn::String& line)
                      {
                          line << "ObjectManager_Common::HandleMasterGone - Delay replica delete.";
                          IdsLine(line, object.objectRefId, guid);
                      });
            ObjectLog(engine,
                      [&](Vorn::String& line) {
                          line << "ObjectManager_Common::HandleMasterGone - DelayDelete  (" << guid.ToString()
                               << ")";
                      });
            DelayDelete(engine, object);
        }
        return false;
    }
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Common::HandleMasterGone - Replica delete.";
                  IdsLine(line, object.objectRefId, guid);
              });
    if (delayed)
    {
        OptionalLockScope held(mObjectTableLock);
        for (U32 i = mDelayedDeletes.Count(); i-- > 0;)
            if (mDelayedDeletes[i].guid == guid)
                mDelayedDeletes.EraseAt(i);
    }
    ObjectProxy* proxy = nullptr;
    {
        // The proxy is fetched before the link is cleared, because the events below are sent with
        // its data.
        OptionalLockScope held(object.GetLock());
        proxy = object.GetProxy();
        object.SetState(NetObject::DELETED);
        object.SetProxy(nullptr);
    }
    if (proxy)
    {
        proxy->Unbind();
        if (object.GetRole() == NetObject::ROLE_MASTER)
        {
            ObjectLog(engine, [&](Vorn::String& line)
                      { line << "[[E_OUT]] object::outEvent::MasterRoleLost" << NetworkGuidDetails(guid); });
            object::outEvent::MasterRoleLost lost;
            lost.objectRefId = object.objectRefId;
            lost.peer = S32(gonePeer);
            Post(engine, lost, object.handlerRefId, 1);
        }
        NotifyMasterGone(engine, *proxy, gonePeer);
    }
    ReportGone(engine, object);
    RetireNetObject(engine, object);
    return false;
}

// Carries out an automatic acceptance right away. With dissolve set HandleMasterGone cannot return
// true, so no takeover follows.
void ObjectManager_Common::HandleMasterDeleted(LogContext* engine, NetObject& object, U32 masterPeer,
                                               bool dissolve, bool deferDelete) noexcept
{
    if (!HandleMasterGone(engine, object, masterPeer, dissolve, false, deferDelete))
        return;
    const EResult accepted = AcceptReplaceGoneMaster(engine, &object, true);
    if (accepted.HasFailed())
        ObjectLog(
            engine,
            [&](Vorn::String& line)
            {
                line << "ObjectManager_Common::HandleMasterDeleted - Failed to auto-accept ReplaceGoneMaster "
                        "candidacy.  The ReplaceGoneMaster candidacy is refused."
                     << accepted.ToString() << "(" << object.Describe() << ")";
            });
}

// Decides on each object in the GUID index, frees the net ids of those that stay, and carries out
// the automatic takeovers last. The functions called here take mObjectTableLock again, so that
// lock must let its holder re-enter.
void ObjectManager_Common::HandlePeerGone(LogContext* engine, U32 peer) noexcept
{
    Vorn::Vector<NetObject*> candidates;
    // The walk holds the table lock, so that no retired object is destroyed under it.
    OptionalLockScope held(mObjectTableLock);
    Vorn::Vector<NetObject*> objects;
    // The pointers are copied first, because RetireNetObject removes entries from mObjectsByGuid,
    // which must not happen during an iteration over it.
    for (const GuidEntry& entry : mObjectsByGuid)
        objects.PushBack(entry.object);
    for (NetObject* object : objects)
    {
        if (HandleMasterGone(engine, *object, peer, false, true, false))
        {
            candidates.PushBack(object);
            continue;
        }
        bool deleted = false;
        {
            OptionalLockScope locked(object->GetLock());
            deleted = object->GetState() == NetObject::DELETED;
        }
        // Deleted objects gave up their net ids in RetireNetObject, and delayed ones of the gone
        // master keep theirs until they are retired. Only objects with another master go on from
        // here.
        if (deleted || object->GetRoles().masterPeerId.Get() == peer)
            continue;
        const U16 netId = object->GetNetId(peer);
        if (netId == 0 || FindByNetId(peer, netId) != object)
            continue;
        const EResult removed = RemovePeerNetId(engine, peer, netId);
        if (removed.HasFailed())
            ObjectLog(engine,
                      [&](Vorn::String& line) {
                          line << "ObjectManager_Common::HandlePeerGone - Couldn't remove replica: "
                               << removed.ToString();
                      });
    }
    for (NetObject* object : candidates)
    {
        const EResult accepted = AcceptReplaceGoneMaster(engine, object, true);
        if (accepted.HasFailed())
            ObjectLog(
                engine,
                [&](Vorn::String& line)
                {
                    line << "ObjectManager_Common::HandlePeerGone - Failed to auto-accept ReplaceGoneMaster "
                            "candidacy.  The ReplaceGoneMaster candidacy is refused."
                         << accepted.ToString() << "(" << object->Describe() << ")";
                });
    }
}

// Replaces the replica of a gone master with a new master object. An object that is already
// master, or that is not in the delayed state when automatic is false, is left as it is with Ok.
// Ok does not tell whether a successor was made, since TakeOverMasterRole returns nothing.
EResult ObjectManager_Common::AcceptReplaceGoneMaster(LogContext* engine, NetObject* object,
                                                      bool automatic) noexcept
{
    if (!object)
        return LogFailure(engine);
    const U32 master = object->GetRoles().masterPeerId.Get();
    if (object->GetRole() == NetObject::ROLE_MASTER)
    {
        ObjectLog(
            engine,
            [&](Vorn::String& line)
            {
                line << "ObjectManager_Common::AcceptReplaceGoneMasterInternal - Can't accept when object "
                        "already a master.  Master peer id: "
                     << master;
            });
        return EResult::Ok;
    }
    if (!automatic && object->GetState() != NetObject::DELAYED_DELETE)
    {
        ObjectLog(
            engine,
            [](Vorn::String& line)
            {
                line << "ObjectManager_Common::AcceptReplaceGoneMasterInternal - Object should have been in "
                        "delayed delete state.";
            });
        return EResult::Ok;
    }
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Common::AcceptReplaceGoneMaster - Accept Replace gone master.";
                  IdsLine(line, object->objectRefId, object->GetGuid());
              });
    // The proxy is read first because RetireNetObject clears the link to it. Retirement comes
    // before the takeover, so that the old object's table entries are gone when InsertNetObject
    // adds the successor. Without a proxy the object is just retired.
    ObjectProxy* proxy = object->GetProxy();
    RetireNetObject(engine, *object);
    if (proxy)
        TakeOverMasterRole(engine, master, *proxy, true, true);
    return EResult::Ok;
}

// Without createObject only the proxy changes, and its handler hears of the new role only if the
// proxy was a replica before.
void ObjectManager_Common::TakeOverMasterRole(LogContext* engine, U32 previousMaster, ObjectProxy& proxy,
                                              bool createObject, bool automatic) noexcept
{
    if (proxy.role == ObjectProxy::ROLE_REPLICA || createObject)
    {
        ObjectLog(
            engine, [&](Vorn::String& line)
            { line << "[[E_OUT]] object::outEvent::MasterRoleAcquired" << NetworkGuidDetails(proxy.guid); });
        object::outEvent::MasterRoleAcquired acquired;
        acquired.objectRefId = proxy.handle;
        acquired.peer = S32(previousMaster);
        Post(engine, acquired, proxy.handler, 1);
    }
    const U32 now = SessionTime(engine);
    proxy.Unbind();
    // The proxy must be updated before CreateMigrationNetObject, which refuses a replica proxy and
    // copies the versions and activation time into the new object. A proxy at version 2:4 goes on
    // as 2:5.
    ++proxy.minorVersion;
    proxy.role = ObjectProxy::ROLE_MASTER;
    proxy.activationTime = now;
    if (!createObject)
        return;
    NetObject* object = nullptr;
    CreateMigrationNetObject(engine, previousMaster, proxy.guid, proxy, object, automatic);
    if (object)
    {
        OptionalLockScope held(object->GetLock());
        proxy.Bind(object, proxy.guid);
    }
}

// Builds a master object on this peer from what the proxy holds. Until the insertion succeeds this
// function owns the object and frees it on each failure; created is set only after that.
EResult ObjectManager_Common::CreateMigrationNetObject(LogContext* engine, U32 previousMaster,
                                                       const ObjectGUID& guid, ObjectProxy& proxy,
                                                       NetObject*& created, bool automatic) noexcept
{
    created = nullptr;
    const ObjectDescriptor* descriptor = proxy.GetDescriptor();
    if (proxy.role == ObjectProxy::ROLE_REPLICA ||
        proxy.replicationMode.mode == ReplicationMode::UniqueSessionPeerMode() || !descriptor || !mNetwork)
        return LogFailure(engine);
    const SessionPeerId local(mLocalPeer);
    const SessionPeerId host(hostPeerId == -1 ? mLocalPeer : U32(hostPeerId));
    auto* object =
        NewObject<NetObject>(*descriptor, ObjectPeerRoles(host, local, local), mParameters.maxPeers,
                             ObjectFactory::GetCurrent(), mParameters.locking);
    if (!object)
        return LogFailure(engine);
    object->SetServices(&mServices);
    object->replicationMode = proxy.replicationMode;
    object->migrationSettings = proxy.migrationSettings;
    const ObjectTypeRegistry_Common* registry = mNetwork->GetRegistry();
    const ObjectTypeRecord* type =
        registry ? registry->FindObjectType(descriptor->GetObjectType().GetId()) : nullptr;
    const EResult built = object->InitializeFromDescriptor(engine, *descriptor, type, proxy.handler,
                                                           proxy.majorVersion, proxy.minorVersion, 0);
    if (built.HasFailed())
    {
        ObjectLog(engine,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Common::CreateMigrationNetObject - Failed "
                           << NameText(descriptor->GetObjectType()) << "(" << guid.ToString() << ")";
                  });
        DeleteObject(object);
        return built;
    }
    object->activationTime = proxy.activationTime;
    object->objectRefId = proxy.handle;
    object->SetState(NetObject::INITIALIZED);
    ObjectLog(engine, [&](Vorn::String& line)
              { line << "ObjectManager_Common::CreateMigrationNetObject " << object->Describe(); });
    const NameId& mode = object->replicationMode.mode;
    if (mode == ReplicationMode::ManualMode() || mode == ReplicationMode::ExcludeSessionPeerMode() ||
        mode == ReplicationMode::UniqueSessionPeerMode())
    {
        DeleteObject(object);
        return LogFailure(engine);
    }
    // In this mode the previous master is the sole possible route, and only if automatic is false.
    // AcceptReplaceGoneMaster has TakeOverMasterRole pass true, so its successors start without a
    // route.
    if (mode == ReplicationMode::SimulationCameraMode())
    {
        const SessionPeer* record = GetSessionPeer(previousMaster);
        if (record && record->present && object->IsRouteAllowed(previousMaster, true) && !automatic)
            AddRoute(engine, *object, previousMaster);
    }
    else
        for (U32 peer = 0; peer < GetSessionPeerCount(); ++peer)
            if (mSessionPeers[peer].present && object->IsRouteAllowed(peer, false))
                AddRoute(engine, *object, peer);
    // A value other than -1 lets HandleMasterGone consider this object although it is no replica.
    object->migrationTarget = S32(previousMaster);
    const EResult inserted = InsertNetObject(engine, *object);
    if (inserted.HasFailed())
    {
        // Not kept: nothing would ever free an object outside the table.
        DeleteObject(object);
        return inserted;
    }
    object->AttachObserver(engine, &mObserver);
    created = object;
    return inserted;
}

// Frees live and dead objects alike. The live ones are gathered first because their index is
// cleared before they are destroyed. Proxies are unbound but not freed.
void ObjectManager_Common::OnShutdown(LogContext* engine) noexcept
{
    OptionalLockScope held(mObjectTableLock);
    Vorn::Vector<NetObject*> live;
    for (const GuidEntry& entry : mObjectsByGuid)
        live.PushBack(entry.object);
    mObjectsByGuid.Clear();
    for (NetIdTable& table : mNetIdTables)
        table.Clear();
    mDelayedDeletes.Clear();
    for (NetObject* object : live)
    {
        if (ObjectProxy* proxy = object->GetProxy())
            proxy->Unbind();
        // An object can be retired and still be in the GUID index if RetireNetObject could not
        // remove it. It is then on the dead list too and is left to the loop below, so that it is
        // freed once.
        if (!object->retired)
            DestroyObject(engine, object);
    }
    for (NetObject* object : mDeadObjects)
        DestroyObject(engine, object);
    mDeadObjects.Clear();
    mReadyReplicas.Clear();
}
} // namespace nimbral::sonvel
