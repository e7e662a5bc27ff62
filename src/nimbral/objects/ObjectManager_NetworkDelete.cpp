// The network half's deletions: the application's deletes and replica removals, the three deletion
// messages between a master and its replicas, and the notices of an object leaving its proxy.
#include "nimbral/objects/ObjectManager_Network.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"
#include "nimbral/objects/ObjectManager_NetworkSend.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"

namespace nimbral::sonvel
{
EResult
ObjectManager_Network::OnDeleteWithDescriptor(const object::inEvent::DeleteWithDescriptor& request) noexcept
{
    const DataContainer* held = request.descriptor.Get();
    ObjectProxy* proxy = nullptr;
    if (held && IsA<ObjectDescriptor>(*held))
    {
        const auto& descriptor = static_cast<const ObjectDescriptor&>(*held);
        proxy = FindProxyWithObjectGUID(
            ObjectGUID(descriptor.GetGuid().GetData(), descriptor.GetGuid().GetCount()));
    }
    if (!proxy)
    {
        Trace("[[E_IN ]]", "object::inEvent::DeleteWithDescriptor",
              NetworkHandleDetails("Proxy not found ", request.objectRefId));
        return EResult::Failed;
    }
    Trace("[[E_IN ]]", "object::inEvent::DeleteWithDescriptor", NetworkGuidDetails(proxy->guid));
    return Delete(proxy, proxy->handle, request.flag != 0);
}

EResult ObjectManager_Network::Delete(ObjectProxy* proxy, S32 objectRefId, bool dissolve) noexcept
{
    if (objectRefId == -1)
    {
        ObjectLog(
            mCore,
            [](Vorn::String& line) {
                line
                    << "ObjectManager_Network::Delete - Invalid object reference id (HANDLER_REF_ID_INVALID)";
            });
        return EResult::Failed;
    }
    if (!proxy)
        return LogFailure(mCore);
    ObjectLog(
        mCore, [&](Vorn::String& line)
        { line << "ObjectManager_Network::Delete dissolve=" << U32(dissolve ? 1 : 0) << proxy->ToString(); });
    // A master tells its replicas and is retired; a replica is detached from its handle and stays
    // until its master deletes it. The proxy goes and its reference id no longer reaches the
    // application.
    if (proxy->bound)
    {
        NetObject* object = proxy->netObject;
        if (!object)
            return LogFailure(mCore);
        if (object->GetRole() == NetObject::ROLE_MASTER)
        {
            if (object->published || object->migrationTarget != -1)
                PeerBroadcastMasterDeleted(*object, proxy->replicationMode, object->migrationTarget != -1,
                                           dissolve);
            DeleteNetObject(*object);
        }
        else
        {
            if (proxy->replicationMode.mode == ReplicationMode::SimulationCameraMode())
                PeerUnicastMasterReplicaDeletion(S32(object->GetRoles().masterPeerId.Get()), *object);
            OptionalLockScope held(object->GetLock());
            object->handlerRefId = -1;
            object->deletedMark = 1;
            object->SetProxy(nullptr);
        }
        proxy->Unbind();
    }
    RemoveProxyWithHandleId(objectRefId);
    if (mCore)
        mCore->RemoveHandler(objectRefId);
    return EResult::Ok;
}

EResult ObjectManager_Network::PeerUnicastMasterReplicaDeletion(S32 master, NetObject& object) noexcept
{
    const ObjectGUID& guid = object.GetGuid();
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::PeerUnicastMasterReplicaDeletion (PeerId " << U32(master)
                       << ")(ObjectId " << guid.ToString() << ")";
              });
    MasterDeleteReplicaEvent remove;
    remove.netId.Set(object.GetNetId(mCommon ? mCommon->GetLocalPeer() : 0));
    Vorn::String details = NetworkGuidDetails(guid);
    details << "(SessionPeerId " << U32(master) << ")";
    Trace("[[M_OUT]]", "object::MasterDeleteReplicaUnicast", details);
    return SendToPeer(*this, master, "PeerChannel.ObjectManager.MasterDeleteReplicaUnicast", remove);
}

