#pragma once

// The object table of one session, shared by its two object-manager halves: every live object by
// GUID, the net ids per peer, the objects waiting to be destroyed and the delayed deletions. The
// main half owns the shared part; the halves reach the table under its lock.

#include "nimbral/base/EResult.hpp"
#include "nimbral/core/OptionalLock.hpp"
#include "nimbral/objects/ObjectGroupObservers.hpp"
#include "nimbral/objects/ObjectObserverImplementation.hpp"
#include "nimbral/objects/ReplicationServices.hpp"
#include "nimbral/protocol/Identifiers.hpp"

#include "vorn/containers/Vector.hpp"

#include <atomic>

namespace nimbral
{
class CoreImpl;
class Event;
class Handler;
class LogContext;
class MillisecondClock;
} // namespace nimbral

namespace nimbral::sonvel
{
class TransmissionWindow;
class LatencyManager_Main;
class NetObject;
class ObjectDescriptor;
class ObjectManager_Network;
class ObjectProxy;
class ObjectTypeRegistry_Common;
namespace object::inEvent
{
class Create;
}
namespace object::internal::inEvent
{
class InvokeReplicaResolved;
}

// Frames one object's part of a packet for a peer: called with the agent mask the object's decision
// gave; it writes the object's identity and has the object write its part. False ends the pass
// (the packet is full).
class ObjectPartWriter
{
public:
    virtual ~ObjectPartWriter() = default;
    virtual bool WritePart(LogContext* engine, NetObject& object, U32 peer, U32 agentMask) noexcept = 0;
    // The decision asked for the peer's replica to be added (code 2) or removed (code 3).
    virtual void OnRouteDecision(LogContext*, NetObject&, U32, U32) noexcept {}
    // An object the normal pass handled (every one but the one whose write ended it).
    virtual void OnHandled(LogContext*, NetObject&, U32) noexcept {}
    // Set while the priority pass writes: the objects with a message sent with an option word.
    bool priorityPass = false;
};

// The object table of one session, shared by the session's two object-manager halves: every live
// object by GUID, one table of object net ids per peer, the objects waiting to be destroyed and the
// replicas waiting for their delayed deletion. Both indexes are sorted vectors: look-ups (every
// incoming object message names its object by peer and net id) far outnumber insertions.
class ObjectManager_Common
{
public:
    struct Parameters
    {
        U32 maxPeers = 32;
        U16 maxObjectNetId = 0xFFFF;
        bool locking = true;
        // What a session's peers can make this side hold of received object messages.
        U32 maxIncomingMessages = 8192;
        // The latency manager the agents' stages report to (none: probes are not stamped).
        LatencyManager_Main* latency = nullptr;
        // The bandwidth statistics the agents report what they write to (none: not reported).
        stats::StatsManager* statistics = nullptr;
    };
    struct NetIdEntry
    {
        U16 netId;
        NetObject* object;
    };
    struct GuidEntry
    {
        const ObjectGUID* guid;
        NetObject* object;
    };
    struct DelayedDelete
    {
        ObjectGUID guid;
        U32 deadlineMs;
    };

    ObjectManager_Common(const Parameters& parameters, U32 localPeer) noexcept;
    ~ObjectManager_Common();
    ObjectManager_Common(const ObjectManager_Common&) = delete;
    ObjectManager_Common& operator=(const ObjectManager_Common&) = delete;

    // Gives the object the next free local net id and enters it into the local table and the GUID
    // index; Failed, changing nothing, when no id is free or the GUID is known already.
    EResult InsertNetObject(LogContext* engine, NetObject& object) noexcept;
    // Takes the id out of the peer's table (and, for another peer, out of the object); Failed when
    // the table does not hold it.
    EResult RemovePeerNetId(LogContext* engine, U32 peer, U16 netId) noexcept;
    // Takes the object out of the GUID index; false when it is not there.
    bool RemoveFromGuidIndex(const NetObject& object) noexcept;

    NetObject* FindByGuid(const ObjectGUID& guid) noexcept;
    NetObject* FindByNetId(U32 peer, U16 netId) const noexcept;
    // Enters an id another peer gave the object (as the replica protocol learns it).
    EResult InsertPeerNetId(U32 peer, U16 netId, NetObject& object) noexcept;

