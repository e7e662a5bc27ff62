#pragma once

// One member-to-member link of a group, as a state machine over one peer connection, and what it
// needs of the group manager. Each group owns its connections; network thread only.

#include "nimbral/base/NameId.hpp"
#include "nimbral/core/StateMachine.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"

#include "vorn/containers/Vector.hpp"
#include "vorn/text/String.hpp"

namespace nimbral
{
class LogContext;
}

namespace nimbral::sonvel
{
class PeerConnection;
class PlayerDescriptor;

// What a group connection needs of the group manager.
class GroupConnectionOwner
{
public:
    virtual ~GroupConnectionOwner() = default;
    virtual LogContext* GetLog() const noexcept = 0;
    // The local group manager's GUID, sent with requests and responses.
    virtual const Vorn::Vector<U8>& GetLocalGuid() const noexcept = 0;
    // Where join requests are reported (-1: nowhere).
    virtual S32 GetJoinRequestHandler() const noexcept = 0;
    // The local session peer id of the group with the reference id; false when there is none.
    virtual bool FindGroupMember(U32 sessionRefId, U32& localSessionPeerId) const noexcept = 0;
    // Hands a heap event to the handler (it takes the event over).
    virtual void Post(S32 handler, Event* event) noexcept = 0;
};

// One member-to-member link of a group, on each side: the request and its answer, then the player
// notifications until one side drops the other. "Initial" -> "WaitingForAccept" (the local side
// asked) or "WaitingForResponse" (the remote side asked) -> "WaitingForConnection" ->
// "Connected" -> "Disconnected"; a refusal ends in "Disconnected" at once. A link still being
// negotiated cannot be disconnected through the machine. Runs over one peer connection, whose
// last group connection's going drops the peer.
class GroupConnection : public StateMachine
{
public:
    static constexpr U32 NO_ID = 0xFFFFFFFFu;

    GroupConnection(GroupConnectionOwner& owner, PeerConnection& peerConnection) noexcept;
    ~GroupConnection() override;

    void SendRequest() noexcept;
    void SendResponse(bool accepted, const char* reason, const NameId& reasonId) noexcept;
    void SendDrop() noexcept;
    void SendPeerConnected() noexcept;
    void SendPlayerJoined(const PlayerDescriptor& player) noexcept;
    void SendPlayerLeave(const PlayerDescriptor& player) noexcept;
    void SendPlayerUpdate(const PlayerDescriptor& player) noexcept;

    // The players that joined the group through the remote member (owned copies).
    void AddPlayer(const PlayerDescriptor& player) noexcept;
    // The first copy with the GUID only.
    void RemovePlayer(const U8* guid, U32 count) noexcept;
    // Every copy with the player's GUID.
    void UpdatePlayer(const PlayerDescriptor& player) noexcept;

    PeerConnection& GetPeerConnection() const noexcept { return mPeerConnection; }
    U32 GetSessionPeerId() const noexcept { return mSessionPeerId; }
    U32 GetSenderSessionRefId() const noexcept { return mSenderSessionRefId; }
    U32 GetDestSessionRefId() const noexcept { return mDestSessionRefId; }
    U16 GetJoinRequestId() const noexcept { return mJoinRequestId; }
    const Vorn::Vector<U8>& GetRemoteGuid() const noexcept { return mRemoteGuid; }
    const Vorn::String& GetReason() const noexcept { return mReason; }
    const NameId& GetReasonId() const noexcept { return mReasonId; }
    const Vorn::Vector<PlayerDescriptor*>& GetPlayers() const noexcept { return mPlayers; }
    bool IsState(const char* name) const noexcept { return GetCurrentStateId() == NameId(name).GetId(); }

private:
    EResult ActionSendRequest(Event& event) noexcept;
    EResult ActionConnectReceived(Event& event) noexcept;
    EResult ActionResponseReceived(Event& event) noexcept;
    EResult ActionPeerResponseReceived(Event& event) noexcept;
    EResult ActionPeerConnected(Event& event) noexcept;
    EResult ActionDropPeer(Event& event) noexcept;
    EResult ActionDropReceived(Event& event) noexcept;
    EResult ActionGone(Event& event) noexcept;
    EResult ActionIgnore(Event& event) noexcept;
    void NotifyJoinRequest(const OwnedDataContainer& attachment) noexcept;
    void NotifyRequestAddPeer(bool succeeded) noexcept;
    // Takes the reason of a reason event.
    void KeepReason(const Event& event) noexcept;
    U16 ConnectionId() const noexcept;
    template <class Build>
    void Trace(Build build) const noexcept;

    GroupConnectionOwner& mOwner;
    PeerConnection& mPeerConnection;
    Vorn::Vector<U8> mRemoteGuid;
    U32 mSessionPeerId = NO_ID;
    S32 mResultHandler = -1;
    U32 mDestSessionRefId = NO_ID;
    U32 mSenderSessionRefId = NO_ID;
    OwnedDataContainer mJoinAttachment;
    Vorn::String mReason;
    NameId mReasonId{"INVALID"};
    Vorn::Vector<PlayerDescriptor*> mPlayers;
    U16 mJoinRequestId = 0;
};
} // namespace nimbral::sonvel
