#pragma once

// The events of the peer manager: its start-up between the halves, the packets other modules hand
// it, the quality-of-service notices, the peer settings and the transmission-window notices. Each
// family has a base of its own, so that a dispatcher routes a family with one test.
//
// A posted event is cloned, and the clone belongs to the dispatcher that delivers it on the
// receiving half's thread.

#include "nimbral/events/Event.hpp"
#include "nimbral/net/IpAddress.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/sonvel/events/QosEvents.hpp"

namespace nimbral::sonvel
{
class BasePacket;

namespace peerManager::internal
{
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::peerManager::internal::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// The network half's socket is up and the local descriptor known.
class NetworkStarted : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(NetworkStarted, "nimbral::sonvel::peerManager::internal::NetworkStarted", Event)
    NetworkStarted() noexcept = default;
    NetworkStarted(const NetworkStarted& other) noexcept : Event(other)
    {
        localPeer.AssignFrom(other.localPeer);
    }
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    PeerDescriptor localPeer;
};

class NetworkStartupFailed : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(NetworkStartupFailed, "nimbral::sonvel::peerManager::internal::NetworkStartupFailed",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    EResult result = EResult::Failed;
};

// What the main half tells the handler it notifies.
class Started : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Started, "nimbral::sonvel::peerManager::internal::Started", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class StartupFailed : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(StartupFailed, "nimbral::sonvel::peerManager::internal::StartupFailed", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    EResult result = EResult::Failed;
};

// A finished packet to send to an address as it is. When the event owns the packet the network half
// releases it after sending; an event that is never handled leaves it to its builder.
class SendPacket : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendPacket, "nimbral::sonvel::peerManager::internal::SendPacket", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 word = 0;
    bool ownsPacket = true;
    BasePacket* packet = nullptr;
    IpAddress destination;
};

// Types only: nothing builds them, and the network half answers them "not implemented".
class AddPeerToFeed : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddPeerToFeed, "nimbral::sonvel::peerManager::internal::AddPeerToFeed", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class RemovePeerFromFeed : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RemovePeerFromFeed, "nimbral::sonvel::peerManager::internal::RemovePeerFromFeed",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};
} // namespace peerManager::internal

namespace QOS::outEvent
{
// Every connected or dropped peer has been silent past the inactivity threshold, and no longer.
class NetworkInactivityRaised : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(NetworkInactivityRaised, "nimbral::sonvel::QOS::outEvent::NetworkInactivityRaised",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class NetworkInactivityCleared : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(NetworkInactivityCleared, "nimbral::sonvel::QOS::outEvent::NetworkInactivityCleared",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// One peer went silent past the inactivity threshold.
class PeerNetworkInactivityRaised : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerNetworkInactivityRaised,
                         "nimbral::sonvel::QOS::outEvent::PeerNetworkInactivityRaised", Event)
    PeerNetworkInactivityRaised() noexcept = default;
    PeerNetworkInactivityRaised(const PeerNetworkInactivityRaised& other) noexcept : Event(other)
    {
        peer.AssignFrom(other.peer);
    }
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    PeerDescriptor peer;
};

// The peer is heard again (dropped 0) or was dropped while inactive (dropped 1).
class PeerNetworkInactivityCleared : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerNetworkInactivityCleared,
                         "nimbral::sonvel::QOS::outEvent::PeerNetworkInactivityCleared", Event)
    PeerNetworkInactivityCleared() noexcept = default;
    PeerNetworkInactivityCleared(const PeerNetworkInactivityCleared& other) noexcept
        : Event(other), dropped(other.dropped)
    {
        peer.AssignFrom(other.peer);
    }
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    PeerDescriptor peer;
    U8 dropped = 1;
};
} // namespace QOS::outEvent

namespace peer::inEvent
{
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::peer::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// The local peer's NAT type, as NAT detection classified it.
class SetNATType : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetNATType, "nimbral::sonvel::peer::inEvent::SetNATType", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 type, S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        natType = type;
    }
    S32 natType = 0;
};

// The handler that hears round-trip times.
class SetRttHandler : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetRttHandler, "nimbral::sonvel::peer::inEvent::SetRttHandler", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 handler, S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        handlerRefId = handler;
    }
    S32 handlerRefId = -1;
};
} // namespace peer::inEvent

namespace peer::outEvent
{
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::peer::outEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// A round trip measured to a peer being reached: from the local peer (source) to the peer.
class RttEvent : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RttEvent, "nimbral::sonvel::peer::outEvent::RttEvent", Event)
    RttEvent() noexcept = default;
    RttEvent(const RttEvent& other) noexcept : Event(other), roundTripTime(other.roundTripTime)
    {
        source.AssignFrom(other.source);
        destination.AssignFrom(other.destination);
    }
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    PeerDescriptor source;
    PeerDescriptor destination;
    S32 roundTripTime = -1;
};
} // namespace peer::outEvent

namespace engine::outEvent
{
// A peer's transmission window filled up, and has room again.
class PeerManagerTransmissionWindowFullRaise : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerManagerTransmissionWindowFullRaise,
                         "nimbral::sonvel::engine::outEvent::PeerManagerTransmissionWindowFullRaise",
                         nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class PeerManagerTransmissionWindowFullClear : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerManagerTransmissionWindowFullClear,
                         "nimbral::sonvel::engine::outEvent::PeerManagerTransmissionWindowFullClear",
                         nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};
} // namespace engine::outEvent
} // namespace nimbral::sonvel
