#pragma once

// The messages the object managers exchange on their peer channel and the service containers of the
// built-in object entries. Wire classes made by the factory on receipt and owned by the thread
// handling them, the object managers' network half.

#include "nimbral/data/ContainerRefMember.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/data/RecordMember.hpp"
#include "nimbral/sonvel/descriptors/MigrationSettingsMember.hpp"
#include "nimbral/sonvel/descriptors/ReplicationModeMember.hpp"

namespace nimbral
{
class ObjectFactory;
}

// The messages the object managers exchange on the "PeerChannel.ObjectManager" channel and the
// service containers of the built-in object entries. Members are written in declaration order;
// 16-bit and 32-bit numbers in their compressed unsigned forms, flags as one bit.
namespace nimbral::sonvel
{
// A result carried in a message: its code (compressed 32 bits) and its text.
class DataResult : public DataContainerOf<DataResult>
{
public:
    NIMBRAL_DYNAMIC_TYPE(DataResult, "nimbral::sonvel::DataResult", DataContainer)
    auto Members() noexcept { return std::tie(code, text); }
    void Set(const EResult& result) noexcept;
    EResult Get() const noexcept;

    CompressedUInt32Member code{this};
    TextMember text{this};
};

// The replica's initialisation sequence, sent by the master on the service unicast entry: flag 0
// opens it and 1 closes it. The replica net id stays local: Assign copies it, the wire never sees it.
class CServiceUnicastDataContainer : public DataContainerOf<CServiceUnicastDataContainer>
{
public:
    NIMBRAL_DYNAMIC_TYPE(CServiceUnicastDataContainer, "nimbral::sonvel::CServiceUnicastDataContainer",
                         DataContainer)
    auto Members() noexcept { return std::tie(flag); }
    void AssignFrom(const DataContainer& other) noexcept override
    {
        DataContainerOf::AssignFrom(other);
        replicaNetId = static_cast<const CServiceUnicastDataContainer&>(other).replicaNetId;
    }

    BoolMember flag{this};
    U16 replicaNetId = 0;
};

// The built-in replica message entry's container, made only by its factory.
class CServiceMessageDataContainer : public DataContainerOf<CServiceMessageDataContainer>
{
public:
    NIMBRAL_DYNAMIC_TYPE(CServiceMessageDataContainer, "nimbral::sonvel::CServiceMessageDataContainer",
                         DataContainer)
    auto Members() noexcept { return std::tie(flag, value); }

    BoolMember flag{this};
    CompressedUInt32Member value{this};
};

// The master's creation of a replica: the object's net id there, its descriptor (of the
// application's class), its modes, activation and version, flag word and the route's cookie.
class CreateReplicaEvent : public DataContainerOf<CreateReplicaEvent>
{
public:
    NIMBRAL_DYNAMIC_TYPE(CreateReplicaEvent, "nimbral::sonvel::CreateReplicaEvent", DataContainer)
    CreateReplicaEvent() noexcept;
    auto Members() noexcept
    {
        return std::tie(masterNetId, descriptor, replicationMode, migrationSettings, activationTime,
                        majorVersion, minorVersion, objectFlags, cookie);
    }

    CompressedUInt16Member masterNetId{this};
    ContainerRefMember descriptor;
    ReplicationModeMember replicationMode{this};
    MigrationSettingsMember migrationSettings{this};
    CompressedUInt32Member activationTime{this};
    CompressedUInt16Member majorVersion{this};
    CompressedUInt16Member minorVersion{this};
    CompressedUInt32Member objectFlags{this};
    CompressedUInt16Member cookie{this};
};

// The replica's answer to a creation.
class ReplicaCreatedEvent : public DataContainerOf<ReplicaCreatedEvent>
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReplicaCreatedEvent, "nimbral::sonvel::ReplicaCreatedEvent", DataContainer)
    auto Members() noexcept { return std::tie(guid, replicaNetId, masterNetId, cookie); }

    ByteVectorMember guid{this};
    CompressedUInt16Member replicaNetId{this};
    CompressedUInt16Member masterNetId{this};
    CompressedUInt16Member cookie{this};
};

// The messages of one net id alone: a replica ready, a replica to recreate, a replica's request
// that its master delete it.
template <class Self>
class NetIdMessage : public DataContainerOf<Self>
{
public:
    auto Members() noexcept { return std::tie(netId); }
    CompressedUInt16Member netId{this};
};

class ReplicaReadyEvent : public NetIdMessage<ReplicaReadyEvent>
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReplicaReadyEvent, "nimbral::sonvel::ReplicaReadyEvent", DataContainer)
};

