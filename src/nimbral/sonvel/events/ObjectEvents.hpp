#pragma once

// The replication module's requests, results, notifications and calls about one replicated object.
// Requests are posted from the game's thread (the controllers) to the engine, and answers and
// notifications come back to the game's handlers on that thread; an event built on the stack stays
// the caller's, and a queued clone belongs to the dispatcher that delivers it. Notifications reach
// the object's handler on the thread it is registered with.

#include "nimbral/events/Event.hpp"
#include "nimbral/protocol/Identifiers.hpp"
#include "nimbral/sonvel/descriptors/MigrationSettings.hpp"
#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/sonvel/descriptors/ReplicationMode.hpp"
#include "nimbral/sonvel/events/InitialiserArguments.hpp"

#include "vorn/containers/Vector.hpp"

namespace nimbral
{
class BitStream;
class DataContainer;
} // namespace nimbral

// The replication module's requests, results and notifications about one replicated object.
namespace nimbral::sonvel::object
{
// What every object request, notification and call carries: the object. It has no run-time type
// of its own (the requests' and the notifications' bases derive from nimbral::Event there):
// IsObjectEvent tells the three families. Notifications and calls also name a peer; a request
// names one only where its own fields say so.
class ObjectEvent : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    S32 GetObjectRefId() const noexcept override { return objectRefId; }
    S32 objectRefId = -1;
};

// The peer field of the notifications and the calls.
class PeerObjectEvent : public ObjectEvent
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    S32 peer = -1;
};

namespace inEvent
{
// The base of the requests about an object.
class Event : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::object::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The header of a request about one object (the whole of the requests without payload).
    void Init(LogContext* context, S32 object, S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        objectRefId = object;
    }
};

// The requests about one existing object (every request but a creation, a scan and a peer's
// replication switch).
class ObjectEvent : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ObjectEvent, "nimbral::sonvel::object::inEvent::ObjectEvent", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// An object message to send: the session step the sender was in (0: the network half's) and the
// send's option word.
class ObjectMessageEvent : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ObjectMessageEvent, "nimbral::sonvel::object::inEvent::ObjectMessageEvent",
                         ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 sessionStep = 0;
    S32 option = 0;
};

class Create : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Create, "nimbral::sonvel::object::inEvent::Create", Event)
    Create() noexcept = default;
    // A copy names no object and holds a copy of the descriptor of its own, so that it does not
    // depend on the sender's container (unless the class's copy functions were never filed).
    Create(const Create& other) noexcept;
    Create& operator=(const Create&) = delete;
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The request names no object yet; it points at the creating handler's descriptor.
    void Init(LogContext* context, S32 session, S32 roleWord, DataContainer* descriptor, S32 handler,
              S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, -1, replyTo, cookie);
        sessionRefId = session;
        role = roleWord;
        container = descriptor;
        handlerRefId = handler;
    }
    S32 sessionRefId = -1;
    S32 role = 0;
    // The object's descriptor: the creating handler's, which outlives a request built on the stack.
    DataContainer* container = nullptr;
    // The handler of the object's notifications.
    S32 handlerRefId = -1;

private:
    OwnedDataContainer mCopy;
};

class Delete : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Delete, "nimbral::sonvel::object::inEvent::Delete", ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 object, bool set, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, object, replyTo, cookie);
        flag = set;
    }
    bool flag = false;
};

class DeleteWithDescriptor : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(DeleteWithDescriptor, "nimbral::sonvel::object::inEvent::DeleteWithDescriptor",
                         ObjectEvent)
    DeleteWithDescriptor() noexcept = default;
    // A copy names no object: the descriptor (copied into one of its own) does.
    DeleteWithDescriptor(const DeleteWithDescriptor& other) noexcept
        : ObjectEvent(other), flag(other.flag), descriptor(other.descriptor), sessionRefId(other.sessionRefId)
    {
        objectRefId = -1;
    }
    DeleteWithDescriptor& operator=(const DeleteWithDescriptor&) = delete;
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The descriptor names the object (no reference id).
    void Init(LogContext* context, bool set, const DataContainer* object, S32 session, S32 replyTo,
              U64 cookie) noexcept
    {
        Event::Init(context, -1, replyTo, cookie);
        flag = set;
        descriptor.SetCopyOf(object);
        sessionRefId = session;
    }
    bool flag = false;
    // Names the object by its GUID.
    OwnedDataContainer descriptor;
    // The object's session, which the request is routed by.
    S32 sessionRefId = -1;
};