    U16 GetLastObjectNetId() const noexcept { return mLastObjectNetId; }
    void SetLastObjectNetId(U16 id) noexcept { mLastObjectNetId = id; }
    U32 GetObjectCount() const noexcept { return mObjectsByGuid.Count(); }
    U32 GetNetIdCount(U32 peer) const noexcept
    {
        return peer < mNetIdTables.Count() ? mNetIdTables[peer].Count() : 0;
    }
    U32 GetLocalPeer() const noexcept { return mLocalPeer; }
    void SetLocalPeer(U32 peer) noexcept { mLocalPeer = peer; }
    const Parameters& GetParameters() const noexcept { return mParameters; }
    Vorn::Vector<DelayedDelete>& GetDelayedDeletes() noexcept { return mDelayedDeletes; }
    // Moves every delayed-delete deadline on, as a session host migration stops the session clock.
    void ShiftDelayedDeletes(U32 milliseconds) noexcept;
    // Puts the GUID's replica in delayed delete until the session time passes now + 4000 ms (an
    // earlier entry of the GUID goes).
    void DelayDelete(LogContext* engine, NetObject& object) noexcept;
    // Session time in milliseconds: the injected clock when given, else the engine's.
    U32 SessionTime(LogContext* engine) const noexcept;
    // Retires the object: state Deleted, no proxy, out of the GUID index and every peer's net-id
    // table, onto the dead list (once) for the network half's update to destroy. Failed when the
    // GUID index did not hold it; it is retired all the same.
    EResult RetireNetObject(LogContext* engine, NetObject& object) noexcept;
    // Destroys the dead objects while the main half's update is not running; the caller holds the
    // object-table lock. The number destroyed.
    U32 DestroyDeadObjects(LogContext* engine) noexcept;
    U32 GetDeadObjectCount() const noexcept { return mDeadObjects.Count(); }
    // A replica that has just become ready is queued (once) for the network half to tell its
    // master; the update takes the queue whole.
    void NoteReadyReplica(NetObject& object) noexcept;
    Vorn::Vector<NetObject*> TakeReadyReplicas() noexcept;

    // The master of an object is gone (its peer left, or it was deleted): the object is deleted at
    // once, waits in delayed delete, or offers itself to replace the master. True: a candidate to be
    // accepted at once.
    bool HandleMasterGone(LogContext* engine, NetObject& object, U32 gonePeer, bool dissolve,
                          bool fromPeerGone, bool deferDelete) noexcept;
    void HandleMasterDeleted(LogContext* engine, NetObject& object, U32 masterPeer, bool dissolve,
                             bool deferDelete) noexcept;
    // A session peer left: every object's decision in GUID order, then the automatic candidacies.
    void HandlePeerGone(LogContext* engine, U32 peer) noexcept;
    EResult NotifyMasterGone(LogContext* engine, const ObjectProxy& proxy, U32 gonePeer) noexcept;
    // This peer takes the gone master's role: the replica is retired and the proxy becomes the
    // master of a new net object.
    EResult AcceptReplaceGoneMaster(LogContext* engine, NetObject* object, bool automatic = false) noexcept;
    void TakeOverMasterRole(LogContext* engine, U32 previousMaster, ObjectProxy& proxy, bool createObject,
                            bool automatic) noexcept;
    EResult CreateMigrationNetObject(LogContext* engine, U32 previousMaster, const ObjectGUID& guid,
                                     ObjectProxy& proxy, NetObject*& created, bool automatic) noexcept;
    // The session ends: every object, live or dead, is torn down and freed.
    void OnShutdown(LogContext* engine) noexcept;
    // The object's group observer, when there is one, hears that the object is gone.
    void ReportGone(LogContext* engine, const NetObject& object) noexcept;
    bool IsLocalHost() const noexcept { return hostPeerId != -1 && U32(hostPeerId) == mLocalPeer; }
    ObjectGroupObservers& GetGroupObservers() noexcept { return mGroupObservers; }
    // The register of the session's objects and their pending work.
    ObjectObserverImplementation& GetObserver() noexcept { return mObserver; }
    // What the session's objects and their agents use of the manager.
    const ReplicationServices& GetServices() const noexcept { return mServices; }
    ReplicationServices& GetServices() noexcept { return mServices; }
    // The poster of the main half's (or the network half's) core.
    ObjectEventPoster& GetPoster(bool network) noexcept;

    // One pass of the agents under the engine lock: every object that asked for an update runs
    // its update step, every changed object of the dispatcher its synchronize step.
    void RunAgentPass(LogContext* engine, U32 dispatcher) noexcept;
    // The change-list pass alone: every changed object of the dispatcher runs its synchronize
    // step, and a replica that became ready is noted for its master.
    void RunChangeListPass(LogContext* engine, U32 dispatcher) noexcept;
    // Every object waiting to serialise to the peer (those that could not be written before
    // first) takes its decision; with the priority pass those with a priority message are written
    // first, then every one with something to send. The first write that fails ends the pass, and
    // that object and every later one are asked again for the next packet (every one, when the
    // priority pass failed); remaining tells so. The count of parts written.
    U32 SerializeForPeer(LogContext* engine, U32 peer, ObjectPartWriter& writer, bool priorityPass = false,
                         bool* remaining = nullptr) noexcept;

    // A descriptor a peer sent must be of the class its object type registered; Failed for an
    // unknown type or any other class, so that nothing is made from it.
    static EResult CheckDescriptorClass(const ObjectTypeRegistry_Common& registry,
                                        const ObjectDescriptor& descriptor) noexcept;

    // What the session layer told the object manager of one session peer.
    struct SessionPeer
    {
        U32 ready = 0;
        U8 present = 0;
        U8 routeAdded = 0;
        U32 sessionStep = 0;
        // The peer's stream, over which the agents' histories learn what reached it (none: the
        // agents keep no records toward the peer).
        TransmissionWindow* window = nullptr;
    };
    // Routes the object to the peer; with the peer's stream known, its agents get their records
    // toward the peer too.
    void AddRoute(LogContext* engine, NetObject& object, U32 peer) noexcept;

