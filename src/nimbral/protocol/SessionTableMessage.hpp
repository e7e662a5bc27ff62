#pragma once

// The session table in parts, peer entry by peer entry. Wire classes owned by the thread handling
// them, the session managers' network thread.

#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/protocol/SessionBaseMessage.hpp"

namespace nimbral::sonvel::session
{
// One peer of the session table. It has no stream form of its own: its members travel in place in
// the table's array.
class SessionTableEntry : public DataContainerOf<SessionTableEntry>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionTableEntry, "nimbral::sonvel::session::SessionTableEntry", DataContainer)

    auto Members() noexcept { return std::tie(peerId, joinTime, peerDescriptor, peerSessionRefId, peerIds); }

    CompressedUInt32Member peerId{nullptr};
    CompressedUInt64Member joinTime{nullptr};
    RecordMember<PeerDescriptor> peerDescriptor{nullptr};
    // The peer's own reference id of the session.
    CompressedUInt32Member peerSessionRefId{nullptr};
    ArrayMember<CompressedUInt32Member> peerIds{nullptr};
};

// One part of a version of the session table, at most two entries (two to begin with).
class SessionTableMessage : public DataContainerOf<SessionTableMessage, SessionRefIdBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionTableMessage, "nimbral::sonvel::session::SessionTableMessage",
                         SessionRefIdBaseMessage)

    static constexpr U32 ENTRIES_PER_PART = 2;

    SessionTableMessage() noexcept { entries.Resize(ENTRIES_PER_PART); }

    auto Members() noexcept { return std::tie(version, part, partCount, entries); }

    CompressedUInt32Member version{nullptr, 0xFFFFFFFF};
    CompressedUInt32Member part{nullptr};
    CompressedUInt32Member partCount{nullptr};
    ArrayMember<RecordMember<SessionTableEntry>> entries{nullptr};
};
} // namespace nimbral::sonvel::session
