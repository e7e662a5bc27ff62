/*
 * Provides the names under which session chatter objects and their messages are addressed, and
 * files the factory entries of the classes they use. Sender and receiver compare the same names,
 * so changing a text here breaks the match with a machine that still uses the old one.
 */
#include "nimbral/voice/SessionChatterData.hpp"

#include "nimbral/data/ObjectFactory.hpp"

namespace nimbral::sonvel::voice
{
const NameId& SessionChatterObjectType() noexcept
{
    // Built on the first call and shared from then on; the language runs this initialisation once
    // even if threads race for it.
    static const NameId name("NetObject.SessionChatter_Main");
    return name;
}

const NameId& SessionChatterObjectGroup() noexcept
{
    static const NameId name("NetObjectGroup.SessionChatter_Main");
    return name;
}

const NameId& ChatterUpdateActiveSessionEntry() noexcept
{
    static const NameId name("ChatterUpdateActiveSession");
    return name;
}

const NameId& ChatterUpdateLocalEntry() noexcept
{
    static const NameId name("ChatterUpdateLocal");
    return name;
}

const NameId& ChatterUpdateRelationEntry() noexcept
{
    static const NameId name("ChatterUpdateRelation");
    return name;
}

EResult RegisterSessionChatterClasses(ObjectFactory& factory) noexcept
{
    // All six registrations run, in this order, before any result is looked at. A failure is
    // therefore reported but leaves the other entries filed, and UnregisterSessionChatterClasses
    // is what takes them out.
    const EResult results[] = {
        RegisterDefaultFactoryEntry<ChatterDescriptor>(factory),
        RegisterDefaultFactoryEntry<PlatformChatterDescriptor>(factory),
        RegisterDefaultFactoryEntry<SessionChatterDescriptor>(factory),
        RegisterDefaultFactoryEntry<SessionChatterUpdateActiveSessionMessage>(factory),
        RegisterDefaultFactoryEntry<SessionChatterUpdateLocalMessage>(factory),
        RegisterDefaultFactoryEntry<SessionChatterUpdateRelationMessage>(factory),
    };
    for (const EResult& result : results)
        if (result.HasFailed())
            return result;
    return EResult::Ok;
}

void UnregisterSessionChatterClasses(ObjectFactory& factory) noexcept
{
    factory.Unregister(GetFactoryTypeId<ChatterDescriptor>());
    factory.Unregister(GetFactoryTypeId<PlatformChatterDescriptor>());
    factory.Unregister(GetFactoryTypeId<SessionChatterDescriptor>());
    factory.Unregister(GetFactoryTypeId<SessionChatterUpdateActiveSessionMessage>());
    factory.Unregister(GetFactoryTypeId<SessionChatterUpdateLocalMessage>());
    factory.Unregister(GetFactoryTypeId<SessionChatterUpdateRelationMessage>());
}
} // namespace nimbral::sonvel::voice
