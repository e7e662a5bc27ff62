#pragma once

// One replicated object as this peer knows it, master or replica: identity, ids per peer, roles,
// version, modes, routes and agents. The session's object table owns it and it owns its agents; the
// network half runs it, and what the main half reads of it is kept under the object's own lock.

#include "nimbral/core/OptionalLock.hpp"
#include "nimbral/objects/AgentObserverImplementation.hpp"
#include "nimbral/objects/AgentSet.hpp"
#include "nimbral/objects/ReplicationServices.hpp"
#include "nimbral/objects/ObjectUtility.hpp"
#include "nimbral/protocol/ObjectPeerRoles.hpp"
#include "nimbral/sonvel/descriptors/MigrationSettings.hpp"
#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"
#include "nimbral/sonvel/descriptors/ReplicationMode.hpp"

namespace nimbral
{
class BitStream;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
class ObjectEventPoster;
class ObjectObserverInterface;
class ObjectOutgoingMessage;
class CSynchronize;
class ObjectProxy;
struct ReceiveRecord;
struct SerializeRecord;
class TransmissionWindow;

// One replicated object as this peer knows it, master or replica: its identity, its ids per peer,
// its roles, version and modes, its routes and its agents. The application never holds one; it
// names the object by its object reference id.
class NetObject
{
public:
    enum State : U32
    {
        CONSTRUCTED = 0,
        INITIALIZED = 1,
        DELAYED_DELETE = 2,
        DELETED = 3,
    };
    static constexpr U32 ROLE_MASTER = 0;
    static constexpr U32 ROLE_REPLICA = 1;

    // Copies the descriptor (through the factory, keeping its class, when it has an entry for it)
    // and sizes the per-peer tables; the role follows from whether this peer holds the master.
    NetObject(const ObjectDescriptor& descriptor, const ObjectPeerRoles& roles, U32 maxPeers,
              ObjectFactory* factory = nullptr, bool locking = true) noexcept;
    ~NetObject();
    // Gives the object its own copy of the descriptor, once (the constructor's): of the
    // descriptor's class when the factory makes it, else of the base class. Failed when the
    // object holds one already or none could be made.
    EResult CopyDescriptor(const ObjectDescriptor& descriptor, ObjectFactory* factory) noexcept;
    NetObject(const NetObject&) = delete;
    NetObject& operator=(const NetObject&) = delete;

    // Route states under simulation-camera relevance.
    static constexpr U32 ROUTE_STATE_NONE = 1;
    static constexpr U32 ROUTE_STATE_ADD_PENDING = 2;
    static constexpr U32 ROUTE_STATE_REMOVE_PENDING = 3;
    static constexpr U32 ROUTE_STATE_COUNT = 32;

