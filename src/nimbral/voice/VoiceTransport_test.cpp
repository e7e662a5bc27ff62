#include "nimbral/packer/StreamPackerElement.hpp"
#include "nimbral/services/SessionDemux.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/CapturingStats.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/voice/VoicePacketHandler.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace nimbral::sonvel::voice
{
namespace
{
class TransportLog : public Testing::CapturingLogContext
{
public:
    TransportLog() { mLogger.SetGlobalLevel(4); }
    U32 GetClockMilliseconds() noexcept override { return now; }
    U32 now = 5000;
};

class Sink : public VoiceMessageSink
{
public:
    explicit Sink(VoicePools& pools) : pools(pools) {}
    ~Sink() override
    {
        for (VoicePeerMessage* message : received)
            pools.ReleaseMessage(message);
    }
    void VoiceMessageReceived(VoicePeerMessage* message) noexcept override { received.push_back(message); }
    VoicePools& pools;
    std::vector<VoicePeerMessage*> received;
};

// Packets numbered from first: every byte of packet k holds first + k.
std::vector<U8> NumberedPackets(U32 count, U8 first, U32 extraBytes = 0)
{
    std::vector<U8> bytes(count * VoicePacket::BYTES + extraBytes);
    for (U32 i = 0; i < bytes.size(); ++i)
        bytes[i] = U8(first + i / VoicePacket::BYTES);
    return bytes;
}

void Queue(VoicePacketHandler& handler, S32 target, std::vector<U8> bytes, S32 source = 3, U64 platform = 77)
{
    BitStream stream(U32(bytes.size()), bytes.data());
    stream.SetWritePosition(U32(bytes.size()) * 8);
    handler.QueueVoiceMessage(source, target, platform, stream);
}

struct Rig
{
    TransportLog log;
    VoicePools pools{&log};
    VoicePacketHandler_Network network{pools, &log};
    Sink engine{pools};
    Rig() { network.GetHandler().RegisterEngine(&engine); }
};

// Packs for the peer within the budget; the bits written and the flag.
std::pair<U32, bool> Pack(VoicePacketHandler_Network& network, S32 peer, U32 budget, std::vector<U8>& out)
{
    out.assign(4000, 0);
    BitStream writer(U32(out.size()), out.data());
    PackContext context;
    context.sessionPeerId = peer;
    context.budgetBits = budget;
    const bool more = network.SerializeContent(context, writer);
    return {writer.GetWritePosition(), more};
}

TEST(VoiceTransportTest, BudgetsDecideWhatIsPackedAndWhatIsLost)
{
    struct Case
    {
        U32 budget;
        std::vector<U32> messages; // packets of each message for peer 7
        U32 bitsWritten;
        bool more;
        U32 pendingAfter;
        bool warned;
    };
    const Case cases[] = {
        // Exactly one packet's room: one packet of the first message, the rest of it lost; the
        // budget is filled exactly, so false although a message still waits.
        {128 + 176, {3, 2}, 128 + 176, false, 1, false},
        // 500 bits of room: two packets of the only message, the other eight lost; nothing is
        // left for the peer, so false.
        {128 + 500, {10}, 128 + 352, false, 0, false},
        // Room for less than a packet: nothing written and the warning; no message was taken out.
        {128 + 175, {2, 2}, 0, true, 2, true},
        // A header's room or less: nothing written and nothing lost.
        {128, {2}, 0, true, 1, false},
        // Two messages, room for both: one header holds both messages' packets.
        {128 + 5 * 176, {2, 3}, 128 + 5 * 176, false, 0, false},
    };
    for (const Case& c : cases)
    {
        Rig rig;
        U8 first = 1;
        for (U32 count : c.messages)
        {
            Queue(rig.network.GetHandler(), 7, NumberedPackets(count, first));
            first = U8(first + count);
        }
        Queue(rig.network.GetHandler(), 9, NumberedPackets(1, 100)); // another peer's, never touched
        rig.network.FlushOutgoing();
        std::vector<U8> out;
        const auto [bits, more] = Pack(rig.network, 7, c.budget, out);
        EXPECT_EQ(bits, c.bitsWritten) << c.budget;
        EXPECT_EQ(more, c.more) << c.budget;
        EXPECT_EQ(rig.network.GetPendingCount(), c.pendingAfter + 1) << c.budget;
        EXPECT_EQ(rig.log.Contains("WARNING : did not serialize any voice data"), c.warned) << c.budget;
        if (bits != 0)
        {
            // Header: target 7, the first message's platform id, the data size in bytes.
            BitStream reader(U32(out.size()), bits, out.data());
            U32 target = 0, size = 0;
            U64 platform = 0;
            ASSERT_TRUE(reader.ReadU32(target) && reader.ReadU64(platform) && reader.ReadU32(size));
            EXPECT_EQ(target, 7u);
            EXPECT_EQ(platform, 77u);
            EXPECT_EQ(size * 8, bits - 128);
            EXPECT_EQ(out[16], 1); // the first packet of the first message
        }
    }
}

TEST(VoiceTransportTest, VoiceBlockReportsItsHeaderThenAllItsBitsUnderTheVoiceFilter)
{
    // Three packets of 176 bits behind the 128-bit header; the voice part of the packet's record
    // starts at the header's bits and is as large as the packets. Without the voice filter bit
    // the part stays empty.
    const struct
    {
        U32 filter;
        U32 start;
        U32 size;
    } cases[] = {
        {0x3FF, 128, 3 * 176},
        {stats::STATS_FRAME | stats::STATS_PACKET, 0, 0},
    };
    for (const auto& c : cases)
    {
        Testing::ManualClock clock;
        Testing::CapturingStats statistics(clock);
        ASSERT_TRUE(statistics.Configure(c.filter, true, 0));
        Rig rig;
        rig.network.SetStatistics(&statistics);
        Queue(rig.network.GetHandler(), 7, NumberedPackets(3, 1));
        rig.network.FlushOutgoing();
        statistics.PostFrameBegin();
        statistics.PostPacketBegin(1, 0, 64, 1);
        std::vector<U8> out;
        const auto [bits, more] = Pack(rig.network, 7, 2000, out);
        statistics.PostPacketEnd(64 + bits);
        statistics.PostFrameEnd(0, 0, 0, 0, 0, 0);
        EXPECT_EQ(bits, 128u + 3 * 176);
        ASSERT_EQ(statistics.posted.size(), 1u);
        const auto& packet = statistics.Record(0).packets[0];
        EXPECT_EQ(packet.voiceStart, c.start) << c.filter;
        EXPECT_EQ(packet.voiceSize, c.size) << c.filter;
    }
}

TEST(VoiceTransportTest, PackedMessagesArriveWholeAtTheOtherPeersEngine)
{
    Rig sender, receiver;
    Queue(sender.network.GetHandler(), 7, NumberedPackets(2, 10), 3, 0x0123456789ABCDEFull);
    Queue(sender.network.GetHandler(), 7, NumberedPackets(1, 20), 3, 5);
    sender.network.FlushOutgoing();
    EXPECT_EQ(sender.network.GetPendingBits(7, 1000), 8u * (16 + 66));
    EXPECT_EQ(sender.network.GetPendingBits(7, 127), 0u);
    EXPECT_EQ(sender.network.GetPendingBits(8, 1000), 0u);
    std::vector<U8> out;
    const auto [bits, more] = Pack(sender.network, 7, 4000, out);
    EXPECT_FALSE(more);
    ASSERT_EQ(bits, 128u + 3 * 176);

    BitStream reader(U32(out.size()), bits, out.data());
    UnpackContext context;
    context.lengthBits = bits;
    context.sessionPeerId = 4;
    context.sessionRefId = 2;
    receiver.network.DeserializeContent(context, reader);
    ASSERT_EQ(receiver.engine.received.size(), 1u);
    const VoicePeerMessage& message = *receiver.engine.received[0];
    EXPECT_EQ(message.GetSource(), 4);
    EXPECT_EQ(message.GetSessionRefId(), 2);
    EXPECT_EQ(message.GetTarget(), 7);
    EXPECT_EQ(message.GetPlatformId(), 0x0123456789ABCDEFull);
    ASSERT_EQ(message.GetPacketCount(), 3u);
    const U8 expected[] = {10, 11, 20};
    for (U32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(message.GetPacket(i).size, 22);
        EXPECT_EQ(message.GetPacket(i).data[0], expected[i]);
        EXPECT_EQ(message.GetPacket(i).data[21], expected[i]);
    }
    // Every message the sender packed went back to the pool.
    EXPECT_EQ(sender.pools.GetMessagesInUse(), 0u);
    EXPECT_EQ(sender.pools.GetPacketsInUse(), 0u);
}

TEST(VoiceTransportTest, QueueLimitsExpiryAndEmptyMessages)
{
    Rig rig;
    VoicePacketHandler& handler = rig.network.GetHandler();
    // 201 queued before a network update: the first is dropped.
    for (U32 i = 0; i < 201; ++i)
        Queue(handler, S32(i), NumberedPackets(1, U8(i)));
    EXPECT_EQ(handler.GetOutgoingCount(), 200u);
    EXPECT_TRUE(rig.log.Contains("Popping older voice messages from main thread (200) possible messages at max"));
    rig.network.FlushOutgoing();
    EXPECT_EQ(rig.network.GetPendingBits(0, 1000), 0u);
    EXPECT_NE(rig.network.GetPendingBits(1, 1000), 0u);

    // 200 ms old stays; 201 ms old expires and counts as not sent.
    Rig timed;
    timed.network.SetExpiryThreshold(200);
    Queue(timed.network.GetHandler(), 7, NumberedPackets(1, 1));
    timed.log.now += 200;
    timed.network.FlushOutgoing();
    EXPECT_EQ(timed.network.GetPendingCount(), 1u);
    timed.log.now += 1;
    timed.network.FlushOutgoing();
    EXPECT_EQ(timed.network.GetPendingCount(), 0u);
    EXPECT_EQ(timed.network.GetHandler().TakeNotSentCount(), 1u);
    EXPECT_EQ(timed.network.GetHandler().TakeNotSentCount(), 0u);
    EXPECT_TRUE(timed.log.Contains("Expiring message towards SessionPeerId(7) is too old. current time(5201), "
                                   "message timestamp(5000) delta(201), threshold(200)"));

    // A 21-byte buffer makes no packet: the empty message waits, and packing it writes nothing.
    Rig empty;
    Queue(empty.network.GetHandler(), 7, std::vector<U8>(21, 1));
    empty.network.FlushOutgoing();
    std::vector<U8> out;
    EXPECT_EQ(Pack(empty.network, 7, 1000, out).first, 0u);
    EXPECT_TRUE(empty.log.Contains("WARNING : did not serialize any voice data for target (7) source (3)"));

    // Without an engine nothing is queued.
    TransportLog log;
    VoicePools pools(&log);
    VoicePacketHandler_Network silent(pools, &log);
    Queue(silent.GetHandler(), 7, NumberedPackets(1, 1));
    EXPECT_EQ(silent.GetHandler().GetOutgoingCount(), 0u);
    EXPECT_EQ(pools.GetMessagesInUse(), 0u);
}

TEST(VoiceTransportTest, ReceivedBlocksThatLieAboutTheirSizeAreRefusedWhole)
{
    // A block built by hand: header fields, then `packets` packets.
    const auto block = [](U32 size, U32 packets, std::vector<U8>& bytes)
    {
        bytes.assign(16 + packets * 22 + 8, 0);
        BitStream writer(U32(bytes.size()), bytes.data());
        writer.WriteU32(7);
        writer.WriteU64(1);
        writer.WriteU32(size);
        for (U32 i = 0; i < packets * 22; ++i)
            writer.WriteU8(U8(i));
        return writer.GetWritePosition();
    };
    struct Case
    {
        U32 size;
        U32 packets;
        U32 lengthCut; // bits taken off the block's length
        U32 delivered; // packets; -1u for nothing delivered
    };
    const Case cases[] = {
        {0, 0, 0, 0},              // an empty message is handed over
        {44, 2, 0, 2},
        {45, 2, 0, ~0u},           // a part packet more than the block holds
        {0xFFFFFFFFu, 2, 0, ~0u},  // a huge size: no pool growth
        {44, 2, 1, ~0u},           // the block ends a bit short
        {22, 2, 0, 1},             // fewer than the block holds: the rest is not the message's
    };
    for (const Case& c : cases)
    {
        Rig rig;
        std::vector<U8> bytes;
        const U32 bits = block(c.size, c.packets, bytes) - c.lengthCut;
        BitStream reader(U32(bytes.size()), bits, bytes.data());
        UnpackContext context;
        context.lengthBits = bits;
        context.sessionPeerId = 1;
        rig.network.DeserializeContent(context, reader);
        if (c.delivered == ~0u)
        {
            EXPECT_TRUE(rig.engine.received.empty()) << c.size;
            EXPECT_EQ(rig.pools.GetMessagesInUse(), 0u) << c.size;
            EXPECT_EQ(rig.pools.GetPacketsInUse(), 0u) << c.size;
        }
        else
        {
            ASSERT_EQ(rig.engine.received.size(), 1u) << c.size;
            EXPECT_EQ(rig.engine.received[0]->GetPacketCount(), c.delivered) << c.size;
        }
    }

    // Mutated blocks (fixed seed): whatever is delivered fits the block; nothing else is held.
    std::mt19937 random(1600);
    for (int round = 0; round < 2000; ++round)
    {
        Rig rig;
        std::vector<U8> bytes;
        U32 bits = block(66, 3, bytes);
        for (int flips = random() % 4 + 1; flips > 0; --flips)
            bytes[random() % 16] ^= U8(1u << (random() % 8));
        bits -= random() % 200;
        BitStream reader(U32(bytes.size()), bits, bytes.data());
        UnpackContext context;
        context.lengthBits = bits;
        rig.network.DeserializeContent(context, reader);
        U32 held = 0;
        for (VoicePeerMessage* message : rig.engine.received)
        {
            ASSERT_LE(128 + message->GetPacketCount() * 176u, bits);
            held += message->GetPacketCount();
        }
        EXPECT_EQ(rig.pools.GetPacketsInUse(), held);
        EXPECT_EQ(rig.pools.GetMessagesInUse(), rig.engine.received.size());
    }
}
// A session's voice element that a voice engine still uses outlives the session: marked at its
// end, it stays (and keeps being updated) until the engine has gone, then the next update removes
// it. One without an engine goes at once; one whose engine went but that is not marked stays.
TEST(VoiceTransportTest, MarkedElementsGoOnceNoEngineUsesThem)
{
    TransportLog log;
    VoiceSessionElements elements(&log);
    StreamElementRule rule;
    rule.factory = &elements;
    SessionDemux<StreamElementRule> table(&log, rule);
    Sink engine(elements.GetPools());
    for (S32 session : {1, 2, 3})
        ASSERT_EQ(table.AddElement(session).GetCode(), EResult::Ok);
    auto handler = [&](S32 session) -> VoicePacketHandler&
    { return static_cast<VoicePacketHandler_Network*>(table.GetElement(session))->GetHandler(); };
    handler(1).RegisterEngine(&engine);
    handler(3).RegisterEngine(&engine);

    EXPECT_EQ(table.RemoveElementMarked(1).GetCode(), EResult::Ok);
    EXPECT_EQ(table.RemoveElementMarked(2).GetCode(), EResult::Ok);
    EXPECT_NE(table.GetElement(1), nullptr);
    EXPECT_EQ(table.GetElement(2), nullptr);
    EXPECT_EQ(table.UpdateElements().GetCode(), EResult::Ok);
    EXPECT_NE(table.GetElement(1), nullptr);

    handler(1).UnregisterEngine(&engine);
    handler(3).UnregisterEngine(&engine);
    EXPECT_EQ(table.UpdateElements().GetCode(), EResult::Ok);
    EXPECT_EQ(table.GetElement(1), nullptr);
    EXPECT_NE(table.GetElement(3), nullptr);
    EXPECT_EQ(table.RemoveElementMarked(-1).GetCode(), EResult::Failed);
}
} // namespace
} // namespace nimbral::sonvel::voice