// Starts replication toward a discovered peer of the session (routes wait for it).
class EnableReplication : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(EnableReplication, "nimbral::sonvel::object::inEvent::EnableReplication", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, S32 peerId, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, -1, replyTo, cookie);
        sessionRefId = session;
        peer = peerId;
    }
    S32 sessionRefId = -1;
    S32 peer = -1;
};

class Activate : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Activate, "nimbral::sonvel::object::inEvent::Activate", ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class AcquireMasterRole : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcquireMasterRole, "nimbral::sonvel::object::inEvent::AcquireMasterRole",
                         ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class GiveMasterRole : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(GiveMasterRole, "nimbral::sonvel::object::inEvent::GiveMasterRole", ObjectEvent)
    GiveMasterRole() noexcept = default;
    // A copy holds a copy of the user data of its own (as Create's copy does with its descriptor),
    // so that a queued request does not depend on the sender's container.
    GiveMasterRole(const GiveMasterRole& other) noexcept;
    GiveMasterRole& operator=(const GiveMasterRole&) = delete;
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The user data is the sender's, which outlives a request built on the stack.
    void Init(LogContext* context, S32 object, S32 peerId, const DataContainer* handedOver, S32 replyTo,
              U64 cookie) noexcept
    {
        Event::Init(context, object, replyTo, cookie);
        peer = peerId;
        userData = handedOver;
    }
    // The peer to give the role to, and the user data handed over with it, if any.
    S32 peer = -1;
    const DataContainer* userData = nullptr;

private:
    OwnedDataContainer mCopy;
};

class AcceptGiveMasterRole : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcceptGiveMasterRole, "nimbral::sonvel::object::inEvent::AcceptGiveMasterRole",
                         ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class AcceptReplaceGoneMasterCandidacy : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcceptReplaceGoneMasterCandidacy,
                         "nimbral::sonvel::object::inEvent::AcceptReplaceGoneMasterCandidacy", ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MementoActivation : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MementoActivation, "nimbral::sonvel::object::inEvent::MementoActivation",
                         ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 object, const NameId* entry, bool on, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, object, replyTo, cookie);
        entryId = ValueOf(entry, NameId());
        active = on;
    }
    // The memento protocol entry to switch.
    NameId entryId;
    bool active = true;
};

class Refresh : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Refresh, "nimbral::sonvel::object::inEvent::Refresh", ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class SetRefreshRate : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetRefreshRate, "nimbral::sonvel::object::inEvent::SetRefreshRate", ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // No peer: every peer.
    void Init(LogContext* context, S32 object, const S32* peerId, const NameId* entry, S32 first, S32 second,
              S32 third, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, object, replyTo, cookie);
        entryId = ValueOf(entry, NameId());
        rates[0] = first;
        rates[1] = second;
        rates[2] = third;
        peer = ValueOf(peerId, -1);
    }
    // The memento protocol entry, its refresh-rate triple and the session peer it applies to (-1:
    // every peer).
    NameId entryId;
    S32 rates[3] = {0, 0, 0};
    S32 peer = -1;
};

class SendReplicaMessage : public ObjectMessageEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendReplicaMessage, "nimbral::sonvel::object::inEvent::SendReplicaMessage",
                         ObjectMessageEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 object, const NameId* entry, const DataContainer* message, S32 replyTo,
              U64 cookie) noexcept
    {
        Event::Init(context, object, replyTo, cookie);
        entryId = ValueOf(entry, NameId());
        container.SetCopyOf(message);
    }
    // The message's protocol entry.
    NameId entryId;
    // The message, a copy of the event's own.
    OwnedDataContainer container;
};

class SendMasterBroadcast : public ObjectMessageEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendMasterBroadcast, "nimbral::sonvel::object::inEvent::SendMasterBroadcast",
                         ObjectMessageEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 object, const NameId* entry, const DataContainer* message,
              S32 sendOption, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, object, replyTo, cookie);
        entryId = ValueOf(entry, NameId());
        container.SetCopyOf(message);
        option = sendOption;
    }
    // The message's protocol entry.
    NameId entryId;
    // The message, a copy of the event's own.
    OwnedDataContainer container;
};

