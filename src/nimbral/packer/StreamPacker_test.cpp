#include "nimbral/testing/StreamPackerRig.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <random>

namespace nimbral::sonvel
{
namespace
{
using Testing::FakeStreamPort;
using Testing::StreamPackerRig;
using Testing::TestOwner;
using Kind = StreamElementKind;

class StreamPackerTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        rig = std::make_unique<StreamPackerRig>();
    }
    void TearDown() override
    {
        rig.reset();
        LeakChecked::TearDown();
    }
    // A session 0 with one connected remote peer (id 2, index 0) whose session reference id is 3.
    void OnePeer()
    {
        rig->Start();
        ASSERT_EQ(rig->CreateSession(0).GetCode(), EResult::Ok);
        ASSERT_EQ(rig->AddPeer(0, 2, 0).GetCode(), EResult::Ok);
    }
    // Hands the packer a received stream packet whose content after the peer header is the bits,
    // from the peer at the index with the key.
    S32 Receive(const std::string& bits, U32 peerIndex = 0, U64 key = 0x1000)
    {
        PeerPacket* packet = FakeStreamPort::MakePacket(8 * 1464);
        for (char bit : bits)
            packet->stream.WriteBit(bit == '1');
        packet->stream.SetReadPosition(packet->GetContentStart());
        packet->sourceDescriptor.AssignFrom(rig->peers[peerIndex]);
        packet->secureKey = key;
        packet->packetId = 900;
        return rig->network.OnPacket(packet).GetCode();
    }
    TestOwner& PeerChannel(S32 session = 0) { return *rig->Owner(Kind::MainPeerChannel, session); }
    TestOwner& Object(S32 session = 0) { return *rig->Owner(Kind::MainObject, session); }
    std::unique_ptr<StreamPackerRig> rig;
};

TEST_F(StreamPackerTest, OnePeerChannelBlockOnTheWire)
{
    OnePeer();
    PeerChannel().writeBits = 8;
    rig->network.Run();
    ASSERT_EQ(rig->port.sent.size(), 1u);
    // Session reference 3 packed (three zero bytes, then 1 and the low nibble), the peer-channel
    // block (present, length 8, 1010 0101), the object and voice blocks empty.
    EXPECT_EQ(FakeStreamPort::ContentBits(*rig->port.sent[0].packet), "11110011"
                                                                      "1"
                                                                      "0000000000001000"
                                                                      "10100101"
                                                                      "0"
                                                                      "0");
    EXPECT_EQ(rig->port.sent[0].sessionRefId, 0);
    // Without voice the cipher covers the whole packet.
    const PeerPacket& packet = *rig->port.sent[0].packet;
    EXPECT_EQ(packet.regionEnd, packet.stream.GetWritePosition());
    EXPECT_EQ(PeerChannel().lastContext.sessionPeerId, 2);
    EXPECT_EQ(PeerChannel().lastContext.connectionId, 0u);
    EXPECT_EQ(Object().lastContext.connectionId, 10u);
    EXPECT_EQ(PeerChannel().lastContext.passNumber, 1u);
    EXPECT_EQ(PeerChannel().lastContext.service, PeerStream::SERVICE_DISCOVERED);
}

