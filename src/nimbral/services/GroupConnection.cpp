/*
 * Runs the handshake and teardown of one group link and reports its progress to the owner. Events
 * drive a transition table built in the constructor; each action first copies what it needs from
 * the event into members, then calls a Send method, which builds a message for the peer
 * connection, or a Notify method, which posts an event to a handler. Those methods read the
 * members, so storing must come before sending or notifying. The player list stands apart from the
 * machine: it holds owned copies that the callers add, update and remove.
 */
#include "nimbral/services/GroupConnection.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/protocol/GroupMessages.hpp"
#include "nimbral/services/GroupConnectionEvents.hpp"
#include "nimbral/services/PeerConnection.hpp"
#include "nimbral/sonvel/events/GroupEvents.hpp"

namespace nimbral::sonvel
{
namespace events = group::ConnectionEvents;

namespace
{
// The counts are compared first, so one index stays within both arrays. Two empty arrays are equal
// and neither pointer is read.
bool SameBytes(const U8* first, U32 firstCount, const U8* second, U32 secondCount) noexcept
{
    if (firstCount != secondCount)
        return false;
    for (U32 i = 0; i < firstCount; ++i)
        if (first[i] != second[i])
            return false;
    return true;
}

void AppendGuid(Vorn::String& line, const Vorn::Vector<U8>& guid) noexcept
{
    static const char digits[] = "0123456789ABCDEF";
    for (U32 i = 0; i < guid.Count(); ++i)
    {
        // The high half of the byte comes first, then the low half, then the terminator: 0xAF
        // becomes "AF".
        const char pair[3] = {digits[guid[i] >> 4], digits[guid[i] & 15], 0};
        line << pair;
    }
}
} // namespace

// Drops the old attachment before any check, so a rejected one leaves the event with none instead
// of a stale one. Null is a valid way to say "no attachment" and returns true; an object of
// another type returns false.
bool events::RequestEvent::SetJoinAttachment(const DataContainer* attachment) noexcept
{
    joinAttachment.Reset();
    if (!attachment)
        return true;
    if (!IsA<GroupJoinAttachment>(*attachment))
        return false;
    return joinAttachment.SetCopy(*attachment);
}

// Declares the states and transitions first and registers with the peer connection last, when the
// machine is fully set up. The destructor undoes the registration.
GroupConnection::GroupConnection(GroupConnectionOwner& owner, PeerConnection& peerConnection) noexcept
    : StateMachine(owner.GetLog(), "", NameId()), mOwner(owner), mPeerConnection(peerConnection)
{
    const NameId initial("Initial");
    const NameId accept("WaitingForAccept");
    const NameId response("WaitingForResponse");
    const NameId connection("WaitingForConnection");
    const NameId connected("Connected");
    const NameId disconnected("Disconnected");
    for (const NameId* state : {&initial, &accept, &response, &connection, &connected, &disconnected})
        AddState(*state);
    SetInitialState(initial);
    using Action = MemberAction<GroupConnection>;
    // Each row reads: in this state, on this event, run this action, go to that state. The rows
    // only refer to the local names above, so the table must not outlive this constructor. The
    // last row gives Gone a transition for a link that has already ended, which keeps it in
    // "Disconnected".
    const struct
    {
        const NameId& from;
        const DynamicType& event;
        Action::Function action;
        const NameId& to;
    } table[] = {
        {initial, events::SendRequest::GetStaticType(), &GroupConnection::ActionSendRequest, accept},
        {accept, events::RequestAccepted::GetStaticType(), &GroupConnection::ActionPeerResponseReceived, connection},
        {accept, events::RequestRefused::GetStaticType(), &GroupConnection::ActionPeerResponseReceived, disconnected},
        {initial, events::ReceivedRequest::GetStaticType(), &GroupConnection::ActionConnectReceived, response},
        {response, events::ResponseAccepted::GetStaticType(), &GroupConnection::ActionResponseReceived, connection},
        {response, events::ResponseRefused::GetStaticType(), &GroupConnection::ActionResponseReceived, disconnected},
        {connection, events::PeerConnected::GetStaticType(), &GroupConnection::ActionPeerConnected, connected},
        {connected, events::DisconnectPeer::GetStaticType(), &GroupConnection::ActionDropPeer, disconnected},
        {connected, events::Dropped::GetStaticType(), &GroupConnection::ActionDropReceived, disconnected},
        {connected, events::Gone::GetStaticType(), &GroupConnection::ActionGone, disconnected},
        {disconnected, events::Gone::GetStaticType(), &GroupConnection::ActionIgnore, disconnected},
    };
    for (const auto& row : table)
        AddTransition(row.from, row.event, Action(this, row.action), row.to);
    mPeerConnection.AddGroupConnection(this);
}

// The list holds raw pointers to owned copies, so each copy is destroyed before the list is
// cleared; clearing alone would leak them. Leaving the peer connection comes last, after this
// object's own data is released.
GroupConnection::~GroupConnection()
{
    mJoinAttachment.Reset();
    for (PlayerDescriptor* player : mPlayers)
        OwnedDataContainer::DestroyCopy(player);
    mPlayers.Clear();
    mPeerConnection.RemoveGroupConnection(this);
}

template <class Build>
void GroupConnection::Trace(Build build) const noexcept
{
    WriteLogLine(mOwner.GetLog(), LogChannel(LOG_GROUP), LOG_INFO, build);
}

U16 GroupConnection::ConnectionId() const noexcept
{
    return mPeerConnection.GetConnectionId();
}

// The type check guards the cast below. An event without a reason leaves the stored reason and id
// as they were.
void GroupConnection::KeepReason(const Event& event) noexcept
{
    if (!events::CarriesReason(event))
        return;
    const auto& reason = static_cast<const events::ReasonEvent&>(event);
    mReason = reason.reason;
    mReasonId = reason.reasonId;
}

// Starts the asking side. All fields are stored before SendRequest, which reads the session
// reference and the attachment from the members. The result handler is kept until the peer
// answers, when NotifyRequestAddPeer posts to it.
EResult GroupConnection::ActionSendRequest(Event& event) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "GroupConnection::ActionSendRequest ConnectionId(" << ConnectionId() << ")"; });
    if (!IsA<events::SendRequest>(event))
        return EResult::Ok;
    const auto& request = static_cast<const events::SendRequest&>(event);
    mRemoteGuid = request.guid;
    mSenderSessionRefId = request.senderSessionRefId;
    mResultHandler = request.resultHandler;
    mSessionPeerId = request.sessionPeerId;
    mJoinAttachment = request.joinAttachment;
    SendRequest();
    return EResult::Ok;
}