class SendMasterUnicast : public ObjectMessageEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendMasterUnicast, "nimbral::sonvel::object::inEvent::SendMasterUnicast",
                         ObjectMessageEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 object, S32 destination, const NameId* entry,
              const DataContainer* message, S32 sendOption, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, object, replyTo, cookie);
        peer = destination;
        entryId = ValueOf(entry, NameId());
        container.SetCopyOf(message);
        option = sendOption;
    }
    // The destination session peer and the message's protocol entry.
    S32 peer = -1;
    NameId entryId;
    // The message, a copy of the event's own.
    OwnedDataContainer container;
};

class SynchronizeMemento : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SynchronizeMemento, "nimbral::sonvel::object::inEvent::SynchronizeMemento",
                         ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 object, const NameId* entry, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, object, replyTo, cookie);
        entryId = ValueOf(entry, NameId());
    }
    // The memento protocol entry to sample.
    NameId entryId;
};

class SetReplicationMode : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetReplicationMode, "nimbral::sonvel::object::inEvent::SetReplicationMode",
                         ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 object, const NameId* replication, S32 peerId, S32 replyTo,
              U64 cookie) noexcept
    {
        Event::Init(context, object, replyTo, cookie);
        mode.mode = ValueOf(replication, ReplicationMode::EverySessionPeerMode());
        mode.peer = peerId;
    }
    ReplicationMode mode;
};

class SetMigrationMode : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetMigrationMode, "nimbral::sonvel::object::inEvent::SetMigrationMode", ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 object, const MigrationSettings* modes, S32 replyTo,
              U64 cookie) noexcept
    {
        Event::Init(context, object, replyTo, cookie);
        mode = ValueOf(modes, MigrationSettings());
    }
    // The four modes and the two acceptance switches (one 16-bit value, 1: give accepted).
    MigrationSettings mode;
};

// Asks for the objects the application holds handles of in the session; answered at once to the
// requester with object::outEvent::Scan, which carries the request's word back.
class Scan : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Scan, "nimbral::sonvel::object::inEvent::Scan", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, S32 word, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, -1, replyTo, cookie);
        sessionRefId = session;
        requestWord = word;
    }
    S32 sessionRefId = -1;
    S32 requestWord = -1;
};

class UpdateObjectDescriptor : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(UpdateObjectDescriptor, "nimbral::sonvel::object::inEvent::UpdateObjectDescriptor",
                         ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 object, const DataContainer* next, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, object, replyTo, cookie);
        descriptor.SetCopyOf(next);
    }
    // The object's new descriptor, of the class it was created with.
    OwnedDataContainer descriptor;
};

// The object's replica on the session peer is to be made or removed.
class AddReplica : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddReplica, "nimbral::sonvel::object::inEvent::AddReplica", ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 object, S32 peerId, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, object, replyTo, cookie);
        peer = peerId;
    }
    S32 peer = -1;
};

class RemoveReplica : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(RemoveReplica, "nimbral::sonvel::object::inEvent::RemoveReplica", ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 object, S32 peerId, S32 replyTo, U64 cookie) noexcept
    {
        Event::Init(context, object, replyTo, cookie);
        peer = peerId;
    }
    S32 peer = -1;
};

