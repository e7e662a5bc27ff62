#pragma once

#include "nimbral/events/Event.hpp"
#include "nimbral/sonvel/MigrationDescriptor.hpp"
#include "nimbral/sonvel/ObjectDescriptor.hpp"

namespace nimbral
{
class BitStream;
}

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
class Create : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Create, "nimbral::sonvel::object::inEvent::Create", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 sessionRefId = -1;
    U32 role = 0;
    // The creating handler's container; it outlives the request.
    DataContainer* container = nullptr;
    // The handler of the object's notifications.
    S32 handlerRefId = -1;
};

class Delete : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Delete, "nimbral::sonvel::object::inEvent::Delete", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class DeleteWithDescriptor : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(DeleteWithDescriptor, "nimbral::sonvel::object::inEvent::DeleteWithDescriptor",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class EnableReplication : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(EnableReplication, "nimbral::sonvel::object::inEvent::EnableReplication",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    bool enable = false;
};

class Activate : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Activate, "nimbral::sonvel::object::inEvent::Activate", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class AcquireMasterRole : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcquireMasterRole, "nimbral::sonvel::object::inEvent::AcquireMasterRole",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class GiveMasterRole : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(GiveMasterRole, "nimbral::sonvel::object::inEvent::GiveMasterRole", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 peer = -1;
    const DataContainer* descriptor = nullptr;
};

class AcceptGiveMasterRole : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcceptGiveMasterRole, "nimbral::sonvel::object::inEvent::AcceptGiveMasterRole",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class AcceptReplaceGoneMasterCandidacy : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcceptReplaceGoneMasterCandidacy,
                         "nimbral::sonvel::object::inEvent::AcceptReplaceGoneMasterCandidacy", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MementoActivation : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MementoActivation, "nimbral::sonvel::object::inEvent::MementoActivation",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 memento = 0;
    bool active = false;
};

class Refresh : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Refresh, "nimbral::sonvel::object::inEvent::Refresh", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class SetRefreshRate : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetRefreshRate, "nimbral::sonvel::object::inEvent::SetRefreshRate", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 memento = 0;
    U32 secondMemento = 0;
    U32 rates[4] = {0, 0, 0, 0};
};

class SendReplicaMessage : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendReplicaMessage, "nimbral::sonvel::object::inEvent::SendReplicaMessage",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 message = 0;
    const DataContainer* container = nullptr;
};

class SendMasterBroadcast : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendMasterBroadcast, "nimbral::sonvel::object::inEvent::SendMasterBroadcast",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 message = 0;
    const DataContainer* container = nullptr;
};

class SendMasterUnicast : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SendMasterUnicast, "nimbral::sonvel::object::inEvent::SendMasterUnicast",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 peer = -1;
    U32 message = 0;
    const DataContainer* container = nullptr;
};

class SynchronizeMemento : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SynchronizeMemento, "nimbral::sonvel::object::inEvent::SynchronizeMemento",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 memento = 0;
};

class SetReplicationMode : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetReplicationMode, "nimbral::sonvel::object::inEvent::SetReplicationMode",
                         ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    ReplicationMode mode;
};

class SetMigrationMode : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetMigrationMode, "nimbral::sonvel::object::inEvent::SetMigrationMode", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    MigrationDescriptor mode;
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
};

class MasterUnicast : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterUnicast, "nimbral::sonvel::object::outEvent::MasterUnicast", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class ReadMemento : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReadMemento, "nimbral::sonvel::object::outEvent::ReadMemento", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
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
    const ObjectDescriptor* descriptor = nullptr;
};

class DeleteReplica : public ObjectEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(DeleteReplica, "nimbral::sonvel::object::outEvent::DeleteReplica", ObjectEvent)
    Event* Clone() const noexcept override { return CloneAs(*this); }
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