EResult GroupConnection::ActionConnectReceived(Event& event) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "GroupConnection::ActionConnectReceived ConnectionId(" << ConnectionId() << ")"; });
    if (!IsA<events::ReceivedRequest>(event))
        return EResult::Ok;
    const auto& request = static_cast<const events::ReceivedRequest&>(event);
    mRemoteGuid = request.guid;
    // The two sides see the ids mirrored: the remote sender's reference is this side's
    // destination. If the request carries 7, later messages from here go out with destination 7.
    mDestSessionRefId = request.senderSessionRefId;
    mJoinRequestId = request.joinRequestId;
    // Reads the GUID and request id stored just above, so it must follow them. The attachment is
    // handed straight on and not kept in this object.
    NotifyJoinRequest(request.joinAttachment);
    return EResult::Ok;
}

// Handles the local answer to a remote request and sends it to the peer. Only an acceptance
// supplies a session peer id and a local session reference. A refusal therefore goes out with the
// sender reference still at NO_ID.
EResult GroupConnection::ActionResponseReceived(Event& event) noexcept
{
    if (IsA<events::ResponseAccepted>(event))
    {
        Trace([&](Vorn::String& line)
              { line << "GroupConnection::ActionResponseReceived accepted ConnectionId(" << ConnectionId() << ")"; });
        const auto& accepted = static_cast<const events::ResponseAccepted&>(event);
        mSessionPeerId = accepted.sessionPeerId;
        mSenderSessionRefId = accepted.sessionRefId;
        // The local reference must be set by now, because the response carries it to the peer as
        // the address for its later messages.
        SendResponse(true, "", NameId("INVALID"));
    }
    else if (IsA<events::ResponseRefused>(event))
    {
        Trace([&](Vorn::String& line)
              { line << "GroupConnection::ActionResponseReceived refused ConnectionId(" << ConnectionId() << ")"; });
        const auto& refused = static_cast<const events::ResponseRefused&>(event);
        SendResponse(false, refused.reason.CStr(), refused.reasonId);
        // The message above carried the event's own reason id; this sets only the local record,
        // which GetReasonId then returns.
        mReasonId = NameId("REFUSED");
    }
    return EResult::Ok;
}

