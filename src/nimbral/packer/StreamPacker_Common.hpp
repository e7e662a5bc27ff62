#pragma once

// What the stream packer's halves share: one peer stream per remote peer of a session, the session
// entries and the start-up state. The shared part owns its pooled peer streams for the packer's
// life; the halves use it under the engine lock.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/packer/StreamContent.hpp"
#include "nimbral/packer/TransmissionSlot.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/services/CBandwidthRegulator.hpp"
#include "nimbral/services/CPackingStatistics.hpp"

namespace nimbral::sonvel
{
// One remote peer of one session as the packer sends to it: its ids, the session's reference id on
// that peer (which heads every packet), its connection, its transmission slots and the three owners
// of the blocks of its packets. Records are pooled: they never return to the allocator while the
// packer lives, since the peer manager may still hold their slots' addresses until they are
// released.
class PeerStream
{
public:
    enum Flags : U8
    {
        FLAG_HOST_MIGRATION = 1,
        FLAG_ACTIVE = 2,
        FLAG_OPEN = 4,
    };
    enum Owner : U32
    {
        OWNER_PEER_CHANNEL = 0,
        OWNER_OBJECT = 1,
        OWNER_VOICE = 2,
        OWNER_COUNT = 3,
    };
    static constexpr U32 SERVICE_DISCOVERED = 7;
    static constexpr U16 NO_CONNECTION = 0xFFFF;

    PeerStream() noexcept = default;
    PeerStream(const PeerStream&) = delete;
    PeerStream& operator=(const PeerStream&) = delete;

    // Back to a new record's values; the window is emptied (its slots released first).
    void Reset() noexcept;
    bool IsSendable() const noexcept
    {
        return (flags & (FLAG_ACTIVE | FLAG_OPEN)) == (FLAG_ACTIVE | FLAG_OPEN);
    }

    U8 flags = FLAG_OPEN;
    PeerStream* next = nullptr;
    PeerStream* previous = nullptr;
    S32 sessionRefId = -1;
    S32 sessionPeerId = -1;
    S32 remoteSessionRefId = -1;
    // Packed only in passes with at least this number.
    U32 nextPassNumber = 0;
    // When the voice last reserved bits; none yet while reserved is clear.
    U32 lastReservationMs = 0;
    bool reserved = false;
    U32 service = 0xFFFF;
    TransmissionWindow window;
    U16 connectionId = NO_CONNECTION;
    PeerDescriptor peer;
    U64 secureKey = 0;
    StreamContent* owners[OWNER_COUNT] = {};
};

// A session as the packer knows it: its streams are contiguous in the packer's list.
struct SessionEntry
{
    SessionEntry* next = nullptr;
    S32 sessionRefId = -1;
    PeerStream* first = nullptr;
    U32 count = 0;
};

// What StreamPacker_Common's start-up keeps: the log the regulator writes to, the engine's
// parameters it reads, and two values of the engine's.
class StreamPackerCommonStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(StreamPackerCommonStartupParams, "nimbral::sonvel::StreamPackerCommonStartupParams",
                         ActorParam)
    LogContext* log = nullptr;
    const engine::SEngineParamStartUp* engineParameters = nullptr;
    S32 firstValue = -1;
    S32 secondValue = -1;
};

// What both halves of the stream packer share: the sessions and their peer streams (one list, each
// session's streams together), the bandwidth regulator and the packing statistics. The main half
// changes it under the engine lock, which the network half's packing holds too.
class StreamPacker_Common : public PlainActor
{
public:
    StreamPacker_Common() noexcept;
    ~StreamPacker_Common() override;

    // A session entry with no streams, appended to the session list (null when it cannot be made).
    SessionEntry* AddSession(S32 sessionRefId) noexcept;
    // The first entry with the id.
    SessionEntry* FindSession(S32 sessionRefId) const noexcept;
    // Resets the session's streams onto the free list and its entry onto the entries' free list.
    void RemoveSession(S32 sessionRefId) noexcept;
    void RemoveAllSessions() noexcept;

    // A record from the free list, or a new one (null when it cannot be made).
    PeerStream* TakePeerStream() noexcept;
    // After the session's last stream (at the end of the list for its first).
    void InsertPeerStream(SessionEntry& session, PeerStream& stream) noexcept;
    // Out of the list, reset and onto the free list; the session's first moves on when it was this.
    void RemovePeerStream(SessionEntry& session, PeerStream& stream) noexcept;
    // The session's stream of the peer; null when none (or no such session).
    PeerStream* FindPeerStream(S32 sessionRefId, S32 sessionPeerId) const noexcept;

    PeerStream* GetHead() const noexcept { return mHead; }
    U32 GetPeerStreamCount() const noexcept { return mPeerStreamCount; }
    U32 GetSessionCount() const noexcept { return mSessionCount; }
    U32 GetNotReachedCount() const noexcept { return mNotReached; }
    void SetNotReachedCount(U32 count) noexcept { mNotReached = count; }
    CBandwidthRegulator& GetRegulator() noexcept { return mRegulator; }
    CPackingStatistics& GetStatistics() noexcept { return mStatistics; }
    S32 GetFirstValue() const noexcept { return mValues[0]; }
    S32 GetSecondValue() const noexcept { return mValues[1]; }
    U32 GetFreePeerStreamCount() const noexcept;

protected:
    EResult OnStartup(ActorParam* params, ActorResult*) noexcept override;
    EResult OnShutdown() noexcept override;
    // Frees every entry and record on the free lists.
    EResult OnTeardown() noexcept override;

private:
    void FreeAll() noexcept;

    SessionEntry* mSessions = nullptr;
    SessionEntry* mFreeSessions = nullptr;
    PeerStream* mHead = nullptr;
    PeerStream* mTail = nullptr;
    PeerStream* mFreeStreams = nullptr;
    U32 mPeerStreamCount = 0;
    U32 mSessionCount = 0;
    CBandwidthRegulator mRegulator;
    CPackingStatistics mStatistics;
    S32 mValues[2] = {-1, -1};
    U32 mNotReached = 0;
};
} // namespace nimbral::sonvel