TEST_F(StreamPackerTest, ReceivedBlocksGoToTheirOwnersAndBadOnesAreRefusedWithTheirLine)
{
    OnePeer();
    PeerStream* stream = rig->Stream(0, 2);
    ASSERT_NE(stream, nullptr);
    const auto receive = [&](const std::string& bits, U32 peerIndex = 0, U64 key = 0x1000)
    { return Receive(bits, peerIndex, key); };
    // The session reference 0 packed is 1111 0000.
    EXPECT_EQ(receive("11110000"
                      "1"
                      "0000000000000011"
                      "101"
                      "1"
                      "0000000000000001"
                      "1"
                      "0"),
              EResult::Ok);
    EXPECT_EQ(PeerChannel().received, (std::vector<std::string>{"101"}));
    EXPECT_EQ(Object().received, (std::vector<std::string>{"1"}));
    EXPECT_TRUE(
        rig->Logged("StreamPacker_Network::OnPacketReceived (SessionRefId 0)(PeerId 2)(PacketId 900)"));

    struct Case
    {
        const char* name;
        std::string bits;
        const char* line;
    };
    const Case cases[] = {
        {"length past the end",
         "11110000"
         "1"
         "0000000000010000"
         "1010",
         "(a block length past the end)"},
        {"header past the end",
         "11110000"
         "0"
         "1"
         "00000",
         "(a block header past the end)"},
        {"voice block without voice",
         "11110000"
         "0"
         "0"
         "1"
         "0000000000000001"
         "1",
         "(a block for a missing owner)"},
        {"a bit after the blocks",
         "11110000"
         "0"
         "0"
         "0"
         "1",
         "(bits after the last block)"},
    };
    for (const Case& c : cases)
    {
        rig->log.mLines.clear();
        EXPECT_EQ(receive(c.bits), EResult::Ok) << c.name;
        EXPECT_TRUE(rig->Logged(std::string("StreamPacker_Network::OnPacketReceived refused ") + c.line +
                                " (SessionRefId 0)(PeerId 2)(PacketId 900)"))
            << c.name;
    }
    // A block its owner reads short fails, after the owners before it have read theirs.
    Object().readShort = 1;
    rig->log.mLines.clear();
    receive("11110000"
            "1"
            "0000000000000001"
            "1"
            "1"
            "0000000000000010"
            "11"
            "0");
    EXPECT_TRUE(rig->Logged("(a block read short)"));
    EXPECT_EQ(PeerChannel().received.back(), "1");
    // An owner cannot read past its block.
    Object().readShort = 0;
    Object().readMore = 5;
    receive("11110000"
            "0"
            "1"
            "0000000000000010"
            "11"
            "0");
    EXPECT_EQ(Object().received.back(), "11");

    // Unknown sessions and senders (another peer, or the same address with another key) are
    // dropped with their line.
    const size_t before = PeerChannel().received.size();
    for (const auto& [bits, index, key] : {std::tuple<std::string, U32, U64>{"11110001"
                                                                             "0"
                                                                             "0"
                                                                             "0",
                                                                             0, 0x1000},
                                           {"11110000"
                                            "0"
                                            "0"
                                            "0",
                                            1, 0x1001},
                                           {"11110000"
                                            "0"
                                            "0"
                                            "0",
                                            0, 0x2000}})
    {
        rig->log.mLines.clear();
        EXPECT_EQ(receive(bits, index, key), EResult::Ok);
        EXPECT_TRUE(rig->Logged("StreamPacker_Network::OnPacketReceived drop packet 900"));
    }
    EXPECT_EQ(PeerChannel().received.size(), before);
    EXPECT_EQ(rig->port.released, 10);
}

TEST_F(StreamPackerTest, ZeroShareLeavesThePeerChannelBlockOneBitAndTheObjectTheRest)
{
    rig->parameters.peerChannelShare = 0.0f;
    OnePeer();
    PeerChannel().writeBits = 100;
    Object().writeBits = 100000;
    rig->network.Run();
    ASSERT_EQ(rig->port.sent.size(), 1u);
    const PeerPacket& packet = *rig->port.sent[0].packet;
    EXPECT_EQ(PeerChannel().serializeCalls, 0);
    // The limit is the budget (the packet's 11712 bits) less 32; the object block starts after the
    // session reference (8 bits) and the empty peer-channel block (1 bit), less 18 held back.
    const U32 start = packet.GetContentStart() + 8;
    EXPECT_EQ(Object().lastContext.budgetBits, 11712 - 32 - (start + 1) - 18);
    EXPECT_EQ(FakeStreamPort::ContentBits(packet).substr(8, 2), "01");
}

