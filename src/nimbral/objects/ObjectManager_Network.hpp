#pragma once

// The network thread's half of one session's object manager: every request about the session's
// objects, the main half's internal requests and the peers' replication messages reach it as
// events. It owns the proxies that join object reference ids to net objects, kept under its proxy
// lock; network thread only.

#include "nimbral/core/OptionalLock.hpp"
#include "nimbral/objects/ObjectProxy.hpp"
#include "nimbral/packer/StreamPackerElement.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"

#include "vorn/containers/Map.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral
{
class Actor;
class CoreImpl;
class DataContainer;
class MillisecondClock;
} // namespace nimbral

namespace nimbral::sonvel
{
class NetObject;
class ObjectManager_Common;
class ObjectTypeRegistry_Common;
class SimulationRelevance;

namespace peerChannel::outEvent
{
class Message;
}
class CreateReplicaEvent;
namespace objectObserver::internal::inEvent
{
class ScanForReplica;
}

// The network thread's half of one session's object manager. Every request about the session's
// objects, the main half's internal requests and the peers' replication messages on the
// "PeerChannel.ObjectManager" channel reach it as events; its dispatch tests each event's class in
// a fixed order. It keeps the proxies that join the application's object reference ids to the net
// objects of the session's object table.
class ObjectManager_Network : public StreamPackerElement
{
public:
    // The core is the network thread's (events it posts leave from that thread); the registry gives
    // the object types; events are handled only while the owner actor, when given, is started.
    ObjectManager_Network(S32 sessionRefId, CoreImpl* core, const ObjectTypeRegistry_Common* registry,
                          const Actor* owner = nullptr) noexcept;
    ~ObjectManager_Network() override;

    // The session's shared part, set when the main half starts and cleared when it stops.
    void SetCommon(ObjectManager_Common* common) noexcept;
    // Destroys the session's net objects and proxies.
    void ReleaseObjects() noexcept;
    ObjectManager_Common* GetCommon() const noexcept { return mCommon; }
    CoreImpl* GetCore() const noexcept { return mCore; }
    S32 GetSessionRefId() const noexcept { return mSessionRefId; }

    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult OnSyncEvent(const CallRecord&, void* data) noexcept override;
    EResult NetInvoke(Event& event) noexcept;
    // No function is served.
    EResult NetInvokeFunction(U32 function) noexcept;

    // The proxy table. Both duplicate tests come before the lock; look-ups take none.
    EResult AddObjectProxy(ObjectProxy* proxy) noexcept;
    ObjectProxy* FindProxyWithHandleId(S32 handle) noexcept;
    ObjectProxy* FindProxyWithObjectGUID(const ObjectGUID& guid) noexcept;
    // Frees the proxy (and its descriptor) back to the pool.
    EResult RemoveProxyWithHandleId(S32 handle) noexcept;
    NetObject* GetNetObject(S32 peer, U16 netId) noexcept;
    NetObject* GetNetObject(const ObjectGUID& guid) noexcept;
    NetObject* GetNetObject(S32 handle) noexcept;
    // A proxy from the pool, reset; null when memory runs out.
    ObjectProxy* TakeProxy() noexcept;
    void ReturnProxy(ObjectProxy* proxy) noexcept;
    U32 GetProxyCount() const noexcept { return mHandles.Count(); }

