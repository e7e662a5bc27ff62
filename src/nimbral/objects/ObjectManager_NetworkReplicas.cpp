// The network half's replica protocol: publishing a master, the creation, created, ready and
// recreate messages between a master's peer and its replicas' peers, and a local object of the same
// GUID settled against a peer's creation.
#include "nimbral/objects/ObjectManager_Network.hpp"
#include "nimbral/objects/ObjectManager_NetworkSend.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"

namespace nimbral::sonvel
{
namespace
{
const char* RoleText(bool master) noexcept
{
    return master ? "Master" : "Replica";
}

// True when the four settings all equal Disable; a single setting with another value makes it
// false. SettleLocalObject uses it to decide whether a local master may be displaced at all.
bool AllMigrationDisabled(const MigrationSettings& settings) noexcept
{
    const NameId& off = MigrationSettings::Disable();
    return settings.GetGiveMasterRole() == off && settings.GetAcquireMasterRole() == off &&
           settings.GetReplaceGoneMaster() == off && settings.GetResolveMasterConflict() == off;
}

ObjectGUID GuidOf(const ObjectDescriptor& descriptor) noexcept
{
    return ObjectGUID(descriptor.GetGuid().GetData(), descriptor.GetGuid().GetCount());
}

// A null pointer becomes a default-constructed GUID, so SettleLocalObject can still log and
// compare the id of a peer whose persistent id was not found.
ObjectGUID AsBytes(const ByteVector* bytes) noexcept
{
    return bytes ? ObjectGUID(bytes->Data(), bytes->Count()) : ObjectGUID();
}

} // namespace

// Builds the creation from the object's current state and sends it to one peer. It checks neither
// presence nor route, so callers must do that first: PublishMasterObject through its reaches test,
// AddReplica by adding the route, OnCreateReplica by requiring a present peer.
EResult ObjectManager_Network::CreateReplicaUnicast(S32 peer, NetObject& object) noexcept
{
    CreateReplicaEvent create;
    const U32 local = mCommon ? mCommon->GetLocalPeer() : 0;
    // The receiver files its replica under this id together with the sending peer, and later
    // messages such as MasterDeleted name the object by it. A receiver refuses a creation whose id
    // is 0.
    create.masterNetId.Set(object.GetNetId(local));
    // Without a descriptor the receiver could build nothing, so a failure here ends the call
    // before anything is traced or sent.
    if (create.descriptor.Set(&object.GetDescriptor()).HasFailed())
        return EResult::Failed;
    create.replicationMode.Set(object.replicationMode);
    create.migrationSettings.Set(object.migrationSettings);
    create.activationTime.Set(object.activationTime);
    create.majorVersion.Set(object.majorVersion);
    create.minorVersion.Set(object.minorVersion);
    create.objectFlags.Set(object.GetDeactivatedMask());
    // The cookie ties the peer's answer to this particular route. The receiver stores it in its
    // object, InitNetObject sends it back, and OnReplicaCreatedMessage compares it with the
    // route's sequence at that time. If 3 was sent and the sequence has since become 4, the answer
    // carrying 3 is dropped as stale.
    const U16 cookie = object.GetRoutes().GetRouteSequence(U32(peer));
    create.cookie.Set(cookie);
    Vorn::String details = NetworkGuidDetails(object.GetGuid());
    details << "(SessionPeerId " << U32(peer) << ") (Cookie " << cookie << ")";
    Trace("[[M_OUT]]", "object::CreateReplicaUnicast", details);
    return SendToPeer(*this, peer, "PeerChannel.ObjectManager.CreateReplicaUnicast", create);
}

// Announces an initialized master to the peers that already have a route to it. Routes added
// before this call produced no message, because AddReplica announces published objects alone, so
// this pass catches up on them. The results of the single sends are not collected: the object
// counts as published even if no peer was reached.
EResult ObjectManager_Network::PublishMasterObject(NetObject& object) noexcept
{
    if (!mCommon || object.GetState() != NetObject::INITIALIZED)
        return LogFailure(mCore);
    ObjectLog(mCore,
              [&](Vorn::String& line) {
                  line << "ObjectManager_Network::PublishMasterObject(" << object.GetGuid().ToString() << ")";
              });
    // A peer must both be present in the session and hold a route on this object. The record is
    // tested first because a slot below the peer count may have none.
    const auto reaches = [&](U32 peer)
    {
        const ObjectManager_Common::SessionPeer* record = mCommon->GetSessionPeer(peer);
        return record && record->present && object.HasRoute(peer);
    };
    if (object.replicationMode.mode == ReplicationMode::UniqueSessionPeerMode())
    {
        // In unique-peer mode one peer at most is told. The value -1 names no peer and must be
        // ruled out before the conversion to U32, which would turn it into a huge index.
        const S32 only = object.replicationMode.peer;
        if (only != -1 && reaches(U32(only)))
            CreateReplicaUnicast(only, object);
    }
    else
        for (U32 peer = 0; peer < mCommon->GetSessionPeerCount(); ++peer)
            if (reaches(peer))
                CreateReplicaUnicast(S32(peer), object);
    // Set after the loop, so that from now on AddReplica sends a creation itself when it adds a
    // route, and OnCreateReplica accepts requests for this object.
    object.published = 1;
    object.migrationTarget = -1;
    return EResult::Ok;
}

// Sends the creation of an already published master to one present peer. Unlike AddReplica it adds
// no route and looks at no replication mode; it only repeats the announcement. An Ok answer means
// the request was accepted, not that the message went out, since the send result is not passed on.
EResult
ObjectManager_Network::OnCreateReplica(const object::internal::inEvent::CreateReplica& request) noexcept
{
    const S32 peer = request.peer;
    const ObjectManager_Common::SessionPeer* record =
        mCommon && peer >= 0 ? mCommon->GetSessionPeer(U32(peer)) : nullptr;
    if (!record || !record->present)
    {
        // The two refusals differ for the requester: a peer with a record that is not present
        // gives PeerNotPublished, while a negative or unknown peer, or a missing common half,
        // gives Failed.
        const EResult refused(record ? EResult::PeerNotPublished : EResult::Failed);
        Vorn::String details;
        details << ": " << refused.ToString();
        Trace("[[E_IN ]]", "object::internal::inEvent::CreateReplica", details);
        return refused;
    }
    ObjectProxy* proxy = FindProxyWithHandleId(request.objectRefId);
    if (!proxy)
    {
        const EResult refused(EResult::Failed);
        Vorn::String details;
        details << ": " << refused.ToString();
        Trace("[[E_IN ]]", "object::inEvent::CreateReplica", details);
        return refused;
    }
    Vorn::String details = NetworkGuidDetails(proxy->guid);
    details << "(ObjectRefId " << U32(request.objectRefId) << ")(SessionPeerId " << U32(peer) << ")";
    Trace("[[E_IN ]]", "object::internal::inEvent::CreateReplica", details);
    // The proxy must be an active, bound master with a published object. An unpublished object
    // needs no message here, because PublishMasterObject will tell its routed peers.
    if (!proxy->active || !proxy->bound || proxy->role != ObjectProxy::ROLE_MASTER || !proxy->netObject ||
        !proxy->netObject->published)
        return LogFailure(mCore);
    CreateReplicaUnicast(peer, *proxy->netObject);
    return EResult::Ok;
}

// Gives one peer a route to a master and, if the master is published, announces it there. A
// request is honoured in manual and simulation-camera mode; forced skips that mode test, which
// OnRecreateReplicaMessage relies on to renew a replica in whatever mode the object has. The other
// conditions hold even when forced.
EResult ObjectManager_Network::AddReplica(const object::inEvent::AddReplica& request, bool forced) noexcept
{
    const auto refused = [&](const char* what)
    { TraceRefusedPeerRequest("object::inEvent::AddReplica", what, request.objectRefId, request.peer); };
    const ObjectManager_Common::SessionPeer* record =
        mCommon && request.peer >= 0 ? mCommon->GetSessionPeer(U32(request.peer)) : nullptr;
    // The test is for routeAdded, not for present as in OnCreateReplica: what matters here is
    // whether objects may be routed to the peer.
    if (!record || !record->routeAdded)
    {
        refused("Peer not found ");
        return EResult::PeerNotPublished;
    }
    const U32 peer = U32(request.peer);
    ObjectProxy* proxy = FindProxyWithHandleId(request.objectRefId);
    if (proxy)
    {
        Vorn::String details = NetworkGuidDetails(proxy->guid);
        details << "(SessionPeerId " << peer << ")";
        Trace("[[E_IN ]]", "object::inEvent::AddReplica", details);
        const NameId& mode = proxy->replicationMode.mode;
        NetObject* object = proxy->netObject;
        if (proxy->active && proxy->bound && proxy->role == ObjectProxy::ROLE_MASTER &&
            (forced || mode == ReplicationMode::ManualMode() ||
             mode == ReplicationMode::SimulationCameraMode()))
        {
            if (!object)
                ObjectLog(mCore, [](Vorn::String& line)
                          { line << "ObjectManager_Network::AddReplica - Object not found."; });
            else
            {
                // Both flags carry the outcome out of the locked block, so the message can be sent
                // and the result chosen after the lock is gone.
                bool routed = false;
                bool announce = false;
                {
                    OptionalLockScope held(object->GetLock());
                    if (object->IsRouteAllowed(peer, true))
                    {
                        ObjectLog(mCore,
                                  [&](Vorn::String& line)
                                  {
                                      line << "ObjectManager_Network::AddReplica " << object->Describe()
                                           << " SessionPeerId=" << peer;
                                  });
                        // The route has to exist before the creation is sent, because
                        // CreateReplicaUnicast reads the cookie from this route's sequence.
                        mCommon->AddRoute(mCore, *object, peer);
                        routed = true;
                        // For an unpublished object the route alone is enough for now;
                        // PublishMasterObject walks the routes later and sends the creation then.
                        announce = object->published != 0;
                    }
                }
                // Sent once the object's lock is released.
                if (announce)
                    CreateReplicaUnicast(request.peer, *object);
                if (routed)
                    return EResult::Ok;
            }
        }
    }
    // Reached whenever no route was added: no proxy, a proxy that is not an active bound master, a
    // mode that does not take requests, no object behind the proxy, or a route the object does not
    // allow. The traced text is the same for all of them.
    refused("Proxy not found");
    return EResult::Failed;
}

// Ties a discovered replica to its local proxy and tells the master's peer that the replica
// exists. OnCreateReplicaMessage calls it once the proxy is active and bound, and unbinds the
// proxy again if the result code is below 1. A master on either side, proxy or object, is refused,
// since a master has nobody to report to.
EResult ObjectManager_Network::InitNetObject(ObjectProxy& proxy, NetObject& object) noexcept
{
    const bool objectIsMaster = object.GetRole() == NetObject::ROLE_MASTER;
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::InitNetObject for " << proxy.guid.ToString() << "(Role "
                       << RoleText(proxy.role == ObjectProxy::ROLE_MASTER) << ")(Object is master "
                       << TrueFalse(objectIsMaster) << ")";
              });
    if (proxy.role == ObjectProxy::ROLE_MASTER || objectIsMaster || !mCommon)
        return LogFailure(mCore);
    // Handle and handler are set before the state is looked at, so an object already waiting for
    // deletion also knows its proxy.
    object.objectRefId = proxy.handle;
    object.SetHandler(proxy.handler);
    // An object in delayed deletion keeps that state and no ReplicaCreated goes out, so the master
    // does not start sending to a replica that is about to go. The call still counts as a success.
    if (object.GetState() == NetObject::DELAYED_DELETE)
    {
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::InitNetObject object " << proxy.guid.ToString()
                           << " is in DelayedDelete status";
                  });
        return EResult::Ok;
    }
    // Leaving CONSTRUCTED also takes the object out of what ScanForReplica reports, which is
    // limited to replicas still in that state.
    object.SetState(NetObject::INITIALIZED);
    const U32 master = object.GetRoles().masterPeerId.Get();
    ReplicaCreatedEvent created;
    created.guid.Set(proxy.guid.GetBytes().Data(), proxy.guid.GetCount());
    // Both ids are needed at the other end: the master files this replica under replicaNetId, and
    // checks masterNetId against its own to see that the answer is meant for its present object.
    created.replicaNetId.Set(object.GetNetId(mCommon->GetLocalPeer()));
    created.masterNetId.Set(object.GetNetId(master));
    created.cookie.Set(object.cookie);
    Vorn::String details = NetworkGuidDetails(proxy.guid);
    details << "(SessionPeerId " << master << ") (Cookie " << object.cookie << ")";
    Trace("[[M_OUT]]", "object::ReplicaCreatedUnicast", details);
    return SendToPeer(*this, S32(master), "PeerChannel.ObjectManager.ReplicaCreatedUnicast", created);
}

