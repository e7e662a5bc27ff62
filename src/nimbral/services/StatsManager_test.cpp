/*
 * Drives the statistics manager through the Post calls that the packing code makes and checks the
 * records it hands out. CapturingStats keeps the posted events and a ManualClock supplies the
 * time, so interval lengths are exact. Each test applies a filter with Configure, opens a frame,
 * reports packets in begin, parts, end order, and reads the result with Record. The cases cover
 * waiting and cancelled packets, nested parts, interval merging and shutdown in mid-frame.
 */
#include "nimbral/services/StatsManager.hpp"
#include "nimbral/sonvel/events/StatsEvents.hpp"
#include "nimbral/testing/CapturingStats.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nimbral::sonvel::stats
{
namespace
{
using Testing::CapturingStats;
using Testing::ManualClock;

// Reports one whole packet to peer 4. The header position is where it begins, so its data size is
// end less header; end goes unused when cancel is set. Cancelling comes after the sent sizes are
// reported, so those must vanish with the packet.
void Packet(StatsManager& stats, U32 header, U32 end, bool cancel = false)
{
    stats.PostPacketBegin(4, 0, header, 1);
    stats.PostPacketOverhead(32);
    stats.PostPacketSent(224, 8 * 40, IpAddress());
    if (cancel)
        stats.PostPacketCancel();
    else
        stats.PostPacketEnd(end);
}

TEST(StatsManagerTest, FramesCollectTheirPacketsAndTheWaitingOnes)
{
    ManualClock clock;
    CapturingStats stats(clock);
    // Nothing is collected until a filter has been applied by an update.
    stats.PostFrameBegin();
    stats.PostFrameEnd(0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(stats.posted.empty());

    EXPECT_TRUE(stats.Configure(0x3FF, true, 0));
    Packet(stats, 100, 400);
    stats.PostFrameBegin();
    // Takes packet id 2 before it is cancelled, which is why the next packet gets 3.
    Packet(stats, 90, 190, true);
    Packet(stats, 80, 380);
    stats.PostGiveMasterRoleBegin();
    stats.PostMemento(1, 2, {1, 2, 3, 4}, "ignored");
    stats.PostGiveMasterRoleEnd();
    stats.PostFrameEnd(1.5f, 2.5f, 3, 4, 5, 6);
    ASSERT_EQ(stats.posted.size(), 1u);
    EXPECT_EQ(stats.targets[0], 7);
    const FrameStats& frame = stats.Record(0);
    // The frame begun under filter 0 was not counted, so this is number 1.
    EXPECT_EQ(frame.number, 1u);
    ASSERT_EQ(frame.packets.Count(), 2u);
    // The waiting packet first; the cancelled one left a gap in the ids.
    EXPECT_EQ(frame.packets[0].number, 1u);
    EXPECT_EQ(frame.packets[1].number, 3u);
    EXPECT_EQ(frame.packets[0].sonvelHeader, 100u);
    EXPECT_EQ(frame.packets[0].sonvelData, 300u);
    EXPECT_EQ(frame.packets[1].overhead, 32u);
    EXPECT_EQ(frame.packets[1].peerHandle, 4);
    // Two kept packets of 224 header bits and 320 data bits give 1088; the cancelled one adds
    // nothing.
    EXPECT_EQ(frame.totalSize, 2u * (224 + 320));
    EXPECT_EQ(frame.valueC, 3u);
    EXPECT_FLOAT_EQ(frame.valueB, 2.5f);
}

TEST(StatsManagerTest, PartsNestInsideTheirPacket)
{
    ManualClock clock;
    CapturingStats stats(clock);
    EXPECT_TRUE(stats.Configure(0x3FF, true, 0));
    stats.PostFrameBegin();
    stats.PostPacketBegin(1, 0, 64, 1);
    stats.PostPeerChannelBegin(96);
    stats.PostPeerChannelMessage(100, 140, {1, 2, 3, 4, 5, 6});
    stats.PostPeerChannelEnd(150);
    stats.PostObjectStreamBegin(150);
    stats.PostObjectBegin("unit", NameId("Unit"));
    stats.PostMemento(160, 200, {9, 0, 0, 0}, "memento");
    stats.PostObjectMessageStreamBegin(200);
    stats.PostMessage(201, 230, {5, 0, 0, 0});
    stats.PostObjectMessageStreamEnd(240);
    // An object gets its start and size from its end call: 10 and 90 - 10 = 80.
    stats.PostObjectEnd(10, 90);
    stats.PostObjectStreamEnd(250);
    // Out of order: no effect.
    stats.PostPeerChannelEnd(999);
    stats.PostVoiceChatBegin(250);
    stats.PostVoiceChatEnd(300);
    stats.PostPacketEnd(300);
    stats.PostFrameEnd(0, 0, 0, 0, 0, 0);
    ASSERT_EQ(stats.posted.size(), 1u);
    const PacketStats& packet = stats.Record(0).packets[0];
    EXPECT_EQ(packet.peerChannel.start, 96u);
    // 150 - 96 = 54. Had the late end at 999 been taken, this would be 903.
    EXPECT_EQ(packet.peerChannel.size, 54u);
    ASSERT_EQ(packet.peerChannel.messages.Count(), 1u);
    EXPECT_EQ(packet.peerChannel.messages[0].size, 40u);
    EXPECT_EQ(packet.peerChannel.messages[0].values[5], 6);
    ASSERT_EQ(packet.objectStream.objects.Count(), 1u);
    const ObjectStats& object = packet.objectStream.objects[0];
    EXPECT_STREQ(object.name.CStr(), "unit");
    EXPECT_EQ(object.start, 10u);
    EXPECT_EQ(object.size, 80u);
    EXPECT_EQ(object.mementos[0].size, 40u);
    EXPECT_EQ(object.messageStream.size, 40u);
    EXPECT_EQ(object.messageStream.messages[0].size, 29u);
    EXPECT_EQ(packet.voiceSize, 50u);
    // The packet's data spans all its parts: 300 - 64 = 236.
    EXPECT_EQ(packet.sonvelData, 236u);
}

TEST(StatsManagerTest, IntervalsAverageAndFilterChangesWaitForTheUpdate)
{
    ManualClock clock(1000);
    CapturingStats stats(clock);
    EXPECT_TRUE(stats.Configure(STATS_FRAME | STATS_PACKET, false, 100));
    for (S32 value : {2, 5})
    {
        stats.PostFrameBegin();
        Packet(stats, 10, 20);
        stats.PostFrameEnd(1.0f, 0.0f, value, 0, 0, 0);
    }
    // Detailed statistics are off: nothing per frame.
    EXPECT_TRUE(stats.posted.empty());
    // One millisecond past the interval length of 100, so the next update finds it due.
    clock.now += 101;
    stats.Update(2);
    ASSERT_EQ(stats.posted.size(), 1u);
    EXPECT_TRUE(IsA<outEvent::IntervalStatistic>(*stats.posted[0]));
    const FrameStats& interval = stats.Record(0);
    EXPECT_EQ(interval.number, 0u);
    EXPECT_EQ(interval.count, 2u);
    EXPECT_EQ(interval.duration, 101u);
    // Values are averaged in whole numbers: (2 + 5) / 2 gives 3. Sizes are summed instead, so
    // udpData is 2 * 320 = 640.
    EXPECT_EQ(interval.valueC, 3u);
    ASSERT_EQ(interval.packets.Count(), 1u);
    EXPECT_EQ(interval.packets[0].count, 2u);
    EXPECT_EQ(interval.packets[0].udpData, 640u);

    // A filter set during a frame holds only from the next update; an empty interval keeps its sums.
    stats.PostFrameBegin();
    inEvent::SetFilter off;
    off.filter = 0;
    stats.NetInvoke(off);
    stats.PostFrameEnd(0, 0, 0, 0, 0, 0);
    clock.now += 101;
    stats.Update(2);
    ASSERT_EQ(stats.posted.size(), 2u);
    // The frame open when the filter was cleared still counts, because the update posts the
    // interval before it takes filter 0.
    EXPECT_EQ(stats.Record(1).count, 1u);
    EXPECT_EQ(stats.GetActiveFilter(), 0u);
}

TEST(StatsManagerTest, ShutdownDropsAnOpenFrame)
{
    ManualClock clock;
    CapturingStats stats(clock);
    EXPECT_TRUE(stats.Configure(0x3FF, true, 0));
    stats.PostFrameBegin();
    Packet(stats, 1, 2);
    stats.Shutdown();
    EXPECT_EQ(stats.GetState().GetState(), BandwidthStatsState::Initial);
    // The open frame went with the shutdown, so this end finds nothing to finish and posts
    // nothing.
    stats.PostFrameEnd(0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(stats.posted.empty());
    stats.Teardown();
}
} // namespace
} // namespace nimbral::sonvel::stats
