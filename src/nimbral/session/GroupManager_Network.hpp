#pragma once

// The network thread's group manager, made instead of the session and player managers in group
// mode: it owns the groups, the peer connections they need, the join requests waiting for an answer
// and the local players, and points at the peer manager without owning it. Network thread only.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/session/Group.hpp"
#include "nimbral/session/IdPool.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/transport/PeerManagerListener.hpp"

#include "vorn/containers/Map.hpp"
#include "vorn/containers/Vector.hpp"

#include <utility>

namespace nimbral
{
class CoreImpl;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
class PeerManager_Network;
namespace session
{
class SessionTimeManager_Network;
}
namespace group::inEvent
{
class Create;
class GroupRequest;
} // namespace group::inEvent
namespace player::inEvent
{
class PlayerDataRequest;
class RemovePlayer;
} // namespace player::inEvent

// The network thread's group manager, made instead of the session and player managers in group
// mode. It keeps the groups the local peer is a member of, one peer connection per remote peer
// some group needs, the join requests waiting for the application's answer and the local players,
// which it spreads to every member of every group. The peer manager's reports and the group
// packets (kind 5) it receives are only queued; Update handles them once per network tick, outside
// the peer manager's own processing.
class GroupManager_Network : public PlainActor,
                             public Handler,
                             public PeerPacketHandler,
                             public PeerManagerListener,
                             public GroupOwner
{
public:
    static constexpr U32 REF_IDS = 128;

    explicit GroupManager_Network(CoreImpl* core = nullptr) noexcept;
    ~GroupManager_Network() override;

    // The core half it posts through and logs to, and the factory group packets are read with.
    void AttachCore(CoreImpl* core) noexcept { mCore = core; }
    void SetFactory(ObjectFactory* factory) noexcept { mFactory = factory; }

    EResult OnEvent(Event& event) noexcept override;
    // A group packet: its message is queued when its sender has a connection; the packet goes back
    // to the peer manager in every case. Failed when it holds no message or its sender none.
    EResult OnPacket(BasePacket* packet) noexcept override;
    // The queued reports and messages, every group's update, then the disconnected connections go.
    void Update() noexcept;

    void OnPeerDiscovered(U16 connectionId, const PeerDescriptor& peer) noexcept override;
    void OnPeerGone(U16 connectionId, const NameId& reason, const char* text) noexcept override;
    void OnPeerReached(U16 connectionId, const PeerDescriptor& peer) noexcept override;
    void OnPeerUnreachable(U16 connectionId) noexcept override;
    void OnPeerInactivityRaised(U16 connectionId) noexcept override;
    void OnPeerInactivityCleared(U16 connectionId) noexcept override;
    void OnNetworkStarted(const PeerDescriptor&) noexcept override {}

    LogContext* GetLog() const noexcept override;
    const Vorn::Vector<U8>& GetLocalGuid() const noexcept override { return mLocalGuid; }
    S32 GetJoinRequestHandler() const noexcept override { return mJoinRequestHandler; }
    bool FindGroupMember(U32 sessionRefId, U32& localSessionPeerId) const noexcept override;
    void Post(S32 handler, Event* event) noexcept override;
    void SendLocalPlayersTo(GroupConnection& member) noexcept override;

    Group* FindGroup(U32 sessionRefId) const noexcept;
    U32 GetGroupCount() const noexcept { return mGroups.Count(); }
    U32 GetJoinRequestCount() const noexcept { return mJoinRequests.Count(); }
    // The id the last incoming join request took; the next one takes the id after it (65535 wraps to 0).
    void SetLastJoinRequestIdForTest(U16 id) noexcept { mLastJoinRequestId = id; }
    U32 GetPeerConnectionCount() const noexcept { return mPeerConnections.Count() + mReaching.Count(); }
    U32 GetLocalPlayerCount() const noexcept { return mLocalPlayers.Count(); }
    U32 GetPendingRequestCount() const noexcept { return mPending.Count(); }

protected:
    EResult OnInit(ActorParam* params, ActorResult* extra) noexcept override;
    EResult OnStartup(ActorParam* params, ActorResult* extra) noexcept override;
    EResult OnShutdown() noexcept override;

private:
    // An add-peer request waiting for its peer to be reached.
    struct PendingAddPeer
    {
        CopyableContainer<PeerDescriptor> peer;
        U64 secureKey = 0;
        U32 sessionRefId = Group::NO_ID;
        OwnedDataContainer joinAttachment;
        S32 resultHandler = -1;
        U64 cookie = 0;
    };

    EResult OnCreate(const group::inEvent::Create& event) noexcept;
    EResult OnRequestAddPeer(const group::inEvent::GroupRequest& event) noexcept;
    EResult OnAcceptAddPeerRequest(const group::inEvent::GroupRequest& event) noexcept;
    EResult OnRefuseJoinRequest(const group::inEvent::GroupRequest& event) noexcept;
    EResult OnDelete(const group::inEvent::GroupRequest& event) noexcept;
    EResult OnAddPlayer(const player::inEvent::PlayerDataRequest& event) noexcept;
    EResult OnRemovePlayer(const player::inEvent::RemovePlayer& event) noexcept;
    EResult OnUpdatePlayer(const player::inEvent::PlayerDataRequest& event) noexcept;
    void ProcessPeerReached(U16 connectionId) noexcept;
    void ProcessPeerUnreached(U16 connectionId) noexcept;
    void ProcessPeerDiscovered(U16 connectionId, const PeerDescriptor& peer) noexcept;
    void DispatchReceivedMessage(U16 connectionId, DataContainer& message) noexcept;
    void ProcessRequestMessage(PeerConnection& peer, const DataContainer& request) noexcept;
    void DeleteDisconnected() noexcept;
    void Serve(const PendingAddPeer& request, PeerConnection& peer) noexcept;
    PeerConnection* FindReaching(const PeerDescriptor& peer, U64 secureKey) const noexcept;
    PeerConnection* FindConnected(const PeerDescriptor& peer, U64 secureKey) const noexcept;
    // Destroys everything the manager owns; the groups first, without notices.
    void Clear() noexcept;
    void Queue(Event* event) noexcept;
    template <class Build>
    void Trace(Build build) const noexcept;
    void TraceGuid(const char* handler, const Vorn::Vector<U8>& guid) const noexcept;

    CoreImpl* mCore;
    ObjectFactory* mFactory = nullptr;
    PeerManager_Network* mPeerManager = nullptr;
    session::SessionTimeManager_Network* mSessionTimes = nullptr;
    // In the order they were asked for.
    Vorn::Vector<PeerConnection*> mReaching;
    Vorn::Map<U16, PeerConnection*> mPeerConnections;
    Vorn::Map<U16, GroupConnection*> mJoinRequests;
    U16 mLastJoinRequestId = 0;
    Vorn::Map<U32, Group*> mGroups;
    Vorn::Vector<Event*> mConnectionEvents;
    Vorn::Map<Vorn::Vector<U8>, OwnedDataContainer> mLocalPlayers;
    Vorn::Vector<std::pair<U16, DataContainer*>> mReceivedMessages;
    Vorn::Vector<U8> mLocalGuid;
    S32 mStreamPackerHandler = -1;
    S32 mJoinRequestHandler = -1;
    S32 mLanHandler = -1;
    S32 mChatterHandler = -1;
    session::IdPool mRefIds{REF_IDS};
    Vorn::Vector<PendingAddPeer*> mPending;
};
} // namespace nimbral::sonvel