// Counterpart of ActionResponseReceived on the asking side: the peer's answer arrives and is
// passed to the handler stored by ActionSendRequest.
EResult GroupConnection::ActionPeerResponseReceived(Event& event) noexcept
{
    if (IsA<events::RequestAccepted>(event))
    {
        Trace([&](Vorn::String& line)
              { line << "GroupConnection::ActionPeerResponseReceived Accepted ConnectionId(" << ConnectionId() << ")"; });
        const auto& accepted = static_cast<const events::RequestAccepted&>(event);
        mRemoteGuid = accepted.guid;
        // From here on the link knows the remote reference that its later messages must name as
        // destination.
        mDestSessionRefId = accepted.senderSessionRefId;
        NotifyRequestAddPeer(true);
    }
    else if (IsA<events::RequestRefused>(event))
    {
        Trace([&](Vorn::String& line)
              { line << "GroupConnection::ActionPeerResponseReceived Refused ConnectionId(" << ConnectionId() << ")"; });
        // The reason must be stored first, since the failure result copies it from the members.
        KeepReason(event);
        NotifyRequestAddPeer(false);
    }
    return EResult::Ok;
}

// Tells the remote member that the peer is connected. It needs the destination reference, which
// both handshake paths have stored before "WaitingForConnection" is reached.
EResult GroupConnection::ActionPeerConnected(Event&) noexcept
{
    Trace([&](Vorn::String& line) { line << "GroupConnection::ActionPeerConnected(" << ConnectionId() << ")"; });
    SendPeerConnected();
    return EResult::Ok;
}

EResult GroupConnection::ActionDropPeer(Event& event) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "GroupConnection::ActionDropPeer ConnectionId(" << mSessionPeerId << ")"; });
    // SendDrop takes its reason from the members, so the event's reason is stored before the
    // message is built.
    KeepReason(event);
    SendDrop();
    return EResult::Ok;
}

// The remote side ended the link, so the reason is kept for the getters and no message goes back.
EResult GroupConnection::ActionDropReceived(Event& event) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "GroupConnection::ActionDropReceived ConnectionId(" << mSessionPeerId << ")"; });
    KeepReason(event);
    return EResult::Ok;
}

// Ends a connected link without sending a drop message; just the reason is recorded.
EResult GroupConnection::ActionGone(Event& event) noexcept
{
    Trace([&](Vorn::String& line) { line << "GroupConnection::ActionGone ConnectionId(" << mSessionPeerId << ")"; });
    KeepReason(event);
    return EResult::Ok;
}

// Leaves the stored reason alone, so a Gone arriving after a drop does not overwrite why the link
// first ended.
EResult GroupConnection::ActionIgnore(Event&) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "GroupConnection::ActionIgnore ConnectionId(" << mSessionPeerId << ")"; });
    return EResult::Ok;
}

