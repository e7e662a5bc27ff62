#include "nimbral/packer/PeerChannelManager_Main.hpp"
#include "nimbral/packer/PeerChannelManager_Network.hpp"

#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/packer/StreamContent.hpp"
#include "nimbral/services/SessionDemux.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/StreamPacketPorts.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
// A run of bits: a 32-bit count, then the bits (so a message of n bits takes 32 + n).
class BitRunMember : public DataMember
{
public:
    using DataMember::DataMember;
    BitRunMember& operator=(const BitRunMember& other) noexcept
    {
        DataMember::operator=(other);
        bytes = other.bytes;
        bits = other.bits;
        return *this;
    }
    bool Serialize(BitStream& stream) const noexcept override
    {
        return stream.WriteU32(bits) && (bits == 0 || stream.WriteBits(bytes.data(), bits, false));
    }
    EResult Deserialize(BitStream& stream) noexcept override
    {
        U32 count = 0;
        if (!stream.ReadU32(count) || count > stream.GetUnreadBits())
            return EResult::Failed;
        bytes.assign((count + 7) / 8, 0);
        bits = count;
        if (count != 0 && !stream.ReadBits(bytes.data(), count, false))
            return EResult::Failed;
        // Only the run's own bits count.
        if (count % 8)
            bytes.back() &= U8(0xFF << (8 - count % 8));
        return EResult::Ok;
    }
    std::vector<U8> bytes;
    U32 bits = 0;
};

class BitRun : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(BitRun, "test::ChannelBitRun", DataContainer)
    BitRun() = default;
    BitRun(const BitRun& other) : DataContainer() { run = other.run; }
    BitRun& operator=(const BitRun& other)
    {
        run = other.run;
        return *this;
    }
    void Accept(DataVisitor& visitor) noexcept override { run.Accept(visitor); }
    void AssignFrom(const DataContainer& other) noexcept override { AssignDataContainer(*this, other); }
    // n bits, the first byte holding the tag and the rest a pattern from it.
    static BitRun Make(U32 n, U8 tag)
    {
        BitRun message;
        message.run.bits = n;
        message.run.bytes.resize((n + 7) / 8);
        for (size_t i = 0; i < message.run.bytes.size(); ++i)
            message.run.bytes[i] = U8(i == 0 ? tag : tag * 31 + i);
        if (n % 8 && !message.run.bytes.empty())
            message.run.bytes.back() &= U8(0xFF << (8 - n % 8));
        return message;
    }
    BitRunMember run{this};
};

class EmptyMessage : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(EmptyMessage, "test::EmptyChannelMessage", DataContainer)
    void Accept(DataVisitor&) noexcept override {}
    void AssignFrom(const DataContainer&) noexcept override {}
};

// Entry ids chosen so that their order (the wire's entry indexes) is known.
const NameId kChat("Test.Chat");
const NameId kQuiet("Test.Quiet");
const NameId kThird("Test.Third");
const NameId kOrdered = NameId::FromId(1);
const NameId kReliable = NameId::FromId(2);
const NameId kUnreliable = NameId::FromId(3);
const NameId kAll = NameId::FromId(4);
const NameId kTimed = NameId::FromId(5);
const NameId kEmpty = NameId::FromId(6);
const NameId kThirdEntry = NameId::FromId(7);

// The network half, keeping what it posts.
class RecordingNetwork : public PeerChannelManager_Network
{
public:
    using PeerChannelManager_Network::PeerChannelManager_Network;
    ~RecordingNetwork() override
    {
        for (Event* event : posted)
            Event::Destroy(event);
    }
    std::vector<Event*> posted;
    std::vector<S32> targets;
    U32 sessionTime = 0;

protected:
    EResult PostEvent(Event* event, S32 target) noexcept override
    {
        posted.push_back(event);
        targets.push_back(target);
        return EResult::OkAsync;
    }
    U32 GetSessionTime() const noexcept override { return sessionTime; }
};

// One session's peer channels on one peer, with a transmission window per remote peer.
struct ChannelSide
{
    ChannelSide(const ObjectTypeRegistry_Common& registry, ObjectFactory& factory, LogContext& log,
                Testing::FakeStreamPort& port)
        : network(1, nullptr, &log), main(1, &registry.GetPeerChannelTypes(), 4, &factory, nullptr, &log)
    {
        for (TransmissionWindow& window : windows)
            window.Init(&port, &log);
        main.Link(&network);
    }
    void Discover(S32 peer, U32 step = 1)
    {
        PeerDescriptor descriptor;
        main.OnSessionPeerDiscovered(1, peer, descriptor, step, 1, windows[peer]);
    }
    PeerChannelManager_Common& Common() { return main.GetCommon(); }
    // The messages delivered so far, as the tags of their runs (-1 for an empty message).
    std::vector<int> Tags() const
    {
        std::vector<int> tags;
        for (Event* event : network.posted)
            if (IsA<peerChannel::outEvent::PeerBroadcast>(*event) ||
                IsA<peerChannel::outEvent::PeerUnicast>(*event))
            {
                const DataContainer* data =
                    static_cast<peerChannel::outEvent::Message*>(event)->container.Get();
                const auto* run = data && IsA<BitRun>(*data) ? static_cast<const BitRun*>(data) : nullptr;
                tags.push_back(run && !run->run.bytes.empty() ? run->run.bytes[0] : -1);
            }
        return tags;
    }

    TransmissionWindow windows[4];
    RecordingNetwork network;
    PeerChannelManager_Main main;
};

// A bit string built by hand from the record layout, to feed a receiver or compare with a writer.
struct RecordBits
{
    std::string text;
    RecordBits& Field(U32 value, U32 width)
    {
        for (U32 i = width; i-- > 0;)
            text += (value >> i) & 1 ? '1' : '0';
        return *this;
    }
    // The compressed unsigned form over n bytes: a 1 per leading zero byte but the last, then 0 and
    // the rest in full; for the last byte a 1 and its low half when its high half is 0.
    RecordBits& Compressed(U32 value, U32 bytes)
    {
        for (U32 i = bytes; i-- > 1;)
        {
            const U32 byte = (value >> (8 * i)) & 0xFF;
            if (byte != 0)
                return Field(0, 1).Field(value, 8 * (i + 1));
            Field(1, 1);
        }
        return (value & 0xF0) == 0 ? Field(1, 1).Field(value, 4) : Field(0, 1).Field(value, 8);
    }
    RecordBits& Payload(const BitRun& message)
    {
        Field(message.run.bits, 32);
        for (U32 i = 0; i < message.run.bits; ++i)
            text += (message.run.bytes[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
        return *this;
    }
    // One record of the chat channel (2-bit channel, 3-bit entry indexes).
    RecordBits& Record(U32 channel, U32 entryWidth, U32 entry, bool fragmented, int sequence, U32 sizeBits,
                       bool last)
    {
        Field(channel, 2).Field(entry, entryWidth).Field(fragmented, 1);
        if (sequence >= 0)
            Compressed(U32(sequence), 2);
        return Compressed(sizeBits, 4).Field(last, 1);
    }
    std::vector<U8> Bytes() const
    {
        std::vector<U8> bytes((text.size() + 7) / 8 + 1, 0);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '1')
                bytes[i / 8] |= U8(0x80 >> (i % 8));
        return bytes;
    }
};

std::string ChannelBitText(const BitStream& stream, U32 from, U32 to)
{
    std::string text;
    for (U32 i = from; i < to; ++i)
        text += (stream.GetData()[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    return text;
}

class PeerChannelTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        services = std::make_unique<Services>();
        factory = std::make_unique<ObjectFactory>();
        RegisterDefaultFactoryEntry<BitRun>(*factory);
        RegisterDefaultFactoryEntry<EmptyMessage>(*factory);
        OwnedDataContainer::FileClass<BitRun>();
        OwnedDataContainer::FileClass<EmptyMessage>();
        services->log.mLogger.SetGlobalLevel(2);
        registry = std::make_unique<ObjectTypeRegistry_Common>(&services->log);
        const NameId run("test::ChannelBitRun");
        registry->AddPeerChannelType(kChat);
        registry->AddPeerChannelType(kQuiet);
        registry->AddPeerChannelType(kThird);
        registry->AddPeerChannelProtocolEntry(kChat, "PeerUnicast", kTimed, run, "Reliable", 1);
        registry->AddPeerChannelProtocolEntry(kChat, "PeerUnicast", kOrdered, run, "ReliableOrdered", 0);
        registry->AddPeerChannelProtocolEntry(kChat, "PeerUnicast", kReliable, run, "Reliable", 0);
        registry->AddPeerChannelProtocolEntry(kChat, "PeerUnicast", kUnreliable, run, "Unreliable", 0);
        registry->AddPeerChannelProtocolEntry(kChat, "PeerBroadcasr", kAll, run, "ReliableOrdered", 0);
        registry->AddPeerChannelProtocolEntry(kChat, "PeerUnicast", kEmpty,
                                              NameId("test::EmptyChannelMessage"), "Reliable", 0);
        registry->AddPeerChannelProtocolEntry(kThird, "PeerBroadcasr", kThirdEntry, run, "Unreliable", 0);
        registry->Validate(factory.get());
        a = std::make_unique<ChannelSide>(*registry, *factory, services->log, services->port);
        b = std::make_unique<ChannelSide>(*registry, *factory, services->log, services->port);
        a->Discover(1);
        b->Discover(0);
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
        registry.reset();
        factory->Clear();
        factory.reset();
        services.reset();
        LeakChecked::TearDown();
    }

    // Writes A's section for B (peer 1) into a packet of the budget; the slot is left "sent".
    struct Packet
    {
        std::vector<U8> bytes;
        U32 bits = 0;
        CTransmissionSlot* slot = nullptr;
        U32 transmissionId = 0;
        bool more = false;
        // False once the slot carries a newer packet (whose fate this one must not settle).
        bool Current() const { return slot->GetTransmissionId() == transmissionId; }
    };
    Packet Pack(ChannelSide& from, S32 to, U32 budget)
    {
        Packet packet;
        packet.bytes.assign(budget / 8 + 2, 0);
        BitStream writer(U32(packet.bytes.size()), packet.bytes.data());
        packet.slot = from.windows[to].Open(&services->log, nextPacket++);
        PackContext context;
        context.sessionPeerId = to;
        context.budgetBits = budget;
        context.transmissionId = packet.slot->GetTransmissionId();
        packet.transmissionId = context.transmissionId;
        packet.more = from.Common().SerializeContent(context, writer);
        packet.bits = writer.GetWritePosition();
        packet.slot->SetStatus(&services->log, CTransmissionSlot::STATUS_SENT);
        return packet;
    }
    // Hands a section to the receiver as coming from the sender; true when the sender was dropped.
    bool Receive(ChannelSide& to, S32 from, std::vector<U8> bytes, U32 bits)
    {
        bytes.resize(bytes.size() + 8, 0);
        BitStream reader(U32(bytes.size()), bits, bytes.data());
        bool dropped = false;
        UnpackContext context;
        context.lengthBits = bits;
        context.sessionPeerId = from;
        context.dropSender = &dropped;
        to.Common().DeserializeContent(context, reader);
        EXPECT_EQ(reader.GetReadPosition(), bits);
        return dropped;
    }
    bool Receive(ChannelSide& to, const RecordBits& section)
    {
        return Receive(to, 0, section.Bytes(), U32(section.text.size()));
    }
    // Sends and delivers until nothing is queued (every packet delivered).
    void Flush(ChannelSide& from, ChannelSide& to, S32 toPeer, S32 fromPeer, U32 budget = 4000)
    {
        for (int i = 0; i < 1000 && from.Common().GetStream(toPeer)->HasPendingData(); ++i)
        {
            Packet packet = Pack(from, toPeer, budget);
            Receive(to, fromPeer, packet.bytes, packet.bits);
            packet.slot->SetStatus(&services->log, CTransmissionSlot::STATUS_DELIVERED);
        }
    }
    void Attach(ChannelSide& side, const NameId& channel, S32 handler)
    {
        peerChannel::inEvent::AddChannelHandler add;
        add.channelTypeId = channel;
        add.handlerRefId = handler;
        ASSERT_EQ(side.main.NetInvoke(add).GetCode(), EResult::Ok);
    }

    // Made in SetUp and gone before the leak check.
    struct Services
    {
        Testing::CapturingLogContext log;
        Testing::FakeStreamPort port;
    };
    std::unique_ptr<Services> services;
    std::unique_ptr<ObjectFactory> factory;
    std::unique_ptr<ObjectTypeRegistry_Common> registry;
    std::unique_ptr<ChannelSide> a;
    std::unique_ptr<ChannelSide> b;
    U32 nextPacket = 1;
};

// 32 + n bits: 2048 make one fragment, 2049 two (2048 and 1 bit, both marked fragmented, the last
// one last); an unreliable message over 2048 bits is refused with nothing queued; an empty message
// is one fragment of 0 bits with the last flag.
TEST_F(PeerChannelTest, MessagesAreCutIntoFragmentsOf2048Bits)
{
    PeerChannelManager_Network& network = a->network;
    const struct
    {
        const NameId& entry;
        U32 runBits;
        S32 answer;
        std::vector<U32> sizes;
    } cases[] = {
        {kOrdered, 2016, EResult::OkAsync, {2048}},
        {kOrdered, 2017, EResult::OkAsync, {2048, 1}},
        {kReliable, 5000 - 32, EResult::OkAsync, {2048, 2048, 904}},
        {kUnreliable, 2016, EResult::OkAsync, {2048}},
        {kUnreliable, 2017, EResult::Failed, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.runBits);
        BitRun message = BitRun::Make(c.runBits, 1);
        Vorn::Vector<MessageEntry> made;
        const U32 before = a->Common().GetStream(1)->GetQueuedCount();
        EXPECT_EQ(network.SendPeerUnicast(1, kChat, c.entry, message, &made).GetCode(), c.answer);
        ASSERT_EQ(made.Count(), c.sizes.size());
        EXPECT_EQ(a->Common().GetStream(1)->GetQueuedCount() - before, c.sizes.size());
        for (U32 i = 0; i < made.Count(); ++i)
        {
            const auto& fragment = *static_cast<PeerChannelMessage*>(made[i].Get());
            EXPECT_EQ(fragment.sizeBits, c.sizes[i]);
            EXPECT_EQ(fragment.IsLast(), i + 1 == made.Count());
            EXPECT_EQ(fragment.IsFragmented(), made.Count() > 1);
        }
        made.FreeStorage();
    }
    EmptyMessage empty;
    Vorn::Vector<MessageEntry> made;
    EXPECT_EQ(network.SendPeerUnicast(1, kChat, kEmpty, empty, &made).GetCode(), EResult::OkAsync);
    ASSERT_EQ(made.Count(), 1u);
    const auto& fragment = *static_cast<PeerChannelMessage*>(made[0].Get());
    EXPECT_EQ(fragment.sizeBits, 0u);
    EXPECT_TRUE(fragment.IsLast());
    EXPECT_FALSE(fragment.IsFragmented());
    made.FreeStorage();
}

// A reliable message the library gives up on is logged as a warning: refused at the request (a
// channel or entry the session lacks, an entry of the other kind, no message) or accepted and then
// dropped (no stream for the peer, a peer outside the table). A message that goes, and an
// unreliable one that is dropped, are not.
TEST_F(PeerChannelTest, DroppedReliableMessagesAreLogged)
{
    const BitRun message = BitRun::Make(8, 1);
    const struct
    {
        const char* name;
        S32 peer;
        NameId channel;
        NameId entry;
        bool data;
        S32 answer;
        const char* line; // null: no warning
    } cases[] = {
        {"unknown channel", 1, NameId("Test.None"), kOrdered, true, EResult::Failed,
         "No channel type Test.None"},
        {"unknown entry", 1, kChat, NameId("Test.NoEntry"), true, EResult::Failed,
         "has no protocol entry Test.NoEntry"},
        {"broadcast entry", 1, kChat, kAll, true, EResult::Failed, "is not a"},
        {"no message", 1, kChat, kOrdered, false, EResult::Failed, "holds no message"},
        {"peer not present", 2, kChat, kOrdered, true, EResult::OkAsync,
         "Reliable message dropped (SessionRefId 1)(TargetPeerId 2)(ChannelTypeId Test.Chat)"},
        {"outside the table", 4, kChat, kReliable, true, EResult::OkAsync, "(TargetPeerId 4)"},
        {"unreliable, not present", 2, kChat, kUnreliable, true, EResult::OkAsync, nullptr},
        {"queued", 1, kChat, kOrdered, true, EResult::OkAsync, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        peerChannel::inEvent::SendPeerUnicast send;
        send.sessionRefId = 1;
        send.peer = c.peer;
        send.channelTypeId = c.channel;
        send.protocolEntryId = c.entry;
        if (c.data)
            send.container.SetCopyOf(&message);
        services->log.mLines.clear();
        EXPECT_EQ(a->main.NetInvoke(send).GetCode(), c.answer);
        std::vector<std::string> warnings;
        for (const auto& line : services->log.mLines)
            if (line.level <= LOG_WARNING)
                warnings.push_back(line.channel + "|" + line.text);
        if (!c.line)
        {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            continue;
        }
        EXPECT_EQ(warnings.size(), 1u);
        if (warnings.size() != 1)
            continue;
        EXPECT_EQ(warnings[0].rfind("peerchannel|", 0), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find(c.line), std::string::npos) << warnings[0];
    }
}

// A unicast answers Ok_Async and its message reads "not present" without a stream and Failed
// outside the peer table; a broadcast answers Ok, and reads Ok when it reaches nobody (no peer, or
// only the excluded one); a channel or entry the session lacks, or of the other kind, fails.
TEST_F(PeerChannelTest, SendResultsAndWidths)
{
    BitRun message = BitRun::Make(8, 1);
    Vorn::Vector<MessageEntry> made;
    const auto result = [&] { return made.IsEmpty() ? 0 : made.Back().Get()->completion.GetCode(); };
    EXPECT_EQ(a->network.SendPeerUnicast(2, kChat, kOrdered, message, &made).GetCode(), EResult::OkAsync);
    EXPECT_EQ(result(), -999962);
    EXPECT_EQ(a->network.SendPeerUnicast(4, kChat, kOrdered, message, &made).GetCode(), EResult::OkAsync);
    EXPECT_EQ(result(), EResult::Failed);
    EXPECT_EQ(a->network.SendPeerBroadcast(1, kChat, kAll, message, &made).GetCode(), EResult::Ok);
    EXPECT_EQ(result(), EResult::Ok);
    EXPECT_EQ(a->Common().GetStream(1)->GetQueuedCount(), 0u);
    {
        ChannelSide alone(*registry, *factory, services->log, services->port);
        EXPECT_EQ(alone.network.SendPeerBroadcast(-1, kChat, kAll, message, &made).GetCode(), EResult::Ok);
        EXPECT_EQ(result(), EResult::Ok);
    }
    EXPECT_EQ(a->network.SendPeerBroadcast(-1, kChat, kAll, message, &made).GetCode(), EResult::Ok);
    EXPECT_EQ(result(), 0);
    EXPECT_EQ(a->Common().GetStream(1)->GetQueuedCount(), 1u);
    EXPECT_EQ(a->network.SendPeerUnicast(1, kChat, kAll, message).GetCode(), EResult::Failed);
    EXPECT_EQ(a->network.SendPeerBroadcast(-1, kChat, kOrdered, message).GetCode(), EResult::Failed);
    EXPECT_EQ(a->network.SendPeerUnicast(1, NameId("Test.None"), kOrdered, message).GetCode(),
              EResult::Failed);
    EXPECT_EQ(a->network.SendPeerUnicast(1, kQuiet, kOrdered, message).GetCode(), EResult::Failed);
    made.FreeStorage();

    // Three channel types take 2 bits; six entries 3, none or one 1.
    EXPECT_EQ(a->Common().GetChannelIndexWidth(), 2u);
    EXPECT_EQ(a->Common().GetSlot(0).entryIndexWidth, 3u);
    EXPECT_EQ(a->Common().GetSlot(1).entryIndexWidth, 1u);
    EXPECT_EQ(a->Common().GetSlot(2).entryIndexWidth, 1u);
    for (auto [count, width] :
         {std::pair{0u, 1u}, {1u, 1u}, {2u, 1u}, {3u, 2u}, {4u, 2u}, {5u, 3u}, {128u, 7u}})
        EXPECT_EQ(PeerChannelManager_Common::IndexWidth(count), width) << count;
}

// The network half takes one handler per channel; a second attach fails there and the main half
// keeps the registration of the first; a detach clears both; unknown channels fail on both halves.
TEST_F(PeerChannelTest, ChannelHandlersAttachOncePerChannel)
{
    ASSERT_NO_FATAL_FAILURE(Attach(*b, kChat, 5));
    peerChannel::inEvent::AddChannelHandler again;
    again.channelTypeId = kChat;
    again.handlerRefId = 6;
    EXPECT_EQ(b->main.NetInvoke(again).GetCode(), EResult::Failed);
    EXPECT_EQ(b->Common().GetSlot(0).networkHandler, 5);
    EXPECT_EQ(b->Common().GetSlot(0).mainRegistration, 5);
    peerChannel::inEvent::RemoveChannelHandler remove;
    remove.channelTypeId = kChat;
    EXPECT_EQ(b->main.NetInvoke(remove).GetCode(), EResult::Ok);
    EXPECT_EQ(b->Common().GetSlot(0).networkHandler, -1);
    EXPECT_EQ(b->Common().GetSlot(0).mainRegistration, -1);
    EXPECT_EQ(b->main.NetInvoke(remove).GetCode(), EResult::Failed);
    again.channelTypeId = NameId("Test.None");
    EXPECT_EQ(b->main.NetInvoke(again).GetCode(), EResult::Failed);
    remove.channelTypeId = NameId("Test.None");
    EXPECT_EQ(b->main.NetInvoke(remove).GetCode(), EResult::Failed);
    EXPECT_EQ(b->network.AddChannelHandler(kChat, -1).GetCode(), EResult::Failed);
    Event other;
    EXPECT_EQ(b->network.NetInvoke(other).GetCode(), EResult::NotImplemented);
}

// Session reference ids 0 to 127 hold elements; 128 is refused when added and when an event
// names it, as is any event outside the peer-channel requests.
TEST_F(PeerChannelTest, SessionTablesTakeIdsUpTo127)
{
    PeerChannelElementFactory elements(*registry, 4);
    StreamElementRule rule;
    rule.factory = &elements;
    rule.kind = StreamElementKind::MainPeerChannel;
    SessionDemux<StreamElementRule> table(&services->log, rule);
    EXPECT_EQ(table.AddElement(127).GetCode(), EResult::Ok);
    EXPECT_EQ(table.AddElement(127).GetCode(), EResult::Failed);
    EXPECT_EQ(table.AddElement(128).GetCode(), EResult::Failed);
    peerChannel::inEvent::RemoveChannelHandler remove;
    remove.sessionRefId = 128;
    EXPECT_EQ(table.InvokeEvent(remove).GetCode(), EResult::InvalidSessionReferenceId);
    remove.sessionRefId = 126;
    EXPECT_EQ(table.InvokeEvent(remove).GetCode(), EResult::Failed);
    remove.sessionRefId = 127;
    remove.channelTypeId = kChat;
    // No network half is linked: the request has nowhere to go.
    EXPECT_EQ(table.InvokeEvent(remove).GetCode(), EResult::Failed);
    Event other;
    EXPECT_EQ(table.InvokeEvent(other).GetCode(), EResult::InvalidSessionReferenceId);
    EXPECT_EQ(table.RemoveElement(126).GetCode(), EResult::Ok);
    EXPECT_EQ(table.RemoveElement(127).GetCode(), EResult::Ok);
}

// Golden bits of one record of each transport (a 4-bit run: 36 payload bits): the count, the
// 2-bit channel and 3-bit entry index, the session time where the entry carries it, the fragmented
// bit, the ordering number for ReliableOrdered only, the compressed size, the last bit, the payload.
TEST_F(PeerChannelTest, OneRecordOfEachTransportHasItsGoldenBits)
{
    BitRun message = BitRun::Make(4, 0xA0);
    a->network.sessionTime = 5;
    const struct
    {
        const NameId& entry;
        const char* expected;
    } cases[] = {
        // count 1 | channel 00 | entry | (time) | fragmented 0 | (number) | size 36 | last 1 | payload
        {kUnreliable, "000000001"
                      "00"
                      "010"
                      "0"
                      "1110"
                      "00100100"
                      "1"},
        {kReliable, "000000001"
                    "00"
                    "001"
                    "0"
                    "1110"
                    "00100100"
                    "1"},
        {kOrdered, "000000001"
                   "00"
                   "000"
                   "0"
                   "110001"
                   "1110"
                   "00100100"
                   "1"},
        {kTimed, "000000001"
                 "00"
                 "100"
                 "11110101"
                 "0"
                 "1110"
                 "00100100"
                 "1"},
    };
    const std::string payload = "00000000000000000000000000000100"
                                "1010";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        ASSERT_TRUE(a->network.SendPeerUnicast(1, kChat, c.entry, message).HasSucceeded());
        Packet packet = Pack(*a, 1, 1000);
        BitStream view(U32(packet.bytes.size()), packet.bits, packet.bytes.data());
        EXPECT_EQ(ChannelBitText(view, 0, packet.bits), std::string(c.expected) + payload);
        EXPECT_FALSE(packet.more);
        packet.slot->SetStatus(&services->log, CTransmissionSlot::STATUS_DELIVERED);
    }
}

// Room for the count alone (9 bits) writes nothing and reports more to send; 8 bits or fewer do
// not try. A record written into the room of exactly its size plus one fits.
TEST_F(PeerChannelTest, SectionsTooSmallForARecordTakeNoBits)
{
    BitRun message = BitRun::Make(4, 1);
    ASSERT_TRUE(a->network.SendPeerUnicast(1, kChat, kUnreliable, message).HasSucceeded());
    Packet nine = Pack(*a, 1, 9);
    EXPECT_EQ(nine.bits, 0u);
    EXPECT_TRUE(nine.more);
    Packet eight = Pack(*a, 1, 8);
    EXPECT_EQ(eight.bits, 0u);
    EXPECT_FALSE(eight.more);
    // 9 + 5 + 1 + 12 + 1 + 36 = 64 bits: a budget of 64 is not enough, 65 is.
    EXPECT_EQ(Pack(*a, 1, 64).bits, 0u);
    EXPECT_EQ(Pack(*a, 1, 65).bits, 64u);
    EXPECT_EQ(a->Common().GetStream(1)->GetQueuedCount(), 0u);
}

// Ordering numbers: 65535 and 0 are consecutive; a number 300 ahead waits (in the overflow map)
// until the gap closes; a number behind the expected one is let go at once; a one-fragment
// Reliable record has no number and is delivered on arrival, also while a gap is open.
TEST_F(PeerChannelTest, OrderedRecordsWaitForTheirTurn)
{
    ASSERT_NO_FATAL_FAILURE(Attach(*b, kChat, 9));
    const auto ordered = [&](int sequence, U8 tag)
    {
        RecordBits section;
        section.Field(1, 9).Record(0, 3, 0, false, sequence, 40, true).Payload(BitRun::Make(8, tag));
        EXPECT_FALSE(Receive(*b, section));
    };
    ordered(301, 1);
    EXPECT_TRUE(b->Tags().empty());
    RecordBits reliable;
    reliable.Field(1, 9).Record(0, 3, 1, false, -1, 40, true).Payload(BitRun::Make(8, 2));
    EXPECT_FALSE(Receive(*b, reliable));
    EXPECT_EQ(b->Tags(), std::vector<int>({2}));
    for (int n = 1; n <= 300; ++n)
        ordered(n, 3);
    std::vector<int> tags = b->Tags();
    ASSERT_EQ(tags.size(), 302u);
    EXPECT_EQ(tags.back(), 1);
    // On to 65535, then 0 and 1 follow it.
    for (int n = 302; n <= 65535; ++n)
        ordered(n, 4);
    ordered(65535, 7);
    ordered(0, 5);
    tags = b->Tags();
    ASSERT_EQ(tags.size(), 65537u);
    EXPECT_EQ(tags.back(), 5);
    ordered(1, 6);
    EXPECT_EQ(b->Tags().back(), 6);
    EXPECT_EQ(b->network.targets.back(), 9);
}

// A 5000-bit message is three fragments; their packets arriving last first reassemble in order into
// the one message. A message for a channel without handler is dropped and the record after it is
// still read; a size of 0 delivers an empty message.
TEST_F(PeerChannelTest, FragmentsReassembleAndUnhandledChannelsDrop)
{
    ASSERT_NO_FATAL_FAILURE(Attach(*b, kChat, 9));
    BitRun big = BitRun::Make(5000 - 32, 0x42);
    ASSERT_EQ(a->network.SendPeerUnicast(1, kChat, kOrdered, big).GetCode(), EResult::OkAsync);
    std::vector<Packet> packets;
    for (int i = 0; i < 3; ++i)
        packets.push_back(Pack(*a, 1, 2100));
    EXPECT_FALSE(packets[2].more);
    for (int i : {2, 0})
        Receive(*b, 0, packets[i].bytes, packets[i].bits);
    EXPECT_TRUE(b->Tags().empty());
    Receive(*b, 0, packets[1].bytes, packets[1].bits);
    ASSERT_EQ(b->Tags().size(), 1u);
    const auto* got = static_cast<const BitRun*>(
        static_cast<peerChannel::outEvent::Message*>(b->network.posted[0])->container.Get());
    EXPECT_EQ(got->run.bits, big.run.bits);
    EXPECT_EQ(got->run.bytes, big.run.bytes);
    EXPECT_TRUE(IsA<peerChannel::outEvent::PeerUnicast>(*b->network.posted[0]));
    EXPECT_EQ(static_cast<peerChannel::outEvent::Message*>(b->network.posted[0])->protocolEntryId, kOrdered);
    EXPECT_EQ(static_cast<peerChannel::outEvent::Message*>(b->network.posted[0])->peer, 0);

    RecordBits section;
    section.Field(3, 9);
    section.Field(2, 2).Field(0, 1).Field(0, 1).Compressed(40, 4).Field(1, 1).Payload(BitRun::Make(8, 3));
    section.Record(0, 3, 2, false, -1, 40, true).Payload(BitRun::Make(8, 4));
    section.Record(0, 3, 5, false, -1, 0, true);
    EXPECT_FALSE(Receive(*b, section));
    EXPECT_EQ(b->Tags(), std::vector<int>({0x42, 4, -1}));
    EXPECT_TRUE(IsA<EmptyMessage>(
        *static_cast<peerChannel::outEvent::Message*>(b->network.posted[2])->container.Get()));
}

// Forged records from a joined peer: a size past 2048 bits, a channel or an entry index past the
// tables end the section before anything else is read; numbers more than 1024 ahead, and fragments
// that never end beyond the reassembly buffer, make the sender invalid: its receive state goes
// and the packer is told to drop it. Random sections never do more than that.
TEST_F(PeerChannelTest, ForgedSectionsAreRefused)
{
    ASSERT_NO_FATAL_FAILURE(Attach(*b, kChat, 9));
    const BitRun run = BitRun::Make(8, 1);
    const struct
    {
        const char* what;
        RecordBits section;
    } endings[] = {
        {"size past 2048", RecordBits().Field(2, 9).Record(0, 3, 1, false, -1, 2049, true)},
        {"channel 3", RecordBits().Field(2, 9).Field(3, 2)},
        {"entry 6", RecordBits().Field(2, 9).Field(0, 2).Field(6, 3)},
        {"past the end", RecordBits().Field(2, 9).Record(0, 3, 1, false, -1, 40, true).Payload(run)},
    };
    for (const auto& ending : endings)
    {
        SCOPED_TRACE(ending.what);
        RecordBits section = ending.section;
        // The second record, which would be delivered, is never read.
        if (std::string(ending.what) != "past the end")
            section.Record(0, 3, 1, false, -1, 40, true).Payload(BitRun::Make(8, 2));
        EXPECT_FALSE(Receive(*b, section));
    }
    EXPECT_EQ(b->Tags(), std::vector<int>({1}));
    EXPECT_TRUE(b->Common().HasReceiveState(0));

    RecordBits far;
    far.Field(1, 9).Record(0, 3, 0, false, 1025, 40, true).Payload(run);
    EXPECT_FALSE(Receive(*b, far));
    far = RecordBits();
    far.Field(1, 9).Record(0, 3, 0, false, 1026, 40, true).Payload(run);
    EXPECT_TRUE(Receive(*b, far));
    EXPECT_FALSE(b->Common().HasReceiveState(0));
    // With its state gone, its ordered records are refused.
    EXPECT_FALSE(Receive(*b, far));

    b->Common().OnPeerGone(0);
    b->Discover(0, 2);
    ASSERT_TRUE(b->Common().HasReceiveState(0));
    bool dropped = false;
    int sent = 0;
    for (int n = 1; n <= 3000 && !dropped; ++n, ++sent)
    {
        RecordBits section;
        section.Field(1, 9).Record(0, 3, 0, true, n, 2048, false).Field(0, 2048);
        dropped = Receive(*b, section);
    }
    EXPECT_TRUE(dropped);
    // 512000 bytes are 2000 fragments of 256: the 2001st is one too many.
    EXPECT_EQ(sent, 2001);
    EXPECT_FALSE(b->Common().HasReceiveState(0));

    b->Common().OnPeerGone(0);
    b->Discover(0, 3);
    std::mt19937 random(102);
    for (int i = 0; i < 2000; ++i)
    {
        std::vector<U8> bytes(1 + random() % 300);
        for (U8& byte : bytes)
            byte = U8(random());
        Receive(*b, 0, bytes, U32(bytes.size() * 8 - random() % 8));
    }
}

// A exchanges with B over a channel that loses a third of the packets, reorders them and loses a
// fifth of the acknowledgements (so some arrive twice): 300 ReliableOrdered messages of 1 to 20000
// bits arrive once, whole and in order; Unreliable ones at most once.
TEST_F(PeerChannelTest, ReliableOrderedMessagesSurviveLossAndReordering)
{
    ASSERT_NO_FATAL_FAILURE(Attach(*b, kChat, 9));
    std::mt19937 random(7);
    std::vector<BitRun> sent;
    for (int i = 0; i < 300; ++i)
    {
        sent.push_back(BitRun::Make(1 + random() % 20000, U8(i)));
        ASSERT_EQ(a->network.SendPeerUnicast(1, kChat, kOrdered, sent.back()).GetCode(), EResult::OkAsync);
        if (i % 10 == 0)
        {
            BitRun once = BitRun::Make(16, 0xEE);
            a->network.SendPeerUnicast(1, kChat, kUnreliable, once);
        }
    }
    std::vector<Packet> inFlight;
    for (int round = 0; round < 20000 && (a->Common().GetStream(1)->HasPendingData() || !inFlight.empty());
         ++round)
    {
        if (a->Common().GetStream(1)->HasPendingData() && inFlight.size() < 40)
            inFlight.push_back(Pack(*a, 1, 1 + random() % 12000));
        if (inFlight.empty() || random() % 3 != 0)
            continue;
        // Any packet in flight settles next.
        const size_t pick = random() % inFlight.size();
        Packet packet = inFlight[pick];
        inFlight.erase(inFlight.begin() + long(pick));
        const bool arrives = random() % 3 != 0;
        if (arrives)
            Receive(*b, 0, packet.bytes, packet.bits);
        const bool acknowledged = arrives && random() % 5 != 0;
        if (packet.Current())
            packet.slot->SetStatus(&services->log, acknowledged ? CTransmissionSlot::STATUS_DELIVERED
                                                                : CTransmissionSlot::STATUS_LOST);
    }
    std::vector<const BitRun*> ordered;
    int unreliable = 0;
    for (Event* event : b->network.posted)
    {
        const auto* run =
            static_cast<const BitRun*>(static_cast<peerChannel::outEvent::Message*>(event)->container.Get());
        if (run->run.bits == 16 && run->run.bytes[0] == 0xEE)
            ++unreliable;
        else
            ordered.push_back(run);
    }
    ASSERT_EQ(ordered.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ(ordered[i]->run.bits, sent[i].run.bits) << i;
        EXPECT_EQ(ordered[i]->run.bytes, sent[i].run.bytes) << i;
    }
    EXPECT_LE(unreliable, 30);
    EXPECT_GT(unreliable, 0);
}
} // namespace
} // namespace nimbral::sonvel
