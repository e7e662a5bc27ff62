#pragma once

// The session descriptor, what a session is as its creator describes it and its host hands it on. A
// data container; one thread at a time uses each copy.

#include "nimbral/protocol/SecureKey.hpp"
#include "nimbral/data/RecordMember.hpp"

namespace nimbral::sonvel
{
// What a session is, as its creator describes it and its host hands it to every peer. Members in
// wire order; each is touched when it is set to a new value.
class SessionDescriptor : public DataContainerOf<SessionDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionDescriptor, "nimbral::sonvel::SessionDescriptor", DataContainer)

    SessionDescriptor() noexcept = default;
    SessionDescriptor(const SessionDescriptor& other) noexcept : DataContainerOf() { *this = other; }
    // Takes the values and the touched flags.
    SessionDescriptor& operator=(const SessionDescriptor&) noexcept = default;

    auto Members() noexcept
    {
        return std::tie(name, sessionId, meshFlag, applicationData, secureKey, lanDiscoverable, joinable,
                        maxHostCandidates, migrateOnKick, hostMigrationEnabled);
    }

    // At most 160 characters.
    TextMember name{this};
    // The id every peer of the session shares.
    ByteVectorMember sessionId{this};
    // 1: every peer learns every peer (full session tables, unreachable peers announced to all);
    // 0: a joining peer learns only the host and itself.
    CompressedUInt32Member meshFlag{this, 1};
    ByteVectorMember applicationData{this};
    RecordMember<SecureKey> secureKey{this};
    // A session the local peer hosts answers LAN discovery while this is set.
    BoolMember lanDiscoverable{this, true};
    BoolMember joinable{this, false};
    // The most host candidates a migration ranks (all bits set: no limit).
    CompressedUInt32Member maxHostCandidates{this, 0xFFFFFFFF};
    // A kicked peer keeps a session of its own by migrating.
    BoolMember migrateOnKick{this, false};
    BoolMember hostMigrationEnabled{this, true};
};
} // namespace nimbral::sonvel
