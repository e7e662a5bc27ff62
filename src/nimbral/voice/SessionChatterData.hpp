#pragma once

// What the machines of a session tell each other about a chatter: the descriptor of its session
// chatter object and the three messages that keep replicas current (local state, active session,
// one relation's mute). Every class here has a factory entry, which the chatter manager files for
// as long as it runs. Used as their containers are.

#include "nimbral/data/ContainerRefMember.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/protocol/PlayerDescriptor.hpp"
#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"

namespace nimbral
{
class ObjectFactory;
}

namespace nimbral::sonvel
{
// The chatter's identity as the voice chat keeps and replicates it: a chatter descriptor (the
// game's class or one derived from it, never anything else).
class PlatformChatterDescriptor : public DataContainerOf<PlatformChatterDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(PlatformChatterDescriptor, "nimbral::sonvel::PlatformChatterDescriptor", DataContainer)
    auto Members() noexcept { return std::tie(descriptor); }
    const ChatterDescriptor* Get() const noexcept
    {
        const DataContainer* held = descriptor.Get();
        return held && IsA<ChatterDescriptor>(*held) ? static_cast<const ChatterDescriptor*>(held) : nullptr;
    }
    bool IsEqual(const PlatformChatterDescriptor& other) const noexcept
    {
        const ChatterDescriptor* mine = Get();
        const ChatterDescriptor* theirs = other.Get();
        return mine && theirs && mine->IsEqual(*theirs);
    }

    ContainerRefMember descriptor{this, ChatterDescriptor::GetStaticType()};
};

// The descriptor of one chatter's object in one session: the base members (the chatter's name is
// the object's GUID), the session's text id, the platform id, the controller index, the chatter's
// identity and its device text. The engine chatter id is the master's own and never travels:
// a replica's is 0.
class SessionChatterDescriptor : public DataContainerOf<SessionChatterDescriptor, ObjectDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionChatterDescriptor, "nimbral::sonvel::SessionChatterDescriptor", ObjectDescriptor)
    auto Members() noexcept { return std::tie(sessionGuid, platformId, controllerIndex, chatter, deviceText); }
    const PlatformChatterDescriptor* GetPlatformChatter() const noexcept
    {
        const DataContainer* held = chatter.Get();
        return held && IsA<PlatformChatterDescriptor>(*held) ? static_cast<const PlatformChatterDescriptor*>(held)
                                                             : nullptr;
    }
    // Null unless a chatter descriptor is held.
    const ChatterDescriptor* GetChatterDescriptor() const noexcept
    {
        const PlatformChatterDescriptor* platform = GetPlatformChatter();
        return platform ? platform->Get() : nullptr;
    }
    bool IsEqual(const SessionChatterDescriptor& other) const noexcept
    {
        const PlatformChatterDescriptor* mine = GetPlatformChatter();
        const PlatformChatterDescriptor* theirs = other.GetPlatformChatter();
        return mine && theirs && mine->IsEqual(*theirs);
    }

    ByteVectorMember sessionGuid{this};
    UInt64Member platformId{this};
    CompressedUInt8Member controllerIndex{this, 0};
    // The owner's PlatformChatterDescriptor.
    ContainerRefMember chatter{this, PlatformChatterDescriptor::GetStaticType()};
    TextMember deviceText{this};
    U32 engineChatterId = 0;
};

class SessionChatterUpdateActiveSessionMessage : public DataContainerOf<SessionChatterUpdateActiveSessionMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionChatterUpdateActiveSessionMessage,
                         "nimbral::sonvel::SessionChatterUpdateActiveSessionMessage", DataContainer)
    auto Members() noexcept { return std::tie(sessionActive, activeSessionGuid); }
    BoolMember sessionActive{this, false};
    ByteVectorMember activeSessionGuid{this};
};

class SessionChatterUpdateLocalMessage : public DataContainerOf<SessionChatterUpdateLocalMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionChatterUpdateLocalMessage, "nimbral::sonvel::SessionChatterUpdateLocalMessage",
                         DataContainer)
    auto Members() noexcept { return std::tie(headsetConnected, micMuted, speakerMuted); }
    BoolMember headsetConnected{this, false};
    BoolMember micMuted{this, false};
    BoolMember speakerMuted{this, false};
};

// One relation's mute, sent to the peer of the chatter it points to (a local chatter there).
class SessionChatterUpdateRelationMessage : public DataContainerOf<SessionChatterUpdateRelationMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionChatterUpdateRelationMessage,
                         "nimbral::sonvel::SessionChatterUpdateRelationMessage", DataContainer)
    auto Members() noexcept { return std::tie(mute, target); }
    const ChatterDescriptor* GetTarget() const noexcept
    {
        const DataContainer* held = target.Get();
        return held && IsA<ChatterDescriptor>(*held) ? static_cast<const ChatterDescriptor*>(held) : nullptr;
    }
    BoolMember mute{this, false};
    ContainerRefMember target{this, ChatterDescriptor::GetStaticType()};
};

namespace voice
{
// The names the session chatters are registered under.
const NameId& SessionChatterObjectType() noexcept;
const NameId& SessionChatterObjectGroup() noexcept;
const NameId& ChatterUpdateActiveSessionEntry() noexcept;
const NameId& ChatterUpdateLocalEntry() noexcept;
const NameId& ChatterUpdateRelationEntry() noexcept;

// Files the factory entries of the chatter descriptor and of the five classes above; Failed at the
// first that cannot be filed. Unregistering takes all six out again.
EResult RegisterSessionChatterClasses(ObjectFactory& factory) noexcept;
void UnregisterSessionChatterClasses(ObjectFactory& factory) noexcept;
} // namespace voice
} // namespace nimbral::sonvel
