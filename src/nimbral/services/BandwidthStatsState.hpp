#pragma once

// Builds the per-frame statistics records from what the packing code reports of each datagram. It
// owns the record being built until it hands it on; network thread only.

#include "nimbral/stats/FrameStats.hpp"

namespace nimbral::sonvel::stats
{
class StatsManager;

// What the packing code reports about the datagram it writes.
enum class StatsEventKind : U32
{
    FrameBegin,
    FrameEnd,
    PacketBegin,
    PacketEnd,
    PacketCancel,
    PacketOverhead,
    PacketRouted,
    PacketSent,
    PeerChannelBegin,
    PeerChannelEnd,
    PeerChannelCancel,
    PeerChannelMessage,
    ObjectStreamBegin,
    ObjectStreamEnd,
    ObjectStreamCancel,
    ObjectBegin,
    ObjectEnd,
    ObjectCancel,
    Memento,
    ObjectMessageStreamBegin,
    ObjectMessageStreamEnd,
    ObjectMessageStreamCancel,
    Message,
    VoiceChatBegin,
    VoiceChatEnd,
    GiveMasterRoleBegin,
    GiveMasterRoleEnd,
    Shutdown,
};

// One report: the fields its kind uses (positions and sizes in bits).
struct StatsReport
{
    StatsEventKind kind = StatsEventKind::FrameBegin;
    U32 position = 0;
    U32 first = 0;
    U32 second = 0;
    S32 peer = -1;
    S32 packetKind = 0;
    U8 flag = 1;
    F32 floats[2] = {};
    S32 values[6] = {};
    const char* text = nullptr;
    NameId typeName;
    const IpAddress* destination = nullptr;
};

// Follows the nesting of the reports (frame, packet, part, object, message stream) and builds one
// record per frame. A report the current state has no step for is dropped. Packets reported while
// no frame is open wait for the next frame; mementos written for a master-role handover are not
// counted.
class BandwidthStatsState
{
public:
    enum State : U32
    {
        Initial,
        Frame,
        Packet,
        NoFramePacket,
        PeerChannel,
        ObjectStream,
        Object,
        ObjectMessageStream,
        VoiceChat,
        GiveMasterRoleInitial,
        GiveMasterRoleFrame,
    };

    explicit BandwidthStatsState(StatsManager& owner) noexcept : mOwner(owner) {}
    ~BandwidthStatsState();
    BandwidthStatsState(const BandwidthStatsState&) = delete;
    BandwidthStatsState& operator=(const BandwidthStatsState&) = delete;

    void Handle(const StatsReport& report) noexcept;
    State GetState() const noexcept { return mState; }
    U32 GetPacketCounter() const noexcept { return mPacketCounter; }

private:
    void FreeFrame() noexcept;
    void BeginPacket(const StatsReport& report) noexcept;
    void EndPacket(const StatsReport& report, Vorn::Vector<PacketStats>& into) noexcept;

    StatsManager& mOwner;
    State mState = Initial;
    FrameStats* mFrame = nullptr;
    PacketStats mPacket;
    PeerChannelStats mPeerChannel;
    ObjectStreamStats mObjectStream;
    ObjectStats mObject;
    ObjectMessageStreamStats mMessageStream;
    Vorn::Vector<PacketStats> mLoosePackets;
    U32 mFrameCounter = 0;
    U32 mPacketCounter = 0;
};
} // namespace nimbral::sonvel::stats