TEST_F(StreamPackerTest, OwnersWithSeventeenBitsOrLessAreNotAsked)
{
    rig->parameters.peerChannelShare = 0.0f;
    OnePeer();
    Object().writeBits = 1;
    // With the peer-channel block empty the object's budget is limit - (start + 1) - 18, and the
    // limit is the packet's capacity less 32.
    for (const auto& [budget, asked] : {std::pair<U32, bool>{17, false}, {18, true}})
    {
        rig->port.capacityBits = 0;
        PeerPacket* probe = FakeStreamPort::MakePacket(0);
        const U32 start = probe->GetContentStart() + 8;
        FakeStreamPort::Free(probe);
        rig->port.capacityBits = budget + 18 + start + 1 + 32;
        const int before = Object().serializeCalls;
        rig->clock.now += 1000;
        rig->Stream(0, 2)->nextPassNumber = 0;
        rig->network.Run();
        EXPECT_EQ(Object().serializeCalls - before, asked ? 1 : 0) << budget;
        if (asked)
        {
            EXPECT_EQ(Object().lastContext.budgetBits, 18u);
        }
    }
    // The first run wrote nothing: its packet went back and its slot was cancelled.
    EXPECT_TRUE(rig->Logged(" No packet send."));
    EXPECT_EQ(rig->port.sent.size(), 1u);
    EXPECT_EQ(rig->Stream(0, 2)->window.GetCounter(), 1u);
}

TEST_F(StreamPackerTest, TheVoiceReservationLowersOnlyTheFirstTwoLimits)
{
    rig->factory.serves[U32(Kind::Voice)] = true;
    rig->parameters.peerChannelShare = 0.0f;
    OnePeer();
    TestOwner& voice = *rig->Owner(Kind::Voice, 0);
    voice.reserve = 1000;
    voice.encryptsWhole = false;
    voice.prefix = 128;
    voice.writeBits = 200;
    rig->network.Run();
    ASSERT_EQ(rig->port.sent.size(), 1u);
    const PeerPacket& packet = *rig->port.sent[0].packet;
    const U32 start = packet.GetContentStart() + 8;
    const U32 limit = 11712 - 32;
    EXPECT_EQ(voice.reserveCalls, 1);
    EXPECT_EQ(voice.lastOffered, limit - start - 19);
    EXPECT_EQ(Object().lastContext.budgetBits, limit - 1000 - (start + 1) - 18);
    EXPECT_EQ(voice.lastContext.budgetBits, limit - (start + 2) - 17);
    // The cipher stops 128 bits into the voice content.
    EXPECT_EQ(packet.regionEnd, start + 2 + 17 + 128);

    // Within the reservation interval the voice is not asked again; after it, it is.
    rig->Stream(0, 2)->nextPassNumber = 0;
    rig->clock.now += 100;
    rig->network.Run();
    EXPECT_EQ(voice.reserveCalls, 1);
    EXPECT_EQ(Object().lastContext.budgetBits, limit - (start + 1) - 18);
    rig->Stream(0, 2)->nextPassNumber = 0;
    rig->clock.now += 1;
    rig->network.Run();
    EXPECT_EQ(voice.reserveCalls, 2);
}

TEST_F(StreamPackerTest, ReservationAndTimeSliceAcrossTheClockWrap)
{
    rig->factory.serves[U32(Kind::Voice)] = true;
    rig->clock.now = 0xFFFFFFF0u;
    OnePeer();
    TestOwner& voice = *rig->Owner(Kind::Voice, 0);
    voice.writeBits = 8;
    rig->network.Run();
    EXPECT_EQ(voice.reserveCalls, 1);
    // 50 ms later, across the wrap: not due yet, and no time slice overrun.
    rig->clock.now += 50;
    rig->Stream(0, 2)->nextPassNumber = 0;
    rig->network.Run();
    EXPECT_EQ(voice.reserveCalls, 1);
    EXPECT_FALSE(rig->Logged("exceeding time slice"));
    rig->clock.now += 51;
    rig->Stream(0, 2)->nextPassNumber = 0;
    rig->network.Run();
    EXPECT_EQ(voice.reserveCalls, 2);
}

