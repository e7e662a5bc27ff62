#pragma once

// The group module's descriptor, requests, answers and notifications, with the fields the group
// controller fills and reads. Groups are the peer sets below sessions.
//
// Requests are posted from the game's thread (the controllers) to the engine, and answers and
// notifications come back to the game's handlers on that thread; an event built on the stack stays
// the caller's, and a queued clone belongs to the dispatcher that delivers it.

#include "nimbral/data/RecordMember.hpp"
#include "nimbral/protocol/GroupMessages.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"

namespace nimbral::sonvel
{
// The key that admits a peer into a group: the bytes of the group's name.
inline Vorn::Vector<U8> MakeGroupKey(const char* name) noexcept
{
    Vorn::Vector<U8> bytes;
    for (const char* c = name; c && *c; ++c)
        bytes.PushBack(U8(*c));
    return bytes;
}

// What a group is, as the application gives it when it creates one: its name and secure key
// (the name and key of the group's session descriptor), and two flags the constructor sets
// (touched): the first is not read by the group layer, the second becomes the last flag of the
// group's session descriptor. The game's own data for the group travels beside it, in data.
class GroupDescriptor : public DataContainerOf<GroupDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(GroupDescriptor, "nimbral::sonvel::GroupDescriptor", DataContainer)

    GroupDescriptor() noexcept
    {
        firstFlag.Touch();
        secondFlag.Touch();
    }
    GroupDescriptor(const GroupDescriptor& other) noexcept : DataContainerOf() { *this = other; }
    // Takes the values and the touched flags.
    GroupDescriptor& operator=(const GroupDescriptor&) noexcept = default;

    auto Members() noexcept { return std::tie(name, secureKey, firstFlag, secondFlag); }

    TextMember name{this};
    RecordMember<SecureKey> secureKey{this};
    BoolMember firstFlag{this, true};
    BoolMember secondFlag{this, true};
    OwnedDataContainer data;
};

namespace group::inEvent
{
// The base of the group module's requests: the group they concern (a group is a session of its
// own; a creation names none).
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::group::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The group read through a pointer (none leaves -1).
    void InitHeader(LogContext* context, const S32* group, S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        sessionRefId = ValueOf(group, -1);
    }
    S32 sessionRefId = -1;
};

class Create : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Create, "nimbral::sonvel::group::inEvent::Create", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    GroupDescriptor descriptor;
    S32 groupHandlerRefId = -1;
};