void GroupConnection::SendRequest() noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "GroupConnection::SendRequest ConnectionId(" << ConnectionId() << ") GUID(";
            AppendGuid(line, mOwner.GetLocalGuid());
            line << ") SenderSessionRefId(" << mSenderSessionRefId << ") ";
        });
    group::RequestMessage message;
    const Vorn::Vector<U8>& guid = mOwner.GetLocalGuid();
    message.guid.Set(guid.Data(), guid.Count());
    message.senderSessionRefId.Set(mSenderSessionRefId);
    // Without an attachment the message field is left untouched.
    if (mJoinAttachment.Get())
        message.joinAttachment.Set(mJoinAttachment.Get());
    mPeerConnection.SendMessage(message);
}

// Sends the answer for both outcomes. The sender reference is this side's session and the
// destination is the remote one. A null reason is sent as an empty string.
void GroupConnection::SendResponse(bool accepted, const char* reason, const NameId& reasonId) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "GroupConnection::SendResponse ConnectionId(" << ConnectionId() << ") GUID(";
            AppendGuid(line, mOwner.GetLocalGuid());
            line << ") SenderSessionRefId(" << mSenderSessionRefId << ") DestSessionRefId(" << mDestSessionRefId
                 << ") " << (accepted ? "Accepted" : "Refused");
        });
    group::ResponseMessage message;
    message.accepted.Set(accepted);
    message.reason.Set(reason ? reason : "");
    message.reasonId.Set(reasonId);
    const Vorn::Vector<U8>& guid = mOwner.GetLocalGuid();
    message.guid.Set(guid.Data(), guid.Count());
    message.senderSessionRefId.Set(mSenderSessionRefId);
    message.destSessionRefId.Set(mDestSessionRefId);
    mPeerConnection.SendMessage(message);
}

// Takes no reason argument: it sends whatever KeepReason last stored, or the initial "INVALID" id
// if nothing was.
void GroupConnection::SendDrop() noexcept
{
    Trace([&](Vorn::String& line) { line << "GroupConnection::SendDrop ConnectionId(" << ConnectionId() << ")"; });
    group::DropMessage message;
    message.reason.Set(mReason.CStr());
    message.reasonId.Set(mReasonId);
    message.destSessionRefId.Set(mDestSessionRefId);
    mPeerConnection.SendMessage(message);
}

void GroupConnection::SendPeerConnected() noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "GroupConnection::SendPeerConnected ConnectionId(" << ConnectionId() << ") GUID(";
            AppendGuid(line, mOwner.GetLocalGuid());
            line << ") SenderSessionRefId(" << mSenderSessionRefId << ") DestSessionRefId(" << mDestSessionRefId
                 << ") ";
        });
    group::PeerConnectedMessage message;
    message.destSessionRefId.Set(mDestSessionRefId);
    mPeerConnection.SendMessage(message);
}

// Only informs the remote member; the local player list is not changed here. The destination
// reference tells the receiver which session is meant.
void GroupConnection::SendPlayerJoined(const PlayerDescriptor& player) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "GroupConnection::SendPlayerJoined ConnectionId(" << ConnectionId() << ")"; });
    group::PlayerJoinedMessage message;
    message.player.Set(&player);
    message.destSessionRefId.Set(mDestSessionRefId);
    mPeerConnection.SendMessage(message);
}

void GroupConnection::SendPlayerLeave(const PlayerDescriptor& player) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "GroupConnection::SendPlayerLeave ConnectionId(" << ConnectionId() << ")"; });
    group::PlayerLeftMessage message;
    // A departure is identified by GUID alone, while joins and updates carry the whole descriptor.
    message.playerGuid.Set(player.guid.GetData(), player.guid.GetCount());
    message.destSessionRefId.Set(mDestSessionRefId);
    mPeerConnection.SendMessage(message);
}

void GroupConnection::SendPlayerUpdate(const PlayerDescriptor& player) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "GroupConnection::SendPlayerUpdate ConnectionId(" << ConnectionId() << ")"; });
    group::PlayerUpdateMessage message;
    message.player.Set(&player);
    message.destSessionRefId.Set(mDestSessionRefId);
    mPeerConnection.SendMessage(message);
}

