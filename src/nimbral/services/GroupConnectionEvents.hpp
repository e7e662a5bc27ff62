#pragma once

// The events the group layer feeds its connection state machines: the peer connection's (reach,
// reached, unreachable, discovered, gone, drop) and the group connection's (requests, responses,
// connection, disconnection, drop). Each names the peer manager's connection id of the peer.
//
// Built and handled by the group manager on the network thread; an event is the caller's for the
// transition it triggers.

#include "nimbral/base/NameId.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/events/Event.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/protocol/SecureKey.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"

#include "vorn/containers/Vector.hpp"
#include "vorn/text/String.hpp"

namespace nimbral::sonvel::group::ConnectionEvents
{
constexpr U16 NO_CONNECTION = 0xFFFF;
constexpr U32 NO_ID = 0xFFFFFFFFu;

class PeerEvent : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerEvent, "nimbral::sonvel::group::ConnectionEvents::PeerEvent", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U16 connectionId = NO_CONNECTION;
};

// The fields of the events with a reason text and id (Gone, ResponseRefused, DisconnectPeer, Dropped,
// RequestRefused); the id is the empty name's unless the class says otherwise. Each is a kind of
// PeerEvent.
class ReasonEvent : public PeerEvent
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    Vorn::String reason;
    NameId reasonId;
};

#define NIMBRAL_CONNECTION_EVENT(Class, Base)                                                                \
    class Class : public Base                                                                                \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Class, "nimbral::sonvel::group::ConnectionEvents::" #Class, PeerEvent)          \
        nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }                           \
    };
NIMBRAL_CONNECTION_EVENT(Unreachable, PeerEvent)
NIMBRAL_CONNECTION_EVENT(DropPeer, PeerEvent)
NIMBRAL_CONNECTION_EVENT(PeerConnected, PeerEvent)
NIMBRAL_CONNECTION_EVENT(Gone, ReasonEvent)
NIMBRAL_CONNECTION_EVENT(ResponseRefused, ReasonEvent)
NIMBRAL_CONNECTION_EVENT(DisconnectPeer, ReasonEvent)
NIMBRAL_CONNECTION_EVENT(Dropped, ReasonEvent)
#undef NIMBRAL_CONNECTION_EVENT

class RequestRefused : public ReasonEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(RequestRefused, "nimbral::sonvel::group::ConnectionEvents::RequestRefused",
                         PeerEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    RequestRefused() noexcept { reasonId = NameId("INVALID"); }
};

// A peer descriptor (reached, discovered), with the key to reach it.
class Reached : public PeerEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Reached, "nimbral::sonvel::group::ConnectionEvents::Reached", PeerEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    CopyableContainer<PeerDescriptor> peerDescriptor;
};

// Discovered and Reach share Reached's fields; their types are kinds of PeerEvent only.
class Discovered : public Reached
{
public:
    NIMBRAL_DYNAMIC_TYPE(Discovered, "nimbral::sonvel::group::ConnectionEvents::Discovered", PeerEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class Reach : public Reached
{
public:
    NIMBRAL_DYNAMIC_TYPE(Reach, "nimbral::sonvel::group::ConnectionEvents::Reach", PeerEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    CopyableContainer<SecureKey> secureKey;
};

// A request's GUID and the sending group's reference id.
class RequestAccepted : public PeerEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(RequestAccepted, "nimbral::sonvel::group::ConnectionEvents::RequestAccepted",
                         PeerEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    Vorn::Vector<U8> guid;
    U32 senderSessionRefId = NO_ID;
};

// The fields of a sent or received request, beyond RequestAccepted's; both are kinds of PeerEvent.
// The join attachment is a copy of the exact class given, kept only when it is a
// GroupJoinAttachment (SetJoinAttachment).
class RequestEvent : public RequestAccepted
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    // Null empties it; false (and none kept) for a container outside the attachment classes.
    bool SetJoinAttachment(const DataContainer* attachment) noexcept;
    OwnedDataContainer joinAttachment;
};

class SendRequest : public RequestEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendRequest, "nimbral::sonvel::group::ConnectionEvents::SendRequest", PeerEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 resultHandler = -1;
    U32 sessionPeerId = NO_ID;
};

class ReceivedRequest : public RequestEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReceivedRequest, "nimbral::sonvel::group::ConnectionEvents::ReceivedRequest",
                         PeerEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U16 joinRequestId = 0;
};

class ResponseAccepted : public PeerEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResponseAccepted, "nimbral::sonvel::group::ConnectionEvents::ResponseAccepted",
                         PeerEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 sessionRefId = NO_ID;
    U32 sessionPeerId = NO_ID;
};

// The events of the list above that carry a reason.
inline bool CarriesReason(const nimbral::Event& event) noexcept
{
    return IsA<Gone>(event) || IsA<ResponseRefused>(event) || IsA<DisconnectPeer>(event) ||
           IsA<Dropped>(event) || IsA<RequestRefused>(event);
}
} // namespace nimbral::sonvel::group::ConnectionEvents