// Asks the master's peer to throw away this replica's route and create the replica again. The
// master finds its object through this peer and this peer's net id, which it learned from the
// ReplicaCreated message. The flag is raised before the send, so it stays set even when sending
// fails.
EResult ObjectManager_Network::RequestRecreate(NetObject& object) noexcept
{
    object.recreateRequested = 1;
    const U32 master = object.GetRoles().masterPeerId.Get();
    Vorn::String details = NetworkGuidDetails(object.GetGuid());
    details << "(SessionPeerId " << master << ")";
    Trace("[[M_OUT]]", "object::RecreateReplicaUnicast", details);
    RecreateReplicaEvent recreate;
    recreate.netId.Set(object.GetNetId(mCommon ? mCommon->GetLocalPeer() : 0));
    return SendToPeer(*this, S32(master), "PeerChannel.ObjectManager.RecreateReplicaUnicast", recreate);
}

// Registers an observer for a group type and instance, then reports the replicas already here that
// match. Activation comes first; creations that arrive afterwards reach the observer through
// OnCreateReplicaMessage, which resolves it by the same group and instance.
EResult
ObjectManager_Network::ScanForReplica(const objectObserver::internal::inEvent::ScanForReplica& scan) noexcept
{
    Trace("[[E_IN ]]", "object::inEvent::ScanForReplica", ": ");
    if (!mCommon)
        return EResult::Failed;
    const auto range = [&](Vorn::String& line)
    {
        line << "(objectGroupType - " << NameText(scan.groupType) << ")(objectGroupInstance - "
             << scan.groupInstance << ")";
    };
    if (mCommon->GetGroupObservers()
            .Activate(mCore, scan.observerHandlerRefId, scan.groupType, scan.groupInstance)
            .HasFailed())
    {
        // A failed activation is only logged: no object is reported, yet the requester gets Ok.
        // Callers cannot tell the two outcomes apart by the result.
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::ScanForReplica - Failed";
                      range(line);
                  });
        return EResult::Ok;
    }
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::ScanForReplica";
                  range(line);
              });
    mCommon->VisitObjects(
        [&](NetObject& object)
        {
            OptionalLockScope held(object.GetLock());
            const ObjectDescriptor& descriptor = object.GetDescriptor();
            // Only replicas still in CONSTRUCTED state are reported, that is, those InitNetObject
            // has not yet taken up for a proxy. Masters and initialized replicas are passed over
            // even when group and instance match.
            if (object.GetRole() == NetObject::ROLE_REPLICA && object.GetState() == NetObject::CONSTRUCTED &&
                descriptor.GetGroup() == scan.groupType && descriptor.GetValue() == scan.groupInstance)
                ObjectGroupObservers::Invoke(mCore, mCommon->GetPoster(true), mSessionRefId,
                                             scan.observerHandlerRefId, -1, true,
                                             S32(object.GetRoles().masterPeerId.Get()), descriptor,
                                             object.replicationMode, object.migrationSettings);
        });
    return EResult::Ok;
}

