#pragma once

#include "nimbral/core/OptionalLock.hpp"
#include "nimbral/objects/AgentObserverImplementation.hpp"
#include "nimbral/objects/AgentSet.hpp"
#include "nimbral/objects/ReplicationServices.hpp"
#include "nimbral/objects/ObjectUtility.hpp"
#include "nimbral/protocol/ObjectPeerRoles.hpp"
#include "nimbral/sonvel/MigrationSettings.hpp"
#include "nimbral/sonvel/ObjectDescriptor.hpp"
#include "nimbral/sonvel/ReplicationMode.hpp"

namespace nimbral
{
class BitStream;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
class ObjectEventPoster;
class ObjectObserver;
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
    NetObject(const NetObject&) = delete;
    NetObject& operator=(const NetObject&) = delete;

    // Makes the object's agents for its type.
    EResult Build(LogContext* engine, const ObjectTypeRecord& type) noexcept
    {
        return mAgents.CreateAgents(engine, type);
    }
    // Whether the object may be replicated to the peer; manual asks for the modes that need it.
    bool IsRouteAllowed(U32 peer, bool manual) const noexcept;
    // Adds the route when allowed; a route to the migration target ends the pending move.
    void AddRoute(U32 peer, U32 clockMs) noexcept;
    void RemoveRoute(U32 peer) noexcept;
    void SetRouteWord(U32 peer, U32 word) noexcept { mRoutes.SetRouteWord(peer, word); }
    // The descriptor's text and the roles.
    Vorn::String Describe() const noexcept;

    const ObjectGUID& GetGuid() const noexcept { return mGuid; }
    const ObjectDescriptor& GetDescriptor() const noexcept { return *mDescriptor; }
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
    void AttachObserver(LogContext* engine, ObjectObserver* target,
                        ObjectEventPoster* poster = nullptr) noexcept;
    void DetachObserver(LogContext* engine) noexcept;

    // Replication through the agents. Peers come and go with their routes.
    void AddSessionPeer(LogContext* engine, U32 peer, TransmissionWindow* connection,
                        U32 recordArg = 0) noexcept;
    void RemoveSessionPeer(LogContext* engine, U32 peer) noexcept;
    // The answer code: 0 with the agent mask to write, 1 nothing for the peer.
    EResult IsSerializationNeeded2(LogContext* engine, U32 peer, U32& agentMask, U32& code) noexcept;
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
    S32 migrationTarget = -1;

private:
    ObjectGUID mGuid;
    Vorn::Vector<U16> mNetIds;
    U32 mRole;
    ObjectPeerRoles mRoles;
    ObjectDescriptor* mDescriptor = nullptr;
    ObjectFactory* mFactory = nullptr;
    State mState = CONSTRUCTED;
    U8 mDeleted = 0;
    ObjectProxy* mProxy = nullptr;
    ObjectUtility mRoutes;
    const ReplicationServices* mServices;
    AgentObserverImplementation* mObserver = nullptr;
    U32 mDeactivatedMask = 0;
    U32 mReceivedMask = 0;
    U32 mReadyTime = 0;
    U8 mReady = 0;
    U8 mSynchronizeIssued = 0;
    AgentObserverPort mObserverPort;
    AgentSet mAgents;
    OptionalLock mLock;
};
} // namespace nimbral::sonvel
