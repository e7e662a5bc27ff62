/*
 * Routes one object's events and synchronous calls to the matching callback of its handler. The
 * binding passes events to DispatchEvent and the call's data to DispatchFunction, or answers
 * Failed while it has no owner. DispatchEvent takes result events out first and then searches
 * three tables that pair a type with a member function, in a fixed order. The callback's result
 * goes back unchanged to the binding's caller.
 */
#include "nimbral/sonvel/handlers/ObjectHandler.hpp"

namespace nimbral::sonvel
{
namespace
{
using Notification = EResult (ObjectHandler::*)(const object::outEvent::Event&) noexcept;

struct DispatchEntry
{
    // The getter is stored and not the type itself, so a type is asked for only when Find compares
    // an event with the row.
    const DynamicType& (*type)() noexcept;
    Notification operation;
};

// Tested exactly, in this order.
const DispatchEntry kExactFirst[] = {
    {&object::outEvent::ReadMemento::GetStaticType, &ObjectHandler::OnReadMemento},
    {&object::outEvent::MasterBroadcast::GetStaticType, &ObjectHandler::OnMasterBroadcast},
    {&object::outEvent::ReplicaMessage::GetStaticType, &ObjectHandler::OnReplicaMessage},
    {&object::outEvent::MasterUnicast::GetStaticType, &ObjectHandler::OnMasterUnicast},
    {&object::outEvent::Ready::GetStaticType, &ObjectHandler::OnReady},
    {&object::outEvent::MasterRoleAcquired::GetStaticType, &ObjectHandler::OnMasterRoleAcquired},
    {&object::outEvent::MasterRoleLost::GetStaticType, &ObjectHandler::OnMasterRoleLost},
    {&object::outEvent::GiveMasterRoleFail::GetStaticType, &ObjectHandler::OnGiveMasterRoleFail},
    {&object::outEvent::GiveMasterRole::GetStaticType, &ObjectHandler::OnGiveMasterRole},
    {&object::outEvent::ReplaceGoneMaster::GetStaticType, &ObjectHandler::OnReplaceGoneMaster},
    {&object::outEvent::AcquireMasterRoleFail::GetStaticType, &ObjectHandler::OnAcquireMasterRoleFail},
    {&object::outEvent::MasterRoleMigrated::GetStaticType, &ObjectHandler::OnMasterRoleMigrated},
};
// Tested as kinds, so that a finer event of one of these reaches the same callback.
const DispatchEntry kKinds[] = {
    {&object::outEvent::MasterResolved::GetStaticType, &ObjectHandler::OnMasterResolved},
    {&object::outEvent::ReplicaResolved::GetStaticType, &ObjectHandler::OnReplicaResolved},
    {&object::outEvent::MasterGone::GetStaticType, &ObjectHandler::OnMasterGone},
    {&object::outEvent::ReplicaGone::GetStaticType, &ObjectHandler::OnReplicaGone},
    {&object::outEvent::ResolvedReplicaReady::GetStaticType, &ObjectHandler::OnResolvedReplicaReady},
};
// Reached only after both tables above found nothing, so an event that is also of a kind in kKinds
// never gets here.
const DispatchEntry kExactLast[] = {
    {&object::outEvent::ResolvedLegacy::GetStaticType, &ObjectHandler::OnResolvedLegacy},
    {&object::outEvent::SessionMigrationStart::GetStaticType, &ObjectHandler::OnSessionMigrationStart},
    {&object::outEvent::SessionMigrationEnd::GetStaticType, &ObjectHandler::OnSessionMigrationEnd},
    {&object::outEvent::MementoTransmissionThresholdRaise::GetStaticType,
     &ObjectHandler::OnMementoTransmissionThresholdRaise},
    {&object::outEvent::MementoTransmissionThresholdClear::GetStaticType,
     &ObjectHandler::OnMementoTransmissionThresholdClear},
    {&object::outEvent::MessageTransmissionThresholdRaise::GetStaticType,
     &ObjectHandler::OnMessageTransmissionThresholdRaise},
    {&object::outEvent::MessageTransmissionThresholdClear::GetStaticType,
     &ObjectHandler::OnMessageTransmissionThresholdClear},
};

// Scans in table order and returns the first match, or null. With exact set, the event's own type
// must equal the row's; otherwise the row's type may also be one of its bases. An event derived
// from MasterGone misses the exact tables but is found in kKinds, while one derived from Ready
// alone is found nowhere.
template <size_t N>
const DispatchEntry* Find(const DispatchEntry (&table)[N], const Event& event, bool exact) noexcept
{
    for (const DispatchEntry& entry : table)
        if (exact ? IsExactly(event.GetType(), entry.type()) : event.GetType().Contains(entry.type()))
            return &entry;
    return nullptr;
}
} // namespace

EResult ObjectHandler::DispatchEvent(const Event& event) noexcept
{
    if (IsA<object::ResultEvent>(event))
    {
        if (IsExactlyA<object::resultEvent::Create>(event))
            return OnCreateResult(static_cast<const object::resultEvent::Create&>(event));
        return OnResult(static_cast<const ResultEvent&>(event));
    }
    if (IsA<ResultEvent>(event))
        return OnResult(static_cast<const ResultEvent&>(event));
    const DispatchEntry* entry = Find(kExactFirst, event, true);
    if (!entry)
        entry = Find(kKinds, event, false);
    if (!entry)
        entry = Find(kExactLast, event, true);
    if (!entry)
        return EResult::NotImplemented;
    // A match is what makes this cast valid: each row has to name a type derived from
    // object::outEvent::Event, since nothing else checks it here.
    return (this->*entry->operation)(static_cast<const object::outEvent::Event&>(event));
}

EResult ObjectHandler::DispatchFunction(Event* function) noexcept
{
    // A null function fails both tests and ends at NotImplemented.
    if (function && IsExactlyA<object::outFunc::WriteMemento>(*function))
    {
        auto& write = static_cast<object::outFunc::WriteMemento&>(*function);
        return OnWriteMemento(write, write.stream);
    }
    if (function && IsExactlyA<object::outFunc::WriteSimulationInfo>(*function))
    {
        auto& write = static_cast<object::outFunc::WriteSimulationInfo&>(*function);
        return OnWriteSimulationInfo(write, write.stream);
    }
    return EResult::NotImplemented;
}

EResult ObjectHandlerBinding::OnEvent(Event& event) noexcept
{
    return mOwner ? mOwner->DispatchEvent(event) : EResult(EResult::Failed);
}

// The static_cast from void* checks nothing, so the data has to be the address of the Event base
// of the function object, or null.
EResult ObjectHandlerBinding::OnSyncEvent(const CallRecord&, void* data) noexcept
{
    return mOwner ? mOwner->DispatchFunction(static_cast<Event*>(data)) : EResult(EResult::Failed);
}
} // namespace nimbral::sonvel