// Answers with one record for each proxy in the handle table, whether or not an object is bound to
// it. The answer is one event carrying the whole list, with requestWord handed back unchanged so
// that the requester can match it to its question.
EResult ObjectManager_Network::Scan(S32 requestWord, S32 answerHandlerRefId) noexcept
{
    Trace("[[E_IN ]]", "object::inEvent::Scan", ": ");
    if (answerHandlerRefId == -1)
        return EResult::Failed;
    object::outEvent::Scan answer;
    answer.requestWord = requestWord;
    const S32 local = mCommon ? S32(mCommon->GetLocalPeer()) : -1;
    // Only this thread changes the proxy table, so the walk needs no proxy lock; the master is read
    // under its object's lock.
    for (const auto& entry : mHandles)
    {
        const ObjectProxy& proxy = *entry.second;
        // A fresh record for each proxy keeps values from leaking between entries. An unbound
        // proxy leaves masterPeerId at its default, and one without a descriptor leaves type and
        // group at theirs.
        object::outEvent::Scan::Record record;
        record.objectRefId = proxy.handle;
        record.localPeerId = local;
        if (proxy.bound && proxy.netObject)
        {
            OptionalLockScope held(proxy.netObject->GetLock());
            record.masterPeerId = S32(proxy.netObject->GetRoles().masterPeerId.Get());
        }
        if (const ObjectDescriptor* descriptor = proxy.GetDescriptor())
        {
            record.objectType = descriptor->GetObjectType();
            record.groupType = descriptor->GetGroup();
            record.groupInstance = descriptor->GetValue();
        }
        record.guid = proxy.guid;
        record.role = proxy.role;
        record.majorVersion = proxy.majorVersion;
        record.minorVersion = proxy.minorVersion;
        // If the list cannot grow, the whole answer is given up; a partial list is never sent.
        if (!answer.records.PushBack(record))
            return LogFailure(mCore);
    }
    Trace("[[E_OUT]]", "object::outEvent::Scan", ": ");
    if (mCore)
        mCore->Invoke(&answer, answerHandlerRefId);
    return EResult::Ok;
}

// --- Messages from peers -------------------------------------------------------------------------

EResult ObjectManager_Network::OnCreateReplicaMessage(const DataContainer* message, S32 sender) noexcept
{
    // Nothing is made from a creation that is not of the registered descriptor class of the type it
    // names, names no object net id, or comes from no peer of the session.
    const auto* create = message && IsA<CreateReplicaEvent>(*message)
                             ? static_cast<const CreateReplicaEvent*>(message)
                             : nullptr;
    // A missing message or one of another class leaves create null, and held then follows as null,
    // so the single test below covers those cases as well as an absent descriptor.
    const DataContainer* held = create ? create->descriptor.Get() : nullptr;
    const ObjectManager_Common::SessionPeer* record =
        mCommon && sender >= 0 ? mCommon->GetSessionPeer(U32(sender)) : nullptr;
    // The order matters. The class of held is checked before it is cast, and mRegistry before it
    // is dereferenced. A non-null record implies that mCommon exists, which the rest of this
    // method and CreateNetObjectOnDiscovery rely on. A creation that claims to come from the local
    // peer is refused too.
    if (!held || !IsA<ObjectDescriptor>(*held) || !mRegistry || !record || !record->present ||
        U32(sender) == mCommon->GetLocalPeer() || create->masterNetId.Get() == 0 ||
        ObjectManager_Common::CheckDescriptorClass(*mRegistry, static_cast<const ObjectDescriptor&>(*held))
            .HasFailed())
        return LogFailure(mCore);
    const auto& descriptor = static_cast<const ObjectDescriptor&>(*held);
    const ObjectGUID guid = GuidOf(descriptor);
    Vorn::String details = NetworkGuidDetails(guid);
    details << "(SessionPeerId " << U32(sender) << ") (Cookie " << create->cookie.Get() << ")";
    Trace("[[M_IN ]]", "object::CreateReplica", details);

    bool swapped = false;
    // One GUID can stand for one object here at a time. An object already holding it must either
    // win, in which case its answer ends the call, or be deleted by SettleLocalObject before the
    // new one is made. After a true result local must not be used again.
    if (NetObject* local = GetNetObject(guid))
    {
        EResult answer(EResult::Ok);
        if (!SettleLocalObject(*local, *create, sender, swapped, answer))
            return answer;
    }
    NetObject* object = nullptr;
    const EResult made = CreateNetObjectOnDiscovery(*create, descriptor, sender, object);
    // Only a positive code counts as success. The object may be set even on failure, when building
    // worked but a later step such as inserting the net id did not; it then has to be torn down
    // here.
    if (made.GetCode() <= 0)
    {
        DestroyNetObject(object);
        return LogFailure(mCore);
    }
    ObjectProxy* proxy = FindProxyWithObjectGUID(guid);
    // Without a proxy nobody has asked for this GUID yet, so the group observer registered for it,
    // if there is one, is told. The object stays and can be reported by a later scan. A replica
    // that has just replaced a local object is not announced this way.
    if (!proxy)
    {
        if (swapped)
            return EResult::Ok;
        S32 observer = -1;
        if (mCommon->GetGroupObservers()
                .Resolve(mCore, observer, descriptor.GetGroup(), descriptor.GetValue())
                .HasSucceeded())
            ObjectGroupObservers::Invoke(mCore, mCommon->GetPoster(true), mSessionRefId, observer, -1, true,
                                         sender, object->GetDescriptor(), object->replicationMode,
                                         object->migrationSettings);
        return EResult::Ok;
    }
    // Taken for the log alone; the decision further down reads the flags anew.
    const bool ready = proxy->active && proxy->bound;
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::OnCreateReplicaMessage " << descriptor.Describe()
                       << " SenderPeerId=" << U32(sender) << "(Role "
                       << RoleText(proxy->role == ObjectProxy::ROLE_MASTER) << ")(Ready " << TrueFalse(ready)
                       << ")";
              });
    // SettleLocalObject resets the proxy of an object it displaces, so this branch is for a master
    // proxy that was not reached that way, for instance because no object of this GUID was found.
    if (proxy->role == ObjectProxy::ROLE_MASTER)
    {
        // The sender's settings decide here, not the local ones: unless its conflict setting is
        // Active the local master role stands, and the object just made from the creation is
        // destroyed again.
        if (create->migrationSettings.Get().GetResolveMasterConflict() != MigrationSettings::Active())
        {
            ObjectLog(
                mCore,
                [&](Vorn::String& line)
                {
                    line << "ObjectManager_Network::OnCreateReplicaMessage - Failed to resolve a replica "
                            "because a master proxy is locally present"
                         << proxy->ToString() << " SenderPeerId=" << U32(sender);
                });
            DestroyNetObject(object);
            return EResult::Ok;
        }
        // The role is given up before the owner hears of it, so a handler that looks at the proxy
        // during MasterRoleLost already finds a replica. A proxy without a handler, marked by -1,
        // loses the role with no event.
        proxy->ResetToReplica();
        Trace("[[E_OUT]]", "object::outEvent::MasterRoleLost", NetworkGuidDetails(guid));
        object::outEvent::MasterRoleLost lost;
        lost.objectRefId = proxy->handle;
        lost.peer = sender;
        if (mCore && proxy->handler != -1)
            mCore->Invoke(&lost, proxy->handler);
    }
    proxy->ResolveMaster(mCore, object, guid, sender, object->activationTime, object->majorVersion,
                         object->minorVersion, object->replicationMode, object->migrationSettings);
    // The proxy keeps a descriptor of its own, so the values that came with the creation are
    // copied into it, or the two would disagree. A proxy without one is left alone.
    if (DataContainer* own = proxy->descriptor.Get())
        own->AssignFrom(object->GetDescriptor());
    // The flags are read again because ResetToReplica and ResolveMaster may have run since ready
    // was computed. For a proxy that is not active and bound, no ReplicaCreated is sent from here
    // and the call still succeeds.
    if (proxy->active && proxy->bound && InitNetObject(*proxy, *object).GetCode() < 1)
    {
        proxy->Unbind();
        return LogFailure(mCore);
    }
    return EResult::Ok;
}

// Decides between a local object and a peer's creation of the same GUID. False means the local
// object stays and answer is the caller's result. True means it has been notified, unbound and
// deleted, so the caller's reference is dead and the creation may go on. The tests run in order:
// migration switched off, the descriptor's own decision, same master, pending deletion, then
// versions, times and peer ids.
bool ObjectManager_Network::SettleLocalObject(NetObject& local, const CreateReplicaEvent& create, S32 sender,
                                              bool& swapped, EResult& answer) noexcept
{
    const auto& incoming = static_cast<const ObjectDescriptor&>(*create.descriptor.Get());
    // Always returns false, so that a branch can log its reason, set the answer to Ok and leave in
    // one statement.
    const auto keep = [&](const char* why)
    {
        ObjectLog(mCore, [&](Vorn::String& line)
                  { line << "ObjectManager_Network::OnCreateReplicaMessage - Keep local: " << why; });
        answer = EResult::Ok;
        return false;
    };
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::OnCreateReplicaMessage - Object already exists, check "
                          "migration(Object "
                       << local.Describe() << ")(SenderPeerId=" << U32(sender) << ")";
              });
    const bool master = local.GetRole() == NetObject::ROLE_MASTER;
    // A replica of the sender's own object: the master created it again (a recreate), no conflict.
    const bool sameMaster = !master && local.GetRoles().masterPeerId.Get() == U32(sender);
    // Marks the two cases that have already logged why the local object goes. It affects the log
    // alone: every path that gets past the tests ends in a swap.
    bool giveWay = false;
    bool announceDeletion = false;
    ReplicationMode announcedMode;
    ObjectProxy* proxy = nullptr;
    {
        OptionalLockScope held(local.GetLock());
        // This protects local masters only. A local replica with all migration disabled goes on to
        // the tests below, since its own master may be creating it again.
        if (master && AllMigrationDisabled(local.migrationSettings))
        {
            ObjectLog(
                mCore,
                [&](Vorn::String& line)
                {
                    line << "ObjectManager_Network::OnCreateReplicaMessage - Replica creation over local "
                            "master blocked, only possible when migration is enabled"
                         << incoming.Describe() << " SenderPeerId=" << U32(sender);
                });
            answer = EResult::Ok;
            return false;
        }
        // The descriptor class has the first say. Its local descriptor is then copied to the
        // proxy's, so that any change made during the decision shows there too. This happens even
        // if the local object is kept afterwards.
        const U32 decision = local.GetDescriptor().ResolveMasterConflict(incoming);
        if (ObjectProxy* proxy = local.GetProxy())
            if (DataContainer* own = proxy->descriptor.Get())
                own->AssignFrom(local.GetDescriptor());
        // A local win is ignored when the sender is already this replica's master: there is no
        // rival, and refusing would leave the master waiting for a replica it has just created
        // again.
        if (decision == ObjectDescriptor::TAKE_LOCAL_MASTER && !sameMaster)
            return keep("ObjectDescriptor::TakeLocalMaster");
        if (sameMaster)
        {
            ObjectLog(mCore,
                      [](Vorn::String& line) {
                          line << "ObjectManager_Network::OnCreateReplicaMessage - Replica created again by its "
                                  "master";
                      });
            giveWay = true;
        }
        else if (local.GetState() == NetObject::DELAYED_DELETE)
        {
            ObjectLog(mCore, [](Vorn::String& line)
                      { line << "ObjectManager_Network::OnCreateReplicaMessage - Swapping masters"; });
            giveWay = true;
        }
        else if (decision == ObjectDescriptor::BY_VERSIONS)
        {
            // The id compared is that of the peer holding the master, which for a local replica is
            // its remote master and not this peer.
            const ObjectGUID localId =
                master ? AsBytes(&mCommon->localPersistentId)
                       : AsBytes(GetPeerPersistentId(S32(local.GetRoles().masterPeerId.Get())));
            const ObjectGUID senderId = AsBytes(GetPeerPersistentId(sender));
            const U32 major = create.majorVersion.Get(), minor = create.minorVersion.Get();
            const U32 time = create.activationTime.Get();
            ObjectLog(mCore,
                      [&](Vorn::String& line)
                      {
                          line << "ObjectManager_Network::OnCreateReplicaMessage - local (peerId "
                               << localId.ToString() << ", majorVersion " << local.majorVersion
                               << ", minorVersion " << local.minorVersion << ", activationTime "
                               << local.activationTime << "), sender (peerId " << senderId.ToString()
                               << ", majorVersion " << major << ", minorVersion " << minor
                               << ", activationTime " << time << ")";
                      });
            // The higher version wins, major before minor. With 2.5 here, an incoming 1.9 or 2.4
            // leaves the local object in place, while 2.6 or 3.0 replaces it, and an equal 2.5
            // goes on to the activation time.
            if (major < local.majorVersion)
                return keep("localMajorVersionBigger");
            if (major == local.majorVersion && minor < local.minorVersion)
                return keep("sameMajorVersion && localMinorVersionBigger");
            if (major == local.majorVersion && minor == local.minorVersion)
            {
                // At equal versions the smaller activation time wins. With 100 here, an incoming
                // 140 is turned away and an incoming 90 takes over.
                if (local.activationTime < time)
                    return keep("sameMajorVersion && sameMinorVersion && localSessionTimeSamller");
                if (local.activationTime == time)
                {
                    // The last tie-break is the smaller persistent id. Two masters in conflict
                    // thus come to matching results: the peer with the smaller id keeps its
                    // object, while the other, comparing the same two ids from its side, lets its
                    // own go.
                    if (localId < senderId)
                        return keep("sameMajorVersion && sameSessionTime && sameMinorVersion && "
                                    "localPeerIdSmaller");
                    if (localId == senderId)
                    {
                        // With equal ids as well nothing is left to tell the two apart, so the
                        // local object stays and the creation is reported as failed, unlike the
                        // other kept cases, which answer Ok.
                        answer = EResult::Failed;
                        return false;
                    }
                }
            }
        }
        if (!giveWay)
            ObjectLog(mCore, [](Vorn::String& line)
                      { line << "ObjectManager_Network::OnCreateReplicaMessage - Swapping to Replica"; });
        // Tells the caller that this creation replaces an object, which keeps it from being
        // announced to a group observer as a new discovery.
        swapped = true;
        proxy = local.GetProxy();
        if (proxy)
        {
            // A simulation-camera master's replicas were made by relevance: they all go.
            announceDeletion = proxy->role == ObjectProxy::ROLE_MASTER &&
                               proxy->replicationMode.mode == ReplicationMode::SimulationCameraMode() &&
                               local.published;
            // Mode, role and published flag have to be read before ResetToReplica, since the
            // broadcast below still speaks for the old master.
            announcedMode = proxy->replicationMode;
            proxy->ResetToReplica();
        }
    }
    if (announceDeletion)
    {
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::OnCreateReplicaMessage - PeerBroadcastReplicaDeletion "
                              "SimulationCameraMode ("
                           << local.GetGuid().ToString() << ") (PeerId " << U32(sender) << ")";
                  });
        // Sent with the object's lock released but before the object is deleted, because the
        // message takes its net id and GUID from it.
        PeerBroadcastMasterDeleted(local, announcedMode, false, false);
    }
    // The removal notice is given while the object is still whole and still attached to its proxy;
    // unbinding and deletion follow in that order.
    NotifyRemoveObjectOperation(local, 2, sender);
    // The proxy is detached only if it still points at this object. Left bound, it would hold a
    // pointer to deleted memory once the next step has run.
    if (proxy && proxy->netObject == &local)
        proxy->Unbind();
    DeleteNetObject(local);
    return true;
}