    // Makes the object's agents for its type.
    EResult Build(LogContext* engine, const ObjectTypeRecord& type) noexcept
    {
        return mAgents.CreateAgents(engine, type);
    }
    // The creation step: checks the descriptor against its type (null: not registered), stores it
    // with the handler and version, makes the agents and applies the deactivated mask.
    EResult InitializeFromDescriptor(LogContext* engine, const ObjectDescriptor& descriptor,
                                     const ObjectTypeRecord* type, S32 handler, U16 major, U16 minor,
                                     U32 deactivatedMask) noexcept;
    // A handler for the object's events; a replica's message agent starts waiting for its master.
    void SetHandler(S32 handler) noexcept;
    // Whether the object may be replicated to the peer; manual asks for the modes that need it.
    bool IsRouteAllowed(U32 peer, bool manual) const noexcept;
    // Adds the route when allowed; a route to the migration target ends the pending move.
    void AddRoute(U32 peer, U32 clockMs) noexcept;
    // The same for a peer the agents now reach over the link: they make the peer's records, and
    // the object asks for an update and to be serialised to the peer.
    void AddRoute(LogContext* engine, U32 peer, U32 recordArg, TransmissionWindow* link,
                  U32 clockMs) noexcept;
    bool HasRoute(U32 peer) const noexcept { return mRoutes.GetRoute(peer) != nullptr; }
    // The route is gone: the agents forget the peer, a master tells its handler the replica went,
    // and an object given to the peer alone is given to every peer again.
    void RemoveRoute(U32 peer, LogContext* engine = nullptr) noexcept;
    // Relevance of the peer changed (simulation-camera objects): a route to add or remove is noted
    // for the next decision.
    void SimulationUpdate(LogContext* engine, U32 peer, bool relevant) noexcept;
    U32 GetRouteState(U32 peer) const noexcept
    {
        return peer < ROUTE_STATE_COUNT ? mRouteStates[peer] : ROUTE_STATE_NONE;
    }
    // Whether the master's (or the replicas') message table has the entry.
    bool HasProtocolEntry(bool masterSide, U32 entryId) const noexcept;
    // The three sends of the application's messages; the message's reference is released in all
    // cases. A master message older than the object's readiness is refused; a unicast toward a
    // peer without a route answers Ok and sends nothing.
    EResult SendReplicaMessage(LogContext* engine, ObjectOutgoingMessage* message, U16 id,
                               U32 sequence) noexcept;
    EResult SendMasterBroadcast(LogContext* engine, ObjectOutgoingMessage* message, U16 id,
                                U32 sequence) noexcept;
    EResult SendMasterUnicast(LogContext* engine, ObjectOutgoingMessage* message, U16 id,
                              U32 sequence) noexcept;
    // A session host migration, told to the object's handler.
    // The poster given (none: the services') carries the notice.
    EResult OnSessionMigrationStart(LogContext* engine, ObjectEventPoster* poster = nullptr) noexcept;
    EResult OnSessionMigrationEnd(LogContext* engine, U32 hostPeer,
                                  ObjectEventPoster* poster = nullptr) noexcept;
    void SetRouteWord(U32 peer, U32 word) noexcept { mRoutes.SetRouteWord(peer, word); }
    // The descriptor's text and the roles.
    Vorn::String Describe() const noexcept;

    const ObjectGUID& GetGuid() const noexcept { return mGuid; }
    const ObjectDescriptor& GetDescriptor() const noexcept { return *mDescriptor; }
    ObjectDescriptor& GetDescriptor() noexcept { return *mDescriptor; }
    const ObjectPeerRoles& GetRoles() const noexcept { return mRoles; }
    U32 GetRole() const noexcept { return mRole; }
    U16 GetNetId(U32 peer) const noexcept { return peer < mNetIds.Count() ? mNetIds[peer] : U16(0); }
    // Under the object's lock.
    void SetNetId(U32 peer, U16 id) noexcept;
    State GetState() const noexcept { return mState; }
    void SetState(State state) noexcept;
    ObjectProxy* GetProxy() const noexcept { return mProxy; }
    void SetProxy(ObjectProxy* proxy) noexcept;

    ObjectUtility& GetRoutes() noexcept { return mRoutes; }
    const ObjectUtility& GetRoutes() const noexcept { return mRoutes; }
    AgentSet& GetAgents() noexcept { return mAgents; }
    AgentObserverPort& GetObserverPort() noexcept { return mObserverPort; }
    // What the agents use of the manager; the services outlive the object.
    const ReplicationServices& GetServices() const noexcept { return *mServices; }
    void SetServices(const ReplicationServices* services) noexcept;
    AgentObserverImplementation* GetAgentObserver() const noexcept { return mObserver; }
    // Replaces the object's observer by one reporting to the target (none: only the old one goes)
    // and fires a synchronize and an update request at once.
    void AttachObserver(LogContext* engine, ObjectObserverInterface* target,
                        ObjectEventPoster* poster = nullptr) noexcept;
    void DetachObserver(LogContext* engine) noexcept;
    // The manager is done with the object: the observer goes and the object counts as destroyed
    // (until an observer is attached again).
    void Destroy(LogContext* engine) noexcept;
    bool IsDestroyed() const noexcept { return mDestroyed != 0; }