class RecreateReplicaEvent : public NetIdMessage<RecreateReplicaEvent>
{
public:
    NIMBRAL_DYNAMIC_TYPE(RecreateReplicaEvent, "nimbral::sonvel::RecreateReplicaEvent", DataContainer)
};

class MasterDeleteReplicaEvent : public NetIdMessage<MasterDeleteReplicaEvent>
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterDeleteReplicaEvent, "nimbral::sonvel::MasterDeleteReplicaEvent", DataContainer)
};

// The master deletes one replica, at once or after the delay.
class DeleteReplicaEvent : public DataContainerOf<DeleteReplicaEvent>
{
public:
    NIMBRAL_DYNAMIC_TYPE(DeleteReplicaEvent, "nimbral::sonvel::DeleteReplicaEvent", DataContainer)
    auto Members() noexcept { return std::tie(netId, delayed); }

    CompressedUInt16Member netId{this};
    BoolMember delayed{this};
};

// The master is gone: delayed while a move of the master role was under way; dissolve as the
// application's delete asked.
class MasterDeletedEvent : public DataContainerOf<MasterDeletedEvent>
{
public:
    NIMBRAL_DYNAMIC_TYPE(MasterDeletedEvent, "nimbral::sonvel::MasterDeletedEvent", DataContainer)
    auto Members() noexcept { return std::tie(netId, delayed, dissolve); }

    CompressedUInt16Member netId{this};
    BoolMember delayed{this};
    BoolMember dissolve{this};
};

// The master's whole mask of deactivated memento agents.
class MementoActivationEvent : public DataContainerOf<MementoActivationEvent>
{
public:
    NIMBRAL_DYNAMIC_TYPE(MementoActivationEvent, "nimbral::sonvel::MementoActivationEvent", DataContainer)
    auto Members() noexcept { return std::tie(netId, deactivatedMementoAgents); }

    CompressedUInt16Member netId{this};
    CompressedUInt32Member deactivatedMementoAgents{this};
};

// A replica asks for the master role, with the object's activation and version as it knows them.
class AcquireMasterRoleEvent : public DataContainerOf<AcquireMasterRoleEvent>
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcquireMasterRoleEvent, "nimbral::sonvel::AcquireMasterRoleEvent", DataContainer)
    auto Members() noexcept { return std::tie(netId, activationTime, majorVersion, minorVersion); }

    CompressedUInt16Member netId{this};
    CompressedUInt32Member activationTime{this};
    CompressedUInt16Member majorVersion{this};
    CompressedUInt16Member minorVersion{this};
};

// A refusal of a move of the master role, with its reason.
template <class Self>
class MasterRoleFailMessage : public DataContainerOf<Self>
{
public:
    auto Members() noexcept { return std::tie(netId, reason); }
    CompressedUInt16Member netId{this};
    RecordMember<DataResult> reason{this};
};

class AcquireMasterRoleFailEvent : public MasterRoleFailMessage<AcquireMasterRoleFailEvent>
{
public:
    NIMBRAL_DYNAMIC_TYPE(AcquireMasterRoleFailEvent, "nimbral::sonvel::AcquireMasterRoleFailEvent",
                         DataContainer)
};

class GiveMasterRoleFailEvent : public MasterRoleFailMessage<GiveMasterRoleFailEvent>
{
public:
    NIMBRAL_DYNAMIC_TYPE(GiveMasterRoleFailEvent, "nimbral::sonvel::GiveMasterRoleFailEvent", DataContainer)
};

// The master hands its role over: the object's activation, version and serialised state, and the
// application's user data of the give.
class GiveMasterRoleEvent : public DataContainerOf<GiveMasterRoleEvent>
{
public:
    NIMBRAL_DYNAMIC_TYPE(GiveMasterRoleEvent, "nimbral::sonvel::GiveMasterRoleEvent", DataContainer)
    GiveMasterRoleEvent() noexcept;
    auto Members() noexcept
    {
        return std::tie(netId, activationTime, majorVersion, minorVersion, state, userData);
    }

    CompressedUInt16Member netId{this};
    CompressedUInt32Member activationTime{this};
    CompressedUInt16Member majorVersion{this};
    CompressedUInt16Member minorVersion{this};
    ByteBufferMember state{this};
    ContainerRefMember userData;
};

// Registers the factory entries of the object managers' messages, the service containers, the
// object descriptor, the default application descriptor and the empty container, keeping entries
// the factory has already; the first failure is the answer, the rest are still tried.
EResult RegisterReplicationMessageEntries(ObjectFactory& factory) noexcept;
void UnregisterReplicationMessageEntries(ObjectFactory& factory) noexcept;
} // namespace nimbral::sonvel
