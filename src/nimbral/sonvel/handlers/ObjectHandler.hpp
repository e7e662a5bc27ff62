#pragma once

// The callbacks of one replicated object, and the binding that hands the dispatcher's events and
// calls to it. The handler is the game's and outlives its binding; both run on the thread the
// binding is registered with.

#include "nimbral/events/Handler.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"

namespace nimbral::sonvel
{
// The callbacks of one replicated object. Notifications answer Ok unless overridden; messages,
// memento reads and writes and the two functions answer NotImplemented: an object that exchanges
// them overrides them.
class ObjectHandler
{
public:
    // The notifications about one object.
    using ObjectEvent = object::outEvent::Event;

    virtual ~ObjectHandler() = default;
    virtual EResult OnReady(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnReplicaResolved(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnResolvedReplicaReady(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnReplicaGone(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnMasterResolved(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnMasterGone(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnReplicaMessage(const ObjectEvent&) noexcept { return EResult::NotImplemented; }
    virtual EResult OnWriteMemento(object::outFunc::WriteMemento&, BitStream*) noexcept
    {
        return EResult::NotImplemented;
    }
    virtual EResult OnMasterBroadcast(const ObjectEvent&) noexcept { return EResult::NotImplemented; }
    virtual EResult OnMasterUnicast(const ObjectEvent&) noexcept { return EResult::NotImplemented; }
    virtual EResult OnReadMemento(const ObjectEvent&) noexcept { return EResult::NotImplemented; }
    virtual EResult OnWriteSimulationInfo(object::outFunc::WriteSimulationInfo&, BitStream*) noexcept
    {
        return EResult::NotImplemented;
    }
    virtual EResult OnMasterRoleAcquired(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnMasterRoleLost(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnMasterRoleMigrated(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnGiveMasterRoleFail(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnGiveMasterRole(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnReplaceGoneMaster(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnAcquireMasterRoleFail(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnSessionMigrationStart(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnSessionMigrationEnd(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnMementoTransmissionThresholdRaise(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnMementoTransmissionThresholdClear(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnMessageTransmissionThresholdRaise(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnMessageTransmissionThresholdClear(const ObjectEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnResolvedLegacy(const ObjectEvent&) noexcept { return EResult::Ok; }
    // Every result event but the creation result.
    virtual EResult OnResult(const ResultEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnCreateResult(const object::resultEvent::Create&) noexcept { return EResult::Ok; }

    // Chooses the callback: result events first (the creation result exactly), then the
    // notifications; anything else answers NotImplemented.
    EResult DispatchEvent(const Event& event) noexcept;
    // WriteMemento and WriteSimulationInfo (exactly); anything else answers NotImplemented.
    EResult DispatchFunction(Event* function) noexcept;
};

// Hands the dispatcher's events and synchronous calls to its owner; Failed without one. The owner
// stores itself right after constructing the binding and before registering it.
class ObjectHandlerBinding : public Handler
{
public:
    explicit ObjectHandlerBinding(ObjectHandler* owner = nullptr) noexcept : mOwner(owner) {}
    void SetOwner(ObjectHandler* owner) noexcept { mOwner = owner; }
    ObjectHandler* GetOwner() const noexcept { return mOwner; }
    EResult OnEvent(Event& event) noexcept override;
    // The call carries its function as data.
    EResult OnSyncEvent(const CallRecord& record, void* data) noexcept override;

private:
    ObjectHandler* mOwner;
};
} // namespace nimbral::sonvel
