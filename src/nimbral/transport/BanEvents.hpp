#pragma once

// The application's requests to the ban list: ban or forgive a peer or an address. A duration is in
// milliseconds of the engine clock; -1 bans indefinitely.
//
// Requests are posted from the game's thread (the controllers) to the engine, and answers and
// notifications come back to the game's handlers on that thread; an event built on the stack stays
// the caller's, and a queued clone belongs to the dispatcher that delivers it. The ban list takes
// them on the network thread.

#include "nimbral/events/Event.hpp"
#include "nimbral/net/IpAddress.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"

namespace nimbral::sonvel::ban::inEvent
{
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::ban::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class AddPeer : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddPeer, "nimbral::sonvel::ban::inEvent::AddPeer", Event)
    AddPeer() noexcept = default;
    AddPeer(const AddPeer& other) noexcept : Event(other), duration(other.duration)
    {
        peerDescriptor.AssignFrom(other.peerDescriptor);
    }
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    PeerDescriptor peerDescriptor;
    S32 duration = 0;
};

class AddIPAddress : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddIPAddress, "nimbral::sonvel::ban::inEvent::AddIPAddress", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    IpAddress address;
    S32 duration = 0;
};

class RemovePeer : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RemovePeer, "nimbral::sonvel::ban::inEvent::RemovePeer", Event)
    RemovePeer() noexcept = default;
    RemovePeer(const RemovePeer& other) noexcept : Event(other)
    {
        peerDescriptor.AssignFrom(other.peerDescriptor);
    }
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    PeerDescriptor peerDescriptor;
};

class RemoveIPAddress : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(RemoveIPAddress, "nimbral::sonvel::ban::inEvent::RemoveIPAddress", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    IpAddress address;
};

// Posting functions: each builds its request and posts it to the engine with the result handler
// and the user value given; EngineNotCreated without an engine.
EResult PostAddIPAddress(const IpAddress& address, S32 duration, S32 resultHandlerRefId,
                         U64 userValue) noexcept;
EResult PostAddPeer(const PeerDescriptor& peer, S32 duration, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostRemoveIPAddress(const IpAddress& address, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostRemovePeer(const PeerDescriptor& peer, S32 resultHandlerRefId, U64 userValue) noexcept;
} // namespace nimbral::sonvel::ban::inEvent