// Builds and registers a replica from a creation the caller has checked; mCommon, mRegistry and a
// valid sender are taken for granted. The out parameter tells who cleans up: while it is null a
// failure has been dealt with here, once it is set the caller must destroy the object if the
// result is a failure.
EResult ObjectManager_Network::CreateNetObjectOnDiscovery(const CreateReplicaEvent& create,
                                                          const ObjectDescriptor& descriptor, S32 sender,
                                                          NetObject*& created) noexcept
{
    created = nullptr;
    const ObjectManager_Common::Parameters& parameters = mCommon->GetParameters();
    const SessionPeerId master{U32(sender)};
    // While the host is unknown, marked by -1, the sender stands in for it.
    const SessionPeerId host(mCommon->hostPeerId == -1 ? U32(sender) : U32(mCommon->hostPeerId));
    auto* object = NewObject<NetObject>(descriptor,
                                        ObjectPeerRoles(host, master, SessionPeerId(mCommon->GetLocalPeer())),
                                        parameters.maxPeers, ObjectFactory::GetCurrent(), parameters.locking);
    if (!object)
        return LogFailure(mCore);
    object->SetServices(&mCommon->GetServices());
    object->replicationMode = create.replicationMode.Get();
    object->migrationSettings = create.migrationSettings.Get();
    object->activationTime = create.activationTime.Get();
    // Kept unchanged until InitNetObject returns it to the master, which may be much later if no
    // proxy exists yet.
    object->cookie = create.cookie.Get();
    const ObjectTypeRecord* type = mRegistry->FindObjectType(descriptor.GetObjectType().GetId());
    const EResult built =
        object->InitializeFromDescriptor(mCore, descriptor, type, -1, U16(create.majorVersion.Get()),
                                         U16(create.minorVersion.Get()), create.objectFlags.Get());
    if (built.HasFailed())
    {
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::CreateNetObjectOnDiscovery - Build failed"
                           << object->GetGuid().ToString() << " ( " << NameText(descriptor.GetObjectType())
                           << " )";
                  });
        // The object has no route and is in no table yet, so it can be deleted directly.
        DeleteObject(object);
        return built;
    }
    ObjectLog(mCore, [&](Vorn::String& line)
              { line << "ObjectManager_Network::CreateNetObjectOnDiscovery " << object->Describe(); });
    // The replica needs a route back to its master; the sender is the only peer it gets one for
    // here.
    mCommon->AddRoute(mCore, *object, U32(sender));
    object->GetRoutes().SetPeerLinkState(1, U32(sender));
    // From here the object has a route and is about to enter the tables, so later failures leave
    // it to the caller, who removes it with DestroyNetObject.
    created = object;
    const U16 masterNetId = U16(create.masterNetId.Get());
    ObjectLog(
        mCore,
        [&](Vorn::String& line)
        { line << "*ObjectNetId : Inserting peer " << U32(sender) << " ObjectNetId " << masterNetId; },
        4);
    // Makes the object known under the sender and the sender's own net id for it, so that the
    // master's later messages can name it by that id.
    if (mCommon->InsertPeerNetId(U32(sender), masterNetId, *object).HasFailed())
        return LogFailure(mCore);
    const EResult inserted = mCommon->InsertNetObject(mCore, *object);
    if (inserted.HasFailed())
        return inserted;
    // Observation starts only after both insertions succeeded, so a creation that fails there
    // never gets this far. The observer can be absent, in which case no serialization is
    // requested.
    object->AttachObserver(mCore, &mCommon->GetObserver());
    if (AgentObserverImplementation* observer = object->GetAgentObserver())
        observer->RequestSerialize(mCore, U32(sender));
    return inserted;
}

