#pragma once

#include "nimbral/events/Event.hpp"
#include "nimbral/sonvel/MigrationSettings.hpp"
#include "nimbral/sonvel/ObjectDescriptor.hpp"
#include "nimbral/sonvel/ReplicationMode.hpp"

namespace nimbral
{
class BitStream;
class DataContainer;
} // namespace nimbral

// The replication module's requests, results and notifications about one replicated object.
namespace nimbral::sonvel::object
{
// What every object event carries: the object and, where one is concerned, the peer.
class ObjectEvent : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ObjectEvent, "nimbral::sonvel::object::ObjectEvent", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 GetObjectRefId() const noexcept override { return objectRefId; }
    S32 objectRefId = -1;
    S32 peer = -1;
};

namespace inEvent
{
// The base of the requests about an object.
class Event : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::object::inEvent::Event", ObjectEvent)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class Create : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Create, "nimbral::sonvel::object::inEvent::Create", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 sessionRefId = -1;
    U32 role = 0;
    // The creating handler's container; it outlives the request.
    DataContainer* container = nullptr;
    // The handler of the object's notifications.
    S32 handlerRefId = -1;
};

class Delete : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Delete, "nimbral::sonvel::object::inEvent::Delete", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class DeleteWithDescriptor : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(DeleteWithDescriptor, "nimbral::sonvel::object::inEvent::DeleteWithDescriptor",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class EnableReplication : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(EnableReplication, "nimbral::sonvel::object::inEvent::EnableReplication", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    bool enable = false;
};

class Activate : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Activate, "nimbral::sonvel::object::inEvent::Activate", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class AcquireMasterRole : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcquireMasterRole, "nimbral::sonvel::object::inEvent::AcquireMasterRole", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class GiveMasterRole : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(GiveMasterRole, "nimbral::sonvel::object::inEvent::GiveMasterRole", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 peer = -1;
    const DataContainer* descriptor = nullptr;
};

class AcceptGiveMasterRole : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcceptGiveMasterRole, "nimbral::sonvel::object::inEvent::AcceptGiveMasterRole",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class AcceptReplaceGoneMasterCandidacy : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcceptReplaceGoneMasterCandidacy,
                         "nimbral::sonvel::object::inEvent::AcceptReplaceGoneMasterCandidacy", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MementoActivation : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(MementoActivation, "nimbral::sonvel::object::inEvent::MementoActivation", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 memento = 0;
    bool active = false;
};

class Refresh : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Refresh, "nimbral::sonvel::object::inEvent::Refresh", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class SetRefreshRate : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetRefreshRate, "nimbral::sonvel::object::inEvent::SetRefreshRate", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 memento = 0;
    U32 secondMemento = 0;
    U32 rates[4] = {0, 0, 0, 0};
};

class SendReplicaMessage : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendReplicaMessage, "nimbral::sonvel::object::inEvent::SendReplicaMessage", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 message = 0;
    const DataContainer* container = nullptr;
};

class SendMasterBroadcast : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendMasterBroadcast, "nimbral::sonvel::object::inEvent::SendMasterBroadcast", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 message = 0;
    const DataContainer* container = nullptr;
};

class SendMasterUnicast : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendMasterUnicast, "nimbral::sonvel::object::inEvent::SendMasterUnicast", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 peer = -1;
    U32 message = 0;
    const DataContainer* container = nullptr;
};

class SynchronizeMemento : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SynchronizeMemento, "nimbral::sonvel::object::inEvent::SynchronizeMemento", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 memento = 0;
};

class SetReplicationMode : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetReplicationMode, "nimbral::sonvel::object::inEvent::SetReplicationMode", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    ReplicationMode mode;
};

class SetMigrationMode : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetMigrationMode, "nimbral::sonvel::object::inEvent::SetMigrationMode", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    MigrationSettings mode;
};
} // namespace inEvent

namespace resultEvent
{
class Create : public ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Create, "nimbral::sonvel::object::resultEvent::Create", ResultEvent)
    using ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 GetObjectRefId() const noexcept override { return objectRefId; }
    S32 objectRefId = -1;
};
} // namespace resultEvent

