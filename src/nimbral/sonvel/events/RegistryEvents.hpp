#pragma once

// The requests through which the application declares its object types, group types, protocol
// entries, peer-channel types and simulation cameras before the engine starts. Requests are posted
// from the game's thread (the controllers) to the engine, and answers and notifications come back
// to the game's handlers on that thread; an event built on the stack stays the caller's, and a
// queued clone belongs to the dispatcher that delivers it.

#include "nimbral/base/NameId.hpp"
#include "nimbral/events/Event.hpp"
#include "nimbral/sonvel/events/InitialiserArguments.hpp"

#include "vorn/text/String.hpp"

namespace nimbral::sonvel
{
// A simulation camera shape as registered, in the order the registration gives its values (angles in
// degrees). The cone's optimal distance and the sphere's optimal radius are where the fall-off of
// their factor starts, the far distance and the maximum radius where it ends.
struct SimulationCameraShapeRecord
{
    NameId shapeId;
    F32 coneFarDistance = 0.0f;
    F32 coneOuterAngleDegrees = 0.0f;
    F32 coneOptimalDistance = 0.0f;
    F32 coneInnerAngleDegrees = 0.0f;
    F32 sphereMaxRadius = 0.0f;
    F32 sphereOptimalRadius = 0.0f;
    F32 extendedRangeMargin = 0.0f;
};
} // namespace nimbral::sonvel

// The requests through which the application declares its object types, group types, protocol
// entries and peer-channel types before the engine starts.
namespace nimbral::sonvel::registry::inEvent
{
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::registry::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }

protected:
    // A declaration's name ids come through pointers: none leaves a field unset.
    static NameId IdOf(const NameId* id) noexcept { return ValueOf(id, NameId()); }
};

class AddObjectGroupType : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddObjectGroupType, "nimbral::sonvel::registry::inEvent::AddObjectGroupType", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, const NameId* type, S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        groupTypeId = IdOf(type);
    }
    NameId groupTypeId;
};

class AddObjectType : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddObjectType, "nimbral::sonvel::registry::inEvent::AddObjectType", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, const NameId* type, const NameId* descriptorType, bool simulated,
              S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        typeId = IdOf(type);
        descriptorTypeId = IdOf(descriptorType);
        flag = simulated;
    }
    NameId typeId;
    NameId descriptorTypeId;
    // Whether objects of the type are simulated.
    bool flag = false;
};

// The fields every entry registration shares. The kind and the transport are name ids of the
// registry's names, which it reads by their texts; a memento entry without a kind is a
// "PullMemento" entry.
class EntryEvent : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    void Init(LogContext* context, const NameId* protocol, const NameId* entryKind, const NameId* entry,
              const NameId* messageType, const NameId* entryTransport, bool withSessionTime, S32 replyTo,
              U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        protocolId = IdOf(protocol);
        kind = IdOf(entryKind);
        entryId = IdOf(entry);
        messageTypeId = IdOf(messageType);
        transport = IdOf(entryTransport);
        sessionTime = withSessionTime;
    }
    // The object type or the channel type.
    NameId protocolId;
    NameId kind;
    NameId entryId;
    NameId messageTypeId;
    NameId transport;
    // Whether the entry's messages carry the session time.
    bool sessionTime = true;
};

class AddObjectProtocolEntry : public EntryEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddObjectProtocolEntry, "nimbral::sonvel::registry::inEvent::AddObjectProtocolEntry",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// A memento entry is an object protocol entry with its refresh rates: receivers test for it first.
class AddObjectMementoEntry : public AddObjectProtocolEntry
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddObjectMementoEntry, "nimbral::sonvel::registry::inEvent::AddObjectMementoEntry",
                         AddObjectProtocolEntry)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // A memento entry has no kind of its own ("PullMemento").
    void Init(LogContext* context, const NameId* type, const NameId* entry, const NameId* mementoType,
              const NameId* entryTransport, S32 first, S32 second, S32 third, bool withSessionTime,
              S32 replyTo, U64 cookie) noexcept
    {
        EntryEvent::Init(context, type, nullptr, entry, mementoType, entryTransport, withSessionTime, replyTo,
                         cookie);
        parameters[0] = first;
        parameters[1] = second;
        parameters[2] = third;
    }
    // The entry's refresh-rate triple.
    S32 parameters[3] = {50, 200, 300};
};

