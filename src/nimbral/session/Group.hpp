#pragma once

// One group of the group manager as the local peer sees it: its members, descriptor and handlers.
// The group manager owns its groups; a group owns its connections. Network thread only.

#include "nimbral/protocol/SessionDescriptor.hpp"
#include "nimbral/services/GroupConnection.hpp"
#include "nimbral/session/IdPool.hpp"
#include "nimbral/sonvel/events/GroupEvents.hpp"

#include "vorn/containers/Map.hpp"

namespace nimbral::sonvel
{
class PeerConnection;

// What a group needs of the group manager beyond what its connections need.
class GroupOwner : public GroupConnectionOwner
{
public:
    // The local players, to a member that has just connected.
    virtual void SendLocalPlayersTo(GroupConnection& member) noexcept = 0;
};

// One group of the group manager as the local peer sees it: its members (the remote peers it is
// joined to, each a group connection under a session peer id 1..31 taken first in, first out;
// the local peer is always 0), its descriptor and the handlers that hear of it. To the stream
// packer, the LAN manager and the chatter manager it looks like a session: it announces itself
// with SessionCreated, and its members with the session peer events. Network thread only.
class Group
{
public:
    static constexpr U32 NO_ID = 0xFFFFFFFFu;
    static constexpr U32 SESSION_PEER_IDS = 32;

    struct Listeners
    {
        S32 group = -1;
        S32 streamPacker = -1;
        S32 lan = -1;
        S32 chatter = -1;
    };

    // Announces the group (SessionCreated) to the set listeners.
    Group(GroupOwner& owner, const GroupDescriptor& descriptor, U32 refId, const Listeners& listeners,
          const PeerDescriptor& localPeer) noexcept;
    // Destroys the members without notices.
    ~Group();
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    // The accepting side takes a requester in (the group takes the connection over): it answers
    // the requester and announces the member. False, the connection left to the caller, when all
    // 31 member ids are taken.
    bool AddGroupConnection(GroupConnection* connection) noexcept;
    // The requesting side asks the peer to let it in; false when all member ids are taken.
    bool RequestAddPeer(PeerConnection& peer, const DataContainer* joinAttachment,
                        S32 resultHandler) noexcept;
    // Releases (with notices) and destroys the first member over the peer connection.
    bool RemoveConnection(const PeerConnection& peer) noexcept;
    EResult Disconnect(U32 sessionPeerId, const char* reason, const NameId& reasonId) noexcept;
    EResult DisconnectAll(const char* reason, const NameId& reasonId) noexcept;
    void OnPeerDiscoveredReply(U32 sessionPeerId) noexcept;
    void SetGroupHandler(S32 handler) noexcept { mListeners.group = handler; }
    // Releases and destroys the members that are disconnected.
    void Update() noexcept;
    // A group message from the peer connection with the id (not the request).
    void OnMessage(U16 connectionId, const DataContainer& message) noexcept;
    // Tells the group's handler of a player that joined through the member (0: a local player).
    void NotifyPlayerJoined(U32 sessionPeerId, const PlayerDescriptor& player) noexcept;
    void SendPlayerJoinedToAll(const PlayerDescriptor& player) noexcept;
    void SendPlayerLeftToAll(const PlayerDescriptor& player) noexcept;
    void SendPlayerUpdateToAll(const PlayerDescriptor& player) noexcept;

    U32 GetRefId() const noexcept { return mRefId; }
    S32 GetGroupHandler() const noexcept { return mListeners.group; }
    const SessionDescriptor& GetSessionDescriptor() const noexcept { return mSessionDescriptor; }
    const GroupDescriptor& GetDescriptor() const noexcept { return mDescriptor; }
    U32 GetMemberCount() const noexcept { return mMembers.Count(); }
    GroupConnection* FindMember(U32 sessionPeerId) const noexcept;

private:
    struct Member
    {
        GroupConnection* connection = nullptr;
        bool announced = false;
    };
    Member* FindByConnectionId(U16 connectionId) noexcept;
    // Gives the id back and tells of the member's going and of its players' leaving.
    void ReleaseMember(U32 sessionPeerId, Member& member) noexcept;
    void NotifyCreateSuccessfull() noexcept;
    void NotifyPeerDiscovered(U32 sessionPeerId, Member& member) noexcept;
    // A session notice about a member for the stream packer, with the payload given.
    template <class Notice, class... Payload>
    Notice* MakePeerNotice(U32 sessionPeerId, const GroupConnection& connection,
                           const Payload&... payload) const noexcept;
    void NotifyPeerConnected(U32 sessionPeerId, Member& member) noexcept;
    void NotifyPeerGone(U32 sessionPeerId, const Member& member) noexcept;
    void NotifyPlayer(group::outEvent::Notification* event, U32 sessionPeerId, const PlayerDescriptor* player,
                      const U8* guid, U32 guidCount) noexcept;
    template <class T>
    T* MakeGroupEvent() const noexcept;
    void Post(S32 handler, Event* event) noexcept;
    template <class Build>
    void Trace(Build build) const noexcept;

    GroupOwner& mOwner;
    U32 mRefId;
    Listeners mListeners;
    Vorn::Map<U32, Member> mMembers;
    session::IdPool mSessionPeerIds{SESSION_PEER_IDS};
    GroupDescriptor mDescriptor;
    SessionDescriptor mSessionDescriptor;
    CopyableContainer<PeerDescriptor> mLocalPeer;
};
} // namespace nimbral::sonvel