EResult ObjectManager_Network::OnMasterDeleteReplica(const DataContainer* message, S32 sender) noexcept
{
    if (!message || !IsA<MasterDeleteReplicaEvent>(*message))
        return LogFailure(mCore);
    const U16 netId = static_cast<const MasterDeleteReplicaEvent&>(*message).netId.Get();
    NetObject* object =
        FindNamedObject(sender, netId, "object::MasterDeleteReplica",
                        "ObjectManager_Network::OnMasterDeleteReplica - Object not found", "(ObjectNetId ");
    if (!object || object->objectRefId == -1)
        return EResult::Ok;
    object::inEvent::RemoveReplica remove;
    remove.objectRefId = object->objectRefId;
    remove.peer = sender;
    return RemoveReplica(remove, true);
}

EResult ObjectManager_Network::RemoveReplica(const object::inEvent::RemoveReplica& request,
                                             bool internal) noexcept
{
    const auto refused = [&](const char* what)
    { TraceRefusedPeerRequest("object::inEvent::RemoveReplica", what, request.objectRefId, request.peer); };
    const ObjectManager_Common::SessionPeer* record =
        mCommon && request.peer >= 0 && U32(request.peer) < mCommon->GetParameters().maxPeers
            ? mCommon->GetSessionPeer(U32(request.peer))
            : nullptr;
    if (!record || !record->present)
    {
        refused("Peer not found");
        return EResult::PeerNotPublished;
    }
    ObjectProxy* proxy = FindProxyWithHandleId(request.objectRefId);
    if (!proxy)
    {
        refused("Proxy not found");
        return EResult::Failed;
    }
    const U32 peer = U32(request.peer);
    Vorn::String details = NetworkGuidDetails(proxy->guid);
    details << "(SessionPeerId " << peer << ")";
    Trace("[[E_IN ]]", "object::inEvent::RemoveReplica", details);
    if (proxy->role == ObjectProxy::ROLE_REPLICA)
        return EResult::Ok;
    const NameId& mode = proxy->replicationMode.mode;
    if (!proxy->active || !proxy->bound ||
        !(internal || mode == ReplicationMode::ManualMode() ||
          mode == ReplicationMode::SimulationCameraMode()))
        return EResult::Failed;
    NetObject* object = proxy->netObject;
    if (!object)
    {
        ObjectLog(mCore, [](Vorn::String& line)
                  { line << "ObjectManager_Network::RemoveReplica - Object not found."; });
        return EResult::Failed;
    }
    ObjectLog(mCore, [&](Vorn::String& line)
              { line << "ObjectManager_Network::RemoveReplica " << object->Describe(); });
    U16 replicaNetId = 0;
    bool announce = false;
    {
        OptionalLockScope held(object->GetLock());
        replicaNetId = object->GetNetId(peer);
        object->RemoveRoute(peer, mCore);
        announce = object->published != 0;
    }
    if (announce && replicaNetId != 0)
    {
        const EResult removed = mCommon->RemovePeerNetId(mCore, peer, replicaNetId);
        if (removed.HasFailed())
            ObjectLog(mCore, [&](Vorn::String& line)
                      { line << "ObjectManager_Network::RemoveReplica - " << removed.ToString(); });
    }
    // Sent once the object's lock is released.
    return announce ? PeerUnicastReplicaDeletion(S32(peer), *object, false) : EResult(EResult::Ok);
}

EResult ObjectManager_Network::PeerUnicastReplicaDeletion(S32 peer, NetObject& object, bool delayed) noexcept
{
    const ObjectGUID& guid = object.GetGuid();
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::PeerUnicastReplicaDeletion (PeerId " << U32(peer)
                       << ")(ObjectId " << guid.ToString() << ")(Delayed " << TrueFalse(delayed) << ")";
              });
    DeleteReplicaEvent remove;
    remove.netId.Set(object.GetNetId(mCommon ? mCommon->GetLocalPeer() : 0));
    remove.delayed.Set(delayed);
    Vorn::String details = NetworkGuidDetails(guid);
    details << "(SessionPeerId " << U32(peer) << ")";
    Trace("[[M_OUT]]", "object::DeleteReplicaUnicast", details);
    return SendToPeer(*this, peer, "PeerChannel.ObjectManager.DeleteReplicaUnicast", remove);
}

