/*
 * Carries results as a code and a text, ties the two container references to their base types, and
 * enters the message classes in an object factory. The class list stands once, in Registered, and
 * both Register and Unregister expand over it, so a class added there is covered both ways.
 * Registering also files the classes with OwnedDataContainer, while unregistering touches the
 * factory alone.
 */
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"

#include "nimbral/data/DataContainerEmpty.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/sonvel/descriptors/DefaultApplicationDescriptor.hpp"
#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"

namespace nimbral::sonvel
{
void DataResult::Set(const EResult& result) noexcept
{
    // The unsigned cast lets a negative code use the compressed member; Get casts it back, so -1
    // is stored as 0xFFFFFFFF and returns as -1.
    code.Set(U32(result.GetCode()));
    text.Set(result.GetErrorFeed().CStr());
}

EResult DataResult::Get() const noexcept
{
    EResult result(S32(code.Get()));
    result.ErrorFeed() = text.Get().CStr();
    return result;
}

CreateReplicaEvent::CreateReplicaEvent() noexcept : descriptor(this, ObjectDescriptor::GetStaticType()) {}

GiveMasterRoleEvent::GiveMasterRoleEvent() noexcept : userData(this, DataContainer::GetStaticType()) {}

namespace
{
template <class... Classes>
struct MessageClasses
{
    static EResult Register(ObjectFactory& factory) noexcept
    {
        // The fold runs left to right, and each registration is an argument of Keep, so it runs
        // even after an earlier failure.
        EResult result = EResult::Ok;
        ((result = Keep(result, RegisterDefaultFactoryEntry<Classes>(factory))), ...);
        // Received messages are copied into the events that carry them.
        (OwnedDataContainer::FileClass<Classes>(), ...);
        return result;
    }
    static void Unregister(ObjectFactory& factory) noexcept
    {
        (factory.Unregister(GetFactoryTypeId<Classes>()), ...);
    }
    static EResult Keep(const EResult& sofar, const EResult& next) noexcept
    {
        // Results Ok, failure A, Ok, failure B therefore end as A.
        return sofar.HasFailed() ? sofar : next;
    }
};

using Registered =
    MessageClasses<CreateReplicaEvent, DeleteReplicaEvent, MasterDeletedEvent, MementoActivationEvent,
                   MasterDeleteReplicaEvent, RecreateReplicaEvent, ReplicaCreatedEvent, GiveMasterRoleEvent,
                   AcquireMasterRoleEvent, ReplicaReadyEvent, GiveMasterRoleFailEvent,
                   AcquireMasterRoleFailEvent, ObjectDescriptor, DataContainerEmpty,
                   CServiceUnicastDataContainer, CServiceMessageDataContainer, DefaultApplicationDescriptor>;
} // namespace

EResult RegisterReplicationMessageEntries(ObjectFactory& factory) noexcept
{
    return Registered::Register(factory);
}

void UnregisterReplicationMessageEntries(ObjectFactory& factory) noexcept
{
    Registered::Unregister(factory);
}
} // namespace nimbral::sonvel
