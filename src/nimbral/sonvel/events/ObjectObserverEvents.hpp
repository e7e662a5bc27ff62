#pragma once

// The requests and notifications of object-group observers: the application names a group type
// and instance, and hears of the replicas of that group's objects as they come and go.
//
// Requests are posted from the game's thread (the controllers) to the engine, and answers and
// notifications come back to the game's handlers on that thread; an event built on the stack stays
// the caller's, and a queued clone belongs to the dispatcher that delivers it.

#include "nimbral/events/Event.hpp"
#include "nimbral/sonvel/descriptors/MigrationSettings.hpp"
#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/sonvel/descriptors/ReplicationMode.hpp"

namespace nimbral::sonvel::objectObserver
{
namespace inEvent
{
// The session the request is for.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::objectObserver::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 sessionRefId = -1;
};

// The requests that add or remove an observer of an object group.
class GroupObserverRequest : public Event
{
public:
    NIMBRAL_NO_DYNAMIC_TYPE()
    void Init(LogContext* context, S32 session, const NameId* type, U64 instance, S32 observer, S32 replyTo,
              U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        sessionRefId = session;
        groupType = type ? *type : NameId();
        groupInstance = instance;
        observerHandlerRefId = observer;
    }
    NameId groupType;
    U64 groupInstance = 0;
    S32 observerHandlerRefId = -1;
};

class AddGroupObserver : public GroupObserverRequest
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddGroupObserver, "nimbral::sonvel::objectObserver::inEvent::AddGroupObserver",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class RemoveGroupObserver : public GroupObserverRequest
{
public:
    NIMBRAL_DYNAMIC_TYPE(RemoveGroupObserver, "nimbral::sonvel::objectObserver::inEvent::RemoveGroupObserver",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// Posting functions: each builds its request, posts it with the result handler and the
// 64-bit user value its answer carries back, and answers the posting's result (Failed without an engine). The
// observer hears of the replicas of the session's objects of that group type and instance.
EResult PostAddGroupObserver(S32 sessionRefId, const NameId& groupType, U64 groupInstance,
                             S32 observerHandlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostRemoveGroupObserver(S32 sessionRefId, const NameId& groupType, U64 groupInstance,
                                S32 observerHandlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
} // namespace inEvent

namespace internal::inEvent
{
// The network half reports the replicas already present to a new observer, and activates it.
class ScanForReplica : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ScanForReplica, "nimbral::sonvel::objectObserver::internal::inEvent::ScanForReplica",
                         nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    NameId groupType;
    U64 groupInstance = 0;
    S32 observerHandlerRefId = -1;
};
} // namespace internal::inEvent

namespace outEvent
{
// A word (1 from the object manager) and the session; the object's descriptor is the event's own
// copy, made when the event is filled.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::objectObserver::outEvent::Event", nimbral::Event)
    Event() noexcept = default;
    Event(const Event& other) noexcept
        : nimbral::Event(other), word(other.word), sessionRefId(other.sessionRefId), object(other.object)
    {
        descriptor.AssignFrom(other.descriptor);
    }
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 word = 0;
    S32 sessionRefId = -1;
    // The base members of the object's descriptor.
    ObjectDescriptor descriptor;
    // The whole descriptor, of the object's own class (empty for a class whose copies are not filed).
    OwnedDataContainer object;
};

class Discovered : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Discovered, "nimbral::sonvel::objectObserver::outEvent::Discovered", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 masterPeerId = -1;
    ReplicationMode replicationMode;
    MigrationSettings migrationSettings;
};

class Gone : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Gone, "nimbral::sonvel::objectObserver::outEvent::Gone", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 objectRefId = -1;
};
} // namespace outEvent
} // namespace nimbral::sonvel::objectObserver