// The master's side of the handshake: a peer reports that its replica is bound. A report that is
// merely out of date is logged and answered with Ok; one that contradicts the object's role or
// routes is a failure. An accepted report records the replica's net id, marks the link, requests
// serialization and posts the follow-up work.
EResult ObjectManager_Network::OnReplicaCreatedMessage(const DataContainer* message, S32 sender) noexcept
{
    if (!message || !IsA<ReplicaCreatedEvent>(*message) || !mCommon)
        return LogFailure(mCore);
    const auto& created = static_cast<const ReplicaCreatedEvent&>(*message);
    const ObjectGUID guid(created.guid.GetData(), created.guid.GetCount());
    const U16 cookie = U16(created.cookie.Get());
    Vorn::String details = NetworkGuidDetails(guid);
    details << "(SessionPeerId " << U32(sender) << ") (Cookie " << cookie << ")";
    Trace("[[M_IN ]]", "object::ReplicaCreated", details);
    NetObject* object = GetNetObject(guid);
    // The master may have been deleted while the answer was under way, so a missing object is no
    // error.
    if (!object)
    {
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::OnReplicaCreatedMessage - Object not found.("
                           << guid.ToString() << ")(SessionPeerId " << U32(sender) << ")";
                  });
        return EResult::Ok;
    }
    object::internal::inEvent::InvokeReplicaResolved resolved;
    {
        OptionalLockScope held(object->GetLock());
        const bool routed = sender >= 0 && object->HasRoute(U32(sender));
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::OnReplicaCreatedMessage (" << guid.ToString()
                           << ")(SessionPeerId " << U32(sender) << ")(Route Available " << TrueFalse(routed)
                           << ")";
                  });
        const U16 own = object->GetNetId(mCommon->GetLocalPeer());
        // The same GUID can by now belong to another object. If this one has net id 12 and the
        // answer names 9, it was meant for a predecessor and is dropped. This comes before the
        // role test so that such a leftover is not reported as a failure.
        if (own != created.masterNetId.Get())
        {
            ObjectLog(
                mCore,
                [&](Vorn::String& line)
                {
                    line << "ObjectManager_Network::OnReplicaCreatedMessage - Message meant for another "
                            "master ObjectNetId.(Current master "
                         << own << ")(Target master " << created.masterNetId.Get() << ")";
                });
            return EResult::Ok;
        }
        if (object->GetRole() != NetObject::ROLE_MASTER || !routed)
            return LogFailure(mCore);
        const U16 sequence = object->GetRoutes().GetRouteSequence(U32(sender));
        // The peer answered a creation sent for an earlier route. Accepting it would file a net id
        // that belongs to a replica already replaced; the answer to the newer creation carries the
        // matching cookie.
        if (sequence != cookie)
        {
            ObjectLog(
                mCore,
                [&](Vorn::String& line)
                {
                    line << "ObjectManager_Network::OnReplicaCreatedMessage - Object has wrong cookie.( Sent "
                         << cookie << ")( Local " << sequence << ")";
                });
            return EResult::Ok;
        }
    }
    const U16 replicaNetId = U16(created.replicaNetId.Get());
    ObjectLog(
        mCore,
        [&](Vorn::String& line)
        { line << "*ObjectNetId : Inserting peer " << U32(sender) << " ObjectNetId " << replicaNetId; },
        4);
    // After this the peer's ReplicaReady and RecreateReplica messages can be matched to the
    // object, since they carry only the replica's net id. Serialization is requested only once
    // this has worked.
    if (mCommon->InsertPeerNetId(U32(sender), replicaNetId, *object).HasFailed())
        return LogFailure(mCore);
    object->GetRoutes().SetPeerLinkState(1, U32(sender));
    if (AgentObserverImplementation* observer = object->GetAgentObserver())
        observer->RequestSerialize(mCore, U32(sender));
    resolved.objectRefId = object->objectRefId;
    resolved.descriptor.SetCopy(object->GetDescriptor());
    resolved.notificationRefId = object->handlerRefId;
    resolved.peer = sender;
    resolved.guid = guid;
    resolved.replicaNetId = replicaNetId;
    // The initialisation sequence and the application's notice run on the main thread.
    mCommon->Post(mCore, resolved, mCommon->mainHandlerRefId, 0);
    return EResult::Ok;
}

// Finds the object a peer names by its own net id and writes the incoming trace either way: with
// the GUID if the object is found, with the bare id if not. The callers treat null as a message
// about an object already gone and return Ok. The closing parenthesis after the id is added here,
// so idLabel must bring only the opening part.
NetObject* ObjectManager_Network::FindNamedObject(S32 sender, U16 netId, const char* trace,
                                                  const char* missing, const char* idLabel) noexcept
{
    NetObject* object = GetNetObject(sender, netId);
    Vorn::String details;
    if (!object)
    {
        details << ": (ObjectNetId" << netId << ")(SessionPeerId " << U32(sender) << ")";
        Trace("[[M_IN ]]", trace, details);
        ObjectLog(mCore, [&](Vorn::String& line)
                  { line << missing << "(SessionPeerId " << U32(sender) << ")" << idLabel << netId << ")"; });
        return nullptr;
    }
    details = NetworkGuidDetails(object->GetGuid());
    details << "(SessionPeerId " << U32(sender) << ")";
    Trace("[[M_IN ]]", trace, details);
    return object;
}

// Passes a peer's word that its replica is ready on to the master's owner. The lookup works only
// after OnReplicaCreatedMessage has filed the peer's net id, so a ready message that comes before
// it finds no object and is dropped with Ok.
EResult ObjectManager_Network::OnReplicaReadyMessage(const DataContainer* message, S32 sender) noexcept
{
    if (!message || !IsA<ReplicaReadyEvent>(*message))
        return LogFailure(mCore);
    const U16 netId = U16(static_cast<const ReplicaReadyEvent&>(*message).netId.Get());
    NetObject* object =
        FindNamedObject(sender, netId, "object::ReplicaReady",
                        "ObjectManager_Network::OnReplicaReadyMessage - Object not found.", "(ObjectNetId ");
    if (!object)
        return EResult::Ok;
    const bool routed = object->HasRoute(U32(sender));
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::OnReplicaReadyMessage (GUID "
                       << object->GetGuid().ToString() << ")(Route Available " << TrueFalse(routed) << ")";
              });
    // Without a route the sender should hold no replica of this object, and without a handler
    // there is nobody to tell.
    if (!routed || object->handlerRefId == -1)
        return LogFailure(mCore);
    Trace("[[E_OUT]]", "object::outEvent::ResolvedReplicaReady", NetworkGuidDetails(object->GetGuid()));
    object->replicaReadySent = 1;
    object::outEvent::ResolvedReplicaReady ready;
    ready.objectRefId = object->objectRefId;
    ready.peer = sender;
    // Posted to the object's own handler, whereas the replica-created follow-up goes to the main
    // handler.
    mCommon->Post(mCore, ready, object->handlerRefId, 0);
    return EResult::Ok;
}