    // Replication through the agents. Peers come and go with their routes.
    void AddSessionPeer(LogContext* engine, U32 peer, TransmissionWindow* connection,
                        U32 recordArg = 0) noexcept;
    void RemoveSessionPeer(LogContext* engine, U32 peer) noexcept;
    // The answer code: 0 with the agent mask to write, 1 nothing for the peer.
    EResult IsSerializationNeeded2(LogContext* engine, U32 peer, U32& agentMask, U32& code) noexcept;
    // The decision before the agents are asked: 0 go on, 1 nothing, 2 add the peer's replica,
    // 3 remove it (the route state goes back to none).
    U32 SimulationSerialization(LogContext* engine, U32 peer) noexcept;
    // Writes the n-bit agent mask and the payloads of the record's agents; record.written is what
    // went out. Nothing of the object stays in the stream when it does not fit.
    void NetSerialize(LogContext* engine, SerializeRecord& record, U32 peer, BitStream& stream,
                      U32& headerBits) noexcept;
    EResult NetDeserialize(LogContext* engine, ReceiveRecord& record, U32 peer, BitStream& stream) noexcept;
    void Update(LogContext* engine) noexcept;
    void Synchronize(LogContext* engine) noexcept;
    EResult SynchronizeMemento(LogContext* engine, U32 entryId) noexcept;
    EResult ActivateMemento(LogContext* engine, U32 entryId, bool activate) noexcept;
    // A replica follows the master's deactivated mask.
    void OnMementoActivation(LogContext* engine, U32 mask) noexcept;
    EResult SetRefreshRate(LogContext* engine, S32 peer, U32 entryId, U32 minimum, U32 maximum,
                           U32 third) noexcept;
    // Every memento agent delivers its state to the application (force: even without new state).
    EResult ReadMemento(LogContext* engine, bool force) noexcept;
    bool IsReady() const noexcept { return mReady != 0; }
    U32 GetReadyTime() const noexcept { return mReadyTime; }
    U32 GetDeactivatedMask() const noexcept { return mDeactivatedMask; }
    U32 GetReceivedMask() const noexcept { return mReceivedMask; }
    OptionalLock& GetLock() noexcept { return mLock; }

    S32 objectRefId = -1;
    S32 handlerRefId = -1;
    U32 activationTime = 0;
    U16 majorVersion = 0;
    U16 minorVersion = 0;
    ReplicationMode replicationMode;
    MigrationSettings migrationSettings;
    U8 published = 0;
    U8 deletedMark = 0;
    // This peer asked the master to send the replica's creation again.
    U8 recreateRequested = 0;
    // A replica's route sequence from its creation, returned in its replica-created message.
    U16 cookie = 0;
    U8 replicaReadySent = 0;
    S32 migrationTarget = -1;
    // The object is on its table's dead list.
    U8 retired = 0;
    // The object takes part in simulation-camera relevance; its camera data for the period check.
    U8 hasSimulationCamera = 0;
    U8 forceSerialization = 0;
    // A message sent with an option word waits: the object's record goes first in the next packet.
    U8 priority = 0;
    U8 cameraData[16] = {};
    // What holds a replica's Ready back: its readiness state (1 while it is being set up, 4 once
    // its message agent has taken both service unicasts of the initialisation sequence) and the
    // manager's wait flags; with any flag set the replica waits for state 4.
    static constexpr U32 READINESS_SEQUENCE_CLOSED = 4;
    U32 readinessState = 0;
    U8 readinessFlags = 0;

private:
    void SynchronizeUntilReady(LogContext* engine, CSynchronize& synchronize) noexcept;
    // A replica's message agent that has closed its initialisation sequence raises the state.
    void NoteInitialisationSequence() noexcept;
    // The manager holds messages back for the replica: its handler is told.
    void HandOnPendingMessages(LogContext* engine) noexcept;
    template <class Notice>
    EResult NotifyHandler(LogContext* engine, const char* name, ObjectEventPoster* poster) noexcept;
    EResult CheckMasterSend(LogContext* engine, ObjectOutgoingMessage* message) noexcept;

    ObjectGUID mGuid;
    Vorn::Vector<U16> mNetIds;
    U32 mRole;
    ObjectPeerRoles mRoles;
    ObjectDescriptor* mDescriptor = nullptr;
    ObjectFactory* mFactory = nullptr;
    State mState = CONSTRUCTED;
    U8 mDeleted = 0;
    U8 mDestroyed = 0;
    ObjectProxy* mProxy = nullptr;
    ObjectUtility mRoutes;
    const ReplicationServices* mServices;
    AgentObserverImplementation* mObserver = nullptr;
    U32 mDeactivatedMask = 0;
    U32 mReceivedMask = 0;
    U32 mReadyTime = 0;
    U8 mReady = 0;
    U8 mSynchronizeIssued = 0;
    U32 mRouteStates[ROUTE_STATE_COUNT];
    AgentObserverPort mObserverPort;
    AgentSet mAgents;
    OptionalLock mLock;
};
} // namespace nimbral::sonvel