    // A deleted replica waits this long for its master's role to reappear.
    static constexpr U32 kDelayedDeleteMs = 4000;
    // The network thread's update of the session's objects: delayed deletions that are due, the
    // destruction of retired objects, publishing of new masters that are ready.
    EResult Update() noexcept override { return RunUpdate(); }
    EResult RunUpdate() noexcept;
    // The simulation cameras' judge (null: the simulation pass does nothing); it outlives the half.
    void SetSimulationRelevance(SimulationRelevance* relevance) noexcept { mRelevance = relevance; }
    // For every session peer with routes, in index order, each simulation-camera object learns
    // whether the peer's cameras see it.
    void RunSimulationUpdate() noexcept;
    // Retires the object (destroyed by a later update).
    EResult DeleteNetObject(NetObject& object) noexcept;
    // The object leaves its proxy (code 0 removal, 1 master role acquired, 2 master role migrated
    // away): the handler and the group's observer hear of it as the code and the role say.
    EResult NotifyRemoveObjectOperation(NetObject& object, U32 code, S32 newMaster) noexcept;
    // The application's deletion of the proxy's object.
    EResult Delete(ObjectProxy* proxy, S32 objectRefId, bool dissolve) noexcept;
    // The master starts replicating to the peer (manual and simulation-camera modes, any mode when
    // forced); the peer's replica is created once the master is published.
    EResult AddReplica(const object::inEvent::AddReplica& request, bool forced) noexcept;
    // The master stops replicating to the peer; internal when a replica asked for it.
    EResult RemoveReplica(const object::inEvent::RemoveReplica& request, bool internal) noexcept;
    EResult PeerUnicastReplicaDeletion(S32 peer, NetObject& object, bool delayed) noexcept;
    EResult PeerUnicastMasterReplicaDeletion(S32 master, NetObject& object) noexcept;
    const ObjectTypeRegistry_Common* GetRegistry() const noexcept { return mRegistry; }
    // Tells the master's replicas of its deletion, by unicast or broadcast as the mode routes it.
    EResult PeerBroadcastMasterDeleted(NetObject& object, const ReplicationMode& mode, bool delayed,
                                       bool dissolve) noexcept;
    // Announces a new master to every peer the replication mode allows that has a route to it.
    EResult PublishMasterObject(NetObject& object) noexcept;
    // Sends the master's replica creation to the peer with the route's sequence as the cookie.
    EResult CreateReplicaUnicast(S32 peer, NetObject& object) noexcept;

    // The persistent ids of the session's peers, kept by the main half as peers come and go.
    void SetPeerPersistentId(S32 peer, const ByteVector& id) noexcept;
    void ErasePeerPersistentId(S32 peer) noexcept;
    const ByteVector* GetPeerPersistentId(S32 peer) const noexcept;

    // The object section of a packet for one peer: one record per chosen object (a 14-bit size,
    // the receiver's net id of the object, what its agents write), objects with a priority message
    // first when asked. True when objects remain to be sent to the peer.
    bool SerializeContent(const PackContext& context, BitStream& writer, bool priorityPass) noexcept;
    bool SerializeContent(const PackContext& context, BitStream& writer) noexcept override
    {
        return SerializeContent(context, writer, true);
    }
    // One record: false (nothing left in the stream) when it does not fit before the end.
    bool SerializeNetObject(NetObject& object, U32 transmissionId, U32 end, U32 peer, BitStream& writer,
                            U32 selection, bool priorityPass, U32 contextWord) noexcept;
    // Reads a peer's object section; a record that cannot be placed or read is skipped by its size,
    // and the whole section is always consumed.
    void DeserializeContent(const UnpackContext& context, BitStream& reader) noexcept override;
    // The largest record body the size field holds.
    static constexpr U32 kMaxRecordBits = 16383;
    static constexpr U32 kRecordSizeBits = 14;
    // A message of the application for the object's peers, cut into parts of at most 2048 bits:
    // kind 2 a replica's message to its master, 4 a master broadcast, 8 a master unicast to the
    // target (-1: none).
    EResult ForwardObjectMessage(S32 objectRefId, U32 kind, U32 entryId, DataContainer* message, S32 target,
                                 U32 sessionStep, S32 requester, U64 requestValue, U32 option) noexcept;