TEST_F(StreamPackerTest, AnActiveStreamThatIsNotOpenIsNotPacked)
{
    OnePeer();
    PeerChannel().writeBits = 8;
    ASSERT_EQ(rig->Notify<session::outEvent::HostMigrationStart>(0, -1).GetCode(), EResult::Ok);
    EXPECT_EQ(rig->Stream(0, 2)->flags, PeerStream::FLAG_ACTIVE | PeerStream::FLAG_HOST_MIGRATION);
    for (int pass = 0; pass < 2; ++pass)
        rig->network.Run();
    EXPECT_EQ(rig->port.sent.size(), 0u);
    EXPECT_EQ(rig->CountLogged(" PeerStream not open."), 4u);
    rig->Notify<session::outEvent::PeerStreamOpen>(0, 2);
    rig->Notify<session::outEvent::HostMigrationEnd>(0, 2);
    EXPECT_EQ(rig->Stream(0, 2)->flags, PeerStream::FLAG_ACTIVE | PeerStream::FLAG_OPEN);
    EXPECT_TRUE(rig->Logged("StreamPacker_Main::OnSessionHostMigrationEnd (SessionRefId 0)(PeerId 2)"
                            "(OldConnectionId 65535)(NewConnectionId 10)"));
    rig->network.Run();
    EXPECT_EQ(rig->port.sent.size(), 1u);
    EXPECT_EQ(PeerChannel().trace, (std::vector<std::string>{"discovered 2 step 1 service 7",
                                                             "migration start", "migration end 2"}));
}

TEST_F(StreamPackerTest, TheRegulatorsRefusalEndsThePassAndTheRefusedStreamLeadsTheNext)
{
    rig->parameters.regulatorEnabled = true;
    // 10 columns a second: a row of 117120 / 10 bits, enough for one full packet.
    rig->parameters.initialUpStreamLan = 117120;
    rig->Start();
    rig->CreateSession(0);
    rig->AddPeer(0, 2, 0);
    rig->AddPeer(0, 4, 1);
    rig->factory.Get(Kind::MainPeerChannel, 0)->writeBits = 100000;
    rig->factory.Get(Kind::MainPeerChannel, 0)->more = true;
    rig->network.Run();
    ASSERT_EQ(rig->port.sent.size(), 1u);
    EXPECT_TRUE(rig->Logged("Stream packing canceled due to bandwidth regulation."));
    EXPECT_TRUE(rig->Logged("1 of 2 were not packed."));
    EXPECT_EQ(rig->common.GetNotReachedCount(), 1u);
    EXPECT_EQ(rig->network.GetCursor(), rig->Stream(0, 4));
    rig->clock.now += 100;
    rig->network.Run();
    ASSERT_EQ(rig->port.sent.size(), 2u);
    // The second pass began with the refused stream.
    EXPECT_EQ(rig->factory.Get(Kind::MainPeerChannel, 0)->lastContext.sessionPeerId, 4);
}

TEST_F(StreamPackerTest, AnOverrunPassAbortsAndTellsTheEngine)
{
    rig->clock.now = 0xFFFFFFD0u;
    rig->Start();
    rig->CreateSession(0);
    rig->AddPeer(0, 2, 0);
    rig->AddPeer(0, 4, 1);
    TestOwner& owner = *rig->factory.Get(Kind::MainPeerChannel, 0);
    owner.writeBits = 8;
    owner.onSerialize = [&]() { rig->clock.now += 70; };
    rig->network.Run();
    // The first visit took 70 ms of a 60 ms slice: the second is not made.
    EXPECT_EQ(rig->port.sent.size(), 1u);
    EXPECT_TRUE(rig->Logged(
        "StreamPacker_Network::Run() takes 70 ms, exceeding time slice limitation 60 ms, aborted"));
    ASSERT_EQ(rig->network.posted.size(), 1u);
    const auto& exceeded =
        static_cast<const engine::outEvent::StreamPackerTimeSliceExceeded&>(*rig->network.posted[0]);
    ASSERT_TRUE(IsA<engine::outEvent::StreamPackerTimeSliceExceeded>(exceeded));
    EXPECT_EQ(exceeded.elapsedMs, 70u);
    EXPECT_EQ(exceeded.timeSliceMs, 60u);
    EXPECT_TRUE(exceeded.aborted);

    // Without the abort the pass completes its cycle (and ends with it).
    rig->parameters.abortPackingOnTimeSlice = false;
    owner.more = true;
    rig->network.Run();
    EXPECT_EQ(rig->port.sent.size(), 3u);
    EXPECT_TRUE(rig->Logged("exceeding time slice limitation 60 ms, completed"));
}

