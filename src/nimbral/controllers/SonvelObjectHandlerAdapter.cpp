#include "nimbral/controllers/SonvelObjectHandlerAdapter.hpp"

#include "nimbral/controllers/DefaultObjectHandler.hpp"

namespace nimbral::sonvel
{
namespace
{
using ObjectNotification = EResult (DefaultObjectHandler::*)(const object::ObjectEvent&) noexcept;

struct ObjectDispatchEntry
{
    const DynamicType& (*type)() noexcept;
    ObjectNotification operation;
};

// In the order the adapter tests them.
const ObjectDispatchEntry kObjectDispatch[] = {
    {&object::outEvent::ReadMemento::GetStaticType, &DefaultObjectHandler::OnReadMemento},
    {&object::outEvent::MasterBroadcast::GetStaticType, &DefaultObjectHandler::OnMasterBroadcast},
    {&object::outEvent::ReplicaMessage::GetStaticType, &DefaultObjectHandler::OnReplicaMessage},
    {&object::outEvent::MasterUnicast::GetStaticType, &DefaultObjectHandler::OnMasterUnicast},
    {&object::outEvent::Ready::GetStaticType, &DefaultObjectHandler::OnReady},
    {&object::outEvent::MasterRoleAcquired::GetStaticType, &DefaultObjectHandler::OnMasterRoleAcquired},
    {&object::outEvent::MasterRoleLost::GetStaticType, &DefaultObjectHandler::OnMasterRoleLost},
    {&object::outEvent::GiveMasterRoleFail::GetStaticType, &DefaultObjectHandler::OnGiveMasterRoleFail},
    {&object::outEvent::GiveMasterRole::GetStaticType, &DefaultObjectHandler::OnGiveMasterRole},
    {&object::outEvent::ReplaceGoneMaster::GetStaticType, &DefaultObjectHandler::OnReplaceGoneMaster},
    {&object::outEvent::AcquireMasterRoleFail::GetStaticType, &DefaultObjectHandler::OnAcquireMasterRoleFail},
    {&object::outEvent::MasterRoleMigrated::GetStaticType, &DefaultObjectHandler::OnMasterRoleMigrated},
    {&object::outEvent::MasterResolved::GetStaticType, &DefaultObjectHandler::OnMasterResolved},
    {&object::outEvent::ReplicaResolved::GetStaticType, &DefaultObjectHandler::OnReplicaResolved},
    {&object::outEvent::MasterGone::GetStaticType, &DefaultObjectHandler::OnMasterGone},
    {&object::outEvent::ReplicaGone::GetStaticType, &DefaultObjectHandler::OnReplicaGone},
    {&object::outEvent::ResolvedReplicaReady::GetStaticType, &DefaultObjectHandler::OnResolvedReplicaReady},
    {&object::outEvent::ResolvedLegacy::GetStaticType, &DefaultObjectHandler::OnResolvedLegacy},
    {&object::outEvent::SessionMigrationStart::GetStaticType, &DefaultObjectHandler::OnSessionMigrationStart},
    {&object::outEvent::SessionMigrationEnd::GetStaticType, &DefaultObjectHandler::OnSessionMigrationEnd},
    {&object::outEvent::MementoTransmissionThresholdRaise::GetStaticType,
     &DefaultObjectHandler::OnMementoTransmissionThresholdRaise},
    {&object::outEvent::MementoTransmissionThresholdClear::GetStaticType,
     &DefaultObjectHandler::OnMementoTransmissionThresholdClear},
    {&object::outEvent::MessageTransmissionThresholdRaise::GetStaticType,
     &DefaultObjectHandler::OnMessageTransmissionThresholdRaise},
    {&object::outEvent::MessageTransmissionThresholdClear::GetStaticType,
     &DefaultObjectHandler::OnMessageTransmissionThresholdClear},
};
} // namespace

EResult SonvelObjectHandlerAdapter::OnEvent(Event& event) noexcept
{
    if (!mTarget)
        return EResult::Failed;
    if (&event.GetType() == &object::resultEvent::Create::GetStaticType())
        return mTarget->OnCreateResultEvent(static_cast<const object::resultEvent::Create&>(event));
    if (IsA<ResultEvent>(event))
        return mTarget->OnResult(static_cast<const ResultEvent&>(event));
    for (const ObjectDispatchEntry& entry : kObjectDispatch)
        if (event.GetType().Contains(entry.type()))
            return (mTarget->*entry.operation)(static_cast<const object::ObjectEvent&>(event));
    return EResult::NotImplemented;
}

EResult SonvelObjectHandlerAdapter::OnSyncEvent(const CallRecord&, void* data) noexcept
{
    if (!mTarget)
        return EResult::Failed;
    auto* call = static_cast<Event*>(data);
    if (call && IsA<object::outFunc::WriteMemento>(*call))
    {
        auto& write = static_cast<object::outFunc::WriteMemento&>(*call);
        return mTarget->WriteMemento(write, write.stream);
    }
    if (call && IsA<object::outFunc::WriteSimulationInfo>(*call))
    {
        auto& write = static_cast<object::outFunc::WriteSimulationInfo&>(*call);
        return mTarget->WriteSimulationInfo(write, write.stream);
    }
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel
