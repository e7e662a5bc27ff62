#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/StreamPackerRig.hpp"
#include "nimbral/voice/VoicePacketHandler.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nimbral::sonvel::voice
{
namespace
{
using Testing::FakeStreamPort;
using Testing::StreamPackerRig;

// The rig's test owners for the other blocks, the voice elements for the voice block.
class WithVoice : public StreamElementFactory
{
public:
    explicit WithVoice(Testing::TestOwnerFactory& others, LogContext* log) : others(others), voice(log) {}
    StreamPackerElement* CreateElement(StreamElementKind kind, S32 session, bool mesh) noexcept override
    {
        return kind == StreamElementKind::Voice ? voice.CreateElement(kind, session, mesh)
                                                : others.CreateElement(kind, session, mesh);
    }
    void DestroyElement(StreamElementKind kind, StreamPackerElement* element) noexcept override
    {
        kind == StreamElementKind::Voice ? voice.DestroyElement(kind, element) : others.DestroyElement(kind, element);
    }
    Testing::TestOwnerFactory& others;
    VoiceSessionElements voice;
};

class Engine : public VoiceMessageSink
{
public:
    explicit Engine(VoicePools& pools) : pools(pools) {}
    ~Engine() override
    {
        for (VoicePeerMessage* message : received)
            pools.ReleaseMessage(message);
    }
    void VoiceMessageReceived(VoicePeerMessage* message) noexcept override { received.push_back(message); }
    VoicePools& pools;
    std::vector<VoicePeerMessage*> received;
};

class VoiceStreamTest : public Vorn::Testing::LeakChecked
{
protected:
    struct Peer
    {
        StreamPackerRig rig;
        std::unique_ptr<WithVoice> elements;
        std::unique_ptr<Engine> engine;
        VoicePacketHandler_Network* voice = nullptr;

        // Session `session` with peer 2, whose own session reference id is `remote`.
        void Start(S32 session, S32 remote)
        {
            elements = std::make_unique<WithVoice>(rig.factory, &rig.log);
            rig.Start(nullptr, elements.get());
            ASSERT_EQ(rig.CreateSession(session).GetCode(), EResult::Ok);
            ASSERT_EQ(rig.AddPeer(session, 2, 0, remote).GetCode(), EResult::Ok);
            voice = dynamic_cast<VoicePacketHandler_Network*>(rig.network.GetVoiceElement(session));
            ASSERT_NE(voice, nullptr);
            engine = std::make_unique<Engine>(elements->voice.GetPools());
            voice->GetHandler().RegisterEngine(engine.get());
        }
        ~Peer()
        {
            if (voice)
                voice->GetHandler().UnregisterEngine(engine.get());
            rig.Stop();
        }
    };
};

// A local chatter's two frames towards peer 2 go out in the voice block of the next packet, its
// header outside the cipher, and come back whole at the other peer's engine.
TEST_F(VoiceStreamTest, QueuedVoiceCrossesInTheVoiceBlockOfTheNextPacket)
{
    auto sender = std::make_unique<Peer>();
    auto receiver = std::make_unique<Peer>();
    sender->Start(0, 3);
    receiver->Start(3, 0);
    std::vector<U8> packets(44);
    for (U32 i = 0; i < packets.size(); ++i)
        packets[i] = U8(i);
    BitStream stream(U32(packets.size()), packets.data());
    stream.SetWritePosition(U32(packets.size()) * 8);
    sender->voice->GetHandler().QueueVoiceMessage(1, 2, 0xABCDu, stream);
    // The network update files the queue; the pass after it packs.
    sender->rig.network.Run();
    EXPECT_TRUE(sender->rig.port.sent.empty());
    sender->rig.network.Update(0);
    sender->rig.network.Run();
    ASSERT_EQ(sender->rig.port.sent.size(), 1u);
    const PeerPacket& packet = *sender->rig.port.sent[0].packet;
    const std::string bits = FakeStreamPort::ContentBits(packet);
    // Session reference 3 packed, two empty blocks, then the voice block: present, its length
    // (128 + 2 x 176 bits) and the header's target 2.
    ASSERT_GE(bits.size(), 8u + 1 + 1 + 17 + 128 + 352);
    EXPECT_EQ(bits.substr(0, 10), "1111001100");
    EXPECT_EQ(bits.substr(10, 17), "1" + std::string("0000000111100000"));
    EXPECT_EQ(bits.substr(27, 32), std::string(30, '0') + "10");
    // The cipher covers the packet up to the end of the voice header only.
    EXPECT_EQ(packet.regionEnd, packet.GetContentStart() + 27 + 128);

    // The same content handed to the receiver, as from its peer 2.
    PeerPacket* copy = FakeStreamPort::MakePacket(8 * 1464);
    for (char bit : bits)
        copy->stream.WriteBit(bit == '1');
    copy->stream.SetReadPosition(copy->GetContentStart());
    copy->sourceDescriptor.AssignFrom(receiver->rig.peers[0]);
    copy->secureKey = 0x1000;
    copy->packetId = 901;
    // The packet names the receiver's session 3.
    ASSERT_EQ(receiver->rig.network.OnPacket(copy).GetCode(), EResult::Ok);
    ASSERT_EQ(receiver->engine->received.size(), 1u);
    const VoicePeerMessage& message = *receiver->engine->received[0];
    EXPECT_EQ(message.GetSource(), 2);
    EXPECT_EQ(message.GetTarget(), 2);
    EXPECT_EQ(message.GetPlatformId(), 0xABCDu);
    ASSERT_EQ(message.GetPacketCount(), 2u);
    EXPECT_EQ(message.GetPacket(1).data[0], 22);
    EXPECT_EQ(message.GetPacket(1).data[21], 43);
    EXPECT_EQ(sender->elements->voice.GetPools().GetMessagesInUse(), 0u);
}
} // namespace
} // namespace nimbral::sonvel::voice