namespace outEvent
{
class Ready : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Ready, "nimbral::sonvel::object::outEvent::Ready", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ReplicaResolved : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReplicaResolved, "nimbral::sonvel::object::outEvent::ReplicaResolved", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ResolvedReplicaReady : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResolvedReplicaReady, "nimbral::sonvel::object::outEvent::ResolvedReplicaReady",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ReplicaGone : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReplicaGone, "nimbral::sonvel::object::outEvent::ReplicaGone", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MasterResolved : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterResolved, "nimbral::sonvel::object::outEvent::MasterResolved", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MasterGone : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterGone, "nimbral::sonvel::object::outEvent::MasterGone", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ReplicaMessage : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReplicaMessage, "nimbral::sonvel::object::outEvent::ReplicaMessage", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MasterBroadcast : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterBroadcast, "nimbral::sonvel::object::outEvent::MasterBroadcast", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    // The message, when the receiver takes it as a container (null otherwise); the sender's.
    const DataContainer* message = nullptr;
};

class MasterUnicast : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterUnicast, "nimbral::sonvel::object::outEvent::MasterUnicast", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    // The message, when the receiver takes it as a container (null otherwise); the sender's.
    const DataContainer* message = nullptr;
};

class ReadMemento : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReadMemento, "nimbral::sonvel::object::outEvent::ReadMemento", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    // The memento read, when the receiver takes it as a container (null otherwise), and the session
    // time in milliseconds it was stamped with.
    const DataContainer* memento = nullptr;
    U32 timeMs = 0;
};

class MasterRoleAcquired : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterRoleAcquired, "nimbral::sonvel::object::outEvent::MasterRoleAcquired",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MasterRoleLost : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterRoleLost, "nimbral::sonvel::object::outEvent::MasterRoleLost", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MasterRoleMigrated : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterRoleMigrated, "nimbral::sonvel::object::outEvent::MasterRoleMigrated",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class GiveMasterRoleFail : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(GiveMasterRoleFail, "nimbral::sonvel::object::outEvent::GiveMasterRoleFail",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class GiveMasterRole : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(GiveMasterRole, "nimbral::sonvel::object::outEvent::GiveMasterRole", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ReplaceGoneMaster : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReplaceGoneMaster, "nimbral::sonvel::object::outEvent::ReplaceGoneMaster",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class AcquireMasterRoleFail : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcquireMasterRoleFail, "nimbral::sonvel::object::outEvent::AcquireMasterRoleFail",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class SessionMigrationStart : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionMigrationStart, "nimbral::sonvel::object::outEvent::SessionMigrationStart",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class SessionMigrationEnd : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionMigrationEnd, "nimbral::sonvel::object::outEvent::SessionMigrationEnd",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MementoTransmissionThresholdRaise : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MementoTransmissionThresholdRaise,
                         "nimbral::sonvel::object::outEvent::MementoTransmissionThresholdRaise", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MementoTransmissionThresholdClear : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MementoTransmissionThresholdClear,
                         "nimbral::sonvel::object::outEvent::MementoTransmissionThresholdClear", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MessageTransmissionThresholdRaise : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MessageTransmissionThresholdRaise,
                         "nimbral::sonvel::object::outEvent::MessageTransmissionThresholdRaise", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MessageTransmissionThresholdClear : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MessageTransmissionThresholdClear,
                         "nimbral::sonvel::object::outEvent::MessageTransmissionThresholdClear", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ResolvedLegacy : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResolvedLegacy, "nimbral::sonvel::object::outEvent::ResolvedLegacy", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

// A peer's replica to be made here, or to go: the descriptor lives while the event is delivered.
class CreateReplica : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(CreateReplica, "nimbral::sonvel::object::outEvent::CreateReplica", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 sessionRefId = -1;
    const ObjectDescriptor* descriptor = nullptr;
};

class DeleteReplica : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(DeleteReplica, "nimbral::sonvel::object::outEvent::DeleteReplica", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 sessionRefId = -1;
    const ObjectDescriptor* descriptor = nullptr;
};
} // namespace outEvent

// Synchronous calls: the handler writes into the stream before the call returns.
namespace outFunc
{
class WriteMemento : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(WriteMemento, "nimbral::sonvel::object::outFunc::WriteMemento", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 memento = 0;
    BitStream* stream = nullptr;
    // The memento to fill, when the receiver writes it as a container (null otherwise).
    DataContainer* container = nullptr;
};

class WriteSimulationInfo : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(WriteSimulationInfo, "nimbral::sonvel::object::outFunc::WriteSimulationInfo",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    BitStream* stream = nullptr;
};
} // namespace outFunc
} // namespace nimbral::sonvel::object
