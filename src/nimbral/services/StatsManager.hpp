#pragma once

// Records, on the network thread, how every outgoing datagram was filled, and hands finished frames
// and interval sums to the statistics handler. It owns the records it builds until they are posted;
// network thread only.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/base/Timer.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/services/BandwidthStatsState.hpp"
#include "nimbral/stream/BitStream.hpp"

namespace nimbral
{
class CoreImpl;
class Event;
} // namespace nimbral

namespace nimbral::sonvel::stats
{
// Which reports are collected.
enum StatsFilterBits : U32
{
    STATS_FRAME = 0x1,
    STATS_PACKET = 0x2,
    STATS_PEER_CHANNEL = 0x4,
    STATS_PEER_CHANNEL_MESSAGE = 0x8,
    STATS_OBJECT_STREAM = 0x10,
    STATS_OBJECT = 0x20,
    STATS_OBJECT_MESSAGE_STREAM = 0x40,
    STATS_MESSAGE = 0x80,
    STATS_MEMENTO = 0x100,
    STATS_VOICE = 0x200,
};

// Records, on the network thread, how every outgoing datagram was filled. The packing code
// reports what it writes through the Post operations; each tests its filter bit first, so with the
// filter 0 nothing is built. Finished frames go to the statistics handler one by one
// (DetailedStatistic) and/or merged over an interval (IntervalStatistic). A new filter holds from
// the next update, never in the middle of a frame.
class StatsManager : public Actor, public Handler
{
public:
    explicit StatsManager(CoreImpl* core = nullptr, const MillisecondClock* clock = nullptr) noexcept;
    ~StatsManager() override;

    // The core it registers with and posts through (before its initialisation).
    void AttachCore(CoreImpl* core) noexcept { mCore = core; }

    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    // SetStatsHandler, SetInterval, EnableDetailedStats and SetFilter; NotImplemented otherwise.
    EResult NetInvoke(Event& event) noexcept;

    bool IsEnabled(U32 bit) const noexcept { return (mActiveFilter & bit) != 0; }
    void PostFrameBegin() noexcept;
    void PostFrameEnd(F32 a, F32 b, S32 c, S32 d, S32 e, S32 f) noexcept;
    void PostPacketBegin(S32 peer, S32 kind, U32 position, U8 flag) noexcept;
    void PostPacketEnd(U32 position) noexcept;
    void PostPacketCancel() noexcept;
    void PostPacketOverhead(U32 bits) noexcept;
    void PostPacketRouted() noexcept;
    void PostPacketSent(U32 udpHeaderBits, U32 udpDataBits, const IpAddress& destination) noexcept;
    void PostPeerChannelBegin(U32 position) noexcept;
    void PostPeerChannelEnd(U32 position) noexcept;
    void PostPeerChannelCancel() noexcept;
    void PostPeerChannelMessage(U32 first, U32 second, const S32 (&values)[6]) noexcept;
    void PostObjectStreamBegin(U32 position) noexcept;
    void PostObjectStreamEnd(U32 position) noexcept;
    void PostObjectStreamCancel() noexcept;
    void PostObjectBegin(const char* name, const NameId& typeName) noexcept;
    void PostObjectEnd(U32 first, U32 second) noexcept;
    void PostObjectCancel() noexcept;
    void PostMemento(U32 first, U32 second, const S32 (&values)[4], const char* name) noexcept;
    void PostObjectMessageStreamBegin(U32 position) noexcept;
    void PostObjectMessageStreamEnd(U32 position) noexcept;
    void PostObjectMessageStreamCancel() noexcept;
    void PostMessage(U32 first, U32 second, const S32 (&values)[4]) noexcept;
    void PostVoiceChatBegin(U32 position) noexcept;
    void PostVoiceChatEnd(U32 position) noexcept;
    void PostGiveMasterRoleBegin() noexcept;
    void PostGiveMasterRoleEnd() noexcept;

    // A finished frame: merged into the interval, then posted or freed.
    void OnFrameCompleted(FrameStats* frame) noexcept;
    // Merges a frame into an interval record.
    static void MergeInto(FrameStats& interval, const FrameStats& frame) noexcept;

    U32 GetActiveFilter() const noexcept { return mActiveFilter; }
    const BandwidthStatsState& GetState() const noexcept { return mState; }

protected:
    EResult OnInit(ActorParam* params, ActorResult* extra) noexcept override;
    EResult OnStartup(ActorParam*, ActorResult*) noexcept override { return EResult::Ok; }
    // Posts the interval when it is due, then takes the requested filter.
    EResult OnUpdate(U32 flags) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;
    // Hands a record event to its handler (tests take the events here).
    virtual EResult PostRecord(Event* event, S32 target) noexcept;

private:
    void Report(U32 bit, const StatsReport& report) noexcept;
    U32 Now() const noexcept { return mClock->GetElapsedMilliseconds(); }

    CoreImpl* mCore;
    Timer mOwnClock;
    const MillisecondClock* mClock;
    BandwidthStatsState mState{*this};
    FrameStats* mInterval = nullptr;
    U32 mIntervalLength = 0;
    U32 mIntervalCounter = 0;
    U32 mIntervalStart = 0;
    bool mDetailed = false;
    U32 mActiveFilter = 0;
    U32 mRequestedFilter = 0;
    S32 mHandler = -1;
    bool mRegistered = false;
};

// Reports a player packet: PacketBegin (no peer, kind 3) when made, PacketEnd when it goes.
class PlayerPacketStatsScope
{
public:
    PlayerPacketStatsScope(StatsManager* stats, const BitStream& stream) noexcept;
    ~PlayerPacketStatsScope();

private:
    StatsManager* mStats;
    const BitStream& mStream;
};
} // namespace nimbral::sonvel::stats