// Reports a remote request to the owner's join request handler. If the event cannot be allocated,
// nothing is posted, yet the calling action still returns Ok and the machine moves on.
void GroupConnection::NotifyJoinRequest(const OwnedDataContainer& attachment) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "GroupConnection::NotifyJoinRequest  ConnectionId(" << ConnectionId() << ")"; });
    auto* event = NewObject<group::outEvent::AddPeerRequest>();
    if (!event)
        return;
    event->sessionRefId = -1;
    event->attachment = attachment;
    event->peerKey = mRemoteGuid;
    event->peer = mPeerConnection.GetPeerDescriptor();
    event->requestId = S32(mJoinRequestId);
    // Post takes the event over, so every field is filled in before this call and the event is not
    // touched afterwards.
    mOwner.Post(mOwner.GetJoinRequestHandler(), event);
}

// Posts the outcome of a local request to the handler that came with it. Success carries the peer
// and, if found, the local peer id; failure carries the stored reason instead.
void GroupConnection::NotifyRequestAddPeer(bool succeeded) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << (succeeded ? "GroupConnection::NotifyRequestAddPeerSuccessful ConnectionId("
                               : "GroupConnection::NotifyRequestAddPeerFailed ConnectionId(")
                 << mSessionPeerId << ")";
        });
    auto* result = NewObject<group::resultEvent::RequestAddPeer>(
        EResult(succeeded ? EResult::Ok : EResult::Failed), ~U64(0));
    if (!result)
        return;
    result->sessionRefId = S32(mSenderSessionRefId);
    if (succeeded)
    {
        U32 localPeerId = NO_ID;
        // When the owner has no such group, the result keeps its own default peer id; NO_ID is not
        // written to it.
        if (mOwner.FindGroupMember(mSenderSessionRefId, localPeerId))
            result->localPeerId = S32(localPeerId);
        result->peer = mPeerConnection.GetPeerDescriptor();
    }
    else
    {
        result->reason = mReason;
        result->reasonId = mReasonId;
    }
    mOwner.Post(mResultHandler, result);
}

// Stores an owned copy, so the caller's descriptor may go away afterwards. GUIDs are not compared:
// adding the same player twice gives two entries, of which RemovePlayer takes one at a time.
void GroupConnection::AddPlayer(const PlayerDescriptor& player) noexcept
{
    DataContainer* copy = OwnedDataContainer::MakeCopy(player);
    if (!copy)
        return;
    // The copy comes back as a base pointer, so its type is checked before the cast. A copy that
    // fails must be destroyed here, as nothing else owns it.
    if (!IsA<PlayerDescriptor>(*copy))
    {
        OwnedDataContainer::DestroyCopy(copy);
        return;
    }
    mPlayers.PushBack(static_cast<PlayerDescriptor*>(copy));
}

// Returns right after the first match, so the shift of later entries by EraseAt cannot disturb the
// loop. The given GUID is not read again once the copy is destroyed. An unknown GUID changes
// nothing.
void GroupConnection::RemovePlayer(const U8* guid, U32 count) noexcept
{
    for (U32 i = 0; i < mPlayers.Count(); ++i)
        if (SameBytes(mPlayers[i]->guid.GetData(), mPlayers[i]->guid.GetCount(), guid, count))
        {
            OwnedDataContainer::DestroyCopy(mPlayers[i]);
            mPlayers.EraseAt(i);
            return;
        }
}

// Runs through the whole list, so duplicates with the same GUID are all updated. The exact type
// must match too: a stored copy of another derived type keeps its old content, and a GUID without
// a match adds nothing.
void GroupConnection::UpdatePlayer(const PlayerDescriptor& player) noexcept
{
    for (PlayerDescriptor* stored : mPlayers)
        if (SameBytes(stored->guid.GetData(), stored->guid.GetCount(), player.guid.GetData(), player.guid.GetCount()) &&
            GetMostDerivedTypeId(*stored) == GetMostDerivedTypeId(player))
            stored->AssignFrom(player);
}
} // namespace nimbral::sonvel
