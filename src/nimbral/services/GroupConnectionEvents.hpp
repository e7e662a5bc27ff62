#pragma once

#include "nimbral/base/NameId.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/events/Event.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/protocol/SecureKey.hpp"
#include "nimbral/sonvel/OwnedDataContainer.hpp"

#include "vorn/containers/Vector.hpp"
#include "vorn/text/String.hpp"

// The events the group layer feeds its connection state machines: the peer connection's (reach,
// reached, unreachable, discovered, gone, drop) and the group connection's (requests, responses,
// connection, disconnection, drop). Each names the peer manager's connection id of the peer.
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

// An event of a reason text and id; the id is the empty name's unless the class says otherwise.
class ReasonEvent : public PeerEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReasonEvent, "nimbral::sonvel::group::ConnectionEvents::ReasonEvent", PeerEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    Vorn::String reason;
    NameId reasonId;
};

#define NIMBRAL_CONNECTION_EVENT(Class, Base)                                                                \
    class Class : public Base                                                                                \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Class, "nimbral::sonvel::group::ConnectionEvents::" #Class, Base)               \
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
    NIMBRAL_DYNAMIC_TYPE(RequestRefused, "nimbral::sonvel::group::ConnectionEvents::RequestRefused", ReasonEvent)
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

class Discovered : public Reached
{
public:
    NIMBRAL_DYNAMIC_TYPE(Discovered, "nimbral::sonvel::group::ConnectionEvents::Discovered", Reached)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class Reach : public Reached
{
public:
    NIMBRAL_DYNAMIC_TYPE(Reach, "nimbral::sonvel::group::ConnectionEvents::Reach", Reached)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    CopyableContainer<SecureKey> secureKey;
};

// A request's GUID and the sending group's reference id.
class RequestAccepted : public PeerEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(RequestAccepted, "nimbral::sonvel::group::ConnectionEvents::RequestAccepted", PeerEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    Vorn::Vector<U8> guid;
    U32 senderSessionRefId = NO_ID;
};

// The join attachment is a copy of the exact class given, kept only when it is a
// GroupJoinAttachment (SetJoinAttachment).
class RequestEvent : public RequestAccepted
{
public:
    NIMBRAL_DYNAMIC_TYPE(RequestEvent, "nimbral::sonvel::group::ConnectionEvents::RequestEvent", RequestAccepted)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // Null empties it; false (and none kept) for a container outside the attachment classes.
    bool SetJoinAttachment(const DataContainer* attachment) noexcept;
    OwnedDataContainer joinAttachment;
};

class SendRequest : public RequestEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendRequest, "nimbral::sonvel::group::ConnectionEvents::SendRequest", RequestEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 resultHandler = -1;
    U32 sessionPeerId = NO_ID;
};

class ReceivedRequest : public RequestEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReceivedRequest, "nimbral::sonvel::group::ConnectionEvents::ReceivedRequest", RequestEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U16 joinRequestId = 0;
};

class ResponseAccepted : public PeerEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResponseAccepted, "nimbral::sonvel::group::ConnectionEvents::ResponseAccepted", PeerEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 sessionRefId = NO_ID;
    U32 sessionPeerId = NO_ID;
};
} // namespace nimbral::sonvel::group::ConnectionEvents