// The requests about one group and one peer or request.
class GroupRequest : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    // An add-peer request: the group, the peer, its key and the attachment it is sent (a copy of its
    // own class, none when it cannot be made).
    void InitAddPeer(LogContext* context, S32 group, const PeerDescriptor& peer, U64 key,
                     const DataContainer* attachment, S32 replyTo, U64 cookie) noexcept
    {
        InitHeader(context, &group, replyTo, cookie);
        peerDescriptor = peer;
        secureKey = key;
        joinAttachment.SetCopyOf(attachment);
    }
    S32 peer = -1;
    S32 requestId = -1;
    S32 handlerRefId = -1;
    S32 a = 0;
    S32 b = 0;
    // The factory type id of the attachment a joining peer sends.
    U32 attachmentTypeId = 0;
    Vorn::String reason;
    NameId reasonId;
    // An add-peer request: the peer, its key and the attachment it is sent (a GroupJoinAttachment).
    CopyableContainer<PeerDescriptor> peerDescriptor;
    U64 secureKey = 0;
    OwnedDataContainer joinAttachment;
};
NIMBRAL_SONVEL_EVENT_KIND_OF(RequestAddPeer, "nimbral::sonvel::group::inEvent::RequestAddPeer", GroupRequest,
                             Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(DisconnectPeer, "nimbral::sonvel::group::inEvent::DisconnectPeer", GroupRequest,
                             Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(Delete, "nimbral::sonvel::group::inEvent::Delete", GroupRequest, Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(SetAddPeerRequestHandler,
                             "nimbral::sonvel::group::inEvent::SetAddPeerRequestHandler", GroupRequest, Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(SetGroupHandler, "nimbral::sonvel::group::inEvent::SetGroupHandler",
                             GroupRequest, Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(AcceptAddPeerRequest, "nimbral::sonvel::group::inEvent::AcceptAddPeerRequest",
                             GroupRequest, Event)
NIMBRAL_SONVEL_EVENT_KIND_OF(RefuseAddPeerRequest, "nimbral::sonvel::group::inEvent::RefuseAddPeerRequest",
                             GroupRequest, Event)

// Entry functions: each builds its request, posts it with the result handler and the 64-bit user
// value its answer carries back, and answers the posting's result (Failed without an engine).
// `handlerRefId` -1 clears the handler; a null text sends an empty one.
EResult PostCreate(const GroupDescriptor& descriptor, S32 groupHandlerRefId, S32 resultHandlerRefId,
                   U64 userValue) noexcept;
// Asks the peer, opened by its secure key, into the group; the join attachment (none when null)
// travels as a copy of its own class: Failed, posting nothing, when its class cannot be copied.
EResult PostRequestAddPeer(S32 groupRefId, const PeerDescriptor& peer, U64 secureKey,
                           const DataContainer* joinAttachment, S32 resultHandlerRefId,
                           U64 userValue) noexcept;
// The default controller's add-peer request: its two words and the type of its attachment.
EResult PostRequestAddPeerByIds(S32 groupRefId, S32 a, S32 b, U32 attachmentTypeId, S32 resultHandlerRefId,
                                U64 userValue) noexcept;
EResult PostDisconnectPeer(S32 groupRefId, S32 peer, const char* reason, const NameId& reasonId,
                           S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostDelete(S32 groupRefId, const char* reason, const NameId& reasonId, S32 resultHandlerRefId,
                   U64 userValue) noexcept;
EResult PostSetAddPeerRequestHandler(S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostSetGroupHandler(S32 groupRefId, S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
// Answers a peer's request (by its 16-bit id) to join the local group.
EResult PostAcceptAddPeerRequest(S32 groupRefId, U16 requestId, S32 resultHandlerRefId,
                                 U64 userValue) noexcept;
EResult PostRefuseAddPeerRequest(U16 requestId, const char* reason, const NameId& reasonId,
                                 S32 resultHandlerRefId, U64 userValue) noexcept;
} // namespace group::inEvent

namespace group
{
// The base of the group module's answers: the group they concern and what each kind reports.
class ResultEvent : public ::nimbral::ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResultEvent, "nimbral::sonvel::group::ResultEvent", ::nimbral::ResultEvent)
    using ::nimbral::ResultEvent::ResultEvent;
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The group's reference id.
    S32 sessionRefId = -1;
    GroupDescriptor descriptor;
    // An add-peer result: the local member's session peer id, the remote peer, and on failure the
    // remote side's reason.
    S32 localPeerId = -1;
    CopyableContainer<PeerDescriptor> peer;
    Vorn::String reason;
    NameId reasonId;
    // A created group's local GUID.
    Vorn::Vector<U8> localGuid;
};
} // namespace group

namespace group::resultEvent
{
using Group = group::ResultEvent;
NIMBRAL_SONVEL_EVENT_KIND(Create, "nimbral::sonvel::group::resultEvent::Create", Group)
NIMBRAL_SONVEL_EVENT_KIND(RequestAddPeer, "nimbral::sonvel::group::resultEvent::RequestAddPeer", Group)
} // namespace group::resultEvent

namespace group::outEvent
{
// The base of the group's notifications, with the fields each kind fills.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::group::outEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // A notification asks for no result.
    void InitHeader(LogContext* context, S32 group) noexcept
    {
        SetRouting(context);
        sessionRefId = group;
    }
    // The group's reference id.
    S32 sessionRefId = -1;
    S32 peerId = -1;
    Vorn::Vector<U8> peerKey;
    S32 requestId = -1;
    // A join request: the requester's attachment (none when it sent none) and its peer.
    OwnedDataContainer attachment;
    CopyableContainer<PeerDescriptor> peer;
    // A gone member's reason; a player's GUID and descriptor.
    U8 flag = 1;
    Vorn::String reason;
    NameId reasonId;
    Vorn::Vector<U8> playerGuid;
    OwnedDataContainer player;
};
using Notification = Event;
NIMBRAL_SONVEL_EVENT_KIND(AddPeerRequest, "nimbral::sonvel::group::outEvent::AddPeerRequest", Notification)
NIMBRAL_SONVEL_EVENT_KIND(PeerConnected, "nimbral::sonvel::group::outEvent::PeerConnected", Notification)
NIMBRAL_SONVEL_EVENT_KIND(PeerDiscovered, "nimbral::sonvel::group::outEvent::PeerDiscovered", Notification)
NIMBRAL_SONVEL_EVENT_KIND(PeerGone, "nimbral::sonvel::group::outEvent::PeerGone", Notification)
NIMBRAL_SONVEL_EVENT_KIND(PlayerJoined, "nimbral::sonvel::group::outEvent::PlayerJoined", Notification)
NIMBRAL_SONVEL_EVENT_KIND(PlayerLeft, "nimbral::sonvel::group::outEvent::PlayerLeft", Notification)
NIMBRAL_SONVEL_EVENT_KIND(PlayerUpdate, "nimbral::sonvel::group::outEvent::PlayerUpdate", Notification)
NIMBRAL_SONVEL_EVENT_KIND(NetworkInactivityCleared,
                          "nimbral::sonvel::group::outEvent::NetworkInactivityCleared", Notification)
NIMBRAL_SONVEL_EVENT_KIND(NetworkInactivityRaised,
                          "nimbral::sonvel::group::outEvent::NetworkInactivityRaised", Notification)
NIMBRAL_SONVEL_EVENT_KIND(PeerInactivityCleared, "nimbral::sonvel::group::outEvent::PeerInactivityCleared",
                          Notification)
NIMBRAL_SONVEL_EVENT_KIND(PeerInactivityRaised, "nimbral::sonvel::group::outEvent::PeerInactivityRaised",
                          Notification)
} // namespace group::outEvent
} // namespace nimbral::sonvel