    // The session's halves: the cores each posts through (the thread of the engine given to an
    // operation picks one) and the handler reference ids they are registered under.
    void SetCores(CoreImpl* main, CoreImpl* network) noexcept
    {
        mMainCore = main;
        mNetworkCore = network;
    }
    CoreImpl* GetCore(LogContext* engine) const noexcept;
    CoreImpl* GetMainCore() const noexcept { return mMainCore; }
    CoreImpl* GetNetworkCore() const noexcept { return mNetworkCore; }
    // The network half while it lives.
    void SetNetwork(ObjectManager_Network* network) noexcept { mNetwork = network; }
    ObjectManager_Network* GetNetwork() const noexcept { return mNetwork; }
    // Hands the event to the target: flag 1 delivers at once on the target's own thread, 0 queues.
    EResult Post(LogContext* engine, Event& event, S32 target, S32 flag) noexcept;

    // A new object: registers its reference id (a forward to the object's handler, tagged with the
    // session) and hands the creation to the network half, which answers the requester.
    EResult Create(LogContext* engine, const object::inEvent::Create& request) noexcept;
    // Posts object::resultEvent::Create to the requester; Ok whatever the post gave.
    EResult PostCreateResult(LogContext* engine, const EResult& result, S32 replyTo, U64 cookie,
                             S32 objectRefId, const ObjectDescriptor* descriptor, U32 role,
                             S32 requestSessionRefId) noexcept;
    // The master's side of a peer's new replica: the service unicasts that open and close the
    // replica's initialisation, with ReplicaResolved to the object's handler between them.
    EResult OnInvokeReplicaResolved(LogContext* engine,
                                    const object::internal::inEvent::InvokeReplicaResolved& event) noexcept;

    // Calls visit(object) for every object in GUID order, holding the object-table lock.
    template <class Visit>
    void VisitObjects(Visit visit) noexcept
    {
        OptionalLockScope held(mObjectTableLock);
        for (const GuidEntry& entry : mObjectsByGuid)
            visit(*entry.object);
    }
    OptionalLock& GetObjectTableLock() noexcept { return mObjectTableLock; }

    SessionPeer* GetSessionPeer(U32 peer) noexcept
    {
        return peer < mSessionPeers.Count() ? &mSessionPeers[peer] : nullptr;
    }
    U32 GetSessionPeerCount() const noexcept { return mSessionPeers.Count(); }

    S32 sessionRefId = -1;
    U32 sessionStep = 0;
    S32 mainHandlerRefId = -1;
    S32 networkHandlerRefId = -1;
    // Set while the main half's update runs: the network half then destroys no dead object.
    std::atomic<bool> updating{false};
    bool hostMigrationRunning = false;
    S32 hostPeerId = -1;
    // The synchronous dispatch of the session's network side, through which replication messages
    // reach the peer channel (none: nothing is sent).
    Handler* networkDispatch = nullptr;
    // This peer's persistent id, which orders two masters of one GUID of equal versions and times.
    ByteVector localPersistentId;
    // The session clock of deadlines (none: the engine's).
    const MillisecondClock* sessionClock = nullptr;

private:
    class CorePoster : public ObjectEventPoster
    {
    public:
        CorePoster(ObjectManager_Common& common, bool network) noexcept : mCommon(common), mNetwork(network)
        {
        }
        EResult PostEvent(Event& event, S32 target) noexcept override;
        EResult CallFunction(Event& function, S32 target) noexcept override;

    private:
        CoreImpl* Core() const noexcept;

        ObjectManager_Common& mCommon;
        bool mNetwork;
    };
    struct Pools;
    using NetIdTable = Vorn::Vector<NetIdEntry>;
    // The first entry not below the id.
    static U32 LowerBound(const NetIdTable& table, U16 netId) noexcept;
    U32 GuidLowerBound(const ObjectGUID& guid) const noexcept;

    Parameters mParameters;
    U32 mLocalPeer;
    Vorn::Vector<DelayedDelete> mDelayedDeletes;
    // Retired objects, the last one retired destroyed first; guarded by the object-table lock.
    Vorn::Vector<NetObject*> mDeadObjects;
    // Replicas ready to be announced to their masters; guarded by the object-table lock.
    Vorn::Vector<NetObject*> mReadyReplicas;
    ObjectGroupObservers mGroupObservers;
    ObjectObserverImplementation mObserver;
    OptionalLock mObjectTableLock;
    Vorn::Vector<GuidEntry> mObjectsByGuid;
    U16 mLastObjectNetId = 0;
    Vorn::Vector<NetIdTable> mNetIdTables;
    Vorn::Vector<SessionPeer> mSessionPeers;
    CoreImpl* mMainCore = nullptr;
    CoreImpl* mNetworkCore = nullptr;
    ObjectManager_Network* mNetwork = nullptr;
    CorePoster mMainPoster{*this, false};
    CorePoster mNetworkPoster{*this, true};
    Pools* mPools = nullptr;
    ReplicationServices mServices;
};
} // namespace nimbral::sonvel