    // The master role's hand-over. An offer waits this long for the application's answer.
    static constexpr U32 kGiveTimeoutMs = 2000;
    // The most bits of object state a give carries.
    static constexpr U32 kGiveStateBits = 512000;
    // The system tick count offers are timed with (none: the engine clock).
    void SetTicks(const MillisecondClock* ticks) noexcept { mTicks = ticks; }
    EResult AcquireMasterRole(const object::inEvent::AcquireMasterRole& request) noexcept;
    // Grant: the give answers a replica's acquire request.
    EResult GiveMasterRole(S32 objectRefId, S32 newMaster, const DataContainer* userData,
                           bool grant) noexcept;
    EResult AcceptGiveMasterRoleTransaction(const object::inEvent::AcceptGiveMasterRole& request) noexcept;
    EResult RefuseGiveMasterRole(const object::inEvent::RefuseGiveMasterRole& request) noexcept;
    // Fails every offer older than the time-out (not while a session host migration runs).
    void ExpireGiveTransactions() noexcept;
    U32 GetGiveTransactionCount() const noexcept { return mGiveTransactions.Count(); }
    void OnSessionPeerDiscovered(S32, S32, const PeerDescriptor&, U32, U32,
                                 TransmissionWindow&) noexcept override
    {
    }
    void OnSessionPeerGone(S32, S32, const PeerDescriptor&, U32) noexcept override {}

protected:
    virtual bool IsStarted() const noexcept;

private:
    struct Row;
    EResult OnCreate(const object::internal::inEvent::Create& request) noexcept;
    // The request's proxy, traced with its GUID or as not found.
    ObjectProxy* FindTracedProxy(S32 handle, const char* name) noexcept;
    EResult OnActivate(const object::inEvent::Activate& request) noexcept;
    EResult CreateNetObject(ObjectProxy& proxy, NetObject*& created) noexcept;
    EResult OnDelete(const object::inEvent::Delete& request) noexcept;
    EResult OnPeerBroadcast(const peerChannel::outEvent::Message& message) noexcept;
    EResult OnPeerUnicast(const peerChannel::outEvent::Message& message) noexcept;
    EResult OnCreateReplicaMessage(const DataContainer* message, S32 sender) noexcept;
    EResult OnReplicaCreatedMessage(const DataContainer* message, S32 sender) noexcept;
    EResult OnMasterDeletedMessage(const DataContainer* message, S32 sender) noexcept;
    // The object a peer's message names by the sender's net id, traced with its GUID, or traced and
    // logged (the missing text, the id's label) as not found.
    NetObject* FindNamedObject(S32 sender, U16 netId, const char* trace, const char* missing,
                               const char* idLabel) noexcept;
    EResult OnReplicaReadyMessage(const DataContainer* message, S32 sender) noexcept;
    EResult OnRecreateReplicaMessage(const DataContainer* message, S32 sender) noexcept;
    // Settles a local object of the creation's GUID: true when the creation goes on (the local one
    // was deleted, swapped marks that it was a master or replica given way), false with the answer.
    bool SettleLocalObject(NetObject& local, const CreateReplicaEvent& create, S32 sender, bool& swapped,
                           EResult& answer) noexcept;
    EResult CreateNetObjectOnDiscovery(const CreateReplicaEvent& create, const ObjectDescriptor& descriptor,
                                       S32 sender, NetObject*& created) noexcept;
    // Activates the group's observer and tells it of every discovered replica of the group that no
    // handle took yet.
    EResult ScanForReplica(const objectObserver::internal::inEvent::ScanForReplica& scan) noexcept;
    // Answers the handler at once with a record of every proxy, in handle order (the word comes
    // back in the answer); Failed without a handler.
    EResult Scan(S32 requestWord, S32 answerHandlerRefId) noexcept;
    EResult OnCreateReplica(const object::internal::inEvent::CreateReplica& request) noexcept;
    // The replica's first step toward its master: ReplicaCreatedEvent with the creation's cookie.
    EResult InitNetObject(ObjectProxy& proxy, NetObject& object) noexcept;
    // A replica the proxy asks for again while its net object is marked deleted.
    EResult RequestRecreate(NetObject& object) noexcept;
    EResult OnMasterDeleteReplica(const DataContainer* message, S32 sender) noexcept;
    EResult OnDeleteReplicaMessage(const DataContainer* message, S32 sender) noexcept;
    EResult OnDeleteWithDescriptor(const object::inEvent::DeleteWithDescriptor& request) noexcept;
    // Publishes the added masters that are ready; drops replicas and those published already.
    void PublishAddedMasters() noexcept;
    // Tells the masters of the replicas that became ready.
    void SendReadyReplicas(const Vorn::Vector<NetObject*>& ready) noexcept;
    EResult OnObjectMessage(const object::inEvent::ObjectMessageEvent& event, const char* name) noexcept;
    // The application's settings of one object.
    EResult SetReplicationMode(const object::inEvent::SetReplicationMode& request) noexcept;
    EResult SetMigrationMode(const object::inEvent::SetMigrationMode& request) noexcept;
    // The proxy's descriptor, and its net object's when bound, take the request's members; a
    // descriptor of another class changes nothing (Failed). Nothing is sent.
    EResult UpdateObjectDescriptor(const object::inEvent::UpdateObjectDescriptor& request) noexcept;
    // The proxy whose modes may still change (a master set up and not yet active), or null with
    // the answer: Ok for a replica's, Failed, or the proxy not found.
    ObjectProxy* FindSettableProxy(S32 handle, const char* name, EResult& answer) noexcept;
    EResult Refresh(const object::inEvent::Refresh& request) noexcept;
    EResult SetRefreshRate(const object::inEvent::SetRefreshRate& request) noexcept;
    EResult MementoActivation(const object::inEvent::MementoActivation& request) noexcept;
    EResult MementoActivationBroadcast(const NetObject& object) noexcept;
    EResult OnMementoActivationMessage(const DataContainer* message, S32 sender) noexcept;
    // The engine's scratch space an application message is written into before it is cut.
    U8* MessageScratch() noexcept;
    struct GiveTransaction;
    U32 Ticks() const noexcept;
    void ReleaseGiveTransactions() noexcept;
    EResult OnAcquireMasterRoleMessage(const DataContainer* message, S32 sender) noexcept;
    EResult OnAcquireMasterRoleFailMessage(const DataContainer* message, S32 sender) noexcept;
    EResult PeerUnicastGiveMasterRole(S32 newMaster, const DataContainer* userData, NetObject& object,
                                      const ObjectProxy& proxy) noexcept;
    EResult OnGiveMasterRoleMessage(const DataContainer* message, S32 sender) noexcept;
    EResult AcceptGiveMasterRole(const ObjectGUID& guid, U16 major, S32 sender, const ByteVector& state,
                                 U32 stateBits, const DataContainer* userData) noexcept;
    EResult FailGiveMasterRole(const ObjectGUID& guid, S32 sender, const EResult& reason) noexcept;
    EResult OnGiveMasterRoleFailMessage(const DataContainer* message, S32 sender) noexcept;
    // The object a give's (or an acquire's) failure message names, with its reason; null, traced
    // and logged, when it is unknown or has no handler.
    NetObject* FindFailedObject(const DataContainer* message, S32 sender, bool give,
                                EResult& reason) noexcept;
    // The application's give: refusals tell its handler.
    void PostGiveMasterRoleFail(const ObjectProxy& proxy, S32 newMaster, const EResult& reason) noexcept;
    bool IsSessionHost() const noexcept;
    // Takes the net object out of every table of the session and destroys it.
    void DestroyNetObject(NetObject* object) noexcept;
    void Trace(const char* tag, const char* name, const Vorn::String& details) noexcept;
    // A per-peer request refused: "[[E_IN ]] <name>: <what>(ObjectRefId <id>)(SessionPeerId <peer>)".
    void TraceRefusedPeerRequest(const char* name, const char* what, S32 objectRefId, S32 peer) noexcept;

    S32 mSessionRefId;
    CoreImpl* mCore;
    const ObjectTypeRegistry_Common* mRegistry;
    const Actor* mOwner;
    ObjectManager_Common* mCommon = nullptr;
    // Handles in unsigned order.
    Vorn::Map<U32, ObjectProxy*> mHandles;
    Vorn::Map<ObjectGUID, ObjectProxy*> mGuids;
    OptionalLock mProxyLock{true};
    Vorn::Vector<ObjectProxy*> mFreeProxies;
    Vorn::Map<S32, ByteVector> mPeerIds;
    Vorn::Vector<U8> mMessageScratch;
    Vorn::Map<S32, GiveTransaction*> mGiveTransactions;
    const MillisecondClock* mTicks = nullptr;
    SimulationRelevance* mRelevance = nullptr;
};
} // namespace nimbral::sonvel
