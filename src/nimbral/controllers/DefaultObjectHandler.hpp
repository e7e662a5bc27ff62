#pragma once

// One replicated object as this peer sees it, which games derive their object classes from. The
// object controller owns its handlers; each runs on the main thread.

#include "nimbral/controllers/ResultRelayer.hpp"
#include "nimbral/sonvel/handlers/ObjectHandler.hpp"

#include "vorn/containers/Map.hpp"

namespace nimbral
{
class Core;

// One replicated object as this peer sees it: its notifications keep the role, the ready flag, the
// master peer and the peers holding replicas; its operations send the object's requests. Games
// derive their object classes from it. Unlike the bare callback interface, messages and mementos
// answer Ok here too.
class DefaultObjectHandler : public sonvel::ObjectHandler
{
public:
    static constexpr U32 ROLE_MASTER = 0;
    static constexpr U32 ROLE_REPLICA = 1;

    struct Replica
    {
        S32 peer = -1;
        bool ready = false;
    };

    // Makes the object's container as a copy of the descriptor through the engine's factory and
    // registers the adapter with the core; the destructor removes it and frees the container.
    DefaultObjectHandler(Core& core, S32 sessionRefId, S32 word, const sonvel::ObjectDescriptor& descriptor,
                         U32 role) noexcept;
    ~DefaultObjectHandler() override;
    DefaultObjectHandler(const DefaultObjectHandler&) = delete;
    DefaultObjectHandler& operator=(const DefaultObjectHandler&) = delete;

    // Notifications, each answering Ok by default.
    EResult OnReady(const ObjectEvent& event) noexcept override;
    EResult OnReplicaResolved(const ObjectEvent& event) noexcept override;
    EResult OnResolvedReplicaReady(const ObjectEvent& event) noexcept override;
    EResult OnReplicaGone(const ObjectEvent& event) noexcept override;
    EResult OnMasterResolved(const ObjectEvent& event) noexcept override;
    EResult OnMasterGone(const ObjectEvent& event) noexcept override;
    EResult OnReplicaMessage(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnWriteMemento(sonvel::object::outFunc::WriteMemento&, BitStream*) noexcept override
    {
        return EResult::Ok;
    }
    EResult OnMasterBroadcast(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnMasterUnicast(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnReadMemento(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnWriteSimulationInfo(sonvel::object::outFunc::WriteSimulationInfo&, BitStream*) noexcept override
    {
        return EResult::Ok;
    }
    EResult OnMasterRoleAcquired(const ObjectEvent& event) noexcept override;
    EResult OnMasterRoleLost(const ObjectEvent& event) noexcept override;
    EResult OnMasterRoleMigrated(const ObjectEvent& event) noexcept override;
    EResult OnGiveMasterRoleFail(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnGiveMasterRole(const ObjectEvent& event) noexcept override;
    EResult OnReplaceGoneMaster(const ObjectEvent& event) noexcept override;
    EResult OnAcquireMasterRoleFail(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnSessionMigrationStart(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnSessionMigrationEnd(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnMementoTransmissionThresholdRaise(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnMementoTransmissionThresholdClear(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnMessageTransmissionThresholdRaise(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnMessageTransmissionThresholdClear(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnResolvedLegacy(const ObjectEvent&) noexcept override { return EResult::Ok; }
    EResult OnResult(const ResultEvent&) noexcept override { return EResult::Ok; }
    // Called by the controller with the creation result: a created master sets its modes, and
    // every created object activates.
    virtual EResult OnCreated(const sonvel::object::resultEvent::Create& result) noexcept;
    virtual sonvel::ReplicationMode GetReplicationMode() const noexcept;
    virtual sonvel::MigrationSettings GetMigrationMode() const noexcept;

    // Requests about this object; each arms the relayer with the adapter.
    EResult AcquireMasterRole(ResultRelayer& relayer) noexcept;
    EResult GiveMasterRole(ResultRelayer& relayer, S32 peer,
                           const DataContainer* userData = nullptr) noexcept;
    EResult MementoActivation(ResultRelayer& relayer, U32 memento, bool active) noexcept;
    EResult Refresh(ResultRelayer& relayer) noexcept;
    // The memento entry's refresh-rate triple toward the session peer (-1: every peer).
    EResult SetRefreshRate(ResultRelayer& relayer, S32 peer, U32 memento, S32 a, S32 b, S32 c) noexcept;
    EResult SendReplicaMessage(ResultRelayer& relayer, U32 message, const DataContainer* container) noexcept;
    EResult SendMasterBroadcast(ResultRelayer& relayer, U32 message, const DataContainer* container) noexcept;
    EResult SendMasterUnicast(ResultRelayer& relayer, S32 peer, U32 message,
                              const DataContainer* container) noexcept;
    EResult SynchronizeMemento(ResultRelayer& relayer, U32 memento) noexcept;
    // Deletion of this object, answered to the result handler with the user value.
    EResult Delete(S32 resultHandlerRefId, U64 userValue, bool withDescriptor = false) noexcept;

    Handler& GetAdapter() noexcept { return mAdapter; }
    Core& GetCore() const noexcept { return mCore; }
    S32 GetSessionRefId() const noexcept { return mSessionRefId; }
    S32 GetObjectRefId() const noexcept { return mObjectRefId; }
    U32 GetRole() const noexcept { return mRole; }
    bool IsReady() const noexcept { return mReady; }
    S32 GetMasterPeer() const noexcept { return mMasterPeer; }
    // The object's container (null when the factory knows no class of the descriptor's type).
    DataContainer* GetContainer() const noexcept { return mContainer; }
    const Vorn::Map<S32, Replica>& GetReplicas() const noexcept { return mReplicas; }
    // The key of the descriptor the object was made from.
    const ByteVector& GetDescriptorKey() const noexcept { return mDescriptorKey; }

protected:
    // Posts a request about this object; the reply goes to the adapter with tag -2 and user data -1.
    EResult PostOwn(sonvel::object::ObjectEvent& request) noexcept;
    EResult PostArmed(ResultRelayer& relayer, sonvel::object::ObjectEvent& request) noexcept;

private:
    sonvel::ObjectHandlerBinding mAdapter;
    Core& mCore;
    S32 mSessionRefId;
    [[maybe_unused]] S32 mWord;
    DataContainer* mContainer = nullptr;
    ByteVector mDescriptorKey;
    S32 mObjectRefId = -1;
    U32 mRole;
    bool mReady = false;
    Vorn::Map<S32, Replica> mReplicas;
    S32 mMasterPeer = -1;
};
} // namespace nimbral