TEST_F(StreamPackerTest, StreamsWithMoreToSendGetMorePacketsInOnePass)
{
    OnePeer();
    rig->AddPeer(0, 4, 1);
    int calls = 0;
    PeerChannel().writeBits = 8;
    PeerChannel().onSerialize = [&]() { PeerChannel().more = ++calls < 3; };
    rig->network.Run();
    // Two cycles of two packets while the owner had more; the third cycle skips both peers and
    // sends nothing, which ends the pass.
    EXPECT_EQ(rig->port.sent.size(), 4u);
    EXPECT_EQ(rig->CountLogged(" Skipped for next packing pass."), 4u);
    EXPECT_TRUE(rig->Logged(" Skipped for next packing pass."));
}

TEST_F(StreamPackerTest, NothingIsPackedWithoutSessionsPeersOrSocket)
{
    rig->Start();
    rig->network.Run();
    rig->CreateSession(0);
    rig->network.Run();
    EXPECT_EQ(rig->network.GetPassNumber(), 0u);
    rig->AddPeer(0, 2, 0);
    rig->port.socketUsable = false;
    rig->network.Run();
    EXPECT_EQ(rig->network.GetPassNumber(), 0u);
    EXPECT_TRUE(rig->Logged("Main socket error. Skip packing."));
    // A peer not yet connected is visited and not packed.
    rig->port.socketUsable = true;
    rig->AddPeer(0, 4, 1, 3, false);
    rig->network.Run();
    EXPECT_TRUE(rig->Logged(" Not active."));
    // The peer manager gives no packet: nothing is sent, without a line.
    rig->port.refusePackets = true;
    rig->network.Run();
    EXPECT_EQ(rig->port.sent.size(), 0u);
}

TEST_F(StreamPackerTest, PacketsOfARefusedSendCountAsLost)
{
    OnePeer();
    PeerChannel().writeBits = 8;
    rig->port.sendAnswer = EResult::Failed;
    // An observer of the slot hears the loss once, at the send.
    struct Listener : TransmissionListener
    {
        EResult OnTransmissionComplete(LogContext*) noexcept override
        {
            ++completions;
            return EResult::Ok;
        }
        EResult OnTransmissionStatusChanged(LogContext*, U32, U32) noexcept override { return EResult::Ok; }
        int completions = 0;
    } listener;
    rig->Stream(0, 2)->window.GetSlotAt(1).AddListener(&listener);
    rig->network.Run();
    EXPECT_EQ(listener.completions, 1);
    EXPECT_EQ(rig->Stream(0, 2)->window.GetSlotAt(1).GetStatus(), U32(CTransmissionSlot::STATUS_LOST));
    EXPECT_EQ(rig->port.sent[0].slot, nullptr);
}
// What a receiver must make of a stream packet's content, judged without the packer: the session
// reference (read with the stream's own reader), then for each block a presence bit, a 16-bit
// length and that many bits, nothing after the last block. The rig's session 0 has peer-channel and
// object owners and no voice owner.
struct Judged
{
    enum Verdict
    {
        ACCEPTED,
        DROPPED,
        REFUSED,
    } verdict;
    std::string blocks[3];
    bool present[3] = {};
};

Judged Judge(const std::string& bits)
{
    Judged judged{Judged::REFUSED, {}};
    U8 bytes[64] = {};
    for (size_t i = 0; i < bits.size(); ++i)
        bytes[i / 8] |= U8((bits[i] == '1') << (7 - i % 8));
    BitStream reader(sizeof(bytes), U32(bits.size()), bytes);
    U32 reference = 0;
    if (!reader.ReadCompressedU32(reference) || reference != 0)
    {
        judged.verdict = Judged::DROPPED;
        return judged;
    }
    size_t at = reader.GetReadPosition();
    for (int block = 0; block < 3; ++block)
    {
        if (at + 1 > bits.size())
            return judged;
        if (bits[at++] == '0')
            continue;
        if (at + 16 > bits.size())
            return judged;
        const size_t length = std::stoul(bits.substr(at, 16), nullptr, 2);
        at += 16;
        if (at + length > bits.size() || block == 2)
            return judged;
        judged.present[block] = true;
        judged.blocks[block] = bits.substr(at, length);
        at += length;
    }
    if (at == bits.size())
        judged.verdict = Judged::ACCEPTED;
    return judged;
}