// Answers RequestRecreate by removing the sender's replica and adding it again, both forced. The
// new creation is judged at the other end by SettleLocalObject, where a replica that still exists
// gives way because the sender is its master. Ok is returned whatever the two steps yield.
EResult ObjectManager_Network::OnRecreateReplicaMessage(const DataContainer* message, S32 sender) noexcept
{
    if (!message || !IsA<RecreateReplicaEvent>(*message))
        return LogFailure(mCore);
    const U16 netId = U16(static_cast<const RecreateReplicaEvent&>(*message).netId.Get());
    NetObject* object = FindNamedObject(sender, netId, "object::RecreateReplica",
                                        "ObjectManager_Network::OnRecreateReplicaMessage - Object not found.",
                                        "(ObjectNetId");
    if (!object)
        return EResult::Ok;
    const bool routed = object->HasRoute(U32(sender));
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::OnRecreateReplicaMessage (" << object->GetGuid().ToString()
                       << ")(SessionPeerId " << U32(sender) << ")(Route Available " << TrueFalse(routed)
                       << ")";
              });
    if (!routed)
        return LogFailure(mCore);
    // The peer's replica goes (it is told) and the master is announced to it anew on a new route.
    // The replication mode stays: removing the route of a unique-peer object's own peer would
    // otherwise widen it to every peer.
    ReplicationMode mode;
    {
        OptionalLockScope held(object->GetLock());
        // A copy is taken under the lock, and the lock is released before RemoveReplica and
        // AddReplica; the latter takes the same lock itself.
        mode = object->replicationMode;
    }
    object::inEvent::RemoveReplica remove;
    remove.objectRefId = object->objectRefId;
    remove.peer = sender;
    RemoveReplica(remove, true);
    {
        OptionalLockScope held(object->GetLock());
        // Restored before the replica is added again, because the creation sent by AddReplica
        // carries the object's replication mode to the peer.
        object->replicationMode = mode;
    }
    object::inEvent::AddReplica add;
    add.objectRefId = object->objectRefId;
    add.peer = sender;
    // Forced, because a request for a mode other than manual or simulation camera would otherwise
    // be refused and the peer would be left with no replica.
    AddReplica(add, true);
    return EResult::Ok;
}
} // namespace nimbral::sonvel

namespace nimbral::sonvel
{
// --- Deletion toward the replicas --------------------------------------------------------------

EResult ObjectManager_Network::PeerBroadcastMasterDeleted(NetObject& object, const ReplicationMode& mode,
                                                          bool delayed, bool dissolve) noexcept
{
    // The mode to announce with is an argument and is not read from the object: SettleLocalObject
    // passes the proxy's mode as it was before the proxy was reset. Mode and peer together select
    // who is told: one peer, all but one, or all.
    const ObjectGUID& guid = object.GetGuid();
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::PeerBroadcastMasterDeleted (ObjectId " << guid.ToString()
                       << ")(Replication Mode" << NameText(mode.mode) << ")(Delayed " << TrueFalse(delayed)
                       << ")";
              });
    MasterDeletedEvent deleted;
    deleted.netId.Set(object.GetNetId(mCommon ? mCommon->GetLocalPeer() : 0));
    deleted.delayed.Set(delayed);
    deleted.dissolve.Set(dissolve);
    Vorn::String details = NetworkGuidDetails(guid);
    // A unique-peer mode that names no peer, marked by -1, has no single target and falls through
    // to the full broadcast; the exclude mode below does the same.
    if (mode.mode == ReplicationMode::UniqueSessionPeerMode() && mode.peer != -1)
    {
        details << "(SessionPeerId " << U32(mode.peer) << ")";
        Trace("[[M_OUT]]", "object::MasterDeletedUnicast", details);
        return SendToPeer(*this, mode.peer, "PeerChannel.ObjectManager.MasterDeletedUnicast", deleted);
    }
    if (mode.mode == ReplicationMode::ExcludeSessionPeerMode() && mode.peer != -1)
    {
        details << "(SessionPeerId " << U32(mode.peer) << ")";
        Trace("[[M_OUT]]", "object::MasterDeletedBroadcast Exclude Peer", details);
        // Here the peer argument names the one to leave out, not the one to reach.
        return SendToPeer<peerChannel::inEvent::SendPeerBroadcastExclude>(
            *this, mode.peer, "PeerChannel.ObjectManager.MasterDeletedBroadcast", deleted);
    }
    Trace("[[M_OUT]]", "object::MasterDeletedBroadcast", details);
    return SendToPeer<peerChannel::inEvent::SendPeerBroadcast>(
        *this, -1, "PeerChannel.ObjectManager.MasterDeletedBroadcast", deleted);
}

// Handles a master's deletion on a peer that holds a replica. It checks that the word comes from
// the replica's present master and leaves what happens next, at once or delayed, to
// HandleMasterDeleted. An unknown net id means the replica is already gone and gives Ok.
EResult ObjectManager_Network::OnMasterDeletedMessage(const DataContainer* message, S32 sender) noexcept
{
    if (!message || !IsA<MasterDeletedEvent>(*message) || !mCommon)
        return LogFailure(mCore);
    const auto& deleted = static_cast<const MasterDeletedEvent&>(*message);
    const U16 netId = U16(deleted.netId.Get());
    NetObject* object =
        FindNamedObject(sender, netId, "object::MasterDeleted",
                        "ObjectManager_Network::OnMasterDeletedMessage - Object not found", "(ObjectId ");
    if (!object)
        return EResult::Ok;
    const ObjectGUID guid = object->GetGuid();
    const U32 master = object->GetRoles().masterPeerId.Get();
    // After the master role has moved, a late deletion from the former master must not take the
    // replica down. If the replica's master is peer 3, a message from peer 2 is ignored. A local
    // master is likewise not removed on a peer's word.
    if (object->GetRole() == NetObject::ROLE_MASTER || U32(sender) != master)
    {
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::OnMasterDeletedMessage - Ignored message from peer "
                           << U32(sender) << " because it isn't current master " << master << ".(ObjectId "
                           << guid.ToString() << ")";
                  });
        return EResult::Ok;
    }
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::OnMasterDeletedMessage dissolve ="
                       << U32(deleted.dissolve.Get() ? 1 : 0) << "(ObjectId " << guid.ToString() << ")";
              });
    mCommon->HandleMasterDeleted(mCore, *object, master, deleted.dissolve.Get(), deleted.delayed.Get());
    return EResult::Ok;
}
} // namespace nimbral::sonvel