class RefuseGiveMasterRole : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(RefuseGiveMasterRole, "nimbral::sonvel::object::inEvent::RefuseGiveMasterRole",
                         ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class RefuseReplaceGoneMasterCandidacy : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(RefuseReplaceGoneMasterCandidacy,
                         "nimbral::sonvel::object::inEvent::RefuseReplaceGoneMasterCandidacy", ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// Entry functions: each builds its request, posts it with the result handler and the 64-bit
// user value its answer carries back, and answers the posting's result (Failed without an engine). They need
// no started engine. Failed, posting nothing, for session or handler -1, a descriptor without a GUID or one
// whose class cannot be copied.
EResult PostCreate(S32 sessionRefId, U32 role, const ObjectDescriptor& descriptor, S32 handlerRefId,
                   S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostActivate(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
// Deletes the object; the dissolving form also dissolves it at its replicas.
EResult PostDelete(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostDeleteDissolving(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
// The descriptor (a copy travels) names the object; Failed, posting nothing, when its class cannot
// be copied.
EResult PostDeleteWithDescriptor(const DataContainer& descriptor, S32 sessionRefId, S32 resultHandlerRefId,
                                 U64 userValue) noexcept;
EResult PostDeleteWithDescriptorDissolving(const DataContainer& descriptor, S32 sessionRefId,
                                           S32 resultHandlerRefId, U64 userValue) noexcept;
// The requests naming only their object.
EResult PostAcquireMasterRole(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostAcceptGiveMasterRole(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostRefuseGiveMasterRole(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostAcceptReplaceGoneMasterCandidacy(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostRefuseReplaceGoneMasterCandidacy(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostRefresh(S32 objectRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostAddReplica(S32 objectRefId, S32 peer, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostRemoveReplica(S32 objectRefId, S32 peer, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostEnableReplication(S32 sessionRefId, S32 peer, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostScan(S32 sessionRefId, S32 requestWord, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostGiveMasterRole(S32 objectRefId, S32 peer, S32 resultHandlerRefId, U64 userValue) noexcept;
// The queued request holds a copy of the user data of its own; Failed, posting nothing, when its
// class cannot be copied.
EResult PostGiveMasterRole(S32 objectRefId, S32 peer, const DataContainer& userData, S32 resultHandlerRefId,
                           U64 userValue) noexcept;
EResult PostMementoActivation(S32 objectRefId, const NameId& entryId, bool active, S32 resultHandlerRefId,
                              U64 userValue) noexcept;
EResult PostSetMigrationMode(S32 objectRefId, const MigrationSettings& mode, S32 resultHandlerRefId,
                             U64 userValue) noexcept;
// For one session peer, and for every peer.
EResult PostSetRefreshRate(S32 objectRefId, S32 peer, const NameId& entryId, S32 rate0, S32 rate1, S32 rate2,
                           S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostSetRefreshRate(S32 objectRefId, const NameId& entryId, S32 rate0, S32 rate1, S32 rate2,
                           S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostSetReplicationMode(S32 objectRefId, const NameId& mode, S32 peer, S32 resultHandlerRefId,
                               U64 userValue) noexcept;
EResult PostSynchronizeMemento(S32 objectRefId, const NameId& entryId, S32 resultHandlerRefId,
                               U64 userValue) noexcept;
// The containers below travel as copies of their own; Failed, posting nothing, when their class
// cannot be copied.
EResult PostUpdateObjectDescriptor(S32 objectRefId, const DataContainer& descriptor, S32 resultHandlerRefId,
                                   U64 userValue) noexcept;
EResult PostSendMasterBroadcast(S32 objectRefId, const NameId& entryId, const DataContainer& message,
                                S32 option, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostSendMasterUnicast(S32 objectRefId, S32 peer, const NameId& entryId, const DataContainer& message,
                              S32 option, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostSendReplicaMessage(S32 objectRefId, const NameId& entryId, const DataContainer& message,
                               S32 resultHandlerRefId, U64 userValue) noexcept;

// The requests an object's own code sends about it, answered to its handler binding (the held
// reference id) with no user value.
class ObjectRequests
{
public:
    explicit ObjectRequests(S32 handlerRefId = -1) noexcept : mHandlerRefId(handlerRefId) {}
    S32 GetHandlerRefId() const noexcept { return mHandlerRefId; }
    void SetHandlerRefId(S32 handlerRefId) noexcept { mHandlerRefId = handlerRefId; }

    EResult Refresh(S32 objectRefId) const noexcept { return PostRefresh(objectRefId, mHandlerRefId, 0); }
    EResult SynchronizeMemento(S32 objectRefId, const NameId& entryId) const noexcept
    {
        return PostSynchronizeMemento(objectRefId, entryId, mHandlerRefId, 0);
    }
    EResult SendMasterBroadcast(S32 objectRefId, const NameId& entryId,
                                const DataContainer& message) const noexcept
    {
        return PostSendMasterBroadcast(objectRefId, entryId, message, 0, mHandlerRefId, 0);
    }
    EResult SendMasterUnicast(S32 objectRefId, S32 peer, const NameId& entryId,
                              const DataContainer& message) const noexcept
    {
        return PostSendMasterUnicast(objectRefId, peer, entryId, message, 0, mHandlerRefId, 0);
    }
    EResult SendReplicaMessage(S32 objectRefId, const NameId& entryId,
                               const DataContainer& message) const noexcept
    {
        return PostSendReplicaMessage(objectRefId, entryId, message, mHandlerRefId, 0);
    }

private:
    S32 mHandlerRefId;
};
} // namespace inEvent

// Requests between the two halves of a session's object manager.
namespace internal::inEvent
{
// The main half's creation handed to the network half: the new object's reference id (also its
// notification address), the role word, an owned copy of the descriptor, the application's
// handler and the session time of the creation. Reply-to and cookie are the requester's.
class Create : public object::inEvent::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Create, "nimbral::sonvel::object::internal::inEvent::Create", object::inEvent::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    const ObjectDescriptor* GetDescriptor() const noexcept
    {
        return static_cast<const ObjectDescriptor*>(descriptor.Get());
    }
    U32 role = 0;
    OwnedDataContainer descriptor;
    S32 notificationRefId = -1;
    S32 applicationHandlerRefId = -1;
    U32 activationTime = 0;
};

// A published master's replica to be made on a peer (the peer field).
class CreateReplica : public object::inEvent::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(CreateReplica, "nimbral::sonvel::object::internal::inEvent::CreateReplica",
                         object::inEvent::Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    S32 peer = -1;
};

// A peer made its replica of a master here: the main side starts the replica's initialisation.
class InvokeReplicaResolved : public object::inEvent::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(InvokeReplicaResolved,
                         "nimbral::sonvel::object::internal::inEvent::InvokeReplicaResolved",
                         object::inEvent::Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    // The peer holding the master.
    S32 peer = -1;
    OwnedDataContainer descriptor;
    S32 notificationRefId = -1;
    ObjectGUID guid;
    U16 replicaNetId = 0;
};
} // namespace internal::inEvent

// The base of the answers about one object: the object's reference id.
class ResultEvent : public nimbral::ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResultEvent, "nimbral::sonvel::object::ResultEvent", nimbral::ResultEvent)
    using nimbral::ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 GetObjectRefId() const noexcept override { return objectRefId; }
    S32 objectRefId = -1;
};

namespace resultEvent
{
class Create : public object::ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Create, "nimbral::sonvel::object::resultEvent::Create", object::ResultEvent)
    using object::ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
    // The answer to the request of the cookie, built in its sender's storage: it shares the
    // descriptor (none for null), by the functions filed for its class, else by those of D.
    template <class D>
    void Init(LogContext* context, const EResult& result, U64 cookie, S32 object, U32 roleWord, S32 session,
              const D* shared) noexcept
    {
        SetRouting(context, -1, cookie);
        SetResult(result);
        objectRefId = object;
        role = roleWord;
        sessionRefId = session;
        descriptor.Reset();
        if (shared && !descriptor.ShareFiled(*shared))
            descriptor.Share(*shared);
    }
    U32 role = 0;
    // The session of the object, or of the request when no object was made.
    S32 sessionRefId = -1;
    // The object's descriptor. An answer built in its sender's storage may share the sender's
    // (OwnedDataContainer::Share) and then never frees it; a queued copy frees a copy of its own.
    OwnedDataContainer descriptor;
};
} // namespace resultEvent

namespace outEvent
{
// The base of the notifications about one object: with the object and the peer, the object's role
// word when the notification was raised and the object's descriptor, where the raiser gives them
// (the raiser's; a queued copy holds a copy of its own, or none for a class never filed).
class Event : public PeerObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::object::outEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    virtual U32 GetRole() const noexcept { return role; }
    virtual const DataContainer* GetPayload() const noexcept { return descriptor; }
    // A notification asks for no result; it names the object and the peer (-1: none).
    void Init(LogContext* context, S32 object, S32 peerId) noexcept
    {
        SetRouting(context);
        objectRefId = object;
        peer = peerId;
    }
    U32 role = 0;
    CarriedDataContainer descriptor;
};

// The notifications that carry an object protocol message or memento; its four kinds add nothing.
// The peer field names the sender (a memento's: the master).
class ObjectProtocolEvent : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ObjectProtocolEvent, "nimbral::sonvel::object::outEvent::ObjectProtocolEvent", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    virtual S32 GetSender() const noexcept { return peer; }
    virtual const NameId* GetEntryId() const noexcept { return &entryId; }
    virtual const DataContainer* GetContainer() const noexcept { return container; }
    virtual U32 GetStamp() const noexcept { return stamp; }
    // Raised in the raiser's storage: the object's descriptor and the message or memento are the
    // raiser's, which a queued copy copies.
    void Init(LogContext* context, S32 object, U32 roleWord, const DataContainer* objectDescriptor,
              S32 sender, const NameId& entry, const DataContainer* carried, U32 serial) noexcept
    {
        Event::Init(context, object, sender);
        role = roleWord;
        descriptor = objectDescriptor;
        entryId = entry;
        container = carried;
        stamp = serial;
    }
    // The protocol entry the message or memento came by.
    NameId entryId;
    // The message, or the memento read, when the receiver takes it as a container (null
    // otherwise): the raiser's; a queued copy holds a copy of its own (nothing for a class never
    // filed: every class a factory makes is).
    CarriedDataContainer container;
    // A message's serial; a memento's session time in milliseconds.
    U32 stamp = 0;
};
class Ready : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Ready, "nimbral::sonvel::object::outEvent::Ready", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ReplicaResolved : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReplicaResolved, "nimbral::sonvel::object::outEvent::ReplicaResolved", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ResolvedReplicaReady : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResolvedReplicaReady, "nimbral::sonvel::object::outEvent::ResolvedReplicaReady",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ReplicaGone : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReplicaGone, "nimbral::sonvel::object::outEvent::ReplicaGone", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MasterResolved : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterResolved, "nimbral::sonvel::object::outEvent::MasterResolved", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MasterGone : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterGone, "nimbral::sonvel::object::outEvent::MasterGone", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ReplicaMessage : public ObjectProtocolEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReplicaMessage, "nimbral::sonvel::object::outEvent::ReplicaMessage",
                         ObjectProtocolEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MasterBroadcast : public ObjectProtocolEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterBroadcast, "nimbral::sonvel::object::outEvent::MasterBroadcast",
                         ObjectProtocolEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MasterUnicast : public ObjectProtocolEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterUnicast, "nimbral::sonvel::object::outEvent::MasterUnicast",
                         ObjectProtocolEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ReadMemento : public ObjectProtocolEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReadMemento, "nimbral::sonvel::object::outEvent::ReadMemento", ObjectProtocolEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MasterRoleAcquired : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterRoleAcquired, "nimbral::sonvel::object::outEvent::MasterRoleAcquired", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The peer field holds the previous master; the give's user data, when it had any.
    OwnedDataContainer userData;
};

class MasterRoleLost : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterRoleLost, "nimbral::sonvel::object::outEvent::MasterRoleLost", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MasterRoleMigrated : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterRoleMigrated, "nimbral::sonvel::object::outEvent::MasterRoleMigrated", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class GiveMasterRoleFail : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(GiveMasterRoleFail, "nimbral::sonvel::object::outEvent::GiveMasterRoleFail", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The peer field holds the peer that was to become master.
    EResult result;
};

class GiveMasterRole : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(GiveMasterRole, "nimbral::sonvel::object::outEvent::GiveMasterRole", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    OwnedDataContainer userData;
};

class ReplaceGoneMaster : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReplaceGoneMaster, "nimbral::sonvel::object::outEvent::ReplaceGoneMaster", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class AcquireMasterRoleFail : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcquireMasterRoleFail, "nimbral::sonvel::object::outEvent::AcquireMasterRoleFail",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    EResult result;
};

class SessionMigrationStart : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionMigrationStart, "nimbral::sonvel::object::outEvent::SessionMigrationStart",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class SessionMigrationEnd : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionMigrationEnd, "nimbral::sonvel::object::outEvent::SessionMigrationEnd", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MementoTransmissionThresholdRaise : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(MementoTransmissionThresholdRaise,
                         "nimbral::sonvel::object::outEvent::MementoTransmissionThresholdRaise", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    const NameId* GetEntryId() const noexcept { return &entryId; }
    using Event::Init;
    void Init(LogContext* context, S32 object, S32 peerId, const NameId& entry) noexcept
    {
        Event::Init(context, object, peerId);
        entryId = entry;
    }
    // The memento protocol entry whose history crossed its threshold (the peer field names the
    // session peer).
    NameId entryId;
};

class MementoTransmissionThresholdClear : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(MementoTransmissionThresholdClear,
                         "nimbral::sonvel::object::outEvent::MementoTransmissionThresholdClear", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    const NameId* GetEntryId() const noexcept { return &entryId; }
    using Event::Init;
    void Init(LogContext* context, S32 object, S32 peerId, const NameId& entry) noexcept
    {
        Event::Init(context, object, peerId);
        entryId = entry;
    }
    // The memento protocol entry whose history crossed its threshold (the peer field names the
    // session peer).
    NameId entryId;
};

class MessageTransmissionThresholdRaise : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(MessageTransmissionThresholdRaise,
                         "nimbral::sonvel::object::outEvent::MessageTransmissionThresholdRaise", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MessageTransmissionThresholdClear : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(MessageTransmissionThresholdClear,
                         "nimbral::sonvel::object::outEvent::MessageTransmissionThresholdClear", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ResolvedLegacy : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResolvedLegacy, "nimbral::sonvel::object::outEvent::ResolvedLegacy", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// The answer to a scan, given to the scan's requester before the scan returns: the request's word
// and one record for each object the application holds a handle of in the session, in handle
// order. Names no object itself. The records are the event's own, and a copy holds copies.
class Scan : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Scan, "nimbral::sonvel::object::outEvent::Scan", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    struct Record
    {
        S32 objectRefId = -1;
        // This peer, and the master of the object the handle stands for (-1 while it stands for none).
        S32 localPeerId = -1;
        S32 masterPeerId = -1;
        // From the handle's descriptor.
        NameId objectType;
        ObjectGUID guid;
        NameId groupType;
        U64 groupInstance = 0;
        // 0 master, 1 replica; the handle's version of the object.
        U32 role = 0;
        U16 majorVersion = 0;
        U16 minorVersion = 0;
    };
    S32 requestWord = -1;
    Vorn::Vector<Record> records;
};
} // namespace outEvent

// The root a call to the object module would be tested against; nothing makes one.
namespace inFunc
{
class Function : public nimbral::Function
{
public:
    NIMBRAL_DYNAMIC_TYPE(Function, "nimbral::sonvel::object::inFunc::Function", nimbral::Function)
};
} // namespace inFunc

// Synchronous calls: the handler writes into the stream before the call returns.
namespace outFunc
{
// The base of the calls to an object's handler: they name their object as the object requests do
// (the fields of ObjectEvent), while their types root at nimbral::Function.
class Function : public PeerObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Function, "nimbral::sonvel::object::outFunc::Function", nimbral::Function)
};

class FunctionReturn : public nimbral::FunctionReturn
{
public:
    NIMBRAL_DYNAMIC_TYPE(FunctionReturn, "nimbral::sonvel::object::outFunc::FunctionReturn",
                         nimbral::FunctionReturn)
};

// What a memento write answers: the one value given at its construction.
class WriteMementoReturn : public FunctionReturn
{
public:
    NIMBRAL_DYNAMIC_TYPE(WriteMementoReturn, "nimbral::sonvel::object::outFunc::WriteMementoReturn",
                         FunctionReturn)
    explicit WriteMementoReturn(S32 value = 0) noexcept : value(value) {}
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 value = 0;
};

class WriteMemento : public Function
{
public:
    NIMBRAL_DYNAMIC_TYPE(WriteMemento, "nimbral::sonvel::object::outFunc::WriteMemento", Function)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 memento = 0;
    BitStream* stream = nullptr;
    // The memento to fill, when the receiver writes it as a container (null otherwise).
    DataContainer* container = nullptr;
};

// What a simulation-information request answers: the caller's flag (clear when it asks) and the
// caller's position, which the handler fills.
class WriteSimulationInfoReturn : public FunctionReturn
{
public:
    NIMBRAL_DYNAMIC_TYPE(WriteSimulationInfoReturn,
                         "nimbral::sonvel::object::outFunc::WriteSimulationInfoReturn", FunctionReturn)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    bool flag = false;
    F32* position = nullptr;
};

// Asks a ready simulated object's handler where the object is (objectRefId and the role word).
class WriteSimulationInfo : public Function
{
public:
    NIMBRAL_DYNAMIC_TYPE(WriteSimulationInfo, "nimbral::sonvel::object::outFunc::WriteSimulationInfo",
                         Function)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    BitStream* stream = nullptr;
    U32 role = 0;
    // The answer to fill: position[0..2] (null when the caller gives none).
    WriteSimulationInfoReturn* output = nullptr;
};
} // namespace outFunc

// Whether the event is an object request, notification or call (the events routed by the object
// reference id they carry).
inline bool IsObjectEvent(const nimbral::Event& event) noexcept
{
    return IsA<inEvent::Event>(event) || IsA<outEvent::Event>(event) || IsA<outFunc::WriteMemento>(event) ||
           IsA<outFunc::WriteSimulationInfo>(event);
}
} // namespace nimbral::sonvel::object