EResult ObjectManager_Network::OnDeleteReplicaMessage(const DataContainer* message, S32 sender) noexcept
{
    if (!message || !IsA<DeleteReplicaEvent>(*message) || !mCommon)
        return LogFailure(mCore);
    const auto& remove = static_cast<const DeleteReplicaEvent&>(*message);
    const U16 netId = U16(remove.netId.Get());
    NetObject* object =
        FindNamedObject(sender, netId, "object::DeleteReplica",
                        "ObjectManager_Network::OnDeleteReplicaMessage - Object not found", "(ObjectNetId ");
    if (!object)
        return EResult::Ok;
    const ObjectGUID guid = object->GetGuid();
    ObjectLog(mCore, [&](Vorn::String& line)
              { line << "ObjectManager_Network::OnDeleteReplicaMessage(" << guid.ToString() << ")"; });
    if (object->GetRole() == NetObject::ROLE_MASTER)
    {
        ObjectLog(
            mCore,
            [&](Vorn::String& line)
            {
                line << "ObjectManager_Network::OnDeleteReplicaMessage - Ignored because object is a master("
                     << guid.ToString() << ")";
            });
        return EResult::Ok;
    }
    if (remove.delayed.Get())
    {
        ObjectLog(mCore,
                  [&](Vorn::String& line) {
                      line << "ObjectManager_Network::OnDeleteReplicaMessage - DelayDelete ("
                           << guid.ToString() << ")";
                  });
        mCommon->DelayDelete(mCore, *object);
        return EResult::Ok;
    }
    NotifyRemoveObjectOperation(*object, 0, -1);
    return DeleteNetObject(*object);
}

EResult ObjectManager_Network::DeleteNetObject(NetObject& object) noexcept
{
    return mCommon ? mCommon->RetireNetObject(mCore, object) : LogFailure(mCore);
}

EResult ObjectManager_Network::NotifyRemoveObjectOperation(NetObject& object, U32 code,
                                                           S32 newMaster) noexcept
{
    if (code > 2 || !mCommon)
        return EResult::Ok;
    ObjectLog(mCore, [&](Vorn::String& line)
              { line << "ObjectManager_Network::NotifyRemoveObjectOperation " << object.Describe(); });
    const bool replica = object.GetRole() == NetObject::ROLE_REPLICA;
    const S32 master = S32(object.GetRoles().masterPeerId.Get());
    bool observer = false;
    {
        OptionalLockScope held(object.GetLock());
        const bool moving = object.migrationTarget != -1;
        bool masterGone = code == 0 && replica;
        bool migrated = code == 2 && replica;
        bool lost = !replica && (code == 0 || code == 2);
        bool acquired = code == 1;
        const bool unbind = (code == 0 && (replica || moving)) || (code == 2 && replica);
        observer = code == 0 && (replica || moving);
        ObjectProxy* proxy = object.GetProxy();
        const bool noHandler = (object.handlerRefId == -1 && !proxy) || (proxy && !proxy->bound) ||
                               (proxy && proxy->handler == -1);
        if (noHandler)
            masterGone = migrated = lost = acquired = false;
        const S32 handler = object.handlerRefId != -1 ? object.handlerRefId : proxy ? proxy->handler : -1;
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::NotifyRemoveObjectOperation (invokeMasterGone "
                           << TrueFalse(masterGone) << ")(invokeMasterRoleMigrated " << TrueFalse(migrated)
                           << ")(invokeMasterRoleLost " << TrueFalse(lost) << ")(invokeMasterRoleAcquired "
                           << TrueFalse(acquired) << ")(unbindReplica " << TrueFalse(unbind)
                           << ")(invokeObjectObserver " << TrueFalse(observer) << ")";
                  });
        // Each notice, in this order, when its flag holds.
        const auto notify = [&](auto event, bool raised, const char* name, S32 peer)
        {
            if (!raised)
                return;
            Trace("[[E_OUT]]", name, NetworkGuidDetails(object.GetGuid()));
            event.objectRefId = object.objectRefId;
            event.peer = peer;
            object.migrationTarget = -1;
            mCommon->Post(mCore, event, handler, 1);
        };
        notify(object::outEvent::MasterGone(), masterGone, "object::outEvent::MasterGone", master);
        notify(object::outEvent::MasterRoleLost(), lost, "object::outEvent::MasterRoleLost", newMaster);
        notify(object::outEvent::MasterRoleMigrated(), migrated, "object::outEvent::MasterRoleMigrated",
               newMaster);
        notify(object::outEvent::MasterRoleAcquired(), acquired, "object::outEvent::MasterRoleAcquired",
               master);
        if (unbind && proxy && proxy->bound)
            proxy->Unbind();
    }
    // The group observer's lock comes before any object's.
    if (observer)
        mCommon->ReportGone(mCore, object);
    OptionalLockScope held(object.GetLock());
    object.handlerRefId = -1;
    object.deletedMark = 1;
    object.SetProxy(nullptr);
    return EResult::Ok;
}
} // namespace nimbral::sonvel