class AddObjectMementoOperatorToEntry : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddObjectMementoOperatorToEntry,
                         "nimbral::sonvel::registry::inEvent::AddObjectMementoOperatorToEntry", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, const NameId* type, const NameId* entry, const NameId* memento,
              S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        typeId = IdOf(type);
        entryId = IdOf(entry);
        operatorId = IdOf(memento);
    }
    NameId typeId;
    NameId entryId;
    NameId operatorId;
};

class AddPeerChannelType : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddPeerChannelType, "nimbral::sonvel::registry::inEvent::AddPeerChannelType", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, const NameId* type, S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        channelTypeId = IdOf(type);
    }
    NameId channelTypeId;
};

class AddPeerChannelProtocolEntry : public EntryEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddPeerChannelProtocolEntry,
                         "nimbral::sonvel::registry::inEvent::AddPeerChannelProtocolEntry", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};
// A simulation camera's shape: how far and how wide it sees.
class AddSimulationCameraShape : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddSimulationCameraShape,
                         "nimbral::sonvel::registry::inEvent::AddSimulationCameraShape", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The shape's id and its seven values in the record's order.
    void Init(LogContext* context, const NameId* shapeId, F32 coneFar, F32 coneOuterAngle, F32 coneOptimal,
              F32 coneInnerAngle, F32 sphereMax, F32 sphereOptimal, F32 extendedMargin, S32 replyTo,
              U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        shape = {IdOf(shapeId),  coneFar,   coneOuterAngle, coneOptimal,
                 coneInnerAngle, sphereMax, sphereOptimal,  extendedMargin};
    }
    SimulationCameraShapeRecord shape;
};

// Entry functions: each builds its request, posts it with the result handler and the 64-bit
// user value its answer carries back, and answers the posting's result (Failed without an engine).
// Kinds and transports are name ids of the registry's names ("message", "broadcast", "unicast",
// "PeerUnicast", "PeerBroadcasr"; "Unreliable", "Reliable", "ReliableOrdered", "NetDataStream",
// "NetDataContainerStream"); an unset one, or one without its text, the registry refuses (but for a
// memento entry's kind).
EResult PostAddObjectGroupType(const NameId& groupTypeId, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostAddObjectType(const NameId& typeId, const NameId& descriptorTypeId, bool simulated,
                          S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostAddObjectProtocolEntry(const NameId& typeId, const NameId& kind, const NameId& entryId,
                                   const NameId& messageTypeId, const NameId& transport, bool sessionTime,
                                   S32 resultHandlerRefId, U64 userValue) noexcept;
// A "PullMemento" entry (its kind is left empty) with its refresh-rate triple.
EResult PostAddObjectMementoEntry(const NameId& typeId, const NameId& entryId, const NameId& mementoTypeId,
                                  const NameId& transport, S32 first, S32 second, S32 third, bool sessionTime,
                                  S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostAddObjectMementoOperatorToEntry(const NameId& typeId, const NameId& entryId,
                                            const NameId& operatorId, S32 resultHandlerRefId,
                                            U64 userValue) noexcept;
EResult PostAddPeerChannelType(const NameId& channelTypeId, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostAddPeerChannelProtocolEntry(const NameId& channelTypeId, const NameId& kind,
                                        const NameId& entryId, const NameId& messageTypeId,
                                        const NameId& transport, bool sessionTime, S32 resultHandlerRefId,
                                        U64 userValue) noexcept;
EResult PostAddSimulationCameraShape(const SimulationCameraShapeRecord& shape, S32 resultHandlerRefId,
                                     U64 userValue) noexcept;
} // namespace nimbral::sonvel::registry::inEvent