TEST_F(StreamPackerTest, MutatedPacketsAreRefusedWithTheirLineAndTheExchangeGoesOn)
{
    OnePeer();
    rig->log.mLogger.SetGlobalLevel(3);
    const std::string valid = "11110000"
                              "1"
                              "0000000000001000"
                              "10100101"
                              "1"
                              "0000000000000101"
                              "11011"
                              "0";
    std::mt19937 random(97);
    const auto draw = [&](size_t n) { return size_t(random() % n); };
    int counts[3] = {};
    const int packets = 100000;
    for (int i = 0; i < packets; ++i)
    {
        std::string bits = valid;
        switch (draw(5))
        {
            case 0: // a few bits flipped
                for (size_t k = 1 + draw(3); k; --k)
                {
                    char& bit = bits[draw(bits.size())];
                    bit = bit == '1' ? '0' : '1';
                }
                break;
            case 1: // cut short
                bits.resize(draw(bits.size()));
                break;
            case 2: // random bits after the end
                for (size_t k = 1 + draw(40); k; --k)
                    bits += char('0' + draw(2));
                break;
            case 3: // a lying 16-bit field somewhere
            {
                const size_t at = draw(bits.size() - 16);
                for (size_t k = 0; k < 16; ++k)
                    bits[at + k] = char('0' + draw(2));
                break;
            }
            default: // random bits of a random length
                bits.clear();
                for (size_t k = draw(200); k; --k)
                    bits += char('0' + draw(2));
        }
        const Judged judged = Judge(bits);
        ++counts[judged.verdict];
        rig->log.mLines.clear();
        const size_t peerChannelBefore = PeerChannel().received.size();
        const size_t objectBefore = Object().received.size();
        Receive(bits);
        const bool refused = rig->Logged("StreamPacker_Network::OnPacketReceived refused (");
        const bool dropped = rig->Logged("StreamPacker_Network::OnPacketReceived drop packet 900");
        ASSERT_EQ(refused, judged.verdict == Judged::REFUSED) << bits;
        ASSERT_EQ(dropped, judged.verdict == Judged::DROPPED) << bits;
        if (judged.verdict == Judged::DROPPED)
        {
            ASSERT_EQ(PeerChannel().received.size(), peerChannelBefore) << bits;
            ASSERT_EQ(Object().received.size(), objectBefore) << bits;
        }
        if (judged.verdict == Judged::ACCEPTED)
        {
            ASSERT_EQ(PeerChannel().received.size(), peerChannelBefore + judged.present[0]) << bits;
            ASSERT_EQ(Object().received.size(), objectBefore + judged.present[1]) << bits;
            if (judged.present[0])
            {
                ASSERT_EQ(PeerChannel().received.back(), judged.blocks[0]) << bits;
            }
            if (judged.present[1])
            {
                ASSERT_EQ(Object().received.back(), judged.blocks[1]) << bits;
            }
        }
        // Keep the owners' records short.
        PeerChannel().received.clear();
        Object().received.clear();
    }
    // Every kind of outcome was met, and every packet was given back once.
    for (int count : counts)
        EXPECT_GT(count, 1000);
    EXPECT_EQ(rig->port.released, packets);

    // The exchange goes on: a valid packet is read and a pass still sends.
    Receive(valid);
    EXPECT_EQ(PeerChannel().received, (std::vector<std::string>{"10100101"}));
    EXPECT_EQ(Object().received, (std::vector<std::string>{"11011"}));
    PeerChannel().writeBits = 8;
    rig->network.Run();
    ASSERT_EQ(rig->port.sent.size(), 1u);
    EXPECT_EQ(FakeStreamPort::ContentBits(*rig->port.sent[0].packet), "11110011"
                                                                      "1"
                                                                      "0000000000001000"
                                                                      "10100101"
                                                                      "0"
                                                                      "0");
}
} // namespace
} // namespace nimbral::sonvel
